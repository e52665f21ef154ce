#pragma once
// What the picture tools (screen, play and life-layer pictures) share: a fresh data folder of
// their own beside the pictures, the picture itself, the input a player would give, and the loop
// that plays an ordered list of steps through the real game, one frame at a time.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "main/app.h"

namespace lum {
class GameUI;
class Main;
class Options;
class Player;
}  // namespace lum

namespace lum::shots {

struct Step {
  std::string what;                  // named when the flow gives up waiting for it
  std::function<bool(Host&)> ready;  // waits until true
  std::function<void(Host&)> act;    // then acts
  int settle = 3;                    // frames before the next step
  std::function<void(Host&)> nudge = {};  // every sixth frame while waiting
};

Main* main_of(Host& h);
GameUI* gui_of(Host& h);
Player* hero_of(Host& h);

// When a step waits too long: after `total_frames` frames of the whole run, or `step_frames`
// frames on one step (0: no such limit). `report` tells what was seen instead of the plain line.
struct GiveUp {
  long long total_frames = 20000;
  int step_frames = 0;
  std::function<void(Host&, const Step&)> report = {};
};

class Flow {
 public:
  // Makes `out` and a fresh data folder `out`/`home` that the game uses instead of the player's.
  explicit Flow(std::filesystem::path out, const std::string& home = "home");

  const std::filesystem::path& out() const { return out_; }
  int failures = 0;
  // Counts a failure, told on stderr.
  void check(bool ok, const char* what);

  // Saves the last frame as `out`/<name>.png and prints its path; a file not written is a failure.
  void shot(const std::string& name);
  // Clicks a named control of the last drawn frame; false (told on stderr) when there is none.
  bool click(Host& h, const std::string& name);
  static void key(Host& h, SDL_Scancode sc);
  static bool always(Host&) { return true; }
  // Holds for n calls of its step's check (the count starts again with every step).
  std::function<bool(Host&)> frames(int n);

  // Plays the steps in a window (offscreen with SDL_VIDEODRIVER=offscreen) and returns the exit
  // status: the program's own, else 1 when anything failed.
  int run(std::vector<Step> steps, const Options& opts, GiveUp give_up = {},
          std::function<void(Host&)> on_start = {});

 private:
  std::filesystem::path out_;
  int waited_ = 0;
};

}  // namespace lum::shots
