// The Galilee world drawn at 1280x720 offscreen from the spawn view: each graphics level, a
// level after a higher and after a lower one, plants without sway and the empty frame, each
// measured in turn with the raw batch of bench/render (method in bench/README.md). Targets on
// the software rasteriser: at least 30 fps at "baixa" and 24 at "media".
//
//   SDL_VIDEODRIVER=offscreen build/bench/world/bench_world_render
//
// LUM_PASSES=1 first prints what each pass of the frame costs at "media", with and without the
// scene's objects, and with the sky's clock running as in the game. LUM_PROFILE=<level> prints, best of 20 frames, what a frame costs with each
// effect and each kind of object left out. BM_RawTriangles draws a plane of about 200,000
// triangles through the renderer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/render_server.h"
#include "engine/render/visual.h"
#include "render/raw_batch.h"
#include "tools/world_view/galilee_view.h"
#include "world/props.h"
#include "world/vegetation.h"

namespace lum {
namespace {

constexpr int W = 1280, H = 720;

struct Stage {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<GalileeView> view;
};

Stage& stage() {
  static Stage s = [] {
    Stage st;
    st.window = GlWindow::create_offscreen(W, H);
    if (!st.window) return st;
    st.renderer = std::make_unique<Renderer>();
    st.view = make_galilee_view();
    vec3 eye, target;
    spawn_camera(*st.view->world, eye, target);
    st.view->look(eye, target);
    st.view->sky->set_time(10.0);
    return st;
  }();
  return s;
}

// One frame as the game makes it: a fixed step, the draw, and the wait for the finished picture.
double frame_seconds(Stage& s, SceneTree& tree) {
  const auto t0 = std::chrono::steady_clock::now();
  tree.step_fixed();
  s.renderer->render(tree, W, H, true);
  s.renderer->capture();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A frame without the read-back: what the game's loop does.
void frame(Stage& s, SceneTree& tree) {
  tree.step_fixed();
  s.renderer->render(tree, W, H, true);
}

void report(benchmark::State& state, double seconds, const RenderStats& st) {
  state.counters["fps"] = double(state.iterations()) / seconds;
  state.counters["objects"] = double(st.objects);
  state.counters["primitives"] = double(st.primitives);
  state.counters["draw_calls"] = double(st.draw_calls);
}

// The spawn view's cases, measured in turn with the raw batch of bench/render (see
// bench/README.md). A frame is what the game does: a fixed step, the draw, the present, closed
// by glFinish. Printed: medians of wall time, of the GL-driving thread's processor time and of
// the whole process's, their ratios to the raw batch, and the triangles and draw calls of every
// run (a spread there means a case's draw depends on what came before it).
struct SpawnCase {
  std::string name;
  std::string level;
  std::function<void()> before, after;  // untimed changes around the case's runs
  std::vector<double> triangles, draws;
};

void print_table(const std::vector<bench::Case>& cases, const std::vector<SpawnCase>& spawn,
                 const bench::FrameTimes& raw) {
  const double rw = bench::median(raw.wall), rm = bench::median(raw.main), rc = bench::median(raw.cpu);
  std::printf("\n%-26s %8s %8s %8s %7s %7s %6s %9s %6s %s\n", "case", "wall ms", "main ms", "cpu ms", "x wall",
              "x main", "fps", "triangles", "draws", "x raw/tri");
  std::printf("%-26s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f %9d %6d\n", "raw batch", rw, rm, rc, 1.0, 1.0, 1000.0 / rw,
              bench::RAW_COLS * bench::RAW_ROWS * 40, 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& t = cases[i].times;
    const double w = bench::median(t.wall), m = bench::median(t.main), c = bench::median(t.cpu);
    const auto& tr = spawn[i].triangles;
    const double lo = *std::min_element(tr.begin(), tr.end()), hi = *std::max_element(tr.begin(), tr.end());
    const double per_tri = lo > 0 ? w / (rw * lo / double(bench::RAW_COLS * bench::RAW_ROWS * 40)) : 0.0;
    std::printf("%-26s %8.1f %8.1f %8.1f %7.2f %7.2f %6.1f %9.0f %6.0f %5.2f", cases[i].name.c_str(), w, m, c, w / rw,
                m / rm, 1000.0 / w, lo, bench::median(spawn[i].draws), per_tri);
    if (hi != lo) std::printf("   triangles vary: %.0f..%.0f", lo, hi);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void set_sway(GalileeView& v, float wind) {
  for (auto* m : {Props::foliage_material().get(), v.veg->closed_foliage_material().get()}) m->set("wind", wind);
}

// Hides every drawn object of the scene (the empty frame); the returned call shows them again.
std::function<void()> hide_all(GalileeView& v) {
  auto saved = std::make_shared<std::vector<std::pair<VisualInstance3D*, bool>>>();
  v.scene->walk([&](Node* n) {
    if (auto* vi = dynamic_cast<VisualInstance3D*>(n)) {
      saved->push_back({vi, vi->is_visible()});
      vi->set_visible(false);
    }
  });
  return [saved] {
    for (auto& [vi, vis] : *saved) vi->set_visible(vis);
  };
}

void BM_SpawnView(benchmark::State& state) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  GalileeView& v = *s.view;
  std::function<void()> shown;
  std::vector<SpawnCase> spawn = {
      {"baixa", "baixa", {}, {}, {}, {}},
      {"media", "media", {}, {}, {}, {}},
      {"alta", "alta", {}, {}, {}, {}},
      {"media, after alta", "media",
       [&] {
         v.apply_quality("alta");
         for (int i = 0; i < 3; ++i) frame(s, v.tree);
       },
       {}, {}, {}},
      {"media, after baixa", "media",
       [&] {
         v.apply_quality("baixa");
         for (int i = 0; i < 3; ++i) frame(s, v.tree);
       },
       {}, {}, {}},
      {"media, sway off", "media", [&] { set_sway(v, 0.0f); }, [&] { set_sway(v, 0.1f); }, {}, {}},
      {"media, sky moving", "media", [&] { v.sky->time_scale = 1.0; }, [&] { v.sky->time_scale = 0.0; }, {}, {}},
      {"media, empty frame", "media", [&] { shown = hide_all(v); }, [&] { shown(); }, {}, {}},
      {"raw batch, empty frame", "media", {}, {}, {}, {}},
  };
  std::vector<bench::Case> cases;
  for (SpawnCase& sc : spawn) {
    bench::Case c;
    c.name = sc.name;
    c.setup = [&v, &sc] {
      if (sc.before) sc.before();
      v.apply_quality(sc.level);
    };
    if (sc.name.rfind("raw", 0) == 0)
      c.frame = [] { bench::raw_batch().draw(false); };
    else
      c.frame = [&s, &v] { frame(s, v.tree); };
    const bool raw = sc.name.rfind("raw", 0) == 0;
    c.after = [&s, &sc, raw] {
      sc.triangles.push_back(raw ? 0.0 : double(s.renderer->stats().primitives));
      sc.draws.push_back(raw ? 1.0 : double(s.renderer->stats().draw_calls));
      if (sc.after) sc.after();
    };
    cases.push_back(std::move(c));
  }
  bench::Interleaved runner;
  for (auto _ : state) runner.measure(cases);
  print_table(cases, spawn, runner.raw);
  for (std::size_t i = 0; i < cases.size(); ++i)
    state.counters[spawn[i].name] = bench::median(cases[i].times.wall) / bench::median(runner.raw.wall);
  v.apply_quality("media");
}

// LUM_PASSES=1: what each pass of the frame costs at "media", with every object and without
// any, medians of 20 frames (each pass waits for the driver, so the sum exceeds a frame).
void print_passes() {
  Stage& s = stage();
  if (!s.renderer) return;
  GalileeView& v = *s.view;
  v.apply_quality("media");
  for (int i = 0; i < 5; ++i) frame(s, v.tree);
  auto passes = [&](const char* title) {
    std::map<std::string, std::vector<double>> wall, main, cpu;
    std::vector<std::string> order;
    s.renderer->set_pass_timing(true);
    for (int i = 0; i < 20; ++i) {
      frame(s, v.tree);
      for (const auto& p : s.renderer->pass_times()) {
        if (!wall.count(p.name)) order.push_back(p.name);
        wall[p.name].push_back(p.wall_ms);
        main[p.name].push_back(p.thread_ms);
        cpu[p.name].push_back(p.process_ms);
      }
    }
    s.renderer->set_pass_timing(false);
    std::printf("\n%s\n%-14s %8s %8s %8s\n", title, "pass", "wall ms", "main ms", "cpu ms");
    double tw = 0, tm = 0, tc = 0;
    for (const auto& n : order) {
      const double w = bench::median(wall[n]), m = bench::median(main[n]), c = bench::median(cpu[n]);
      tw += w;
      tm += m;
      tc += c;
      std::printf("%-14s %8.2f %8.2f %8.2f\n", n.c_str(), w, m, c);
    }
    std::printf("%-14s %8.2f %8.2f %8.2f\n", "sum", tw, tm, tc);
  };
  passes("media, the spawn view");
  v.sky->time_scale = 1.0;
  passes("media, the spawn view, the sky moving (the game's clock)");
  v.sky->time_scale = 0.0;
  auto shown = hide_all(v);
  passes("media, empty frame");
  shown();
  std::fflush(stdout);
}

struct RawScene {
  SceneTree tree;
  RawScene() {
    Node* root = tree.set_scene(std::make_unique<Node3D>("Raw"));
    auto* plane = root->add<MeshInstance3D>("Plane", make_plane_mesh(vec2(200.0f), 315));
    plane->material_override = std::make_shared<Material>("unshaded_color");
    plane->cast_shadows = false;
    auto* cam = root->add<Camera3D>("Camera");
    cam->set_position(vec3(0, 60, 80));
    cam->look_at(vec3(0, 0, 0));
    cam->make_current();
  }
};

void BM_RawTriangles(benchmark::State& state) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  render_server().settings.render_scale = 1.0f;
  RawScene raw;
  for (int i = 0; i < 3; ++i) frame_seconds(s, raw.tree);
  double seconds = 0.0;
  for (auto _ : state) seconds += frame_seconds(s, raw.tree);
  report(state, seconds, s.renderer->stats());
}

void profile(const char* level) {
  Stage& s = stage();
  if (!s.renderer) return;
  GalileeView& v = *s.view;
  v.apply_quality(level);
  auto best_ms = [&] {
    double best = 1e9;
    for (int i = 0; i < 20; ++i) best = std::min(best, 1000.0 * frame_seconds(s, v.tree));
    return best;
  };
  auto line = [&](const char* what) {
    const double ms = best_ms();
    std::printf("%-22s %6.1f ms  %7llu primitives\n", what, ms, (unsigned long long)s.renderer->stats().primitives);
  };
  best_ms();
  {
    // What the vegetation hands the renderer, per kind of plant: groups in range, their plants,
    // the plants drawn (those that or whose shadows reach the view), those of them drawn without
    // shadows (beyond the shadow distance) and their triangles.
    const vec3 eye = v.camera->global_position();
    struct Row {
      int groups = 0;
      long plants = 0, drawn = 0, far = 0, triangles = 0;
    };
    std::map<std::string, Row> rows;
    for (auto& c : v.veg->children()) {
      auto* b = dynamic_cast<PlantBatch*>(c.get());
      if (!b || !b->group || !b->group->mesh) continue;
      if (b->visibility_range_end > 0 && glm::length(b->global_aabb().center() - eye) > b->visibility_range_end) continue;
      long t = 0;
      for (auto& surf : b->group->mesh->surfaces) t += long(surf.indices.size() / 3);
      Row& r = rows[b->name().substr(0, b->name().find('_'))];
      r.groups++;
      r.plants += long(b->group->transforms.size());
      r.drawn += long(b->drawn_count());
      r.far += long(b->drawn_far());
      r.triangles += long(b->drawn_count()) * t;
    }
    std::printf("%-10s %6s %7s %7s %11s %9s\n", "plants", "groups", "in all", "drawn", "no shadow", "triangles");
    for (auto& [k, r] : rows)
      std::printf("%-10s %6d %7ld %7ld %11ld %9ld\n", k.c_str(), r.groups, r.plants, r.drawn, r.far, r.triangles);
  }
  line("full frame");
  Environment& env = *v.sky->environment();
  auto without = [&](const char* what, bool& flag) {
    const bool was = flag;
    flag = false;
    line(what);
    flag = was;
  };
  without("without ssao", env.ssao_enabled);
  without("without glow", env.glow_enabled);
  without("without fog", env.fog_enabled);
  {
    auto sky = env.sky_material;
    env.sky_material = nullptr;
    line("with a plain gradient sky");
    env.sky_material = sky;
  }
  {
    // The sky's update turns the shadows back on from the level: hold them off for the frames.
    const auto q = v.sky->quality();
    v.sky->apply_quality("baixa");
    line("without sun shadows");
    v.sky->apply_quality(level);
    (void)q;
  }
  {
    for (auto* m : {Props::foliage_material().get(), v.veg->closed_foliage_material().get()}) m->set("wind", 0.0f);
    line("plants without sway");
    for (auto* m : {Props::foliage_material().get(), v.veg->closed_foliage_material().get()}) m->set("wind", 0.1f);
    const float scale = render_server().settings.render_scale;
    render_server().settings.render_scale = 0.5f;
    line("at render scale 0.5");
    render_server().settings.render_scale = scale;
  }
  auto hide = [&](const char* what, const std::function<bool(Node*)>& pick) {
    std::vector<std::pair<VisualInstance3D*, bool>> saved;
    v.scene->walk([&](Node* n) {
      if (auto* vi = dynamic_cast<VisualInstance3D*>(n); vi && pick(n)) {
        saved.push_back({vi, vi->is_visible()});
        vi->set_visible(false);
      }
    });
    line(what);
    for (auto& [vi, vis] : saved) vi->set_visible(vis);
  };
  auto starts = [](Node* n, const char* p) { return n->name().rfind(p, 0) == 0; };
  {
    std::vector<VisualInstance3D*> casting;
    for (auto& c : v.veg->children())
      if (auto* vi = dynamic_cast<VisualInstance3D*>(c.get()); vi && vi->cast_shadows) casting.push_back(vi);
    for (auto* vi : casting) vi->cast_shadows = false;
    line("plants cast no shadow");
    for (auto* vi : casting) vi->cast_shadows = true;
  }
  hide("without any object", [](Node*) { return true; });
  hide("without far plants", [](Node* n) { return n->name() == "Far"; });
  hide("without terrain", [&](Node* n) { return starts(n, "Terrain_"); });
  hide("without water", [](Node* n) { return n->name() == "Water"; });
  hide("without grass", [&](Node* n) { return starts(n, "Grass_"); });
  hide("without flowers", [&](Node* n) { return starts(n, "Flowers_"); });
  hide("without trees, rocks", [&](Node* n) {
    // A group's far plants hang under it.
    Node* g = n->parent() == v.veg ? n : n->parent() && n->parent()->parent() == v.veg ? n->parent() : nullptr;
    return g && !starts(g, "Grass_") && !starts(g, "Flowers_");
  });
  hide("without the town", [&](Node* n) {
    for (Node* p = n; p; p = p->parent())
      if (p == v.town) return true;
    return false;
  });
}

const int profiled = [] {
  if (const char* level = std::getenv("LUM_PROFILE")) profile(level);
  if (std::getenv("LUM_PASSES")) print_passes();
  return 0;
}();

BENCHMARK(BM_RawTriangles)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SpawnView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lum
