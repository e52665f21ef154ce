// The land of the nativity: its tables and the hooks that shape and colour it.
#include "phases/natal/natal_world.h"

#include <algorithm>
#include <cmath>

namespace lum {

// --- tables

const PlaceTable& NatalWorld::NATAL_PLACES() {
  // The Temple lies inside Jerusalém's levelled disc; the shepherds' field keeps its own ground.
  static const PlaceTable t = {
      {"nazare", {{-30, -150}, 24, "Nazaré da Galileia", true, true}},
      {"acampamento", {{-10, -80}, 12, "Acampamento da caravana", true, false}},
      {"ain_karim", {{-80, 10}, 16, "Aldeia de Zacarias, nas montanhas de Judá", true, true}},
      {"jerusalem", {{30, 10}, 32, "Jerusalém", true, true}},
      {"templo", {{30, 2}, 11, "Templo de Jerusalém", false, std::nullopt}},
      {"belem", {{40, 120}, 22, "Belém de Judá", true, true}},
      {"gruta", {{64, 142}, 7, "Gruta de Belém", true, false}},
      {"campo", {{115, 150}, 18, "Campo dos Pastores", false, std::nullopt}},
      {"caravana", {{150, 60}, 14, "Caravana do Oriente", true, false}},
      {"egito", {{-115, 110}, 18, "Egito, junto ao Nilo", true, true}},
  };
  return t;
}

const std::vector<PathPolyline>& NatalWorld::NATAL_PATHS() {
  static const std::vector<PathPolyline> p = {
      {{-30, -150}, {-22, -110}, {-10, -80}, {5, -40}, {30, 10}},  // Nazaré by the camp to Jerusalém
      {{30, 10}, {-20, 14}, {-80, 10}},                            // Jerusalém to Ain Karim
      {{-30, -150}, {-60, -90}, {-75, -40}, {-80, 10}},            // the western road
      {{30, 10}, {36, 60}, {40, 120}},                             // Jerusalém to Belém
      {{40, 120}, {52, 132}, {64, 142}},                           // Belém to the cave
      {{40, 120}, {78, 140}, {115, 150}},                          // Belém to the field
      {{30, 10}, {90, 36}, {150, 60}},                             // Jerusalém to the magi
      {{40, 120}, {-10, 128}, {-60, 120}, {-115, 110}},            // Belém to Egypt
      {{-115, 110}, {-110, 40}, {-80, 10}},                        // Egypt to Ain Karim
  };
  return p;
}

const std::vector<HillBump>& NatalWorld::HILLS() {
  static const std::vector<HillBump> h = {
      {{-30, -152}, 30, 6},   // Nazaré
      {{30, 10}, 36, 8},      // Jerusalém
      {{-80, 10}, 24, 7},     // Ain Karim
      {{40, 122}, 28, 5},     // Belém
      {{-60, -60}, 30, 10},
      {{70, -90}, 34, 12},
      {{100, 60}, 26, 6},
      {{-30, 70}, 28, 9},
      {{78, 2}, 18, 9},       // east of Jerusalém
      {{-150, -60}, 30, 10},
      {{160, -40}, 30, 14},   // the eastern desert
  };
  return h;
}

// --- construction

NatalWorld::NatalWorld(std::string name) : World(std::move(name)) {
  places = NATAL_PLACES();
  paths = NATAL_PATHS();
  map_title = "Terra Santa";
  load_texts = {"Erguendo as colinas da Galileia e da Judeia...", "Fazendo correr o Nilo...",
                "Marcando o caminho de Nazaré a Belém...", "Cobrindo de relva o campo dos pastores...",
                "Uma estrela começa a brilhar..."};
}

// --- hooks

float NatalWorld::nile_dist(float x, float z) {
  const vec2 p(x, z);
  float d = 1e30f;
  for (std::size_t i = 0; i + 1 < NILE.size(); ++i) d = std::min(d, _seg_dist(p, NILE[i], NILE[i + 1]));
  return d + 0.6f * std::sin(0.05f * z + 0.02f * x);
}

float NatalWorld::dryness(float x, float z) const {
  const vec2 p(x, z);
  float d = lerp(0.3f, 1.0f, smoothstep(100.0f, 160.0f, x));
  // The dry Egyptian corner.
  d = std::max(d, smoothstep(-60.0f, -120.0f, x) * smoothstep(40.0f, 90.0f, z));
  d += 0.1f * float(_n_mid.sample(0.5 * x, 0.5 * z));
  // Galilee is moister.
  d *= lerp(0.35f, 1.0f, smoothstep(-160.0f, -90.0f, z));
  d *= lerp(0.1f, 1.0f, smoothstep(8.0f, 30.0f, nile_dist(x, z)));
  d *= lerp(0.5f, 1.0f, smoothstep(14.0f, 40.0f, glm::distance(p, vec2(115.0f, 150.0f))));
  d *= lerp(0.3f, 1.0f, smoothstep(4.0f, 18.0f, glm::distance(p, FONTE_AIN)));
  return std::clamp(d, 0.0f, 1.0f);
}

float NatalWorld::sand_at(float x, float z) const {
  const float east = smoothstep(125.0f, 180.0f, x);
  const float egypt = smoothstep(-70.0f, -130.0f, x) * smoothstep(50.0f, 100.0f, z);
  const float w = std::max(east, egypt);
  // Away from both sandy corners the dryness need not be sampled at all.
  if (w <= 0.0f) return 0.0f;
  return w * dryness(x, z) * 0.7f;
}

float NatalWorld::lake_distance(float x, float z) const { return nile_dist(x, z) / NILE_HALF; }

float NatalWorld::_edge(float x, float z) { return RIM_WATER_FADE.at(x, z); }

float NatalWorld::hills_at(vec2 p) { return lum::hills_at(p, HILLS()); }

void NatalWorld::_build_heights() {
  static constexpr LandShape land{{5.2f, 3.0f, 0.6f}, {2.2f, 0.6f}};
  _build_heights_from([this](float x, float z) { return _land_height(x, z, land, HILLS(), sand_at(x, z)); });
}

void NatalWorld::_carve_lake_and_river() {
  // Only the Nile: banks drawn down toward 1 m within 26 m, a bed too deep to wade.
  const Channel nile{.reach = 26.0f, .bank_edge = 6.5f, .bed_edge = 1.8f, .bank = 1.0f, .bed = -1.6f, .bed_noise = 0.15f};
  _carve_inside(RIM_WATER_FADE,
                [this, &nile](float x, float z, float h) { return _channel(x, z, h, nile_dist(x, z), nile); });
}

Color NatalWorld::ground_color(float x, float z, float h, float ny) const {
  const float n = 0.5f + 0.5f * float(_n_color.sample(x, z));
  const float q = 0.5f + 0.5f * float(_n_color.sample(3.1 * x + 50.0, 3.1 * z));
  const float dry = dryness(x, z);
  const float sand = sand_at(x, z);
  vec3 c = lerp(C_STEPPE, C_JUDEA, smoothstep(0.55f, 0.95f, dry));
  c = lerp(c, lerp(C_SAND_A, C_SAND_B, 0.5f * q), smoothstep(0.15f, 0.5f, sand));
  const vec3 lush = lerp(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n));
  c = lerp(c, lush, smoothstep(0.62f, 0.2f, dry));
  c = lerp(c, lerp(C_ROCK_WARM, C_ROCK, 0.4f * q), 0.75f * smoothstep(14.0f, 34.0f, h));
  return _finish_ground(c, x, z, h, ny, {1.4f, 0.5f, -1.0f, C_TRAMPLED, C_ROAD});
}

}  // namespace lum
