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
  return pond_distance(x, z, {LAKE, LAKE_R, LAKE_PHASE, LAKE_WOBBLE});
}

float NoeWorld::tar_at(float x, float z) const {
  float t = 0.0f;
  for (const TarPool& p : TAR_POOLS)
    t = std::max(t, 1.0f - smoothstep(0.8f * p.r, p.r + 2.5f, glm::length(vec2(x, z) - p.c)));
  return t;
}

float NoeWorld::hills_at(vec2 p) { return lum::hills_at(p, HILLS()); }

void NoeWorld::_build_heights() {
  // No dunes; a wider, taller rim.
  static constexpr LandShape land{{5.4f, 2.8f, 0.7f}, {0.0f, 0.0f}, {190.0f, 280.0f, 85.0f, 18.0f}};
  _build_heights_from([this](float x, float z) { return _land_height(x, z, land, HILLS(), 0.0f); });
}

void NoeWorld::_carve_lake_and_river() {
  // No river: the valley lake sinks its shore toward about 1.1 m and its bed to about -2.4 m.
  _carve_pond({LAKE, LAKE_R, LAKE_PHASE, LAKE_WOBBLE}, {1.1f, 0.25f, -2.4f, 0.4f});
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
