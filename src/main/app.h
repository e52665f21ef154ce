#pragma once
// The program: the input hub, the interface toolkit and Game, made once before the first scene
// in every mode, then the main loop with a window or headless (no window, no GL, fixed 1/60 s
// steps as fast as the CPU allows; its input hub is fed only by synthetic events).

#include <functional>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"

namespace lum {

class Input;
class Ui;

// What lives as long as the program, around the scene tree.
struct Host {
  SceneTree& tree;
  Input& input;
  Ui& ui;
};

// The operating system's notices (close request, background, foreground) reach Game first.
void connect_notices(Input& input, SceneTree& tree);

// Runs the game with these options until it quits; returns the exit code. `on_start`, when
// given, is called once the host is made and the first scene is set (tests and benchmarks
// drive the run from there), and `on_frame` after every frame.
int run_game(const Options& opts, const std::function<void(Host&)>& on_start = {},
             const std::function<void(Host&)>& on_frame = {});

}  // namespace lum
