// David's land: its tables, the brook's meander and its fading in the rim, the two ponds, the
// dryness and the eastern sand, the graded path from the cave, the levelled places, the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "phases/davi/davi_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

using W = DaviWorld;

// One generated land for the suite, and the same land uncarved beside it.
class Davi : public test::WorldSuite<W> {};

using test::sample_h;

TEST(DaviTables, PlacesRoadsHillsAndTexts) {
  const test::PlaceRow rows[] = {
      {"belem", {-10, 120}, 24, "Belém de Judá", true, true},
      {"pasto", {60, 150}, 20, "Pastagens de Belém", false, false},
      {"fonte", {84, 112}, 10, "Águas tranquilas", false, false},
      {"colina_belem", {-56, 164}, 5, "Colina de Belém", true, false},
      {"gibea", {-30, -110}, 22, "Gibeá de Saul", true, true},
      {"acampamento", {-100, 10}, 18, "Acampamento de Israel", true, false},
      {"vale", {-138, 10}, 10, "Vale do Terebinto", false, false},
      {"filisteus", {-180, 10}, 16, "Acampamento dos filisteus", true, false},
      {"engedi", {148, 10}, 16, "En-Gadi", false, false},
      {"caverna", {170, 30}, 12, "Caverna de En-Gadi", true, false},
      {"obede", {22, -42}, 12, "Casa de Obed-Edom", true, false},
      {"jerusalem", {70, -110}, 28, "Jerusalém, a Cidade de Davi", true, true},
      {"lodebar", {-120, -150}, 14, "Lo-Debar", true, true},
  };
  const PlaceTable& t = W::DAVI_PLACES();
  test::expect_places(t, rows);
  const auto& roads = W::DAVI_PATHS();
  ASSERT_EQ(roads.size(), 12u);
  EXPECT_EQ(roads[2], (PathPolyline{{-10, 120}, {-18, 60}, {-12, 0}, {-20, -60}, {-30, -110}}));
  EXPECT_EQ(roads[6].back(), vec2(-134, 10));
  EXPECT_EQ(roads[11].back(), W::place_pos2("colina_belem"));
  // No road point lies on the brook or west of it.
  for (const PathPolyline& r : roads)
    for (vec2 p : r) EXPECT_GT(p.x, W::brook_x(p.y) + 2.0f) << p.x << " " << p.y;
  ASSERT_EQ(W::HILLS().size(), 11u);
  EXPECT_EQ(W::HILLS()[6].center, vec2(196, 34));
  EXPECT_EQ(W::HILLS()[6].h, 24.0f);
  W w;
  EXPECT_EQ(w.map_title, "Terra de Davi");
  EXPECT_EQ(w.places.size(), 13u);
  EXPECT_EQ(w.paths.size(), 12u);
}

TEST(DaviWater, BrookAndPondDistances) {
  W w;
  EXPECT_NEAR(W::brook_x(10.0f), -138.0f + 3.0f * std::sin(0.3f), 1e-5f);
  EXPECT_NEAR(W::brook_x(10.0f), -137.1f, 0.05f);
  const float bx = W::brook_x(10.0f);
  // Below 1 within the brook's half width of its line.
  EXPECT_LT(w.lake_distance(bx + 2.3f, 10.0f), 1.0f);
  EXPECT_LT(w.lake_distance(bx - 2.3f, 10.0f), 1.0f);
  EXPECT_GT(w.lake_distance(bx + 2.5f, 10.0f), 1.0f);
  struct Pond {
    vec2 c, r;
    float phase;
  };
  for (const Pond& k : {Pond{W::FONTE, W::FONTE_R, 0.7f}, Pond{W::ENGEDI_POND, W::ENGEDI_R, 2.1f}}) {
    EXPECT_NEAR(w.lake_distance(k.c.x, k.c.y), 0.0f, 1e-6f);
    EXPECT_NEAR(w.lake_distance(k.c.x + k.r.x, k.c.y), 1.0f + 0.08f * std::sin(k.phase), 1e-5f);
  }
  EXPECT_GT(w.lake_distance(-10, 120), 5.0f);
}

TEST(DaviDryness, WestMildEastDryGreenAtTheWater) {
  W w;
  struct Case {
    vec2 p;
    float lo, hi;
  };
  const Case cases[] = {
      {W::FONTE, 0.0f, 0.05f},            // the spring's floor
      {W::ENGEDI_POND, 0.0f, 0.05f},      // the oasis pond's floor
      {{W::brook_x(40.0f), 40.0f}, 0.0f, 0.2f * 0.52f + 1e-6f},
      {{-40, -200}, 0.32f, 0.52f},        // the moderately dry west
      {{180, -150}, 0.9f, 1.0f},          // the dry east
  };
  for (const Case& c : cases) {
    const float d = w.dryness(c.p.x, c.p.y);
    EXPECT_GE(d, c.lo) << c.p.x << " " << c.p.y;
    EXPECT_LE(d, c.hi) << c.p.x << " " << c.p.y;
  }
  for (int x = -300; x <= 300; x += 10)
    for (int z = -300; z <= 300; z += 10) {
      const float s = w.sand_at(float(x), float(z));
      if (x <= 120) {
        ASSERT_EQ(s, 0.0f) << x << " " << z;
      }
      ASSERT_GE(s, 0.0f);
      ASSERT_LE(s, 0.6f);
    }
}

TEST(DaviRim, EdgeBand) {
  EXPECT_EQ(W::_edge(0, 0), 0.0f);
  EXPECT_EQ(W::_edge(198, 0), 0.0f);
  EXPECT_NEAR(W::_edge(0, 215), 0.5f, 1e-5f);
  EXPECT_EQ(W::_edge(232, 0), 1.0f);
}

// The brook and the ponds are the only carving: the brook fades in the rim band and is gone
// beyond 232 m; its bed lies under the water along the valley.
TEST_F(Davi, CarvingStaysOnTheBrookAndThePonds) {
  for (int z = -300; z <= 300; ++z)
    for (int x = -300; x <= 300; ++x) {
      const float before = sample_h(raw(), x, z), after = sample_h(w(), x, z);
      const float db = std::abs(float(x) - W::brook_x(float(z)));
      const bool brook = db < 22.0f && W::_edge(float(x), float(z)) < 1.0f;
      const bool pond = w()._pond_dist(float(x), float(z), W::FONTE, W::FONTE_R, 0.7f) < 3.4f ||
                        w()._pond_dist(float(x), float(z), W::ENGEDI_POND, W::ENGEDI_R, 2.1f) < 3.4f;
      if (!brook && !pond) {
        ASSERT_EQ(after, before) << x << ", " << z;
      }
    }
  // Along the valley the bed lies about 0.7 m under the water.
  for (int z = -140; z <= 140; z += 20) {
    const float bx = W::brook_x(float(z));
    EXPECT_NEAR(w().get_height(bx, float(z)), -0.7f, 0.2f) << z;
  }
  // Beyond 232 m from the middle the brook leaves no trace.
  for (int z = -300; z <= 300; ++z) {
    const int x = int(std::round(W::brook_x(float(z))));
    if (std::sqrt(float(x * x + z * z)) > 232.5f) {
      ASSERT_EQ(sample_h(w(), x, z), sample_h(raw(), x, z)) << z;
    }
  }
  // The ponds are about 1 m deep at their centres.
  EXPECT_NEAR(w().get_height(W::FONTE.x, W::FONTE.y), -1.0f, 0.2f + 1e-3f);
  EXPECT_NEAR(w().get_height(W::ENGEDI_POND.x, W::ENGEDI_POND.y), -1.0f, 0.2f + 1e-3f);
}

TEST_F(Davi, PlateausAndTheCavePath) {
  // Lo-Debar lies 15 m from the brook, whose valley floor sinks it afterwards toward the water.
  for (const char* id : {"belem", "colina_belem", "gibea", "acampamento", "filisteus", "caverna", "obede", "jerusalem"}) {
    const PlaceDef& p = w().places.at(id);
    const float h = w().get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (float a = 0.0f; a < 6.2f; a += 0.8f) {
      const vec2 q = p.pos + 0.5f * p.r * vec2(std::cos(a), std::sin(a));
      // The cave's floor is cut into by the ramp on its oasis side.
      if (std::string(id) == "caverna" && q.x < p.pos.x && q.y < p.pos.y) {
        continue;
      }
      EXPECT_NEAR(w().get_height(q.x, q.y), h, 0.02f) << id << " " << a;
    }
  }
  for (const char* id : {"belem", "gibea", "jerusalem", "lodebar"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_GT(w().town_at(p.x, p.y), 0.99f) << id;
  }
  for (const char* id : {"acampamento", "filisteus", "caverna", "obede", "colina_belem", "pasto"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_EQ(w().town_at(p.x, p.y), 0.0f) << id;
  }
  // From the cave down to the oasis the slope runs evenly: heights fall monotonically.
  const vec2 cave = W::place_pos2("caverna"), oasis = W::place_pos2("engedi");
  const vec2 dir = glm::normalize(oasis - cave);
  const vec2 a = cave + 5.6f * dir, b = oasis - 4.0f * dir;
  const float ha = w().get_height(a.x, a.y), hb = w().get_height(b.x, b.y);
  EXPECT_GT(ha - hb, 5.0f);
  float prev = 1e9f;
  for (int i = 1; i < 10; ++i) {
    const vec2 q = lerp(a, b, float(i) / 10.0f);
    const float h = w().get_height(q.x, q.y);
    EXPECT_LT(h, prev + 0.3f) << i;
    EXPECT_NEAR(h, lerp(ha, hb, float(i) / 10.0f), 1.0f) << i;
    prev = h;
  }
}

TEST_F(Davi, GroundColourAndMap) {
  auto rgb = [&](vec2 p, float h, float ny = 1.0f) { return vec3(w().ground_color(p.x, p.y, h, ny)); };
  // Green at the spring, sand in the dry east, rock high on the rim, wet colour under water.
  const vec3 spring = rgb({90, 125}, 4.0f), east = rgb({185, -120}, 6.0f);
  EXPECT_GT(spring.g, spring.r);
  EXPECT_GT(east.r, east.g);
  EXPECT_LT(glm::distance(rgb(W::FONTE, -1.0f), W::C_WET), 0.02f);
  EXPECT_LT(glm::distance(rgb({-40, -200}, 6.0f, 0.5f), W::C_ROCK_WARM), 0.06f);
  ASSERT_TRUE(w().map_image);
  const Color c = w().map_image->get_pixel(int(W::FONTE.x + 299) / 2, int(W::FONTE.y + 299) / 2);
  EXPECT_GT(c.b, c.r);
}

TEST_F(Davi, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo os montes de Judá...", "Fazendo correr o riacho do vale...",
                                         "Marcando os caminhos de Belém a Jerusalém...",
                                         "Cobrindo de relva as pastagens...", "As ovelhas pastam tranquilas..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

TEST(DaviWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<W>();
}

}  // namespace
}  // namespace lum
