#pragma once
// The land of the exodus: Goshen and Pharaoh's palace by the Nile in the west, the Red Sea as a
// straight channel along z in the middle, the desert stations of Marah, Elim, Sin and Rephidim in
// the south-east, Sinai with the camp before it in the north-east and Midian with Horeb in the
// east. Besides the usual hooks it can raise a dry corridor across the sea for the crossing.

#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace lum {

class MoisesWorld : public World {
 public:
  static constexpr float SEA_X = -32.0f;
  static constexpr float SEA_HALF = 17.0f;
  static constexpr float CROSS_Z = 30.0f;
  static constexpr float CROSS_HALF = 3.6f;
  static constexpr float CROSS_X0 = -54.0f;
  static constexpr float CROSS_X1 = -10.0f;
  // The walkway's height while the sea stands open.
  static constexpr float CROSS_FLOOR = 0.22f;
  static inline const vec2 MARA_POND{36.0f, 92.0f};
  static inline const vec2 ELIM_POND{86.0f, 140.0f};

  static inline const vec3 C_STEPPE{0.76f, 0.7f, 0.44f};
  static inline const vec3 C_SINAI{0.62f, 0.42f, 0.32f};
  static inline const vec3 C_TRAMPLED{0.8f, 0.68f, 0.5f};
  static inline const vec3 C_NILE_MUD{0.36f, 0.3f, 0.2f};

  static const PlaceTable& MOISES_PLACES();
  static const std::vector<PathPolyline>& MOISES_PATHS();
  static const std::vector<HillBump>& HILLS();
  // A place's centre from the table, without a world.
  static vec2 place_pos2(std::string_view id) { return MOISES_PLACES().at(id).pos; }

  explicit MoisesWorld(std::string name = "World");

  // The Nile's centre line wanders a little about its mean x.
  static float nile_x(float z);
  float dryness(float x, float z) const override;
  // The dune field between Elim and Sin: all of the dryness within 30 m of its centre, none
  // beyond 80 m.
  float sand_at(float x, float z) const;
  float lake_distance(float x, float z) const override;
  static float hills_at(vec2 p);
  Color ground_color(float x, float z, float h, float ny) const override;

  // Raises (true) or lowers (false) the walkway across the sea. The seabed under it is kept the
  // first time, so any number of openings and closings gives back the generated ground.
  void set_sea_open(bool on);
  bool sea_open = false;

  // The corridor's block of samples, inclusive.
  static constexpr int CROSS_COL0 = int(CROSS_X0), CROSS_COL1 = int(CROSS_X1);
  static constexpr int CROSS_ROW0 = int(CROSS_Z - CROSS_HALF - 1.0f), CROSS_ROW1 = int(CROSS_Z + CROSS_HALF + 1.0f);

 protected:
  void _build_heights() override;
  void _carve_lake_and_river() override;

 private:
  static constexpr float NILE_X = -176.0f;
  static constexpr float NILE_HALF = 8.0f;
  static inline const vec2 MARA_R{5.0f, 4.0f};
  static inline const vec2 ELIM_R{9.0f, 7.0f};
  static constexpr float MARA_PHASE = 0.4f;
  static constexpr float ELIM_PHASE = 1.3f;

  std::vector<float> _seabed;  // the corridor's ground as generated, row by row
};

}  // namespace lum
