#pragma once
// The classes of an Abraham scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace abraao {

std::unique_ptr<World> make_world();               // an AbraaoWorld named "World"
std::unique_ptr<Locations> make_places();          // an AbraaoPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // an AbraaoDirector named "Director"

}  // namespace abraao
}  // namespace lum
