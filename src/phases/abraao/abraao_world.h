#pragma once
// Abraham's land, from Harã in the north-east to Berseba in the south-west: a field of dunes in
// the middle, the palm oasis, the pond of the Jordan plain, five hills and a round mountain rim.
// The two ponds are its only water; there is no lake and no river.

#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class AbraaoWorld : public World {
 public:
  static inline const vec2 OASIS{8.0f, -14.0f};
  static inline const vec2 OASIS_R{9.0f, 7.0f};
  static inline const vec2 JORDAN{128.0f, 116.0f};
  static inline const vec2 JORDAN_R{16.0f, 10.0f};
  static inline const vec2 DESERT_CENTER{40.0f, -40.0f};
  // The wobble of each pond's shore.
  static constexpr float OASIS_PHASE = 0.6f;
  static constexpr float JORDAN_PHASE = 1.9f;

  static inline const vec3 C_STEPPE{0.76f, 0.7f, 0.44f};
  static inline const vec3 C_TRAMPLED{0.8f, 0.68f, 0.5f};

  static const PlaceTable& ABRAAO_PLACES();
  static const std::vector<PathPolyline>& ABRAAO_PATHS();
  static const std::vector<HillBump>& HILLS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return ABRAAO_PLACES().at(id).pos; }

  explicit AbraaoWorld(std::string name = "World");

  float dryness(float x, float z) const override;
  // How much dune sand lies at a point: all of the dryness within 50 m of the dune field's
  // centre, none beyond 110 m.
  float sand_at(float x, float z) const;
  float lake_distance(float x, float z) const override;
  // The wobbly elliptic distance of one pond: 1 on its shore line.
  float _pond_dist(float x, float z, vec2 c, vec2 r, float phase) const;
  // What the hills of HILLS add at a point.
  static float hills_at(vec2 p);
  Color ground_color(float x, float z, float h, float ny) const override;

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;
};

}  // namespace lum
