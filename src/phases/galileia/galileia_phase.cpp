/*
 * Builds the world, places and director of a scene as their concrete classes and hands them back
 * as owning pointers to their base classes.
 */
#include "phases/galileia/galileia_phase.h"

#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "phases/galileia/galileia_world.h"

namespace lum::galileia {

std::unique_ptr<World> make_world() { return std::make_unique<GalileiaWorld>("World"); }
std::unique_ptr<Locations> make_places() { return std::make_unique<GalileiaPlaces>("Locations"); }
std::unique_ptr<MissionDirector> make_director() { return std::make_unique<GalileiaDirector>("Director"); }

}  // namespace lum::galileia
