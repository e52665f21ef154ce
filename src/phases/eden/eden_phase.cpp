/*
 * Builds the three Eden objects and returns them as owned base-type pointers, so a caller needs
 * none of the concrete Eden class headers.
 */
#include "phases/eden/eden_phase.h"

#include "phases/eden/eden_director.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_world.h"

namespace lum::eden {

std::unique_ptr<World> make_world() { return std::make_unique<EdenWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<EdenPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<EdenDirector>("Director"); }

}  // namespace lum::eden
