#include "main/app.h"

#include <cstdio>

#include <memory>

#include <SDL.h>

#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_server.h"

namespace lum {

int run_headless(SceneTree& tree, const Options& opts) {
  const long long frames = opts.get_int("frames", -1);
  for (long long i = 0; frames < 0 || i < frames; ++i) {
    tree.step_fixed();
    if (tree.quit_requested()) break;
  }
  return tree.exit_code();
}

int run_window(SceneTree& tree, const Options& opts) {
  WindowOptions wo;
  wo.width = opts.get_int("width", 1280);
  wo.height = opts.get_int("height", 720);
  RenderSettings& rs = render_server().settings;
  wo.vsync = rs.vsync;
  std::unique_ptr<GlWindow> win = GlWindow::create(wo);
  if (!win) return 1;
  auto renderer = std::make_unique<Renderer>();
  const long long frames = opts.get_int("frames", -1);
  Uint64 last = SDL_GetPerformanceCounter();
  for (long long i = 0; frames < 0 || i < frames; ++i) {
    if (!win->poll_events()) tree.quit(0);
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = double(now - last) / double(SDL_GetPerformanceFrequency());
    last = now;
    tree.step(dt > 0.25 ? 0.25 : dt);
    if (tree.quit_requested()) break;
    int w = 0, h = 0;
    win->drawable_size(w, h);
    renderer->render(tree, w, h);
    win->swap();
    win->limit_frame_rate(rs.max_fps);
  }
  renderer.reset();
  win.reset();
  SDL_Quit();
  return tree.exit_code();
}

}  // namespace lum
