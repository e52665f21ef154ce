// The land of the exodus: its tables, the hooks that shape and colour it, and the sea's corridor.
#include "phases/moises/moises_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& MoisesWorld::MOISES_PLACES() {
  // Only Goshen is a town; the other levelled places are camps, courts and summits.
  static const PlaceTable t = {
      {"gessen", {{-112, 48}, 26, "Gessen (aldeia dos hebreus)", true, true}},
      {"olaria", {{-92, 100}, 13, "Olarias do Faraó", true, false}},
      {"campos", {{-150, 98}, 18, "Campos junto ao Nilo", false, std::nullopt}},
      {"palacio", {{-118, -80}, 26, "Palácio do Faraó", true, false}},
      {"praia", {{-62, 30}, 12, "Margem do Mar Vermelho", false, std::nullopt}},
      {"margem_leste", {{-3, 30}, 11, "Outra margem do mar", false, std::nullopt}},
      {"mara", {{30, 84}, 12, "Mara (águas amargas)", false, std::nullopt}},
      {"elim", {{80, 134}, 20, "Elim (doze fontes e setenta palmeiras)", false, std::nullopt}},
      {"sim", {{132, 72}, 18, "Deserto de Sim", true, false}},
      {"refidim", {{98, 8}, 14, "Refidim (Massá e Meribá)", true, false}},
      {"colina", {{130, 30}, 6, "Colina de Refidim", true, false}},
      {"acampamento", {{64, -50}, 26, "Acampamento diante do Sinai", true, false}},
      {"cume", {{120, -110}, 8, "Alto do monte Sinai", true, false}},
      {"horeb", {{150, -64}, 8, "Horeb, o monte de Deus", true, false}},
      {"madia", {{166, -6}, 24, "Madiã (tendas de Jetro)", true, false}},
  };
  return t;
}

const std::vector<PathPolyline>& MoisesWorld::MOISES_PATHS() {
  // No road crosses the sea: the way over exists only while the waters stand apart.
  static const std::vector<PathPolyline> p = {
      {{-112, 48}, {-114, 12}, {-117, -28}, {-118, -58}},   // Goshen to the palace
      {{-112, 48}, {-102, 76}, {-92, 100}},                 // Goshen to the brickworks
      {{-112, 48}, {-134, 74}, {-150, 98}},                 // Goshen to the fields
      {{-98, 42}, {-80, 34}, {-62, 30}},                    // Goshen's gate to the shore
      {{-3, 30}, {12, 58}, {30, 84}},                       // the east shore to Marah
      {{30, 84}, {56, 112}, {80, 134}},                     // Marah to Elim
      {{80, 134}, {108, 104}, {132, 72}},                   // Elim to Sin
      {{132, 72}, {116, 40}, {98, 8}},                      // Sin to Rephidim
      {{98, 8}, {82, -20}, {64, -50}},                      // Rephidim to the camp
      {{64, -50}, {84, -76}, {104, -96}, {120, -110}},      // the camp to the summit
      {{166, -6}, {158, -36}, {150, -64}},                  // Midian to Horeb
      {{166, -6}, {130, 2}, {98, 8}},                       // Midian to Rephidim
  };
  return p;
}

const std::vector<HillBump>& MoisesWorld::HILLS() {
  static const std::vector<HillBump> h = {
      {{120, -110}, 50, 42},  // Sinai; Horeb lies on its flank
      {{130, 30}, 14, 10},    // the hill of Rephidim
      {{-60, -150}, 34, 9},  {{30, -150}, 30, 12}, {{170, 120}, 30, 8}, {{-20, 150}, 30, 7},
  };
  return h;
}

// --- construction

MoisesWorld::MoisesWorld(std::string name) : World(std::move(name)) {
  places = MOISES_PLACES();
  paths = MOISES_PATHS();
  map_title = "Terra do Êxodo";
  load_texts = {"Erguendo o monte Sinai...", "Enchendo o Nilo e o Mar Vermelho...", "Marcando os caminhos do deserto...",
                "Espalhando a areia do Egito...", "O vento do oriente sopra..."};
}

// --- hooks

float MoisesWorld::nile_x(float z) { return NILE_X + 6.0f * std::sin(0.012f * z); }

float MoisesWorld::dryness(float x, float z) const {
  static const Damp damps[] = {
      {place_pos2("gessen"), 0.2f, 26.0f, 62.0f}, {place_pos2("campos"), 0.25f, 20.0f, 46.0f},
      {ELIM_POND, 0.05f, 14.0f, 38.0f},           {place_pos2("madia"), 0.5f, 20.0f, 52.0f},
      {MARA_POND, 0.65f, 8.0f, 22.0f},
  };
  const vec2 p(x, z);
  float d = 0.9f + 0.1f * float(_n_mid.sample(0.5 * x, 0.5 * z));
  // Green along the Nile, desert 46 m from it.
  d *= smoothstep(12.0f, 46.0f, std::abs(x - nile_x(z)));
  for (const Damp& m : damps) d *= m.at(p);
  return std::clamp(d, 0.0f, 1.0f);
}

float MoisesWorld::sand_at(float x, float z) const {
  const float reach = 1.0f - smoothstep(30.0f, 80.0f, glm::distance(vec2(x, z), vec2(100.0f, 70.0f)));
  if (reach <= 0.0f) return 0.0f;
  return reach * dryness(x, z);
}

float MoisesWorld::lake_distance(float x, float z) const {
  const float nile = std::abs(x - nile_x(z)) / NILE_HALF;
  const float sea = std::abs(x - SEA_X) / SEA_HALF;
  return std::min({nile, sea, pond_distance(x, z, {MARA_POND, MARA_R, MARA_PHASE}),
                   pond_distance(x, z, {ELIM_POND, ELIM_R, ELIM_PHASE})});
}

float MoisesWorld::hills_at(vec2 p) { return lum::hills_at(p, HILLS()); }

void MoisesWorld::_build_heights() {
  static constexpr LandShape land{{5.0f, 2.6f, 0.5f}, {2.6f, 0.6f}};
  _build_heights_from([this](float x, float z) { return _land_height(x, z, land, HILLS(), sand_at(x, z)); });
  // The climbs from the camp to the summit and from the Midian road to Horeb.
  _ramp_path({{71.9f, -60.3f}, {84.0f, -76.0f}, {104.0f, -96.0f}, {117.0f, -107.4f}});
  _ramp_path({{158.0f, -36.0f}, {150.8f, -61.1f}});
}

void MoisesWorld::_carve_lake_and_river() {
  const Channel nile{.reach = 26.0f, .bank_edge = 10.0f, .bed_edge = 4.4f, .bank = 1.1f, .bed = -2.6f, .bed_noise = 0.3f};
  const Channel sea{.reach = 43.0f, .bank_edge = 20.0f, .bed_edge = 10.2f, .bank = 1.2f, .bank_noise = 0.2f,
                    .bed = -3.8f, .bed_noise = 0.5f, .bed_scale = 1.5f};
  _carve_inside(RIM_WATER_FADE, [this, &nile, &sea](float x, float z, float h) {
    h = _channel(x, z, h, std::abs(x - nile_x(z)), nile);
    return _channel(x, z, h, std::abs(x - SEA_X), sea);
  });
  // Marah's pond is small: over its 4 m the bank from the shore to the bed must start further in,
  // or it is a slope the hero slides down to the deep water's brink and cannot climb again.
  _carve_pond({MARA_POND, MARA_R, MARA_PHASE}, {1.2f, 0.25f, -2.0f, 0.3f, 0.1f});
  _carve_pond({ELIM_POND, ELIM_R, ELIM_PHASE}, {1.2f, 0.25f, -2.0f, 0.3f, 0.65f});
}

Color MoisesWorld::ground_color(float x, float z, float h, float ny) const {
  const float n = 0.5f * float(_n_color.sample(x, z)) + 0.5f;
  const float f = 0.5f * float(_n_color.sample(3.1 * x + 50.0, 3.1 * z)) + 0.5f;
  const float dry = dryness(x, z);
  const float sand = sand_at(x, z);
  vec3 c = lerp(C_STEPPE, C_SAND_B, smoothstep(0.3f, 0.7f, n));
  c = lerp(c, lerp(C_SAND_A, C_SAND_DARK, 0.5f * f), smoothstep(0.2f, 0.7f, sand));
  c = lerp(c, lerp(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n)), smoothstep(0.62f, 0.15f, dry));
  const float sinai = smoothstep(10.0f, 30.0f, h) * (1.0f - smoothstep(60.0f, 110.0f, glm::distance(vec2(x, z), vec2(120.0f, -110.0f))));
  c = lerp(c, lerp(C_SINAI, C_ROCK_WARM, 0.4f * f), 0.85f * sinai);
  c = lerp(c, lerp(C_ROCK_WARM, C_ROCK, 0.3f), 0.5f * smoothstep(20.0f, 60.0f, h));
  // The Nile's banks are dark mud.
  const bool nile_bank = h < 1.6f && std::abs(x - nile_x(z)) < 30.0f;
  return _finish_ground(c, x, z, h, ny, {1.6f, 0.6f, -2.0f, C_TRAMPLED, C_ROAD},
                        nile_bank ? C_NILE_MUD : whiter(C_WET, 0.1f));
}

// --- the crossing

void MoisesWorld::set_sea_open(bool on) {
  if (on == sea_open) return;
  sea_open = on;
  // A world that was never generated has no ground to raise.
  if (heights.size() != std::size_t(N) * N) return;
  const int cols = CROSS_COL1 - CROSS_COL0 + 1;
  if (_seabed.empty()) {
    _seabed.reserve(std::size_t(cols) * std::size_t(CROSS_ROW1 - CROSS_ROW0 + 1));
    for (int z = CROSS_ROW0; z <= CROSS_ROW1; ++z)
      for (int x = CROSS_COL0; x <= CROSS_COL1; ++x) _seabed.push_back(heights[index(x + HALF, z + HALF)]);
  }
  std::size_t i = 0;
  for (int z = CROSS_ROW0; z <= CROSS_ROW1; ++z) {
    const float t = 1.0f - smoothstep(3.0f, 4.6f, std::abs(float(z) - CROSS_Z));
    for (int x = CROSS_COL0; x <= CROSS_COL1; ++x, ++i) {
      const float bed = _seabed[i];
      heights[index(x + HALF, z + HALF)] = on ? std::max(bed, lerp(bed, CROSS_FLOOR, t)) : bed;
    }
  }
  refresh_collision();
}

}  // namespace lum
