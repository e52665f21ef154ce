// The Moses phase's record for the registry.

#include "phases/phase_module.h"

#include "data/phases.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/moises/moises_phase.h"
#include "phases/moises/moises_runs.h"
#include "world/world.h"

namespace lum::moises {

PhaseModule module() {
  PhaseModule m;
  m.id = "moises";
  m.world = make_world;
  m.places = make_places;
  m.director = make_director;
  m.playtest = playtest;
  m.finish = finish;
  m.shots = shots;
  // The directory is looked up by the id, so the id must be set first. The functions above are
  // stored in the record, not called here.
  m.content_dir = PhaseData::info(m.id).content_dir;
  return m;
}

}  // namespace lum::moises
