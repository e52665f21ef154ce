// The Galilee world drawn at 1280x720 offscreen from the spawn view at each graphics level:
// frames per second, objects, primitives and draw calls. Targets on the software rasteriser:
// at least 30 fps at "baixa" and 24 at "media".

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include "engine/render/environment.h"
#include "engine/render/visual.h"
#include <memory>

#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "tools/world_view/galilee_view.h"

namespace lum {
namespace {

struct Stage {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<GalileeView> view;
};

Stage& stage() {
  static Stage s = [] {
    Stage st;
    st.window = GlWindow::create_offscreen(1280, 720);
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

void BM_RenderSpawnView(benchmark::State& state, const char* level) {
  Stage& s = stage();
  if (!s.renderer) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  s.view->apply_quality(level);
  if (std::getenv("NOAO")) s.view->sky->environment()->ssao_enabled = false;
  if (std::getenv("NOGLOW")) s.view->sky->environment()->glow_enabled = false;
  if (std::getenv("NOFOG")) s.view->sky->environment()->fog_enabled = false;
  if (std::getenv("NOSKY")) s.view->sky->environment()->sky_material = nullptr;
  if (std::getenv("NOVEG")) s.view->veg->set_visible(false);
  if (std::getenv("NOWATER")) s.view->world->water_plane()->set_visible(false);
  for (int i = 0; i < 3; ++i) s.renderer->render(s.view->tree, 1280, 720, false);  // uploads, radiance map
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s.view->tree.step_fixed();
    s.renderer->render(s.view->tree, 1280, 720, true);
    s.renderer->capture();  // waits for the frame to finish
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const RenderStats& st = s.renderer->stats();
  state.counters["fps"] = double(state.iterations()) / seconds;
  state.counters["objects"] = double(st.objects);
  state.counters["primitives"] = double(st.primitives);
  state.counters["draw_calls"] = double(st.draw_calls);
}

BENCHMARK_CAPTURE(BM_RenderSpawnView, baixa, "baixa")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_RenderSpawnView, media, "media")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_RenderSpawnView, alta, "alta")->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace lum
