#include "main/app.h"

#include <cstdio>

#include <memory>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_server.h"
#include "engine/ui/gl/ui_gl.h"
#include "engine/ui/ui.h"

namespace lum {

namespace {
// The widgets' place in the input chain: the life layer's interface and the main interface's
// early pass come before it, its late pass and the player after.
constexpr int kWidgetsOrder = 20;
}  // namespace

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

  // The input hub and the interface live as long as the window; the game's consumers join the
  // hub's chain around the widgets' place.
  auto input = std::make_unique<Input>();
  input->attach(tree);
  input->set_emulate_touch_from_mouse(opts.has("touch"));
  auto sdl_input = std::make_unique<SdlInput>(*input, win->sdl_window());
  sdl_input->open_connected_pads();
  auto ui = std::make_unique<Ui>();
  ui->attach(tree, *input, kWidgetsOrder);
  auto ui_gl = std::make_unique<UiGlRenderer>();
  ui_gl->install(*ui);

  const long long frames = opts.get_int("frames", -1);
  Uint64 last = SDL_GetPerformanceCounter();
  for (long long i = 0; frames < 0 || i < frames; ++i) {
    bool open = win->poll_events([&](const SDL_Event& e) { sdl_input->handle(e); });
    if (!open) tree.quit(0);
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
  // GL objects go before the context, the interface before the hub it listens to.
  ui_gl.reset();
  ui.reset();
  sdl_input.reset();
  input.reset();
  renderer.reset();
  win.reset();
  SDL_Quit();
  return tree.exit_code();
}

}  // namespace lum
