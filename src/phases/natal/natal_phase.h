#pragma once
// The classes of a Nativity scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace natal {

std::unique_ptr<World> make_world();               // a NatalWorld named "World"
std::unique_ptr<Locations> make_places();          // a NatalPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // a NatalDirector named "Director"

}  // namespace natal
}  // namespace lum
