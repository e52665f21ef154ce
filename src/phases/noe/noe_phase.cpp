/*
 * Makes the Noah world, places and director and hands each over through a base-class pointer, so
 * callers need not include the concrete headers.
 */
#include "phases/noe/noe_phase.h"

#include "phases/noe/noe_director.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_world.h"

namespace lum::noe {

std::unique_ptr<World> make_world() { return std::make_unique<NoeWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<NoePlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<NoeDirector>("Director"); }

}  // namespace lum::noe
