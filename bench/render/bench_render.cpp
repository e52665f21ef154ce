// 5,000 instanced vertex-coloured meshes (200,000 triangles) at 1280x720 offscreen, against the
// same triangles pre-transformed into one batch drawn with a trivial shader, in the same run.
// Target: the renderer within 1.5 times the raw batch with shadows off. Each scene benchmark
// times 30 frames after a warm-up, each closed by glFinish, taking turns (five by five) with
// frames of the raw batch, and reports both medians ("median_ms", "raw_ms"), their ratio, the
// same ratio in processor time ("cpu_ratio", steadier on a shared machine) and the draw calls.
//
//   SDL_VIDEODRIVER=offscreen ./bench_render
// (the driver is picked by itself when unset). LUM_PASSES=1 also prints what each pass costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "render/raw_batch.h"

namespace lum {
namespace {

constexpr int W = 1280, H = 720;
constexpr int COLS = 100, ROWS = 50;  // 5,000 instances
constexpr int CHUNK = 10;             // instances are grouped in 10x10 blocks, one draw each
constexpr int FRAMES = 30, WARMUP = 5;

GlWindow* context() {
  static std::unique_ptr<GlWindow> w = GlWindow::create_offscreen(W, H);
  return w.get();
}

using bench::raw_batch;
using bench::median;
std::shared_ptr<Mesh> shape() { return bench::raw_shape(); }
Transform3D instance_transform(int x, int z) { return bench::raw_instance_transform(x, z); }
Color instance_color(int x, int z) { return bench::raw_instance_color(x, z); }

Transform3D camera_transform() { return Transform3D::looking_at(vec3(0, 42, 38), vec3(0, 0, 2)); }

template <class F>
std::vector<double> time_frames(F&& frame) {
  for (int i = 0; i < WARMUP; ++i) {
    frame();
    glFinish();
  }
  std::vector<double> ms;
  for (int i = 0; i < FRAMES; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return ms;
}

// Wall time of one frame; adds its processor time to `cpu` and that of this thread to `main`.
double time_one(const std::function<void()>& frame, std::vector<double>* cpu = nullptr,
                std::vector<double>* main = nullptr) {
  bench::FrameTimes t;
  bench::time_one(frame, &t);
  if (cpu) cpu->push_back(t.cpu[0]);
  if (main) main->push_back(t.main[0]);
  return t.wall[0];
}

void BM_RawBatch(benchmark::State& state) {
  if (!context()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) ms = time_frames([] { raw_batch().draw(); });
  state.counters["median_ms"] = median(ms);
  state.counters["triangles"] = double(COLS * ROWS) * double(shape()->triangle_count());
  state.counters["draw_calls"] = 1;
}

// ---------------------------------------------------------------- the renderer

struct Look {
  bool shadows = false;
  bool fog = false;
  bool glow = false;
  bool ssao = false;
};

void scene(benchmark::State& state, Look look) {
  if (!context()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  SceneTree tree;
  Node3D* root = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Bench")));
  Environment& env = *root->add<WorldEnvironment>()->environment;
  env.fog_enabled = look.fog;
  env.fog_density = 0.01f;
  env.glow_enabled = look.glow;
  env.ssao_enabled = look.ssao;
  auto* sun = root->add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  sun->shadow_enabled = look.shadows;
  auto material = std::make_shared<Material>("vertex_color");
  for (int cz = 0; cz < ROWS; cz += CHUNK) {
    for (int cx = 0; cx < COLS; cx += CHUNK) {
      auto mm = std::make_shared<MultiMesh>();
      mm->mesh = shape();
      for (int z = cz; z < cz + CHUNK; ++z) {
        for (int x = cx; x < cx + CHUNK; ++x) {
          mm->transforms.push_back(instance_transform(x, z));
          mm->colors.push_back(instance_color(x, z));
        }
      }
      mm->changed();
      auto* node = root->add<MultiMeshInstance3D>("Block", mm);
      node->material_override = material;
    }
  }
  auto* cam = root->add<Camera3D>("Camera");
  cam->fov = 60.0f;
  cam->far = 200.0f;
  cam->set_transform(camera_transform());
  cam->make_current();
  Renderer renderer;
  // Raw and scene frames take turns in short runs, so that both see the same load on the machine
  // without disturbing each other's caches frame by frame.
  std::vector<double> ms, raw_ms, cpu, raw_cpu, main, raw_main;
  constexpr int RUN = 5;
  for (auto _ : state) {
    for (int i = 0; i < WARMUP; ++i) {
      time_one([&] { raw_batch().draw(); });
      time_one([&] { renderer.render(tree, W, H, false); });
    }
    ms.clear();
    raw_ms.clear();
    cpu.clear();
    raw_cpu.clear();
    main.clear();
    raw_main.clear();
    for (int run = 0; run < FRAMES / RUN; ++run) {
      for (int i = 0; i < RUN; ++i) raw_ms.push_back(time_one([&] { raw_batch().draw(); }, &raw_cpu, &raw_main));
      for (int i = 0; i < RUN; ++i) ms.push_back(time_one([&] { renderer.render(tree, W, H, false); }, &cpu, &main));
    }
  }
  if (std::getenv("LUM_PASSES")) {
    // What each pass costs (each waits for the driver, so they add up to more than a frame).
    std::map<std::string, std::vector<double>> pw, pm, pc;
    std::vector<std::string> order;
    renderer.set_pass_timing(true);
    for (int i = 0; i < FRAMES; ++i) {
      renderer.render(tree, W, H, false);
      for (const auto& p : renderer.pass_times()) {
        if (!pw.count(p.name)) order.push_back(p.name);
        pw[p.name].push_back(p.wall_ms);
        pm[p.name].push_back(p.thread_ms);
        pc[p.name].push_back(p.process_ms);
      }
    }
    renderer.set_pass_timing(false);
    std::printf("\n%s\n%-14s %8s %8s %8s\n", look.shadows ? "shadows" : "shadows off", "pass", "wall ms", "main ms", "cpu ms");
    for (const auto& n : order)
      std::printf("%-14s %8.2f %8.2f %8.2f\n", n.c_str(), median(pw[n]), median(pm[n]), median(pc[n]));
    std::fflush(stdout);
  }
  const double raw = median(raw_ms);
  const RenderStats& st = renderer.stats();
  state.counters["median_ms"] = median(ms);
  state.counters["raw_ms"] = raw;
  state.counters["ratio"] = raw > 0 ? median(ms) / raw : 0.0;
  // The same in processor time: steadier than wall time when other work shares the machine.
  state.counters["cpu_ratio"] = median(raw_cpu) > 0 ? median(cpu) / median(raw_cpu) : 0.0;
  // The driving thread alone: vertex work, set-up and binning happen there on the software
  // rasteriser, the pixels on its worker threads.
  state.counters["main_ms"] = median(main);
  state.counters["raw_main_ms"] = median(raw_main);
  state.counters["draw_calls"] = double(st.draw_calls);
  state.counters["shadow_draw_calls"] = double(st.shadow_draw_calls);
  state.counters["triangles"] = double(st.primitives);
  state.counters["objects"] = double(st.objects);
}

void BM_RendererShadowsOff(benchmark::State& state) { scene(state, {}); }
void BM_RendererShadows(benchmark::State& state) { scene(state, {true, false, false, false}); }
void BM_RendererShadowsFogGlowAo(benchmark::State& state) { scene(state, {true, true, true, true}); }

BENCHMARK(BM_RawBatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadowsOff)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadowsFogGlowAo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lum
