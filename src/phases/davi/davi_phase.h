#pragma once
// The classes of a David scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace davi {

std::unique_ptr<World> make_world();               // a DaviWorld named "World"
std::unique_ptr<Locations> make_places();          // a DaviPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // a DaviDirector named "Director"

}  // namespace davi
}  // namespace lum
