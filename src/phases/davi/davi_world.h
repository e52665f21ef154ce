#pragma once
// The hill country of Judah: Belém and its pastures in the south, Gibeá and Jerusalém in the
// north, the valley of the terebinth in the west with its brook between the two camps, the oasis
// of En-Gadi with its cave in the east, a sandy east and a round mountain rim. The water is the
// brook and two ponds; there is no lake and no river.

#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class DaviWorld : public World {
 public:
  static constexpr float BROOK_X = -138.0f;
  static constexpr float BROOK_HALF = 2.4f;
  static inline const vec2 FONTE{90.0f, 106.0f};
  static inline const vec2 FONTE_R{7.0f, 5.5f};
  static inline const vec2 ENGEDI_POND{160.0f, 0.0f};
  static inline const vec2 ENGEDI_R{4.5f, 3.5f};
  // The wobble of each pond's shore.
  static constexpr float FONTE_PHASE = 0.7f;
  static constexpr float ENGEDI_PHASE = 2.1f;

  static inline const vec3 C_STEPPE{0.72f, 0.7f, 0.42f};
  static inline const vec3 C_JUDEA{0.8f, 0.7f, 0.52f};
  static inline const vec3 C_TRAMPLED{0.78f, 0.68f, 0.5f};

  static const PlaceTable& DAVI_PLACES();
  static const std::vector<PathPolyline>& DAVI_PATHS();
  static const std::vector<HillBump>& HILLS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return DAVI_PLACES().at(id).pos; }

  explicit DaviWorld(std::string name = "World");

  // The x of the brook's centre line at depth z: a gentle meander of 3 m either way.
  static float brook_x(float z);
  float dryness(float x, float z) const override;
  // Dune sand of the east: none west of x = 120, at most 0.6.
  float sand_at(float x, float z) const;
  float lake_distance(float x, float z) const override;
  // The wobbly elliptic distance of one pond: 1 on its shore line.
  float _pond_dist(float x, float z, vec2 c, vec2 r, float phase) const;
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
