// The Galilee world: its tables (lake, river, places, hills, roads) and the hooks that shape them.
#include "phases/galileia/galileia_world.h"

#include <cmath>
#include <limits>

namespace lum {

// --- tables

const std::vector<vec2>& GalileiaWorld::RIVER() {
  // Points are x and z, joined in order into segments by the carving. The first, (70, 80), has a
  // lake_distance of about 0.82, inside the lake's basin, so river and lake run into each other
  // without a bank between.
  static const std::vector<vec2> r = {{70, 80},  {64, 120}, {52, 150}, {40, 180}, {44, 205},
                                      {52, 230}, {42, 260}, {46, 300}, {46, 330}};
  return r;
}

// Positions are x and z. The roads, and some of the hills, repeat these numbers: (-170, 150) of
// "nazare" also starts two roads and centres a bump. Moving a place means moving those too.
const PlaceTable& GalileiaWorld::PLACES() {
  static const PlaceTable t = {
      {"nazare", {{-170, 150}, 40, "Nazaré", true, {}}},
      {"cana", {{-190, -50}, 34, "Caná", true, {}}},
      {"cafarnaum", {{40, -204}, 42, "Cafarnaum", true, {}}},
      {"monte", {{-72, -160}, 22, "Monte das Bem-aventuranças", true, false}},
      {"betsaida", {{174, -152}, 34, "Betsaida", true, {}}},
      {"gadara", {{204, -30}, 26, "Gadara", true, {}}},
      {"jordao", {{28, 195}, 16, "Rio Jordão", false, {}}},
      {"deserto", {{178, 205}, 24, "Deserto", true, false}},
      {"pastor", {{-236, 45}, 22, "Colinas do pastor", true, false}},
  };
  return t;
}

const std::vector<HillBump>& GalileiaWorld::BUMPS() {
  static const std::vector<HillBump> b = {
      {{-170, 150}, 95, 12}, {{-72, -160}, 55, 30}, {{-65, 250}, 48, 34}, {{-240, -150}, 60, 16},
      {{235, 120}, 70, 18},  {{-100, 30}, 70, 8},   {{160, 55}, 45, 10},
  };
  return b;
}

// Roads meet by sharing an exact end point. The point (47, 214) lies on FORD_Z, where the river
// passes x of about 46.9, so the road to the desert crosses at the shallow spot. Move the river,
// the ford and this point together.
const std::vector<PathPolyline>& GalileiaWorld::PATHS() {
  static const std::vector<PathPolyline> p = {
      {{-170, 150}, {-120, 165}, {-60, 185}, {-5, 195}, {28, 195}},
      {{-170, 150}, {-195, 95}, {-212, 45}, {-200, 0}, {-190, -50}},
      {{-190, -50}, {-150, -95}, {-110, -135}, {-72, -160}},
      {{-72, -160}, {-35, -190}, {0, -206}, {40, -204}},
      {{40, -204}, {90, -202}, {135, -182}, {174, -152}},
      {{174, -152}, {202, -100}, {204, -30}},
      {{28, 195}, {38, 208}, {47, 214}, {90, 222}, {135, 212}, {178, 205}},
      {{-212, 45}, {-236, 45}},
  };
  return p;
}

// --- construction

GalileiaWorld::GalileiaWorld(std::string name) : World(std::move(name)) {
  places = PLACES();
  paths = PATHS();
  map_title = "Mapa da Galileia";
  load_texts = {"Moldando as colinas da Galileia...", "Enchendo o Mar da Galileia...", "Abrindo as estradas...",
                "Erguendo o terreno...", "As águas..."};
}

// --- hooks

float GalileiaWorld::dryness(float x, float z) const {
  // Both ramps must be above zero, so only the corner of large x and large z is dry. At (178, 205)
  // both are 1; at (28, 195) the x ramp is 0 and so is the result.
  const float d = smoothstep(55, 115, x) * smoothstep(110, 175, z);
  if (d <= 0.0f) return 0.0f;
  // The noise is multiplied by d, so it breaks up the border without making a jump where the
  // dryness starts.
  return std::clamp(d + float(_n_mid.sample(0.5 * x, 0.5 * z)) * 0.15f * d, 0.0f, 1.0f);
}

// The distance is in units of the ellipse's radii: 0 at the centre and about 1 at the shore. At
// (165, -40) the plain value is 1 and the ripple makes it about 1.048.
float GalileiaWorld::lake_distance(float x, float z) const {
  const float dx = (x - LAKE_CENTER.x) / LAKE_RADII.x;
  const float dz = (z - LAKE_CENTER.y) / LAKE_RADII.y;
  const float d = std::sqrt(dx * dx + dz * dz);
  const float a = std::atan2(dz, dx);
  // The angle's factors, 3 and 7, are whole numbers, so both waves match where atan2 jumps from pi
  // to -pi. Any other factor would cut a seam into the western shore.
  return d * (1.0f + 0.05f * std::sin(3.0f * a + 1.3f) + 0.03f * std::sin(7.0f * a));
}

void GalileiaWorld::_build_heights() {
  const auto& bumps = BUMPS();
  _build_heights_from([this, &bumps](float x, float z) {
    float h = _ground_noise(x, z, {6.0f, 7.0f, 1.4f});
    // Each bump adds straight onto the height: summed apart first (hills_at), it would round otherwise.
    for (const HillBump& b : bumps) {
      const float dx = x - b.center.x, dz = z - b.center.y;
      const float d2 = dx * dx + dz * dz;
      const float r2 = b.r * b.r;
      // The cut at 6 times r squared saves the exponential far away. There it is worth about
      // 0.0025, so a hill of 30 ends in a step of only 0.07.
      if (d2 < 6.0f * r2) h += b.h * std::exp(-d2 / r2);
    }
    const float dry = dryness(x, z);
    if (dry > 0.0f) h += dry * (0.5f * float(_n_ridge.sample(x, z)) + 0.5f) * 3.5f;
    // A square rim along the four edges.
    h += _rim_mountains(x, z, std::max(std::abs(x), std::abs(z)), {215.0f, 298.0f, 75.0f, 16.0f});
    return h;
  });
}

void GalileiaWorld::_carve_lake_and_river() {
  // Lake.
  for (int iz = 0; iz < N; ++iz) {
    const float z = float(iz - HALF);
    for (int ix = 0; ix < N; ++ix) {
      const float x = float(ix - HALF);
      const float dl = lake_distance(x, z);
      // Beyond 1.32 the blend below is already all ground, so stopping at 1.4 skips work without
      // changing a height.
      if (dl >= 1.4f) continue;
      float& h = heights[index(ix, iz)];
      const float bed = -7.5f + 1.2f * float(_n_mid.sample(x, z));
      // All bed up to 0.8, half and half at 1.06, untouched ground from 1.32 on.
      h = lerp(bed, h, smoothstep(0.8f, 1.32f, dl));
    }
  }
  // River: the distance to the nearest segment, measured only near each segment.
  constexpr float R = 16.0f;
  const auto& river = RIVER();
  // Infinity marks a cell no segment came near, and the pass below leaves such cells alone.
  std::vector<float> dist(std::size_t(N) * N, std::numeric_limits<float>::infinity());
  for (std::size_t i = 1; i < river.size(); ++i) {
    const vec2 a = river[i - 1], b = river[i];
    // The segment's box is widened by R and clamped to the grid. SIZE is used as an index here, so
    // it has to be the last valid one.
    const int x0 = std::clamp(int(std::trunc(std::min(a.x, b.x) - R)) + HALF, 0, SIZE);
    const int x1 = std::clamp(int(std::trunc(std::max(a.x, b.x) + R)) + HALF + 1, 0, SIZE);
    const int z0 = std::clamp(int(std::trunc(std::min(a.y, b.y) - R)) + HALF, 0, SIZE);
    const int z1 = std::clamp(int(std::trunc(std::max(a.y, b.y) + R)) + HALF + 1, 0, SIZE);
    for (int iz = z0; iz <= z1; ++iz)
      for (int ix = x0; ix <= x1; ++ix) {
        float& d = dist[index(ix, iz)];
        // Boxes of neighbouring segments overlap, so the smaller distance is kept; otherwise the
        // later segment would spoil the cells near a bend.
        d = std::min(d, _seg_dist(vec2(float(ix - HALF), float(iz - HALF)), a, b));
      }
  }
  for (int iz = 0; iz < N; ++iz) {
    const float z = float(iz - HALF);
    // The bed rises to -0.45 at FORD_Z. Seven units away it is already at about -1.8, and by 21
    // units it is practically back to -2.6.
    const float f = (z - FORD_Z) / 7.0f;
    const float ford = std::exp(-f * f);
    const float bed = lerp(-2.6f, -0.45f, ford);
    for (int ix = 0; ix < N; ++ix) {
      const float d = dist[index(ix, iz)];
      if (!(d < R)) continue;
      float& h = heights[index(ix, iz)];
      // The river may only lower the ground. Without the min it would raise the deeper lake bed to
      // its own level where the two meet, so this pass also has to come after the lake's.
      h = std::min(h, lerp(bed, h, smoothstep(3.5f, R, d)));
    }
  }
}

}  // namespace lum
