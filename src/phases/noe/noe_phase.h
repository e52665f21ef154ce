#pragma once
// The classes of a Noah scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace noe {

std::unique_ptr<World> make_world();               // a NoeWorld named "World"
std::unique_ptr<Locations> make_places();          // a NoePlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // a NoeDirector named "Director"

}  // namespace noe
}  // namespace lum
