#pragma once
// The Holy Land of the nativity: Nazaré in the north, Jerusalém in the middle, Ain Karim in the
// western hills, Belém with its cave and the shepherds' field in the south, the magi's caravan in
// the eastern desert and Egypt on the Nile in the south-west. The Nile is the only water.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class NatalWorld : public World {
 public:
  // The Nile's centre line, from the north-west rim to the southern rim.
  static inline const std::array<vec2, 4> NILE{vec2{-235, 40}, vec2{-170, 80}, vec2{-142, 160}, vec2{-132, 245}};
  static constexpr float NILE_HALF = 4.5f;
  static inline const vec2 FONTE_AIN{-90.0f, 22.0f};

  static inline const vec3 C_STEPPE{0.7f, 0.7f, 0.42f};
  static inline const vec3 C_JUDEA{0.8f, 0.7f, 0.52f};
  static inline const vec3 C_TRAMPLED{0.78f, 0.68f, 0.5f};

  static const PlaceTable& NATAL_PLACES();
  static const std::vector<PathPolyline>& NATAL_PATHS();
  static const std::vector<HillBump>& HILLS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return NATAL_PLACES().at(id).pos; }

  explicit NatalWorld(std::string name = "World");

  // Distance to the Nile's centre line, with a wobble of 0.6 m either way.
  static float nile_dist(float x, float z);
  float dryness(float x, float z) const override;
  // Dune sand of the eastern desert and the Egyptian corner, at most 0.7.
  float sand_at(float x, float z) const;
  float lake_distance(float x, float z) const override;
  // How far a point lies in the rim band: 0 inside 198 m, 1 beyond 232 m.
  static float _edge(float x, float z);
  // What the hills of HILLS add at a point.
  static float hills_at(vec2 p);
  Color ground_color(float x, float z, float h, float ny) const override;

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;
};

}  // namespace lum
