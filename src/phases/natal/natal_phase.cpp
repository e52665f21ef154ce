/*
 * Builds the Nativity's world, places and director and hands each over as a unique_ptr to its base
 * class, so callers need none of the concrete headers.
 */
#include "phases/natal/natal_phase.h"

#include "phases/natal/natal_director.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_world.h"

namespace lum::natal {

std::unique_ptr<World> make_world() { return std::make_unique<NatalWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<NatalPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<NatalDirector>("Director"); }

}  // namespace lum::natal
