// The flood phase's record for the registry.

#include "phases/phase_module.h"

#include "data/phases.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/noe/noe_phase.h"
#include "phases/noe/noe_runs.h"
#include "world/world.h"

namespace lum::noe {

PhaseModule module() {
  PhaseModule m;
  m.id = "noe";
  m.world = make_world;
  m.places = make_places;
  m.director = make_director;
  m.playtest = playtest;
  m.finish = finish;
  m.shots = shots;
  // Keep this after the id is set: the lookup in the phase table reads m.id, so one string names
  // both the record and its content folder.
  m.content_dir = PhaseData::info(m.id).content_dir;
  return m;
}

}  // namespace lum::noe
