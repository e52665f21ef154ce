#pragma once
// MapView: the phase's world drawn from above on the map screen, from the map picture that
// world generation paints, with the roads, the places ("???" until visited), a pulsing star on
// the tracked target and the hero's arrow. A press near a place reports it.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/ui/ui.h"

namespace lum {

class World;
class Node3D;

namespace map {

inline constexpr float PICK_RADIUS = 14.0f;

// The 600 m square of the world over a view of `size` pixels: west left, north (−z) up.
vec2 world_to_map(vec3 world_pos, vec2 size);
// The first place (in table order) whose map point lies less than 14 px from the press.
struct MapPlace {
  std::string id;
  vec2 pos;  // world (x, z)
};
std::optional<std::string> pick_place(const std::vector<MapPlace>& places, vec2 size, vec2 press);

// Why a click on a place does not travel.
enum class Travel { Go, NotVisited, Boat, Seated };
Travel travel_check(bool visited, const std::string& boat_state, bool seated);

// The facing of a model's rotation about the vertical, in view coordinates (0 faces +z, down).
vec2 hero_facing(float model_yaw);
// The star's pulse radius: 8 + 2 sin(4 t).
float pulse_radius(double t);

}  // namespace map

class MapView {
 public:
  Weak<World> world;
  Weak<Node3D> player;
  double _t = 0.0;
  Signal<std::string> place_clicked;

  void process(double dt) { _t += dt; }
  void draw(UiFrame& f, Rect r);
  // A left press at `local` (view pixels) on a view of `size`.
  void press(vec2 local, vec2 size);
  std::vector<map::MapPlace> places() const;
};

}  // namespace lum
