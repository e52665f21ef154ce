// Lumarel's entry point: parses the options and runs the main loop with a window or headless.

#include <cstdio>
#include <memory>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "main/app.h"

int main(int argc, char** argv) {
  lum::Options opts(argc, argv);
  lum::SceneTree tree;
  tree.set_scene_factory([] { return std::make_unique<lum::Node>("Main"); });
  tree.set_scene(std::make_unique<lum::Node>("Main"));
  if (opts.has("headless")) return lum::run_headless(tree, opts);
  return lum::run_window(tree, opts);
}
