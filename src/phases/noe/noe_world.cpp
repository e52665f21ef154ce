// The flood phase's land: its tables and the hooks that shape and colour it.
#include "phases/noe/noe_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& NoeWorld::PLACES() {
  static const PlaceTable t = {
      {"estaleiro", {{0, 0}, 42, "Estaleiro da Arca", true, true}},
      {"casa_noe", {{-6, 54}, 16, "Tendas de Noé", true, true}},
      {"floresta", {{96, 22}, 30, "Floresta de Ciprestes", false, false}},
      {"betume", {{-86, 16}, 20, "Poços de Betume", false, false}},
      {"pomar", {{-58, 94}, 22, "Pomar e Campos", false, false}},
      {"cidade", {{-108, -74}, 32, "Cidade dos Homens", true, true}},
      {"pastagem", {{76, -72}, 26, "Pastagens", false, false}},
      {"lago", {{92, 112}, 24, "Lago do Vale", false, false}},
      {"campos_secos", {{-10, 142}, 26, "Campos Secos", false, false}},
      {"ararat", {{0, -176}, 46, "Montes de Ararat", true, false}},
  };
  return t;
}

const std::vector<PathPolyline>& NoeWorld::PATHS() {
  static const std::vector<PathPolyline> p = {
      {{0, 12}, {-3, 30}, {-6, 46}},                 // shipyard to the tents
      {{24, 4}, {50, 10}, {76, 18}},                 // to the forest
      {{-24, 4}, {-50, 10}, {-72, 14}},              // to the tar pits
      {{-6, 58}, {-24, 72}, {-44, 86}},              // tents to the orchard
      {{-18, -18}, {-50, -40}, {-86, -62}},          // to the city
      {{18, -18}, {44, -44}, {64, -62}},             // to the pastures
      {{6, 58}, {36, 80}, {72, 102}},                // tents to the lake
      {{-6, 60}, {-8, 96}, {-10, 126}},              // tents to the dry fields
      {{0, -24}, {4, -70}, {2, -116}, {0, -150}},    // to Ararat
  };
  return p;
}

const std::vector<HillBump>& NoeWorld::HILLS() {
  static const std::vector<HillBump> h = {
      {{0, -236}, 52, 62},   // the Ararat massif
      {{160, -20}, 42, 12},  {{-160, 40}, 46, 10}, {{46, -128}, 30, 8},
      {{-64, -150}, 36, 9},  {{-150, 150}, 40, 9},
  };
  return h;
}

// --- construction

NoeWorld::NoeWorld(std::string name) : World(std::move(name)) {
  places = PLACES();
  paths = PATHS();
  map_title = "Terra de Noé";
  load_texts = {"Erguendo os montes de Ararat...", "Enchendo o lago do vale...", "Abrindo as trilhas...",
                "Moldando a terra...", "Nuvens no horizonte..."};
}

// --- hooks

float NoeWorld::dryness(float x, float z) const {
  const float d = 1.0f - smoothstep(18.0f, 60.0f, glm::length(vec2(x, z) - DRY_CENTER));
  if (d <= 0.0f) return 0.0f;
  return std::clamp(d + 0.2f * d * float(_n_mid.sample(0.5 * x, 0.5 * z)), 0.0f, 1.0f);
}

float NoeWorld::lake_distance(float x, float z) const {
  const float dx = (x - LAKE.x) / LAKE_R.x;
  const float dz = (z - LAKE.y) / LAKE_R.y;
  const float a = std::atan2(dz, dx);
  return std::sqrt(dx * dx + dz * dz) * (1.0f + 0.07f * std::sin(3.0f * a + 1.1f));
}

float NoeWorld::tar_at(float x, float z) const {
  float t = 0.0f;
  for (const TarPool& p : TAR_POOLS)
    t = std::max(t, 1.0f - smoothstep(0.8f * p.r, p.r + 2.5f, glm::length(vec2(x, z) - p.c)));
  return t;
}

float NoeWorld::hills_at(vec2 p) {
  float h = 0.0f;
  for (const HillBump& b : HILLS()) {
    const vec2 d = p - b.center;
    const float d2 = glm::dot(d, d);
    if (d2 < 6.0f * b.r * b.r) h += b.h * std::exp(-d2 / (b.r * b.r));
  }
  return h;
}

void NoeWorld::_build_heights() {
  heights.assign(std::size_t(N) * N, 0.0f);
  for (int iz = 0; iz < N; ++iz) {
    const float z = float(iz - HALF);
    for (int ix = 0; ix < N; ++ix) {
      const float x = float(ix - HALF);
      const vec2 p(x, z);
      float h = 5.4f + 2.8f * float(_n_low.sample(x, z)) + 0.7f * float(_n_mid.sample(x, z));
      h += hills_at(p);
      const float e = glm::length(p);
      if (e > 190.0f) {
        const float m = smoothstep(190.0f, 280.0f, e);
        h += 85.0f * m * m + 18.0f * m * (0.5f * float(_n_ridge.sample(1.3 * x, 1.3 * z)) + 0.5f);
      }
      heights[index(ix, iz)] = h;
    }
  }
  _flatten_plateaus();
}

void NoeWorld::_carve_lake_and_river() {
  // No river: the valley lake sinks its shore toward about 1.1 m and its bed to about -2.4 m.
  _apply_local(LAKE, 3.8f * LAKE_R.x, [this](float x, float z, float h) {
    const float ld = lake_distance(x, z);
    if (ld >= 3.4f) return h;
    const float shore = 1.1f + 0.25f * float(_n_mid.sample(1.5 * x, 1.5 * z));
    float out = lerp(shore, h, smoothstep(1.1f, 3.4f, ld));
    if (ld < 1.3f) {
      const float bed = -2.4f + 0.4f * float(_n_mid.sample(2.0 * x, 2.0 * z));
      out = lerp(bed, out, smoothstep(0.65f, 1.3f, ld));
    }
    return out;
  });
  // The tar pools: shallow dips of 0.35 m, dry ground, never below the water plane.
  for (const TarPool& p : TAR_POOLS) {
    _apply_local(p.c, p.r + 3.0f, [&p](float x, float z, float h) {
      const float d = glm::length(vec2(x, z) - p.c);
      return h - 0.35f * (1.0f - smoothstep(0.6f * p.r, p.r + 2.0f, d));
    });
  }
}

Color NoeWorld::ground_color(float x, float z, float h, float ny) const {
  vec3 c(World::ground_color(x, z, h, ny));
  const float t = tar_at(x, z);
  if (t > 0.0f) {
    c = lerp(c, C_TAR_EDGE, smoothstep(0.0f, 0.5f, t));
    c = lerp(c, C_TAR, smoothstep(0.6f, 0.9f, t));
  }
  return Color(c, 1.0f);
}

}  // namespace lum
