/*
 * Builds the world, places and director as their base types, so callers own each through its
 * unique_ptr without including the concrete classes' headers.
 */
#include "phases/abraao/abraao_phase.h"

#include "phases/abraao/abraao_director.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"

namespace lum::abraao {

std::unique_ptr<World> make_world() { return std::make_unique<AbraaoWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<AbraaoPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<AbraaoDirector>("Director"); }

}  // namespace lum::abraao
