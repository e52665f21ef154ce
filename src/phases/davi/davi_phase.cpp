/*
 * Builds the phase's world, places and director under fixed node names and hands each over through
 * an owning pointer to its base class.
 */
#include "phases/davi/davi_phase.h"

#include "phases/davi/davi_director.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_world.h"

namespace lum::davi {

std::unique_ptr<World> make_world() { return std::make_unique<DaviWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<DaviPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<DaviDirector>("Director"); }

}  // namespace lum::davi
