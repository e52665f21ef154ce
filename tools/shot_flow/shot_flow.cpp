/*
 * Plays a script of steps against the running game from inside its per-frame callback. The
 * constructor prepares the folders and the environment first, because run() starts the game. From
 * then on each frame lets the last action settle, tests the current step's check, or acts and
 * moves on. The failure count and the counter behind frames() live in the Flow, so the script's
 * checks and actions share them with the loop.
 */
#include "shot_flow/shot_flow.h"

#include <cstdio>
#include <cstdlib>

#include "actors/player.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/render_server.h"
#include "engine/ui/ui.h"
#include "main/main_scene.h"
#include "ui/game_ui.h"

namespace lum::shots {

Main* main_of(Host& h) { return dynamic_cast<Main*>(h.tree.current_scene()); }

GameUI* gui_of(Host& h) {
  Main* m = main_of(h);
  return m ? m->ui : nullptr;
}

Player* hero_of(Host& h) {
  GameUI* g = gui_of(h);
  return g ? dynamic_cast<Player*>(g->player.get()) : nullptr;
}

Flow::Flow(std::filesystem::path out, const std::string& home) : out_(std::move(out)) {
  std::filesystem::create_directories(out_);
  const std::filesystem::path dir = out_ / home;
  // Deletes whatever an earlier run left in this folder, so `home` must not name anything worth
  // keeping.
  std::filesystem::remove_all(dir);
  setenv("LUMAREL_DATA_HOME", dir.c_str(), 1);
}

void Flow::check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  ++failures;
}

void Flow::shot(const std::string& name) {
  const std::string path = (out_ / (name + ".png")).string();
  if (!render_server().save_frame_png(path)) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++failures;
  } else {
    std::printf("%s\n", path.c_str());
  }
}

bool Flow::click(Host& h, const std::string& name) {
  if (h.ui.click_control(name, h.input)) return true;
  std::fprintf(stderr, "no control named %s\n", name.c_str());
  return false;
}

void Flow::key(Host& h, SDL_Scancode sc) {
  h.input.post(InputEvent::key(sc, true));
  h.input.post(InputEvent::key(sc, false));
}

std::function<bool(Host&)> Flow::frames(int n) {
  return [this, n](Host&) { return ++waited_ >= n; };
}

int Flow::run(std::vector<Step> steps, const Options& opts, GiveUp give_up, std::function<void(Host&)> on_start) {
  std::size_t at = 0;
  int settle = 0, stuck = 0;
  long long frame = 0;
  const bool trace = std::getenv("LUM_SHOTS_TRACE") != nullptr;
  const auto on_frame = [&](Host& h) {
    ++frame;
    // A settling frame skips the check, so a frames(n) wait begins counting after the settle has
    // run out.
    if (settle > 0) {
      --settle;
      return;
    }
    if (at >= steps.size()) {
      h.tree.quit(failures ? 1 : 0);
      return;
    }
    Step& s = steps[at];
    if (!s.ready(h)) {
      // The first nudge comes on the sixth failed check, when stuck is 5, then on the twelfth.
      if (s.nudge && stuck % 6 == 5) s.nudge(h);
      ++stuck;
      const bool too_long = (give_up.step_frames > 0 && stuck > give_up.step_frames) ||
                            (give_up.total_frames > 0 && frame > give_up.total_frames);
      if (too_long) {
        if (give_up.report) give_up.report(h, s);
        else std::fprintf(stderr, "gave up waiting for: %s\n", s.what.c_str());
        ++failures;
        h.tree.quit(1);
      }
      return;
    }
    if (trace && !s.what.empty()) std::fprintf(stderr, "step %s at frame %lld\n", s.what.c_str(), frame);
    stuck = 0;
    s.act(h);
    settle = s.settle;
    // Reset after the action, so the next step's frames(n) starts from zero.
    waited_ = 0;
    ++at;
  };
  const int code = run_game(opts, on_start, on_frame);
  return code != 0 ? code : failures;
}

}  // namespace lum::shots
