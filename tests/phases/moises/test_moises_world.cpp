// The land of the exodus: its tables, the dryness and the water distance, the two channels and
// the ponds, the levelled places, the climbs, the colours, and the corridor across the sea.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "phases/moises/moises_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

using W = MoisesWorld;

// One generated land for the suite, and the same land uncarved beside it.
class Moises : public test::WorldSuite<W> {};

using test::sample_h;

TEST(MoisesTables, PlacesRoadsHillsAndTexts) {
  const test::PlaceRow rows[] = {
      {"gessen", {-112, 48}, 26, "Gessen (aldeia dos hebreus)", true, true},
      {"olaria", {-92, 100}, 13, "Olarias do Faraó", true, false},
      {"campos", {-150, 98}, 18, "Campos junto ao Nilo", false, false},
      {"palacio", {-118, -80}, 26, "Palácio do Faraó", true, false},
      {"praia", {-62, 30}, 12, "Margem do Mar Vermelho", false, false},
      {"margem_leste", {-3, 30}, 11, "Outra margem do mar", false, false},
      {"mara", {30, 84}, 12, "Mara (águas amargas)", false, false},
      {"elim", {80, 134}, 20, "Elim (doze fontes e setenta palmeiras)", false, false},
      {"sim", {132, 72}, 18, "Deserto de Sim", true, false},
      {"refidim", {98, 8}, 14, "Refidim (Massá e Meribá)", true, false},
      {"colina", {130, 30}, 6, "Colina de Refidim", true, false},
      {"acampamento", {64, -50}, 26, "Acampamento diante do Sinai", true, false},
      {"cume", {120, -110}, 8, "Alto do monte Sinai", true, false},
      {"horeb", {150, -64}, 8, "Horeb, o monte de Deus", true, false},
      {"madia", {166, -6}, 24, "Madiã (tendas de Jetro)", true, false},
  };
  W w;
  test::expect_places(w.places, rows);
  ASSERT_EQ(w.paths.size(), 12u);
  EXPECT_EQ(w.paths[3], (PathPolyline{{-98, 42}, {-80, 34}, {-62, 30}}));
  EXPECT_EQ(w.paths[9], (PathPolyline{{64, -50}, {84, -76}, {104, -96}, {120, -110}}));
  // No road runs into the sea's water.
  for (const PathPolyline& r : w.paths)
    for (vec2 p : r) EXPECT_GT(std::abs(p.x - W::SEA_X), W::SEA_HALF) << p.x << " " << p.y;
  ASSERT_EQ(W::HILLS().size(), 6u);
  EXPECT_EQ(W::HILLS()[0].center, W::place_pos2("cume"));
  EXPECT_EQ(W::HILLS()[0].h, 42.0f);
  EXPECT_EQ(w.map_title, "Terra do Êxodo");
  EXPECT_EQ(w.load_texts.hills, "Erguendo o monte Sinai...");
  EXPECT_EQ(w.load_texts.finish, "O vento do oriente sopra...");
}

TEST(MoisesDryness, WaterAndCampsDampIt) {
  W w;
  for (float z : {-120.0f, -40.0f, 0.0f, 60.0f, 140.0f}) {
    const float x = W::nile_x(z);
    EXPECT_EQ(w.dryness(x, z), 0.0f) << z;
    EXPECT_EQ(w.sand_at(x, z), 0.0f) << z;
    // On each water edge the distance is 1: the Nile 8 m out, the sea 17 m out.
    EXPECT_NEAR(w.lake_distance(x + 8.0f, z), 1.0f, 1e-5f) << z;
    EXPECT_NEAR(w.lake_distance(W::SEA_X - 17.0f, z), 1.0f, 1e-5f) << z;
    EXPECT_NEAR(w.lake_distance(W::SEA_X + 17.0f, z), 1.0f, 1e-5f) << z;
  }
  EXPECT_LE(w.dryness(-112, 48), 0.2f + 1e-6f);
  EXPECT_LE(w.dryness(86, 140), 0.05f + 1e-6f);
  // The open desert far from every damping is 0.8 to 1, and the dunes lie between Elim and Sin.
  for (vec2 p : {vec2(60, 20), vec2(100, 70), vec2(20, -120)}) {
    EXPECT_GE(w.dryness(p.x, p.y), 0.8f - 1e-5f) << p.x;
    EXPECT_LE(w.dryness(p.x, p.y), 1.0f) << p.x;
  }
  EXPECT_FLOAT_EQ(w.sand_at(100, 70), w.dryness(100, 70));
  EXPECT_EQ(w.sand_at(100, 151), 0.0f);
  EXPECT_EQ(w.lake_distance(36, 92), 0.0f);
}

// Carving touches nothing beyond the rim's fade; inside it the sea and the Nile are too deep to
// wade and the ponds hold water.
TEST_F(Moises, ChannelsAndPonds) {
  for (int z = -300; z <= 300; z += 3)
    for (int x = -300; x <= 300; x += 3)
      if (std::hypot(float(x), float(z)) >= 232.0f) ASSERT_EQ(sample_h(w(), x, z), sample_h(raw(), x, z)) << x << "," << z;
  // The sea runs nearly to the rim; the Nile, near the west edge, fades out beyond |z| of about 90.
  for (int z = -140; z <= 140; z += 20) EXPECT_LT(w().get_height(W::SEA_X, float(z)), World::DEEP_WATER) << z;
  for (int z = -80; z <= 80; z += 20)
    EXPECT_LT(w().get_height(W::nile_x(float(z)), float(z)), World::DEEP_WATER) << z;
  EXPECT_LT(w().get_height(36, 92), -1.0f);
  EXPECT_LT(w().get_height(86, 140), -1.0f);
  // The shores either side of the crossing stand dry.
  EXPECT_GT(w().get_height(-62, 30), 0.5f);
  EXPECT_GT(w().get_height(-3, 30), 0.5f);
}

TEST_F(Moises, PlateausTownAndClimbs) {
  for (const auto& [id, p] : w().places) {
    if (!p.plateau) continue;
    const float h = w().get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (int k = 0; k < 8; ++k) {
      const float a = float(TAU) * float(k) / 8.0f;
      // The climbs cut into the camp, the summit and Horeb.
      if (id == "acampamento" || id == "cume" || id == "horeb") continue;
      const vec2 q = p.pos + 0.4f * p.r * vec2(std::cos(a), std::sin(a));
      EXPECT_NEAR(w().get_height(q.x, q.y), h, 0.05f) << id << " " << k;
    }
    EXPECT_EQ(w().town_at(p.pos.x, p.pos.y) > 0.99f, id == "gessen") << id;
  }
  EXPECT_GT(w().get_height(120, -110), 40.0f);
  // Each climb rises evenly along its line.
  const std::vector<std::vector<vec2>> climbs = {{{71.9f, -60.3f}, {84, -76}, {104, -96}, {117, -107.4f}},
                                                 {{158, -36}, {150.8f, -61.1f}}};
  for (const auto& line : climbs) {
    float last = -1e9f;
    for (std::size_t s = 0; s + 1 < line.size(); ++s)
      for (int k = 0; k <= 4; ++k) {
        const vec2 p = lerp(line[s], line[s + 1], float(k) / 4.0f);
        const float h = w().get_height(p.x, p.y);
        EXPECT_GE(h, last - 0.05f) << p.x << "," << p.y;
        last = h;
      }
  }
}

TEST_F(Moises, TheCorridorOpensAndClosesExactly) {
  const int cols = W::CROSS_COL1 - W::CROSS_COL0 + 1, rows = W::CROSS_ROW1 - W::CROSS_ROW0 + 1;
  ASSERT_EQ(cols, 45);
  ASSERT_EQ(rows, 10);
  std::vector<float> bed;
  for (int z = W::CROSS_ROW0 - 1; z <= W::CROSS_ROW1 + 1; ++z)
    for (int x = W::CROSS_COL0 - 1; x <= W::CROSS_COL1 + 1; ++x) bed.push_back(sample_h(w(), x, z));
  auto block = [&] {
    std::vector<float> now;
    for (int z = W::CROSS_ROW0 - 1; z <= W::CROSS_ROW1 + 1; ++z)
      for (int x = W::CROSS_COL0 - 1; x <= W::CROSS_COL1 + 1; ++x) now.push_back(sample_h(w(), x, z));
    return now;
  };
  // Closing a closed sea changes nothing.
  w().set_sea_open(false);
  EXPECT_EQ(block(), bed);
  for (int round = 0; round < 2; ++round) {
    w().set_sea_open(true);
    w().set_sea_open(true);
    EXPECT_TRUE(w().sea_open);
    EXPECT_NEAR(w().get_height(-32, 30), W::CROSS_FLOOR, 1e-5f);
    std::size_t i = 0;
    for (int z = W::CROSS_ROW0 - 1; z <= W::CROSS_ROW1 + 1; ++z)
      for (int x = W::CROSS_COL0 - 1; x <= W::CROSS_COL1 + 1; ++x, ++i) {
        const float was = bed[i], now = sample_h(w(), x, z);
        const bool inside = x >= W::CROSS_COL0 && x <= W::CROSS_COL1 && z >= W::CROSS_ROW0 && z <= W::CROSS_ROW1;
        const float t = 1.0f - smoothstep(3.0f, 4.6f, std::abs(float(z) - 30.0f));
        const float want = inside ? std::max(was, lerp(was, W::CROSS_FLOOR, t)) : was;
        ASSERT_FLOAT_EQ(now, want) << x << "," << z;
        if (inside && (z == 26 || z == 34)) ASSERT_NEAR(t, 0.3164f, 1e-4f);
      }
    w().set_sea_open(false);
    EXPECT_FALSE(w().sea_open);
    EXPECT_EQ(block(), bed) << round;
  }
}

TEST_F(Moises, GroundColour) {
  auto rgb = [&](vec2 p, float h, float ny = 1.0f) { return vec3(w().ground_color(p.x, p.y, h, ny)); };
  const vec3 elim = rgb({86, 124}, 4.0f), desert = rgb({60, 20}, 5.0f);
  EXPECT_GT(elim.g, elim.r);
  EXPECT_GT(desert.r, desert.g);
  EXPECT_LT(glm::distance(rgb({W::nile_x(0), 0}, 0.6f), W::C_NILE_MUD), 0.02f);
  EXPECT_LT(glm::distance(rgb({W::SEA_X, -100}, -2.2f), W::C_WET), 0.02f);
  // Sinai's flank is reddish rock.
  const vec3 sinai = rgb({110, -95}, 30.0f);
  EXPECT_GT(sinai.r, sinai.g + 0.1f);
  ASSERT_TRUE(w().map_image);
  const Color sea = w().map_image->get_pixel(int(W::SEA_X + 299) / 2, int(-60 + 299) / 2);
  EXPECT_GT(sea.b, sea.r);
}

TEST_F(Moises, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo o monte Sinai...", "Enchendo o Nilo e o Mar Vermelho...",
                                         "Marcando os caminhos do deserto...", "Espalhando a areia do Egito...",
                                         "O vento do oriente sopra..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

TEST(MoisesWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<W>();
}

}  // namespace
}  // namespace lum
