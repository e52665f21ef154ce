// The land outside Eden: its tables and the hooks that shape and colour it.
#include "phases/eden/eden_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& EdenWorld::PLACES() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // returned reference stays valid, and place_pos2 can read it without a world.
  static const PlaceTable t = {
      {"acampamento", {{0, 40}, 20, "Acampamento", true, true}},
      {"fonte", {{-58, 74}, 22, "Fonte das Palmeiras", false, false}},
      {"bosque_seco", {{56, 70}, 26, "Bosque Seco", false, false}},
      {"pedreira", {{-54, 4}, 22, "Chão Pedregoso", false, false}},
      {"colina", {{38, -40}, 13, "Colina do Altar", true, false}},
      {"eden", {{0, -122}, 30, "Portas do Éden", true, false}},
  };
  return t;
}

const std::vector<PathPolyline>& EdenWorld::PATHS() {
  // Four trails start at the camp's centre, (0, 40). The fifth forks off the fourth at their
  // shared point (20, -8) and stops at z = -92, 30 short of the "eden" centre at z = -122. Moving
  // a shared point means changing it in both lists.
  static const std::vector<PathPolyline> p = {
      {{0, 40}, {-20, 52}, {-40, 66}, {-50, 70}},
      {{0, 40}, {22, 50}, {42, 62}},
      {{0, 40}, {-20, 28}, {-40, 12}},
      {{0, 40}, {10, 16}, {20, -8}, {30, -26}, {38, -36}},
      {{20, -8}, {10, -40}, {4, -70}, {0, -92}},
  };
  return p;
}

// --- construction

EdenWorld::EdenWorld(std::string name) : World(std::move(name)) {
  places = PLACES();
  paths = PATHS();
  map_title = "Terra fora do Éden";
  load_texts = {"Erguendo as montanhas...", "Fazendo brotar a fonte...", "Marcando as trilhas...",
                "Secando a terra...", "O vento da tarde..."};
}

// --- hooks

float EdenWorld::dryness(float x, float z) const {
  const vec2 p(x, z);
  float d = 0.82f + 0.12f * float(_n_mid.sample(0.7 * x, 0.7 * z));
  // Moist near the pond, not dry at all inside the garden.
  d *= lerp(0.18f, 1.0f, smoothstep(13.0f, 34.0f, glm::length(p - POND)));
  // The factor is 0 up to 24 m from GARDEN and 1 from 32 m on, so the garden's interior ends at
  // exactly 0 whatever the noise gave.
  d *= smoothstep(GARDEN_R - 3.0f, GARDEN_R + 5.0f, glm::length(p - GARDEN));
  return std::clamp(d, 0.0f, 1.0f);
}

float EdenWorld::lake_distance(float x, float z) const {
  return pond_distance(x, z, {POND, POND_R, POND_PHASE});
}

void EdenWorld::_build_heights() {
  auto d2 = [](vec2 a, vec2 b) {
    const vec2 d = a - b;
    return glm::dot(d, d);
  };
  _build_heights_from([this, &d2](float x, float z) {
    const vec2 p(x, z);
    float h = _ground_noise(x, z, {5.6f, 3.2f, 0.8f});
    // Scaling the ridges by dryness flattens them around the pond and removes them inside the
    // garden, where dryness is 0.
    h += 1.6f * dryness(x, z) * (0.5f * float(_n_ridge.sample(x, z)) + 0.5f);
    // A Gaussian bump: 12 m at HILL, about 4.4 m (12/e) at 30 m away.
    h += 12.0f * std::exp(-d2(p, HILL) / (30.0f * 30.0f));
    h += 2.5f * std::exp(-d2(p, GARDEN) / (40.0f * 40.0f));
    h += _rim_mountains(x, z, glm::length(p - BASIN_CENTER), {150.0f, 240.0f, 85.0f, 20.0f});
    return h;
  });
}

void EdenWorld::_carve_lake_and_river() {
  // The spring pond only: the shore sinks toward about 1.2 m, the bed falls to about -2.3 m.
  _carve_pond({POND, POND_R, POND_PHASE}, {1.2f, 0.25f, -2.3f, 0.4f});
}

Color EdenWorld::ground_color(float x, float z, float h, float ny) const {
  const float n = 0.5f * float(_n_color.sample(x, z)) + 0.5f;
  const float q = 0.5f * float(_n_color.sample(3.1 * x + 50.0, 3.1 * z)) + 0.5f;
  vec3 c = lerp(C_EARTH_A, C_EARTH_B, smoothstep(0.3f, 0.7f, n));
  c = lerp(c, C_DRY_GRASS, 0.55f * smoothstep(0.58f, 0.85f, q));
  const vec3 lush = lerp(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n));
  // The edges run downwards: no green at dryness 0.62 or above, full green at 0.2 or below.
  c = lerp(c, lush, smoothstep(0.62f, 0.2f, dryness(x, z)));
  c = lerp(c, lerp(C_ROCK_WARM, C_ROCK, 0.3f), 0.7f * smoothstep(22.0f, 60.0f, h));
  return _finish_ground(c, x, z, h, ny, {1.6f, 0.6f, -2.0f, C_TRAMPLED, C_EDEN_PATH});
}

}  // namespace lum
