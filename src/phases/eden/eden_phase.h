#pragma once
// The classes of an Eden scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace eden {

std::unique_ptr<World> make_world();               // an EdenWorld named "World"
std::unique_ptr<Locations> make_places();          // an EdenPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // an EdenDirector named "Director"

}  // namespace eden
}  // namespace lum
