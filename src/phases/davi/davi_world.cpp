// David's land: its tables and the hooks that shape and colour it.
#include "phases/davi/davi_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& DaviWorld::DAVI_PLACES() {
  // Belém, Gibeá, Jerusalém and Lo-Debar are towns; the other levelled places are camps and sites.
  static const PlaceTable t = {
      {"belem", {{-10, 120}, 24, "Belém de Judá", true, true}},
      {"pasto", {{60, 150}, 20, "Pastagens de Belém", false, std::nullopt}},
      {"fonte", {{84, 112}, 10, "Águas tranquilas", false, std::nullopt}},
      {"colina_belem", {{-56, 164}, 5, "Colina de Belém", true, false}},
      {"gibea", {{-30, -110}, 22, "Gibeá de Saul", true, true}},
      {"acampamento", {{-100, 10}, 18, "Acampamento de Israel", true, false}},
      {"vale", {{-138, 10}, 10, "Vale do Terebinto", false, std::nullopt}},
      {"filisteus", {{-180, 10}, 16, "Acampamento dos filisteus", true, false}},
      {"engedi", {{148, 10}, 16, "En-Gadi", false, std::nullopt}},
      {"caverna", {{170, 30}, 12, "Caverna de En-Gadi", true, false}},
      {"obede", {{22, -42}, 12, "Casa de Obed-Edom", true, false}},
      {"jerusalem", {{70, -110}, 28, "Jerusalém, a Cidade de Davi", true, true}},
      {"lodebar", {{-120, -150}, 14, "Lo-Debar", true, true}},
  };
  return t;
}

const std::vector<PathPolyline>& DaviWorld::DAVI_PATHS() {
  // No road crosses the brook, and none leads to the Philistines.
  static const std::vector<PathPolyline> p = {
      {{-10, 120}, {25, 138}, {60, 150}},                            // Belém to the pastures
      {{60, 150}, {74, 130}, {82, 116}},                             // the pastures to the spring
      {{-10, 120}, {-18, 60}, {-12, 0}, {-20, -60}, {-30, -110}},    // Belém to Gibeá
      {{22, -42}, {4, -22}, {-12, 0}},                               // Obed-Edom to the Gibeá road
      {{22, -42}, {46, -76}, {70, -110}},                            // Obed-Edom to Jerusalém
      {{-10, 120}, {-50, 80}, {-80, 40}, {-100, 10}},                // Belém to Israel's camp
      {{-100, 10}, {-120, 10}, {-134, 10}},                          // the camp to the valley
      {{-30, -110}, {-75, -134}, {-120, -150}},                      // Gibeá to Lo-Debar
      {{70, -110}, {108, -64}, {136, -22}, {148, 10}},               // Jerusalém to En-Gadi
      {{-10, 120}, {60, 84}, {116, 40}, {148, 10}},                  // Belém to En-Gadi
      {{-30, -110}, {20, -116}, {70, -110}},                         // Gibeá to Jerusalém
      {{-10, 120}, {-34, 142}, {-56, 164}},                          // Belém to the hill
  };
  return p;
}

const std::vector<HillBump>& DaviWorld::HILLS() {
  static const std::vector<HillBump> h = {
      {{-94, 10}, 26, 7},     // under Israel's camp
      {{-184, 10}, 26, 8},    // under the Philistine camp
      {{70, -112}, 34, 8},    // Jerusalém's hill
      {{-30, -112}, 26, 5},   // Gibeá
      {{-12, 122}, 30, 4},    // Belém
      {{-56, 164}, 16, 10},   // the hill of Belém
      {{196, 34}, 26, 24},    // the crag above the cave
      {{190, -24}, 30, 18},   // the heights of En-Gadi
      {{120, 170}, 28, 7},    // south-east of the pastures
      {{-140, -80}, 30, 8},   // toward Lo-Debar
      {{20, 40}, 26, 5},      // the middle of the land
  };
  return h;
}

// --- construction

DaviWorld::DaviWorld(std::string name) : World(std::move(name)) {
  places = DAVI_PLACES();
  paths = DAVI_PATHS();
  map_title = "Terra de Davi";
  load_texts = {"Erguendo os montes de Judá...", "Fazendo correr o riacho do vale...",
                "Marcando os caminhos de Belém a Jerusalém...", "Cobrindo de relva as pastagens...",
                "As ovelhas pastam tranquilas..."};
}

// --- hooks

float DaviWorld::brook_x(float z) { return BROOK_X + 3.0f * std::sin(0.03f * z); }

float DaviWorld::dryness(float x, float z) const {
  const vec2 p(x, z);
  float d = lerp(0.42f, 1.0f, smoothstep(96.0f, 150.0f, x)) + 0.1f * float(_n_mid.sample(0.5 * x, 0.5 * z));
  // Green around the water and on the pasture.
  auto damp = [&d](float floor, float near, float far, float dist) { d *= lerp(floor, 1.0f, smoothstep(near, far, dist)); };
  damp(0.05f, 10.0f, 34.0f, glm::distance(p, FONTE));
  damp(0.05f, 8.0f, 22.0f, glm::distance(p, ENGEDI_POND));
  damp(0.2f, 6.0f, 20.0f, std::abs(x - brook_x(z)));
  damp(0.55f, 14.0f, 40.0f, glm::distance(p, vec2(60.0f, 150.0f)));
  return std::clamp(d, 0.0f, 1.0f);
}

float DaviWorld::sand_at(float x, float z) const {
  // West of 120 m the dryness need not be sampled at all.
  if (x <= 120.0f) return 0.0f;
  return smoothstep(120.0f, 175.0f, x) * dryness(x, z) * 0.6f;
}

float DaviWorld::lake_distance(float x, float z) const {
  return std::min({std::abs(x - brook_x(z)) / BROOK_HALF, pond_distance(x, z, {FONTE, FONTE_R, FONTE_PHASE}),
                   pond_distance(x, z, {ENGEDI_POND, ENGEDI_R, ENGEDI_PHASE})});
}

float DaviWorld::_pond_dist(float x, float z, vec2 c, vec2 r, float phase) const {
  return pond_distance(x, z, {c, r, phase});
}

float DaviWorld::_edge(float x, float z) { return RIM_WATER_FADE.at(x, z); }

float DaviWorld::hills_at(vec2 p) { return lum::hills_at(p, HILLS()); }

void DaviWorld::_build_heights() {
  // Low dunes in the sandy east.
  static constexpr LandShape land{{5.2f, 3.0f, 0.6f}, {2.2f, 0.6f}};
  _build_heights_from([this](float x, float z) { return _land_height(x, z, land, HILLS(), sand_at(x, z)); });
  // The cave's floor is levelled and the oasis is not: grade a path down between them.
  const vec2 cave = place_pos2("caverna"), oasis = place_pos2("engedi");
  const vec2 dir = glm::normalize(oasis - cave);
  _ramp_path({cave + 5.6f * dir, oasis - 4.0f * dir});
}

void DaviWorld::_carve_lake_and_river() {
  // The brook: the valley floor drawn down toward 1 m within 22 m, its bed below the water.
  const Channel brook{.reach = 22.0f, .bank_edge = BROOK_HALF + 1.5f, .bed_edge = 0.5f * BROOK_HALF, .bank = 1.0f,
                      .bed = -0.7f, .bed_noise = 0.15f};
  _carve_inside(RIM_WATER_FADE, [this, &brook](float x, float z, float h) {
    return _channel(x, z, h, std::abs(x - brook_x(z)), brook);
  });
  // The two ponds: a shore near 1.1 m and a bowl about 1 m under the water.
  const PondBowl bowl{1.1f, 0.2f, -1.0f, 0.2f};
  _carve_pond({FONTE, FONTE_R, FONTE_PHASE}, bowl);
  _carve_pond({ENGEDI_POND, ENGEDI_R, ENGEDI_PHASE}, bowl);
}

Color DaviWorld::ground_color(float x, float z, float h, float ny) const {
  const float n = 0.5f + 0.5f * float(_n_color.sample(x, z));
  const float f = 0.5f + 0.5f * float(_n_color.sample(3.1 * x + 50.0, 3.1 * z));
  const float dry = dryness(x, z);
  const float sand = sand_at(x, z);
  vec3 c = lerp(C_STEPPE, C_JUDEA, smoothstep(0.55f, 0.95f, dry));
  c = lerp(c, lerp(C_SAND_A, C_SAND_B, 0.5f * f), smoothstep(0.15f, 0.5f, sand));
  const vec3 lush = lerp(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n));
  c = lerp(c, lush, smoothstep(0.62f, 0.2f, dry));
  c = lerp(c, lerp(C_ROCK_WARM, C_ROCK, 0.4f * f), 0.75f * smoothstep(14.0f, 34.0f, h));
  return _finish_ground(c, x, z, h, ny, {1.4f, 0.5f, -1.0f, C_TRAMPLED, C_ROAD});
}

}  // namespace lum
