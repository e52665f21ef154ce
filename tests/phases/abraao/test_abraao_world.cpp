// Abraham's land: its tables, the dryness and the dune sand with their reach, the two ponds as
// the only water, the levelled places and the towns, the hills and the round rim, the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "phases/abraao/abraao_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

using W = AbraaoWorld;

// One generated land for the suite, and the same land uncarved beside it.
class Abraao : public test::WorldSuite<W> {};

using test::sample_h;

vec2 on_ring(vec2 c, float r, int k, int n) {
  const float a = float(TAU) * float(k) / float(n);
  return c + r * vec2(std::cos(a), std::sin(a));
}

TEST(AbraaoTables, PlacesRoadsHillsAndTexts) {
  const test::PlaceRow rows[] = {
      {"hara", {120, -140}, 30, "Harã", true, true},
      {"dunas", {64, -64}, 20, "Dunas do Deserto", false, false},
      {"oasis", {14, -8}, 22, "Oásis das Palmeiras", false, false},
      {"siquem", {-44, 52}, 20, "Carvalho de Moré (Siquém)", true, false},
      {"betel", {-104, -26}, 22, "Betel", true, true},
      {"mirante", {-136, -66}, 9, "Monte entre Betel e Ai", true, false},
      {"jordao", {118, 104}, 36, "Planície do Jordão", false, false},
      {"manre", {-58, 146}, 28, "Carvalhos de Manre", true, true},
      {"berseba", {-150, 88}, 14, "Poço de Berseba", true, false},
  };
  const PlaceTable& t = W::ABRAAO_PLACES();
  test::expect_places(t, rows);
  const auto& roads = W::ABRAAO_PATHS();
  ASSERT_EQ(roads.size(), 7u);
  EXPECT_EQ(roads[0].front(), W::place_pos2("hara"));
  EXPECT_EQ(roads[5], (PathPolyline{{-58, 146}, {-96, 126}, {-130, 104}, {-150, 88}}));
  EXPECT_EQ(roads[6].back(), W::place_pos2("jordao"));
  W w;
  // The roads stop on the oasis' dry shore, short of its water.
  for (const PathPolyline& r : roads)
    for (vec2 p : r) EXPECT_GT(w._pond_dist(p.x, p.y, W::OASIS, W::OASIS_R, W::OASIS_PHASE), 1.5f) << p.x << " " << p.y;
  ASSERT_EQ(W::HILLS().size(), 5u);
  EXPECT_EQ(W::HILLS()[0].center, W::place_pos2("mirante"));
  EXPECT_EQ(W::HILLS()[0].h, 15.0f);
  EXPECT_EQ(w.map_title, "Terra de Canaã");
  EXPECT_EQ(w.places.size(), 9u);
  EXPECT_EQ(w.paths.size(), 7u);
}

TEST(AbraaoDryness, DampedAtTheWaterAndTheCamps) {
  W w;  // the noises exist before generation
  // Beside each damping centre the dryness is at most its floor; the oasis and the Jordan are green.
  struct Floor {
    vec2 c;
    float r, most;
  };
  for (const Floor& f : std::vector<Floor>{{W::OASIS, 11.9f, 0.05f},
                                           {W::JORDAN, 29.9f, 0.0f},
                                           {W::place_pos2("hara"), 29.9f, 0.45f},
                                           {W::place_pos2("manre"), 29.9f, 0.5f},
                                           {W::place_pos2("siquem"), 15.9f, 0.6f}})
    for (int k = 0; k < 12; ++k)
      for (float r : {0.0f, f.r}) {
        const vec2 p = on_ring(f.c, r, k, 12);
        EXPECT_LE(w.dryness(p.x, p.y), f.most + 1e-6f) << f.c.x << " " << r;
        EXPECT_GE(w.dryness(p.x, p.y), 0.0f);
      }
  // Far from every centre it is the plain desert, 0.8 to 1.
  for (vec2 p : {vec2(40, -40), vec2(-120, -140), vec2(-170, 40), vec2(180, 20)}) {
    EXPECT_GE(w.dryness(p.x, p.y), 0.8f - 1e-5f) << p.x;
    EXPECT_LE(w.dryness(p.x, p.y), 1.0f) << p.x;
  }
}

TEST(AbraaoSand, OnlyInTheDuneField) {
  W w;
  for (int k = 0; k < 36; ++k) {
    for (float r : {110.0f, 140.0f, 250.0f}) {
      const vec2 p = on_ring(W::DESERT_CENTER, r, k, 36);
      EXPECT_EQ(w.sand_at(p.x, p.y), 0.0f) << r;
    }
    for (float r : {0.0f, 25.0f, 49.9f}) {
      const vec2 p = on_ring(W::DESERT_CENTER, r, k, 36);
      EXPECT_FLOAT_EQ(w.sand_at(p.x, p.y), w.dryness(p.x, p.y)) << r;
    }
    const vec2 mid = on_ring(W::DESERT_CENTER, 80.0f, k, 36);
    EXPECT_LT(w.sand_at(mid.x, mid.y), w.dryness(mid.x, mid.y) + 1e-6f);
  }
  for (const char* id : {"hara", "siquem", "betel", "mirante", "manre", "berseba", "jordao"}) {
    const vec2 p = W::place_pos2(id);
    EXPECT_EQ(w.sand_at(p.x, p.y), 0.0f) << id;
  }
}

TEST(AbraaoPonds, DistanceIsTheNearerWobblyEllipse) {
  W w;
  struct Case {
    vec2 c, r;
    float phase;
  };
  for (const Case& k : {Case{W::OASIS, W::OASIS_R, 0.6f}, Case{W::JORDAN, W::JORDAN_R, 1.9f}}) {
    EXPECT_NEAR(w.lake_distance(k.c.x, k.c.y), 0.0f, 1e-6f);
    // On the +x semi-axis the angle is 0, on +z it is pi/2.
    EXPECT_NEAR(w.lake_distance(k.c.x + k.r.x, k.c.y), 1.0f + 0.08f * std::sin(k.phase), 1e-5f);
    EXPECT_NEAR(w.lake_distance(k.c.x, k.c.y + 2.0f * k.r.y), 2.0f * (1.0f + 0.08f * std::sin(1.5f * float(PI) + k.phase)),
                1e-5f);
  }
  const vec2 between = (W::OASIS + W::JORDAN) * 0.5f;
  EXPECT_FLOAT_EQ(w.lake_distance(between.x, between.y),
                  std::min(w._pond_dist(between.x, between.y, W::OASIS, W::OASIS_R, 0.6f),
                           w._pond_dist(between.x, between.y, W::JORDAN, W::JORDAN_R, 1.9f)));
  // No lake or river: far from both ponds it keeps growing.
  EXPECT_GT(w.lake_distance(-150, 88), 15.0f);
  EXPECT_GT(w.lake_distance(-290, -290), w.lake_distance(-150, 88));
}

TEST(AbraaoHills, BumpsAndTheirReach) {
  EXPECT_NEAR(W::hills_at({-136, -66}), 15.0f, 1e-3f);
  EXPECT_NEAR(W::hills_at({-10, 90}), 6.0f, 0.05f);
  const float cut = 34.0f * std::sqrt(6.0f);
  EXPECT_EQ(W::hills_at({150.0f + cut + 0.05f, -40.0f}), 0.0f);
  EXPECT_GT(W::hills_at({150.0f + cut - 0.5f, -40.0f}), 0.0f);
  EXPECT_EQ(W::hills_at({64, -64}), 0.0f);
}

// Carving changes only the two ponds' ellipses (pond distance below 3.4) and leaves them the only
// ground below the water; the oasis bowl sits about 2.3 m down.
TEST_F(Abraao, OnlyThePondsAreCarved) {
  int wet_oasis = 0, wet_jordan = 0;
  float raw_lo = 1e9f;
  for (int z = -300; z <= 300; ++z)
    for (int x = -300; x <= 300; ++x) {
      const float before = sample_h(raw(), x, z), after = sample_h(w(), x, z);
      raw_lo = std::min(raw_lo, before);
      const float lo = w()._pond_dist(float(x), float(z), W::OASIS, W::OASIS_R, 0.6f);
      const float lj = w()._pond_dist(float(x), float(z), W::JORDAN, W::JORDAN_R, 1.9f);
      if (lo >= 3.4f && lj >= 3.4f) {
        ASSERT_EQ(after, before) << x << ", " << z;
        continue;
      }
      if (after < World::WATER_LEVEL) {
        ASSERT_LT(std::min(lo, lj), 1.3f) << x << ", " << z;
        ++(lo < lj ? wet_oasis : wet_jordan);
        // The roads stop short of the oasis: none runs into its water.
        if (lo < lj) ASSERT_EQ(w().path_at(float(x), float(z)), 0.0f) << x << ", " << z;
      }
    }
  EXPECT_GT(raw_lo, 0.5f);
  // The ellipses hold about 200 and 500 square metres.
  EXPECT_GT(wet_oasis, 120);
  EXPECT_LT(wet_oasis, 400);
  EXPECT_GT(wet_jordan, 300);
  EXPECT_LT(wet_jordan, 900);
  EXPECT_NEAR(w().get_height(8, -14), -2.3f, 0.4f + 1e-3f);
  EXPECT_NEAR(w().get_height(128, 116), -2.3f, 0.4f + 1e-3f);
  // The shore sinks toward 1.2 m just outside the water.
  const float shore = w().get_height(8.0f + 1.15f * 9.0f, -14.0f);
  EXPECT_GT(shore, 0.0f);
  EXPECT_LT(shore, 2.5f);
}

TEST_F(Abraao, PlateausTownsAndTheLookout) {
  for (const char* id : {"hara", "siquem", "betel", "mirante", "manre", "berseba"}) {
    const PlaceDef& p = w().places.at(id);
    const float h = w().get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (int k = 0; k < 8; ++k) {
      const vec2 q = on_ring(p.pos, 0.5f * p.r, k, 8);
      EXPECT_NEAR(w().get_height(q.x, q.y), h, 0.02f) << id << " " << k;
    }
  }
  // The lookout is levelled on top of its hill.
  EXPECT_GT(w().get_height(-136, -66), 15.0f);
  for (const char* id : {"hara", "betel", "manre"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_GT(w().town_at(p.x, p.y), 0.99f) << id;
  }
  for (const char* id : {"siquem", "mirante", "berseba", "dunas", "oasis", "jordao"}) {
    const vec2 p = w().place_xz(id);
    EXPECT_EQ(w().town_at(p.x, p.y), 0.0f) << id;
  }
  EXPECT_EQ(w().path_at(-58, 146), 1.0f);
}

TEST_F(Abraao, TheRoundRimAndTheLowMiddle) {
  for (int k = 0; k < 24; ++k) {
    const vec2 far = on_ring({0, 0}, 292.0f, k, 24);
    if (std::abs(far.x) > 299.0f || std::abs(far.y) > 299.0f) continue;
    EXPECT_GE(w().get_height(far.x, far.y), 70.0f) << k;
    const vec2 in = on_ring({0, 0}, 200.0f, k, 24);
    if (W::hills_at(in) > 0.01f) continue;
    EXPECT_LT(w().get_height(in.x, in.y), 5.4f + 3.6f + 4.0f) << k;
  }
  // The corners of the square are mountains.
  for (vec2 c : {vec2(-299, -299), vec2(299, -299), vec2(-299, 299), vec2(299, 299)})
    EXPECT_GT(w().get_height(c.x, c.y), 70.0f);
  EXPECT_LT(w().get_height(0, 0), 5.4f + 3.6f + 4.0f);
}

TEST_F(Abraao, GroundColour) {
  auto rgb = [&](vec2 p, float h, float ny = 1.0f) { return vec3(w().ground_color(p.x, p.y, h, ny)); };
  // Green beside the Jordan pond and the oasis, sand in the dunes, rock high on the rim.
  const vec3 jordan = rgb({128, 96}, 5.0f), oasis = rgb({8, -30}, 5.0f), dunes = rgb({40, -40}, 5.0f);
  EXPECT_GT(jordan.g, jordan.r);
  EXPECT_GT(oasis.g, oasis.r);
  EXPECT_GT(dunes.r, dunes.g);
  EXPECT_GT(dunes.g, dunes.b);
  const vec3 high = rgb({200, 200}, 80.0f);
  const vec3 rock = lerp(W::C_ROCK_WARM, W::C_ROCK, 0.3f);
  EXPECT_LT(glm::distance(high, rock), glm::distance(rgb({200, 200}, 5.0f), rock));
  // Under water the wet colour; a steep face is warm rock.
  EXPECT_LT(glm::distance(rgb({8, -14}, -2.2f), W::C_WET), 0.02f);
  EXPECT_LT(glm::distance(rgb({-170, 40}, 8.0f, 0.5f), W::C_ROCK_WARM), 0.06f);
  // The map shows the two ponds blue.
  ASSERT_TRUE(w().map_image);
  for (vec2 p : {W::OASIS, W::JORDAN}) {
    const Color c = w().map_image->get_pixel(int(p.x + 299) / 2, int(p.y + 299) / 2);
    EXPECT_GT(c.b, c.r) << p.x;
  }
}

// Town and road tint last, over everything else, and the road only above 0.4 m.
TEST(AbraaoColour, TownsThenRoadsOnTop) {
  W w;  // ungenerated: no masks, so the colour beneath them
  const vec2 p(-104, -26);
  for (float h : {6.0f, 0.3f}) {
    const vec3 base(w.ground_color(p.x, p.y, h, 1.0f));
    w.town_mask.assign(std::size_t(World::N) * World::N, 1.0f);
    const vec3 town(w.ground_color(p.x, p.y, h, 1.0f));
    EXPECT_LT(glm::distance(town, lerp(base, W::C_TRAMPLED, 0.6f)), 1e-5f) << h;
    w.path_mask.assign(std::size_t(World::N) * World::N, 1.0f);
    const vec3 road(w.ground_color(p.x, p.y, h, 1.0f));
    EXPECT_LT(glm::distance(road, h > 0.4f ? lerp(town, W::C_ROAD, 0.7f) : town), 1e-5f) << h;
    w.town_mask.clear();
    w.path_mask.clear();
  }
}

TEST_F(Abraao, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo os montes de Canaã...", "Fazendo brotar o oásis...",
                                         "Marcando as rotas das caravanas...", "Espalhando a areia do deserto...",
                                         "O vento quente do deserto..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

TEST(AbraaoWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<W>();
}

}  // namespace
}  // namespace lum
