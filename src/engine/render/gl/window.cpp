#include "engine/render/gl/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <SDL.h>
#include <epoxy/gl.h>

namespace lum {

namespace {

// Mesa says on standard error that an option came from the environment. Of the GL thread we
// asked for ourselves that line is no news; whatever else it prints still shows.
class QuietOwnOption {
 public:
  explicit QuietOwnOption(bool on) {
    if (!on) return;
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_) return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
      close(saved_);
      saved_ = -1;
    }
  }
  ~QuietOwnOption() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      std::rewind(file_);
      char line[1024];
      while (std::fgets(line, sizeof line, file_))
        if (!std::strstr(line, "option mesa_glthread overridden by environment")) std::fputs(line, stderr);
    }
    if (file_) std::fclose(file_);
  }
  QuietOwnOption(const QuietOwnOption&) = delete;
  QuietOwnOption& operator=(const QuietOwnOption&) = delete;

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<GlWindow> GlWindow::create(const WindowOptions& o) {
  // Mesa then runs its driver on a thread of its own: a software rasteriser shades every
  // vertex and sets up every triangle on the thread that calls GL, and the game's own work
  // (the step, the draw lists) goes on beside it. Mesa reads it when video starts and when
  // the context is made; a value in the environment wins.
  static const bool own_glthread = std::getenv("mesa_glthread") == nullptr;
  if (own_glthread) setenv("mesa_glthread", "true", 0);
  QuietOwnOption quiet(own_glthread);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "lumarel: cannot start video: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) | (o.hidden ? SDL_WINDOW_HIDDEN : 0);
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w) {
    std::fprintf(stderr, "lumarel: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    std::fprintf(stderr, "lumarel: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    SDL_DestroyWindow(w);
    return nullptr;
  }
  std::unique_ptr<GlWindow> win(new GlWindow());
  win->window_ = w;
  win->context_ = ctx;
  win->set_vsync(o.vsync);
  return win;
}

std::unique_ptr<GlWindow> GlWindow::create_offscreen(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.resizable = false;
  return create(o);
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GlWindow::drawable_size(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

void GlWindow::set_vsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

bool GlWindow::poll_events(const std::function<void(const SDL_Event&)>& fn) {
  bool open = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) open = false;
    if (fn) fn(ev);
  }
  return open;
}

void GlWindow::limit_frame_rate(int max_fps) {
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 now = SDL_GetPerformanceCounter();
  if (max_fps > 0 && last_frame_ != 0) {
    Uint64 period = freq / Uint64(max_fps);
    Uint64 due = last_frame_ + period;
    if (now < due) {
      Uint64 ms = (due - now) * 1000 / freq;
      if (ms > 1) SDL_Delay(Uint32(ms - 1));
      while (SDL_GetPerformanceCounter() < due) {
      }
      now = due;
    }
  }
  last_frame_ = now;
}

}  // namespace lum
