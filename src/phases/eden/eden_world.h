#pragma once
// The first phase's world, the land outside Eden: a dry basin ringed by mountains, the camp in the
// middle, a spring pond among palms in the south-west, a rise for the altar hill and, in the north,
// the green, slightly raised garden whose gate closes the phase. The pond is its only water.

#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class EdenWorld : public World {
 public:
  static inline const vec2 BASIN_CENTER{0.0f, -20.0f};
  static inline const vec2 POND{-58.0f, 74.0f};
  static inline const vec2 POND_R{11.0f, 8.5f};
  // The wobble of the pond's shore.
  static constexpr float POND_PHASE = 0.7f;
  static inline const vec2 HILL{38.0f, -40.0f};
  // The garden's centre lies 2 m north of the "eden" place; the places raise its cypress wall on
  // the circle of GARDEN_R with the gate on the south side.
  static inline const vec2 GARDEN{0.0f, -124.0f};
  static constexpr float GARDEN_R = 27.0f;

  static inline const vec3 C_EARTH_A{0.74f, 0.58f, 0.4f};
  static inline const vec3 C_EARTH_B{0.64f, 0.48f, 0.33f};
  static inline const vec3 C_DRY_GRASS{0.78f, 0.7f, 0.44f};
  static inline const vec3 C_TRAMPLED{0.78f, 0.65f, 0.48f};
  static inline const vec3 C_EDEN_PATH{0.82f, 0.7f, 0.52f};

  static const PlaceTable& PLACES();
  static const std::vector<PathPolyline>& PATHS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return PLACES().at(id).pos; }

  explicit EdenWorld(std::string name = "World");

  float dryness(float x, float z) const override;
  float lake_distance(float x, float z) const override;
  Color ground_color(float x, float z, float h, float ny) const override;

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;
};

}  // namespace lum
