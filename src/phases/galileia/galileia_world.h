#pragma once
// The Galilee chapter's world: green hills around a large lake in the middle of the square, the
// river leaving it southward with a shallow ford on the road to the desert, dry country in the
// south-east and a rim of mountains along all four edges.

#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class GalileiaWorld : public World {
 public:
  static inline const vec2 LAKE_CENTER{70.0f, -40.0f};
  static inline const vec2 LAKE_RADII{95.0f, 140.0f};
  static constexpr float FORD_Z = 214.0f;
  static const std::vector<vec2>& RIVER();
  static const PlaceTable& PLACES();
  static const std::vector<HillBump>& BUMPS();
  static const std::vector<PathPolyline>& PATHS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return PLACES().at(id).pos; }

  explicit GalileiaWorld(std::string name = "World");

  float dryness(float x, float z) const override;
  float lake_distance(float x, float z) const override;

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;
};

}  // namespace lum
