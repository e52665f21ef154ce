// A busy homestead at the Galilee market corner: 40 campfires (each with its point light), 20
// plots with growing crops and 10 mud houses round the life layer's hub, at "media", by night.
// Rendered (method in bench/README.md): the hub view with the structures, with the structures
// but their lights out, and without any structure, each measured in turn with the raw batch.
// Target: the view with the structures at 24 fps or better. Headless: one step of the scene
// tree (the controller's frame, the growing crops among it) with and without the structures,
// interleaved in the same way, wall and processor time.
//
//   SDL_VIDEODRIVER=offscreen build/bench/vida/bench_vida_build
//
// LUM_VIDA_PNG=file writes the hub view with the structures to that file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/render_server.h"
#include "game/game.h"
#include "missions/locations.h"
#include "render/raw_batch.h"
#include "tools/world_view/galilee_view.h"
#include "vida/vida_no_campo.h"

namespace lum {
namespace {

constexpr int W = 1280, H = 720;
constexpr int FIRES = 40, PLOTS = 20, HOUSES = 10;

struct Stage {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<GalileeView> view;
  Game* game = nullptr;
  VidaNoCampo* vida = nullptr;
  std::vector<BuildRecord> records;
  vec3 eye{0.0f}, target{0.0f};
};

// Spots round the hub for every structure, each clear of the others by both footprints.
std::vector<BuildRecord> lay_out(VidaNoCampo& v) {
  std::vector<BuildRecord> out;
  std::vector<std::pair<vec3, float>> taken;
  Rng rng(31);
  auto put = [&](const std::string& type, int n, float r0, float r1) {
    const float r = VD::structure(type)->r;
    for (int placed = 0, tries = 0; placed < n && tries < 4000; ++tries) {
      const std::optional<vec3> p = v._find_spot(v.hub, r0, r1, r);
      if (!p) continue;
      bool clear = true;
      for (const auto& [q, qr] : taken)
        clear = clear && glm::length(vec2(p->x - q.x, p->z - q.z)) >= r + qr + 0.3f;
      if (!clear) continue;
      taken.push_back({*p, r});
      BuildRecord rec = VidaNoCampo::_make_record(type, *p, rng.randf_range(0.0, 6.28));
      if (type == "canteiro") {
        rec.state = "plantado";
        rec.crop = std::string(VD::CROPS[std::size_t(placed) % VD::CROPS.size()].id);
        rec.growth = 0.05 + 0.9 * double(placed) / double(n);
        rec.watered = placed % 2 == 0;
      }
      out.push_back(rec);
      ++placed;
    }
  };
  put("casa", HOUSES, 10.0f, 40.0f);
  put("canteiro", PLOTS, 8.0f, 30.0f);
  put("fogueira", FIRES, 7.0f, 35.0f);
  return out;
}

Stage& stage() {
  static Stage s = [] {
    Stage st;
    st.window = GlWindow::create_offscreen(W, H);
    if (!st.window) return st;
    st.renderer = std::make_unique<Renderer>();
    st.view = make_galilee_view();
    GalileeView& v = *st.view;
    Game::set_platform("linux");
    const std::filesystem::path dir = user_data_dir() / "bench_vida_build";
    std::filesystem::create_directories(dir);
    st.game = Game::install(v.tree, {}, Game::Config{dir, std::filesystem::path(LUM_SOURCE_DIR) / "data"});
    st.game->set_phase("galileia");
    auto* loc = v.scene->add<Locations>();
    loc->world = v.world;
    loc->veg = v.veg;
    loc->spawn_pos = spawn_point(*v.world);
    st.vida = v.scene->add<VidaNoCampo>();
    st.vida->visitors_enabled = false;
    st.vida->autosave = false;
    st.vida->setup(v.world, loc, nullptr, v.sky, nullptr, nullptr);
    st.records = lay_out(*st.vida);
    st.game->playing = true;
    // The hub view: from the spawn side of the corner, over the stall toward the homestead.
    const vec3 hub = st.vida->hub, spawn = loc->spawn_pos;
    const vec3 fwd = glm::normalize(vec3(hub.x - spawn.x, 0.0f, hub.z - spawn.z));
    st.target = hub + fwd * 10.0f + vec3(0.0f, 1.0f, 0.0f);
    st.eye = hub - fwd * 12.0f + vec3(0.0f, 7.0f, 0.0f);
    v.look(st.eye, st.target);
    v.sky->set_time(21.0);
    return st;
  }();
  return s;
}

// With or without the structures; with or without the campfires' lights.
void set_builds(Stage& s, bool with, bool lights = true) {
  s.game->vida.builds = with ? s.records : std::vector<BuildRecord>{};
  s.vida->apply_state();
  for (OmniLight3D* l : s.vida->fire_lights()) l->set_visible(lights);
  // The freed ones leave the tree at the end of a step.
  s.view->tree.step_fixed();
}

void frame(Stage& s) {
  s.view->tree.step_fixed();
  s.renderer->render(s.view->tree, W, H, true);
}

void BM_VidaBuildView(benchmark::State& state) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  s.view->apply_quality("media");
  std::printf("\n%zu structures round the hub (%d campfires, %d plots, %d houses wanted)\n", s.records.size(), FIRES,
              PLOTS, HOUSES);
  if (const char* png = std::getenv("LUM_VIDA_PNG")) {
    set_builds(s, true);
    for (int i = 0; i < 3; ++i) frame(s);
    s.renderer->capture().save_png(png);
  }
  struct Row {
    std::string name;
    bool with, lights;
    std::vector<double> draws, lights_used;
  };
  std::vector<Row> rows = {{"no structures", false, true, {}, {}},
                           {"70 structures", true, true, {}, {}},
                           {"70, lights out", true, false, {}, {}}};
  std::vector<bench::Case> cases;
  for (Row& r : rows) {
    bench::Case c;
    c.name = r.name;
    c.setup = [&s, &r] { set_builds(s, r.with, r.lights); };
    c.frame = [&s] { frame(s); };
    c.after = [&s, &r] {
      const RenderStats& st = s.renderer->stats();
      r.draws.push_back(double(st.draw_calls));
    };
    cases.push_back(std::move(c));
  }
  bench::Interleaved runner;
  for (auto _ : state) runner.measure(cases);
  const double rw = bench::median(runner.raw.wall), rm = bench::median(runner.raw.main);
  std::printf("%-16s %8s %8s %8s %7s %7s %6s %6s %8s\n", "case", "wall ms", "main ms", "cpu ms", "x wall", "x main",
              "fps", "draws", "vs none");
  std::printf("%-16s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f\n", "raw batch", rw, rm, bench::median(runner.raw.cpu), 1.0,
              1.0, 1000.0 / rw);
  const double none = bench::median(cases[0].times.wall);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& t = cases[i].times;
    const double w = bench::median(t.wall), m = bench::median(t.main);
    std::printf("%-16s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f %6.0f %8.2f\n", cases[i].name.c_str(), w, m,
                bench::median(t.cpu), w / rw, m / rm, 1000.0 / w, bench::median(rows[i].draws), w / none);
    state.counters[rows[i].name + " fps"] = 1000.0 / w;
  }
  std::fflush(stdout);
}

// One step of the tree, headless: wall and processor time of the thread, median of many.
void BM_VidaBuildStep(benchmark::State& state) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  struct Times {
    std::vector<double> wall, main;
  } with, without;
  auto run = [&s](Times& into, bool builds) {
    set_builds(s, builds);
    for (int i = 0; i < 5; ++i) s.view->tree.step_fixed();
    for (int i = 0; i < 40; ++i) {
      const double m0 = bench::thread_ms();
      const auto t0 = std::chrono::steady_clock::now();
      s.view->tree.step_fixed();
      into.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      into.main.push_back(bench::thread_ms() - m0);
    }
  };
  for (auto _ : state)
    for (int r = 0; r < 6; ++r) {
      run(without, false);
      run(with, true);
    }
  std::printf("\nheadless step    %8s %8s\n", "wall ms", "main ms");
  std::printf("no structures    %8.3f %8.3f\n", bench::median(without.wall), bench::median(without.main));
  std::printf("70 structures    %8.3f %8.3f\n", bench::median(with.wall), bench::median(with.main));
  std::printf("the structures'  %8.3f %8.3f ms per step\n", bench::median(with.wall) - bench::median(without.wall),
              bench::median(with.main) - bench::median(without.main));
  std::fflush(stdout);
  state.counters["extra main ms"] = bench::median(with.main) - bench::median(without.main);
}

BENCHMARK(BM_VidaBuildView)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VidaBuildStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lum
