#include "main/app.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <SDL.h>

#include "actors/character_model.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_server.h"
#include "engine/ui/gl/ui_gl.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "main/automation/report.h"
#include "main/flow.h"
#include "main/main_scene.h"
#include "ui/game_ui.h"

namespace lum {

namespace {
// The operating system's notices reach Game before anything else sees them.
constexpr int kNoticeOrder = 0;
}  // namespace

void connect_notices(Input& input, SceneTree& tree) {
  input.add_consumer(kNoticeOrder, [&tree](const InputEvent& e) {
    Game* g = Game::get();
    if (!g) return false;
    switch (e.type) {
      case InputType::CloseRequest:
        g->on_close_request();
        tree.quit(0);
        return true;
      case InputType::Background: g->on_background(); return true;
      case InputType::Foreground: g->on_resume(); return true;
      default: return false;
    }
  });
}

int run_game(const Options& opts, const std::function<void(Host&)>& on_start,
             const std::function<void(Host&)>& on_frame) {
  const bool headless = opts.has("headless");
  // An automation run keeps to its own data folder and steps on a fixed 1/60 s of game time,
  // so a slow frame never changes what its checks see.
  const bool automation = has_automation(opts);
  std::optional<RunDataDir> run_dir = automation_data_dir(opts);
  if (automation && !run_dir) {
    std::fprintf(stderr, "lumarel: no data folder for the run could be made\n");
    return 1;
  }
  // Without the pack the world would silently have no characters.
  if (!CharacterModel::pack_found())
    std::fprintf(stderr,
                 "lumarel: the character model pack is missing (%sMage.gltf in no asset folder): no character "
                 "will be drawn; build the target standin_pack or set LUMAREL_ASSET_DIR\n",
                 CharacterModel::BASE.c_str());
  const long long frames = opts.get_int("frames", -1);
  RenderSettings& rs = render_server().settings;

  std::unique_ptr<GlWindow> win;
  if (!headless) {
    WindowOptions wo;
    wo.width = opts.get_int("width", 1280);
    wo.height = opts.get_int("height", 720);
    wo.vsync = rs.vsync;
    win = GlWindow::create(wo);
    if (!win) return 1;
  }

  int code = 0;
  {
    SceneTree tree;
    // The input hub first: Game registers its actions on it, the interface follows its pointer.
    auto input = std::make_unique<Input>();
    input->attach(tree);
    input->set_emulate_touch_from_mouse(opts.has("touch"));
    std::unique_ptr<SdlInput> sdl_input;
    if (win) {
      sdl_input = std::make_unique<SdlInput>(*input, win->sdl_window());
      sdl_input->open_connected_pads();
    }
    auto ui = std::make_unique<Ui>();
    ui->attach(tree, *input, GameUI::WIDGETS_INPUT_ORDER);
    std::unique_ptr<UiGlRenderer> ui_gl;
    if (win) {
      ui_gl = std::make_unique<UiGlRenderer>();
      ui_gl->install(*ui);
    }
    std::unique_ptr<Renderer> renderer;
    if (win) renderer = std::make_unique<Renderer>();

    Game::install(tree, opts, Game::Config{run_dir ? run_dir->path : std::filesystem::path(), {}});
    connect_notices(*input, tree);
    tree.set_scene_factory([opts] { return std::make_unique<Main>(opts); });
    tree.set_scene(std::make_unique<Main>(opts));
    Host host{tree, *input, *ui};
    if (on_start) on_start(host);

    Uint64 last = SDL_GetPerformanceCounter();
    for (long long i = 0; frames < 0 || i < frames; ++i) {
      if (win) {
        bool open = win->poll_events([&](const SDL_Event& e) { sdl_input->handle(e); });
        if (!open && !tree.quit_requested()) {
          if (Game* g = Game::get()) g->on_close_request();
          tree.quit(0);
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = double(now - last) / double(SDL_GetPerformanceFrequency());
        last = now;
        if (automation) tree.step_fixed();
        else tree.step(dt > 0.25 ? 0.25 : dt);
      } else {
        tree.step_fixed();
      }
      if (tree.quit_requested()) break;
      if (win) {
        int w = 0, h = 0;
        win->drawable_size(w, h);
        renderer->render(tree, w, h);
        win->swap();
        win->limit_frame_rate(rs.max_fps);
      }
      if (on_frame) on_frame(host);
      if (tree.quit_requested()) break;
    }
    code = tree.exit_code();
    // A run cut short by the frame limit did not finish its checks: it says what it missed.
    if (automation && frames >= 0 && !tree.quit_requested())
      if (auto* m = dynamic_cast<Main*>(tree.current_scene())) code = m->_cut_short(frames);
    // The scene and Game go before the interface and the hub they listen to, GL objects
    // before the context.
    tree.set_scene(nullptr);
    tree.set_scene_factory({});
    ui_gl.reset();
    renderer.reset();
    (void)tree;
  }
  win.reset();
  if (!headless) SDL_Quit();
  return code;
}

}  // namespace lum
