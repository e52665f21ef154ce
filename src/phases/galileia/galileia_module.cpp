// The Galilee phase's record for the registry.

#include "phases/phase_module.h"

#include "data/phases.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/galileia/galileia_phase.h"
#include "phases/galileia/galileia_runs.h"
#include "world/world.h"

namespace lum::galileia {

PhaseModule module() {
  PhaseModule m;
  m.id = "galileia";
  m.world = make_world;
  m.places = make_places;
  m.director = make_director;
  m.playtest = playtest;
  m.finish = finish;
  m.shots = shots;
  m.content_dir = PhaseData::info(m.id).content_dir;
  m.resume_rewinds = {{"tempestade", 2, 1}};  // the crossing resumes at the talk with Simon
  return m;
}

}  // namespace lum::galileia
