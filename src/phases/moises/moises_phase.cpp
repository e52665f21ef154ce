/*
 * Creates the Moses world, places and director and hands each back as its base type, a new object
 * on every call, owned by the caller.
 */
#include "phases/moises/moises_phase.h"

#include "phases/moises/moises_director.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"

namespace lum::moises {

std::unique_ptr<World> make_world() { return std::make_unique<MoisesWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<MoisesPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<MoisesDirector>("Director"); }

}  // namespace lum::moises
