#pragma once
// The flood phase's world: a gentle valley with the ark's shipyard in the middle, low hills, a
// small lake in the south-east, four shallow tar pools in the west, parched fields in the south,
// the tall massif of Ararat in the north and a ring of mountains all round. The flood raises only
// the base's water plane; these heights never change.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

// A tar pool: its centre (x, z) and radius.
struct TarPool {
  vec2 c{0.0f};
  float r = 0.0f;
};

class NoeWorld : public World {
 public:
  static inline const vec2 LAKE{92.0f, 112.0f};
  static inline const vec2 LAKE_R{15.0f, 11.0f};
  // The wobble of the lake's shore.
  static constexpr float LAKE_PHASE = 1.1f;
  static constexpr float LAKE_WOBBLE = 0.07f;
  static inline const vec2 DRY_CENTER{-10.0f, 142.0f};
  // The first pool lies at the "betume" place. Their centres stand 11.7 m or more apart, so the
  // dips never meet.
  static constexpr std::array<TarPool, 4> TAR_POOLS{{
      {{-86.0f, 16.0f}, 3.6f},
      {{-77.0f, 24.0f}, 2.8f},
      {{-95.0f, 8.0f}, 3.0f},
      {{-82.0f, 5.0f}, 2.4f},
  }};
  static inline const vec3 C_TAR{0.1f, 0.08f, 0.07f};
  static inline const vec3 C_TAR_EDGE{0.34f, 0.28f, 0.22f};

  static const PlaceTable& PLACES();
  static const std::vector<PathPolyline>& PATHS();
  static const std::vector<HillBump>& HILLS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return PLACES().at(id).pos; }

  explicit NoeWorld(std::string name = "World");

  float dryness(float x, float z) const override;
  float lake_distance(float x, float z) const override;
  // How much tar covers the ground: 1 on a pool's inner part, 0 from 2.5 m past its edge.
  float tar_at(float x, float z) const;
  // What the hills of HILLS add at a point, the Ararat massif among them.
  static float hills_at(vec2 p);
  Color ground_color(float x, float z, float h, float ny) const override;

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;
};

}  // namespace lum
