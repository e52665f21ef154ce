// The Nativity's record for the registry.

#include "phases/phase_module.h"

#include "data/phases.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/natal/natal_phase.h"
#include "phases/natal/natal_runs.h"
#include "world/world.h"

namespace lum::natal {

PhaseModule module() {
  PhaseModule m;
  m.id = "natal";
  m.world = make_world;
  m.places = make_places;
  m.director = make_director;
  m.playtest = playtest;
  m.finish = finish;
  m.shots = shots;
  // The lookup goes by m.id, so the id has to be set first; with the assignments swapped, info
  // would be asked for an empty id.
  m.content_dir = PhaseData::info(m.id).content_dir;
  return m;
}

}  // namespace lum::natal
