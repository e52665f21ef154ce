#include "phases/galileia/galileia_phase.h"

#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_locations.h"

namespace lum {

std::unique_ptr<Locations> make_galileia_locations() { return std::make_unique<GalileiaLocations>(); }
std::unique_ptr<MissionDirector> make_galileia_director() { return std::make_unique<GalileiaDirector>(); }

}  // namespace lum
