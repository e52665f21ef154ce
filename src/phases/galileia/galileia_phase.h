#pragma once
// The Galilee chapter's classes, for the scene's phase table.

#include <memory>

#include "missions/locations.h"
#include "missions/mission_director.h"

namespace lum {

std::unique_ptr<Locations> make_galileia_locations();
std::unique_ptr<MissionDirector> make_galileia_director();

}  // namespace lum
