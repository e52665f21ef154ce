#pragma once
// The main loops: headless (no window, no GL, fixed 1/60 s steps as fast as the CPU allows)
// and windowed.

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"

namespace lum {

// Steps the tree until it asks to quit, or for --frames=N frames. Returns the exit code.
int run_headless(SceneTree& tree, const Options& opts);
int run_window(SceneTree& tree, const Options& opts);

}  // namespace lum
