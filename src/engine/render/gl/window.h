#pragma once
// An SDL2 window with an OpenGL 3.3 core context. With SDL_VIDEODRIVER=offscreen the same code
// runs without a display (EGL), which the tests, galleries and benchmarks use.

#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace lum {

struct WindowOptions {
  std::string title = "Lumarel";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool hidden = false;
  bool vsync = false;
};

class GlWindow {
 public:
  // Null (with a message on standard error) when no window or context can be made.
  static std::unique_ptr<GlWindow> create(const WindowOptions& opts);
  // A hidden window through the offscreen driver, for pictures without a display. Sets
  // SDL_VIDEODRIVER=offscreen unless the caller chose a driver already.
  static std::unique_ptr<GlWindow> create_offscreen(int width, int height);
  ~GlWindow();

  SDL_Window* sdl_window() const { return window_; }
  void* gl_context() const { return context_; }
  void drawable_size(int& w, int& h) const;
  void swap();
  void set_vsync(bool on);
  // Handles every pending event; returns false once the window was asked to close.
  bool poll_events(const std::function<void(const SDL_Event&)>& fn = nullptr);

  // Sleeps so that frames start at most max_fps times a second (0: no cap).
  void limit_frame_rate(int max_fps);

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  unsigned long long last_frame_ = 0;
};

}  // namespace lum
