// Abraham's land: its tables and the hooks that shape and colour it.
#include "phases/abraao/abraao_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& AbraaoWorld::ABRAAO_PLACES() {
  // Only Harã, Betel and Manre are towns; the other levelled places are open camps.
  static const PlaceTable t = {
      {"hara", {{120, -140}, 30, "Harã", true, true}},
      {"dunas", {{64, -64}, 20, "Dunas do Deserto", false, std::nullopt}},
      {"oasis", {{14, -8}, 22, "Oásis das Palmeiras", false, std::nullopt}},
      {"siquem", {{-44, 52}, 20, "Carvalho de Moré (Siquém)", true, false}},
      {"betel", {{-104, -26}, 22, "Betel", true, true}},
      {"mirante", {{-136, -66}, 9, "Monte entre Betel e Ai", true, false}},
      {"jordao", {{118, 104}, 36, "Planície do Jordão", false, std::nullopt}},
      {"manre", {{-58, 146}, 28, "Carvalhos de Manre", true, true}},
      {"berseba", {{-150, 88}, 14, "Poço de Berseba", true, false}},
  };
  return t;
}

const std::vector<PathPolyline>& AbraaoWorld::ABRAAO_PATHS() {
  // The roads to and from the oasis stop short of its pond.
  static const std::vector<PathPolyline> p = {
      {{120, -140}, {98, -110}, {80, -86}, {64, -64}, {40, -34}, {22, -14}},  // Harã to the oasis
      {{6, 2}, {-14, 22}, {-32, 40}, {-44, 52}},                              // the oasis to Siquém
      {{-44, 52}, {-70, 24}, {-90, -6}, {-104, -26}},                         // Siquém to Betel
      {{-104, -26}, {-118, -44}, {-130, -58}},                                // Betel to the lookout
      {{-44, 52}, {-50, 86}, {-54, 116}, {-58, 146}},                         // Siquém to Manre
      {{-58, 146}, {-96, 126}, {-130, 104}, {-150, 88}},                      // Manre to Berseba
      {{24, -2}, {60, 34}, {90, 70}, {118, 104}},                             // the oasis to the Jordan
  };
  return p;
}

const std::vector<HillBump>& AbraaoWorld::HILLS() {
  static const std::vector<HillBump> h = {
      {{-136, -66}, 24, 15},  // the lookout between Betel and Ai
      {{-10, 90}, 30, 6},     // between Siquém and Manre
      {{150, -40}, 34, 9},    // east of the dunes
      {{-160, 20}, 30, 7},    // west of Betel
      {{40, 150}, 34, 8},     // south, between Manre and the Jordan
  };
  return h;
}

// --- construction

AbraaoWorld::AbraaoWorld(std::string name) : World(std::move(name)) {
  places = ABRAAO_PLACES();
  paths = ABRAAO_PATHS();
  map_title = "Terra de Canaã";
  load_texts = {"Erguendo os montes de Canaã...", "Fazendo brotar o oásis...", "Marcando as rotas das caravanas...",
                "Espalhando a areia do deserto...", "O vento quente do deserto..."};
}

// --- hooks

float AbraaoWorld::dryness(float x, float z) const {
  static const Damp damps[] = {
      {OASIS, 0.05f, 12.0f, 34.0f},
      {JORDAN, 0.0f, 30.0f, 75.0f},
      {place_pos2("hara"), 0.45f, 30.0f, 60.0f},
      {place_pos2("manre"), 0.5f, 30.0f, 64.0f},
      {place_pos2("siquem"), 0.6f, 16.0f, 36.0f},
  };
  const vec2 p(x, z);
  float d = 0.9f + 0.1f * float(_n_mid.sample(0.5 * x, 0.5 * z));
  for (const Damp& m : damps) d *= m.at(p);
  return std::clamp(d, 0.0f, 1.0f);
}

float AbraaoWorld::sand_at(float x, float z) const {
  const float reach = 1.0f - smoothstep(50.0f, 110.0f, glm::distance(vec2(x, z), DESERT_CENTER));
  // Beyond the field the dryness need not be sampled at all.
  if (reach <= 0.0f) return 0.0f;
  return reach * dryness(x, z);
}

float AbraaoWorld::_pond_dist(float x, float z, vec2 c, vec2 r, float phase) const {
  return pond_distance(x, z, {c, r, phase});
}

float AbraaoWorld::lake_distance(float x, float z) const {
  return std::min(pond_distance(x, z, {OASIS, OASIS_R, OASIS_PHASE}),
                  pond_distance(x, z, {JORDAN, JORDAN_R, JORDAN_PHASE}));
}

float AbraaoWorld::hills_at(vec2 p) { return lum::hills_at(p, HILLS()); }

void AbraaoWorld::_build_heights() {
  // A round rim, so the square's corners are mountains.
  static constexpr LandShape land{{5.4f, 3.0f, 0.6f}, {3.2f, 0.8f}};
  _build_heights_from([this](float x, float z) { return _land_height(x, z, land, HILLS(), sand_at(x, z)); });
}

void AbraaoWorld::_carve_lake_and_river() {
  // Each pond sinks its shore toward about 1.2 m and its bowl to about 2.3 m under the water.
  const PondBowl bowl{1.2f, 0.25f, -2.3f, 0.4f};
  _carve_pond({OASIS, OASIS_R, OASIS_PHASE}, bowl);
  _carve_pond({JORDAN, JORDAN_R, JORDAN_PHASE}, bowl);
}

Color AbraaoWorld::ground_color(float x, float z, float h, float ny) const {
  const float n = 0.5f + 0.5f * float(_n_color.sample(x, z));
  const float f = 0.5f + 0.5f * float(_n_color.sample(3.1 * x + 50.0, 3.1 * z));
  const float dry = dryness(x, z);
  const float sand = sand_at(x, z);
  vec3 c = lerp(C_STEPPE, C_SAND_B, smoothstep(0.3f, 0.7f, n));
  c = lerp(c, lerp(C_SAND_A, C_SAND_DARK, 0.5f * f), smoothstep(0.2f, 0.7f, sand));
  const vec3 lush = lerp(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n));
  c = lerp(c, lush, smoothstep(0.62f, 0.15f, dry));
  c = lerp(c, lerp(C_ROCK_WARM, C_ROCK, 0.3f), 0.7f * smoothstep(20.0f, 60.0f, h));
  return _finish_ground(c, x, z, h, ny, {1.6f, 0.6f, -2.0f, C_TRAMPLED, C_ROAD});
}

}  // namespace lum
