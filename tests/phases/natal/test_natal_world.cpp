// The land of the nativity: its tables, the Nile and its fading in the rim, the dryness and the
// sand, the levelled places, the colours and the loading texts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "phases/natal/natal_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

using W = NatalWorld;

// One generated land for the suite, and the same land uncarved beside it.
class Natal : public test::WorldSuite<W> {};

using test::sample_h;

TEST(NatalTables, PlacesRoadsHillsAndTitle) {
  const test::PlaceRow rows[] = {
      {"nazare", {-30, -150}, 24, "Nazaré da Galileia", true, true},
      {"acampamento", {-10, -80}, 12, "Acampamento da caravana", true, false},
      {"ain_karim", {-80, 10}, 16, "Aldeia de Zacarias, nas montanhas de Judá", true, true},
      {"jerusalem", {30, 10}, 32, "Jerusalém", true, true},
      {"templo", {30, 2}, 11, "Templo de Jerusalém", false, false},
      {"belem", {40, 120}, 22, "Belém de Judá", true, true},
      {"gruta", {64, 142}, 7, "Gruta de Belém", true, false},
      {"campo", {115, 150}, 18, "Campo dos Pastores", false, false},
      {"caravana", {150, 60}, 14, "Caravana do Oriente", true, false},
      {"egito", {-115, 110}, 18, "Egito, junto ao Nilo", true, true},
  };
  const PlaceTable& t = W::NATAL_PLACES();
  test::expect_places(t, rows);
  const auto& roads = W::NATAL_PATHS();
  ASSERT_EQ(roads.size(), 9u);
  EXPECT_EQ(roads[0], (PathPolyline{{-30, -150}, {-22, -110}, {-10, -80}, {5, -40}, {30, 10}}));
  EXPECT_EQ(roads[7], (PathPolyline{{40, 120}, {-10, 128}, {-60, 120}, {-115, 110}}));
  EXPECT_EQ(roads[8].back(), W::place_pos2("ain_karim"));
  ASSERT_EQ(W::HILLS().size(), 11u);
  EXPECT_EQ(W::HILLS()[10].center, vec2(160, -40));
  EXPECT_EQ(W::HILLS()[10].h, 14.0f);
  W w;
  EXPECT_EQ(w.map_title, "Terra Santa");
  EXPECT_EQ(w.places.size(), 10u);
  EXPECT_EQ(w.paths.size(), 9u);
}

TEST(NatalWater, NileDistance) {
  W w;
  // On a segment the distance is the wobble alone; the lake distance is in half-widths.
  const vec2 mid = 0.5f * (W::NILE[1] + W::NILE[2]);
  const float wob = 0.6f * std::sin(0.05f * mid.y + 0.02f * mid.x);
  EXPECT_NEAR(W::nile_dist(mid.x, mid.y), wob, 1e-3f);
  EXPECT_NEAR(w.lake_distance(mid.x, mid.y), wob / W::NILE_HALF, 1e-3f);
  // The Egypt village stands some 42 m from the line, outside the carved corridor.
  EXPECT_NEAR(W::nile_dist(-115, 110), 42.0f, 1.5f);
  EXPECT_GT(w.lake_distance(-115, 110), 26.0f / W::NILE_HALF);
}

TEST(NatalDryness, GreenAtTheFieldAndTheFountainDryInTheEast) {
  // The same land without the fountain's and the field's damping, to compare against.
  struct Undamped : W {
    float raw(float x, float z) const {
      float d = lerp(0.3f, 1.0f, smoothstep(100.0f, 160.0f, x));
      d = std::max(d, smoothstep(-60.0f, -120.0f, x) * smoothstep(40.0f, 90.0f, z));
      d += 0.1f * float(_n_mid.sample(0.5 * x, 0.5 * z));
      d *= lerp(0.35f, 1.0f, smoothstep(-160.0f, -90.0f, z));
      d *= lerp(0.1f, 1.0f, smoothstep(8.0f, 30.0f, nile_dist(x, z)));
      return std::clamp(d, 0.0f, 1.0f);
    }
  } w;
  struct Case {
    vec2 p;
    float share;  // at most this part of the undamped value
  };
  for (const Case& c : {Case{W::FONTE_AIN, 0.3f}, Case{{115, 150}, 0.5f}}) {
    EXPECT_LE(w.dryness(c.p.x, c.p.y), c.share * w.raw(c.p.x, c.p.y) + 1e-5f) << c.p.x;
    EXPECT_GT(w.raw(c.p.x, c.p.y), 0.0f);
  }
  EXPECT_GT(w.dryness(190, -60), 0.85f);
  EXPECT_LT(w.dryness(-30, -200), 0.2f);  // Galilee
  for (int x = -300; x <= 300; x += 10)
    for (int z = -300; z <= 300; z += 10) {
      const float s = w.sand_at(float(x), float(z));
      ASSERT_GE(s, 0.0f);
      ASSERT_LE(s, 0.7f);
      if (x > -70 && x < 125) {
        ASSERT_EQ(s, 0.0f) << x << " " << z;
      }
    }
}

// Only the Nile is carved, fading in the rim band; elsewhere nothing reaches the water.
TEST_F(Natal, CarvingStaysOnTheNile) {
  for (int z = -300; z <= 300; ++z)
    for (int x = -300; x <= 300; ++x) {
      const float before = sample_h(raw(), x, z), after = sample_h(w(), x, z);
      const bool nile = W::nile_dist(float(x), float(z)) < 26.0f && W::_edge(float(x), float(z)) < 1.0f;
      if (!nile) {
        ASSERT_EQ(after, before) << x << ", " << z;
        ASSERT_GT(after, 1.5f) << x << ", " << z;
      }
    }
  // Short of the rim band the bed lies under the deep-water level, so the Nile cannot be waded.
  for (float t : {0.0f, 0.2f, 0.35f, 0.5f}) {
    const vec2 p = lerp(W::NILE[1], W::NILE[2], t);
    ASSERT_EQ(W::_edge(p.x, p.y), 0.0f) << t;
    EXPECT_LT(w().get_height(p.x, p.y), -1.25f) << t;
  }
  // 250 m out the rim keeps its height even on the Nile's line.
  const vec2 a = W::NILE[2], b = W::NILE[3];
  for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
    const vec2 p = lerp(a, b, t);
    const int x = int(std::round(p.x)), z = int(std::round(p.y));
    if (std::sqrt(float(x * x + z * z)) >= 232.5f) {
      ASSERT_EQ(sample_h(w(), x, z), sample_h(raw(), x, z)) << z;
    }
  }
}

TEST_F(Natal, LevelledPlacesAndTowns) {
  for (const char* id : {"nazare", "acampamento", "ain_karim", "jerusalem", "belem", "gruta", "caravana", "egito"}) {
    const PlaceDef& p = w().places.at(id);
    const float h = w().get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (float a = 0.0f; a < 6.2f; a += 0.8f) {
      const vec2 q = p.pos + 0.5f * p.r * vec2(std::cos(a), std::sin(a));
      EXPECT_NEAR(w().get_height(q.x, q.y), h, 0.02f) << id << " " << a;
    }
  }
  // The Temple lies on Jerusalém's plateau.
  EXPECT_NEAR(w().get_height(30, 2), w().get_height(30, 10), 0.02f);
  for (const char* id : {"nazare", "ain_karim", "jerusalem", "belem", "egito"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_GT(w().town_at(p.x, p.y), 0.99f) << id;
  }
  for (const char* id : {"acampamento", "gruta", "campo", "caravana"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_EQ(w().town_at(p.x, p.y), 0.0f) << id;
  }
}

TEST_F(Natal, GroundColourAndMap) {
  auto rgb = [&](vec2 p, float h, float ny = 1.0f) { return vec3(w().ground_color(p.x, p.y, h, ny)); };
  // Green in the field, sand in the desert, wet under the water, rock on steep slopes.
  const vec3 field = rgb({115, 160}, 5.0f), desert = rgb({185, -120}, 6.0f);
  EXPECT_GT(field.g, field.r);
  EXPECT_GT(desert.r, desert.g);
  const vec2 nile = lerp(W::NILE[1], W::NILE[2], 0.5f);
  EXPECT_LT(glm::distance(rgb(nile, -1.2f), W::C_WET), 0.02f);
  EXPECT_LT(glm::distance(rgb({-40, -200}, 6.0f, 0.5f), W::C_ROCK_WARM), 0.06f);
  // A road point shows the road colour above the water's edge only.
  const vec2 road(5, -40);
  ASSERT_GT(w().path_at(road.x, road.y), 0.5f);
  EXPECT_LT(glm::distance(rgb(road, 6.0f), W::C_ROAD), glm::distance(rgb(road, 0.4f), W::C_ROAD));
  ASSERT_TRUE(w().map_image);
  const Color c = w().map_image->get_pixel(int(nile.x + 299) / 2, int(nile.y + 299) / 2);
  EXPECT_GT(c.b, c.r);
}

TEST_F(Natal, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo as colinas da Galileia e da Judeia...", "Fazendo correr o Nilo...",
                                         "Marcando o caminho de Nazaré a Belém...",
                                         "Cobrindo de relva o campo dos pastores...", "Uma estrela começa a brilhar..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

TEST(NatalWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<W>();
}

}  // namespace
}  // namespace lum
