#pragma once
// The classes of each phase's scene: its world, its places and its director. A phase whose own
// classes are not built yet plays on the Galilee world with the base places and director, so
// every phase card starts a scene; its row changes when its classes land.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lum {

class World;
class Locations;
class MissionDirector;

struct PhaseClasses {
  std::string phase;  // the row's phase id ("galileia" for the fallback row)
  std::function<std::unique_ptr<World>()> world;
  std::function<std::unique_ptr<Locations>()> places;
  std::function<std::unique_ptr<MissionDirector>()> director;
  bool own_classes = false;  // false while the row falls back to Galilee's
};

// The row of a phase id; any other id gives the Galilee row.
const PhaseClasses& phase_classes(std::string_view phase);

}  // namespace lum
