// The Galilee spawn view at "media" with 50 animated characters of mixed looks standing and
// walking 6 to 40 m ahead, against the same view without them (hidden and not animated), each
// measured in turn with the raw batch of bench/render (method in bench/README.md). Targets: the
// crowd at most 1.3 times the view without it, and at most two draw calls per character in the
// main pass. Also the crowd at "baixa" with 30 characters.
//
//   SDL_VIDEODRIVER=offscreen build/bench/crowd/bench_crowd
//
// The last pair draws the same crowd with every part on its own (CharacterModel without
// merge_parts), for comparison in the same process.
//
// LUM_PASSES=1 first prints what each pass costs at "media" with and without the crowd (only:
// nothing else); LUM_CROWD_PNG=prefix
// writes the crowd, merged and part by part, to prefix + "merged.png" and "parts.png".

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/character_model.h"
#include "actors/character_spec.h"
#include "engine/core/random.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_server.h"
#include "render/raw_batch.h"
#include "tools/world_view/galilee_view.h"

namespace lum {
namespace {

constexpr int W = 1280, H = 720;
constexpr int CROWD = 50;

struct Stage {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<GalileeView> view;
  Node3D* crowd = nullptr;
  std::vector<CharacterModel*> people;    // merged parts
  std::vector<CharacterModel*> unmerged;  // the same looks in the same places, one draw per part
};

// Mixed looks: villagers of every kind, disciples with and without beards, a few named ones.
CharacterSpec look(int i, Rng& rng) {
  switch (i % 6) {
    case 0: return Characters::villager(rng, false, false);
    case 1: return Characters::villager(rng, true, false);
    case 2: return Characters::villager(rng, i % 4 == 2, true);
    case 3: return Characters::pedro();
    case 4: return Characters::maria();
    default: return Characters::villager(rng, false, false);
  }
}

Stage& stage() {
  static Stage s = [] {
    Stage st;
    st.window = GlWindow::create_offscreen(W, H);
    if (!st.window) return st;
    st.renderer = std::make_unique<Renderer>();
    st.view = make_galilee_view();
    GalileeView& v = *st.view;
    vec3 eye, target;
    spawn_camera(*v.world, eye, target);
    v.look(eye, target);
    v.sky->set_time(10.0);
    // Spread over the view: distances 6 to 40 m along the camera's ground direction, across
    // within the view's width at that distance.
    st.crowd = v.scene->add<Node3D>("Crowd");
    const vec3 fwd = glm::normalize(vec3(target.x - eye.x, 0.0f, target.z - eye.z));
    const vec3 side(-fwd.z, 0.0f, fwd.x);
    Rng rng(77);
    for (int i = 0; i < CROWD; ++i) {
      const float d = 6.0f + 34.0f * (float(i) + 0.5f) / float(CROWD);
      const float across = float(rng.randf_range(-0.55, 0.55)) * d;
      const vec3 p = eye + fwd * d + side * across;
      const CharacterSpec spec = look(i, rng);
      const float yaw = float(rng.randf_range(-3.1, 3.1));
      for (bool merge : {true, false}) {
        auto* c = st.crowd->add<CharacterModel>("Person");
        c->set_position(v.world->ground(p.x, p.z));
        c->setup(spec);
        if (merge) c->merge_parts();
        c->set_yaw(yaw);
        c->play(i % 3 == 0 ? "Idle" : i % 3 == 1 ? "Walking_A" : "Walking_B", 0.0f);
        // Start offsets of their own, not the game's random ones: the same pictures every run.
        if (c->anim) c->anim->seek(0.37f * float(i % 4) + 0.011f * float(i), true);
        (merge ? st.people : st.unmerged).push_back(c);
      }
    }
    return st;
  }();
  return s;
}

void frame(Stage& s) {
  s.view->tree.step_fixed();
  s.renderer->render(s.view->tree, W, H, true);
}

// Shows the first `n` characters of one crowd (and animates them); hides and stills the rest.
void show_crowd(Stage& s, int n, bool merged = true) {
  for (auto* set : {&s.people, &s.unmerged}) {
    for (int i = 0; i < int(set->size()); ++i) {
      const bool on = i < n && (set == &s.people) == merged;
      (*set)[std::size_t(i)]->set_visible(on);
      (*set)[std::size_t(i)]->set_process_mode(on ? ProcessMode::Inherit : ProcessMode::Disabled);
    }
  }
}

struct Row {
  std::string name, level;
  int people = 0;
  bool merged = true;
  std::vector<double> main_draws, shadow_draws, triangles;
};

void print_passes();

void BM_Crowd(benchmark::State& state) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  // Inside the benchmark, not at start-up: the looks' tables are ready only once main runs.
  // LUM_CROWD_PNG=prefix: the crowd at "media", merged and drawn part by part, to look at.
  if (const char* png = std::getenv("LUM_CROWD_PNG")) {
    s.view->apply_quality("media");
    for (bool merged : {true, false}) {
      show_crowd(s, CROWD, merged);
      for (int i = 0; i < 3; ++i) frame(s);
      s.renderer->capture().save_png(std::string(png) + (merged ? "merged.png" : "parts.png"));
    }
  }
  if (const char* passes = std::getenv("LUM_PASSES")) {
    print_passes();
    if (std::string(passes) == "only") {
      for (auto _ : state) {
      }
      return;
    }
  }
  std::vector<Row> rows = {{"media, no crowd", "media", 0, true, {}, {}, {}},
                           {"media, 50 characters", "media", CROWD, true, {}, {}, {}},
                           {"baixa, no crowd", "baixa", 0, true, {}, {}, {}},
                           {"baixa, 30 characters", "baixa", 30, true, {}, {}, {}},
                           {"media, no crowd ", "media", 0, true, {}, {}, {}},
                           {"media, 50 unmerged", "media", CROWD, false, {}, {}, {}}};
  std::vector<bench::Case> cases;
  for (Row& r : rows) {
    bench::Case c;
    c.name = r.name;
    c.setup = [&s, &r] {
      s.view->apply_quality(r.level);
      show_crowd(s, r.people, r.merged);
    };
    c.frame = [&s] { frame(s); };
    c.after = [&s, &r] {
      const RenderStats& st = s.renderer->stats();
      r.main_draws.push_back(double(st.draw_calls - st.shadow_draw_calls));
      r.shadow_draws.push_back(double(st.shadow_draw_calls));
      r.triangles.push_back(double(st.primitives));
    };
    cases.push_back(std::move(c));
  }
  bench::Interleaved runner;
  for (auto _ : state) runner.measure(cases);
  const auto& raw = runner.raw;
  const double rw = bench::median(raw.wall), rm = bench::median(raw.main);
  std::printf("\n%-22s %8s %8s %8s %7s %7s %6s %9s %6s %6s %8s %8s\n", "case", "wall ms", "main ms", "cpu ms",
              "x wall", "x main", "fps", "triangles", "main", "shadow", "vs none", "vs none");
  std::printf("%-22s %8s %8s %8s %7s %7s %6s %9s %6s %6s %8s %8s\n", "", "", "", "", "raw", "raw", "", "", "draws",
              "draws", "wall", "main");
  std::printf("%-22s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f\n", "raw batch", rw, rm, bench::median(raw.cpu), 1.0, 1.0,
              1000.0 / rw);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& t = cases[i].times;
    const std::size_t base = i - i % 2;  // the same level without the crowd
    const double w = bench::median(t.wall), m = bench::median(t.main);
    const double bw = bench::median(cases[base].times.wall), bm = bench::median(cases[base].times.main);
    std::printf("%-22s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f %9.0f %6.0f %6.0f %8.2f %8.2f\n", cases[i].name.c_str(), w, m,
                bench::median(t.cpu), w / rw, m / rm, 1000.0 / w, bench::median(rows[i].triangles),
                bench::median(rows[i].main_draws), bench::median(rows[i].shadow_draws), w / bw, m / bm);
  }
  for (std::size_t i = 1; i < rows.size(); i += 2) {
    const double extra = bench::median(rows[i].main_draws) - bench::median(rows[i - 1].main_draws);
    std::printf("%s: %.2f main-pass draw calls per character, %.0f shadow draw calls for the crowd\n",
                rows[i].name.c_str(), extra / double(rows[i].people),
                bench::median(rows[i].shadow_draws) - bench::median(rows[i - 1].shadow_draws));
    state.counters[rows[i].name + " vs none"] =
        bench::median(cases[i].times.wall) / bench::median(cases[i - 1].times.wall);
  }
  std::fflush(stdout);
  show_crowd(s, CROWD);
}

void print_passes() {
  Stage& s = stage();
  if (!s.renderer) return;
  s.view->apply_quality("media");
  // The merged figures: how many distinct meshes the crowd shares, and their size.
  {
    std::map<const Mesh*, int> users;
    for (auto* c : s.people)
      if (c->merged()) ++users[c->merged()->mesh.get()];
    std::size_t verts = 0, tris = 0;
    for (const auto& [m, n] : users)
      for (const Surface& su : m->surfaces) {
        verts += su.positions.size() * std::size_t(n);
        tris += su.triangle_count() * std::size_t(n);
      }
    std::printf("\n%zu merged meshes for %d characters; %.0f vertices and %.0f triangles a character\n",
                users.size(), CROWD, double(verts) / CROWD, double(tris) / CROWD);
  }
  // Frames with and without the crowd in turn; the animation step timed on its own.
  std::map<std::string, std::vector<double>> wall[2], main[2];
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    show_crowd(s, i % 2 ? CROWD : 0);
    frame(s);
  }
  s.renderer->set_pass_timing(true);
  for (int i = 0; i < 24; ++i) {
    const int k = i % 2;
    show_crowd(s, k ? CROWD : 0);
    const auto w0 = std::chrono::steady_clock::now();
    const double m0 = bench::thread_ms();
    s.view->tree.step_fixed();
    wall[k]["step"].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
    main[k]["step"].push_back(bench::thread_ms() - m0);
    if (i == 0) order.push_back("step");
    s.renderer->render(s.view->tree, W, H, true);
    for (const auto& p : s.renderer->pass_times()) {
      if (!wall[k].count(p.name) && !wall[1 - k].count(p.name)) order.push_back(p.name);
      wall[k][p.name].push_back(p.wall_ms);
      main[k][p.name].push_back(p.thread_ms);
    }
  }
  s.renderer->set_pass_timing(false);
  std::printf("\nmedia, each pass waited for  %-17s %-17s\n", "no crowd", "50 characters");
  std::printf("%-14s %8s %8s %8s %8s\n", "pass", "wall ms", "main ms", "wall ms", "main ms");
  for (const auto& n : order)
    std::printf("%-14s %8.2f %8.2f %8.2f %8.2f\n", n.c_str(), bench::median(wall[0][n]), bench::median(main[0][n]),
                bench::median(wall[1][n]), bench::median(main[1][n]));
  std::fflush(stdout);
}

BENCHMARK(BM_Crowd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lum
