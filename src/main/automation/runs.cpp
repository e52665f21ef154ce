// The automation runs that the command-line options start. Each begins play itself and ends the
// program; until a run is built, it says so and ends the program with status 2.

#include <cstdio>

#include "engine/core/scene_tree.h"
#include "main/main_scene.h"

namespace lum {

void Main::not_built(const char* mode) {
  std::fprintf(stderr, "lumarel: the %s run is not built yet\n", mode);
  if (SceneTree* t = tree()) t->quit(2);
}

void Main::_run_switchtest(const PendingRequest&) { not_built("switchtest"); }
void Main::_run_shots(const std::string&) { not_built("shots"); }
void Main::_run_playtest() { not_built("playtest"); }
void Main::_run_smoke() { not_built("smoke"); }
void Main::_run_perf() { not_built("perf"); }
void Main::_run_vidatest() { not_built("vidatest"); }
void Main::_run_clicktest() { not_built("clicktest"); }
void Main::_run_touchtest() { not_built("touchtest"); }

}  // namespace lum
