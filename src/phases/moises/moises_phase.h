#pragma once
// The classes of a Moses scene, for the root scene's table of phase classes: the world, the
// places and the director, each new and not yet in a tree.

#include <memory>

namespace lum {

class World;
class Locations;
class MissionDirector;

namespace moises {

std::unique_ptr<World> make_world();               // a MoisesWorld named "World"
std::unique_ptr<Locations> make_places();          // a MoisesPlaces named "Locations"
std::unique_ptr<MissionDirector> make_director();  // a MoisesDirector named "Director"

}  // namespace moises
}  // namespace lum
