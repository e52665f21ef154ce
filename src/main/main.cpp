// Lumarel's entry point: checks the options and runs the game with a window or headless.

#include <cstdio>

#include "engine/core/options.h"
#include "main/app.h"
#include "main/flow.h"

int main(int argc, char** argv) {
  lum::Options opts(argc, argv);
  if (auto problem = opts.check(lum::main_options())) {
    std::fprintf(stderr, "lumarel: %s\n", problem->c_str());
    return 2;
  }
  return lum::run_game(opts);
}
