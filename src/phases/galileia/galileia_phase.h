#pragma once
// The classes of a Galilee scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace galileia {

std::unique_ptr<World> make_world();               // a GalileiaWorld named "World"
std::unique_ptr<Locations> make_places();          // a GalileiaPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // a GalileiaDirector named "Director"

}  // namespace galileia
}  // namespace lum
