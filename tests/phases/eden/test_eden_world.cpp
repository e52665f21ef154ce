// The land outside Eden: the basin and its rim, the spring pond as the only water, the camp's
// trampled ground, the levelled plateaus, the garden's green rise and the ground its wall stands on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "phases/eden/eden_props.h"
#include "phases/eden/eden_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

// One generated land for the suite.
class Eden : public test::WorldSuite<EdenWorld, false> {
 protected:
  static const EdenWorld& eden() { return w(); }
};

using test::sample_h;

TEST(EdenTables, PlacesRoadsAndTexts) {
  const PlaceTable& t = EdenWorld::PLACES();
  ASSERT_EQ(t.size(), 6u);
  const test::PlaceRow rows[] = {
      {"acampamento", {0, 40}, 20, "Acampamento", true, true},
      {"fonte", {-58, 74}, 22, "Fonte das Palmeiras", false, false},
      {"bosque_seco", {56, 70}, 26, "Bosque Seco", false, false},
      {"pedreira", {-54, 4}, 22, "Chão Pedregoso", false, false},
      {"colina", {38, -40}, 13, "Colina do Altar", true, false},
      {"eden", {0, -122}, 30, "Portas do Éden", true, false},
  };
  test::expect_places(t, rows);
  EXPECT_EQ(EdenWorld::PATHS().size(), 5u);
  EXPECT_EQ(EdenWorld::POND, EdenWorld::place_pos2("fonte"));
  EXPECT_EQ(EdenWorld::HILL, EdenWorld::place_pos2("colina"));
  EXPECT_EQ(EdenWorld::GARDEN, EdenWorld::place_pos2("eden") + vec2(0, -2));
  EdenWorld w;
  EXPECT_EQ(w.map_title, "Terra fora do Éden");
  EXPECT_EQ(w.places.size(), 6u);
  EXPECT_EQ(w.load_texts.water, "Fazendo brotar a fonte...");
}

TEST_F(Eden, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo as montanhas...", "Fazendo brotar a fonte...",
                                         "Marcando as trilhas...", "Secando a terra...", "O vento da tarde..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

TEST_F(Eden, DrynessIsZeroInTheGardenAndLowAtThePond) {
  const EdenWorld& w = eden();
  const vec2 g = EdenWorld::GARDEN, p = EdenWorld::POND;
  for (float r : {0.0f, 10.0f, 23.9f})
    for (int k = 0; k < 16; ++k) {
      const float a = float(k) * 0.3927f;
      EXPECT_EQ(w.dryness(g.x + r * std::cos(a), g.y + r * std::sin(a)), 0.0f) << r << " " << a;
      EXPECT_LE(w.dryness(p.x + 0.5f * r * std::cos(a), p.y + 0.5f * r * std::sin(a)), 0.18f * 0.94f + 1e-5f);
    }
  float lo = 1.0f, hi = 0.0f;
  for (int z = -300; z <= 300; z += 5)
    for (int x = -300; x <= 300; x += 5) {
      const float d = w.dryness(float(x), float(z));
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_GT(w.dryness(0, 40), 0.6f);  // the camp stands on dry land
}

TEST_F(Eden, PondDistance) {
  const EdenWorld& w = eden();
  EXPECT_NEAR(w.lake_distance(-58, 74), 0.0f, 1e-6f);
  EXPECT_NEAR(w.lake_distance(-47, 74), 1.0f + 0.08f * std::sin(0.7f), 1e-5f);
  EXPECT_GT(w.lake_distance(0, 40), 3.4f);
}

TEST_F(Eden, ThePondIsTheOnlyWater) {
  const EdenWorld& w = eden();
  const vec2 p = EdenWorld::POND;
  EXPECT_NEAR(w.get_height(p.x, p.y), -2.3f, 0.4f + 1e-3f);
  int wet = 0;
  for (int z = -300; z <= 300; ++z)
    for (int x = -300; x <= 300; ++x) {
      const float h = sample_h(w, x, z);
      const bool near_pond = std::abs(x - p.x) <= 41.8f + 1 && std::abs(z - p.y) <= 41.8f + 1 &&
                             w.lake_distance(float(x), float(z)) < 3.4f;
      if (!near_pond) {
        ASSERT_GE(h, 1.6f) << x << ", " << z;
      }
      if (h < World::WATER_LEVEL) {
        ++wet;
        ASSERT_LT(w.lake_distance(float(x), float(z)), 1.3f) << x << ", " << z;
      }
    }
  // The pond's ellipse, 11 by 8.5 m, is mostly under water.
  EXPECT_GT(wet, 150);
  EXPECT_LT(wet, 500);
  // No river, no lake: the camp, the woods, the hill and the garden stand dry.
  for (const char* id : {"acampamento", "bosque_seco", "pedreira", "colina", "eden"})
    EXPECT_GT(w.place_pos(id).y, 1.6f) << id;
}

TEST_F(Eden, MountainRimRingsTheBasin) {
  const EdenWorld& w = eden();
  const vec2 c = EdenWorld::BASIN_CENTER;
  for (int k = 0; k < 24; ++k) {
    const float a = float(k) * float(TAU) / 24.0f;
    const vec2 d(std::cos(a), std::sin(a));
    const vec2 far = c + d * 245.0f;
    if (std::abs(far.x) > 299 || std::abs(far.y) > 299) continue;
    EXPECT_GE(w.get_height(far.x, far.y), 1.6f + 85.0f) << a;
    EXPECT_LE(w.get_height(far.x, far.y), 11.2f + 85.0f + 20.0f) << a;
    const vec2 inner = c + d * 140.0f;
    EXPECT_LT(w.get_height(inner.x, inner.y), 30.0f) << a;
  }
  // The corners are deep in the mountains.
  EXPECT_GT(w.get_height(-295, -295), 86.6f);
  EXPECT_GT(w.get_height(295, 295), 86.6f);
}

TEST_F(Eden, PlateausAreLevelledAndOnlyTheCampIsTrampled) {
  const EdenWorld& w = eden();
  for (const char* id : {"acampamento", "colina", "eden"}) {
    const PlaceDef& p = w.places.at(id);
    const float h = w.get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (int k = 0; k < 8; ++k) {
      const float a = float(k) * 0.785f;
      const float r = 0.5f * p.r;
      EXPECT_NEAR(w.get_height(p.pos.x + r * std::cos(a), p.pos.y + r * std::sin(a)), h, 0.02f) << id << " " << a;
    }
  }
  EXPECT_GT(w.town_at(0, 40), 0.99f);
  for (const char* id : {"fonte", "bosque_seco", "pedreira", "colina", "eden"}) {
    const vec2 p = w.place_xz(id);
    EXPECT_EQ(w.town_at(p.x, p.y), 0.0f) << id;
  }
  // The hill rises well above the camp; the garden above the plain before it.
  EXPECT_GT(w.get_height(38, -40), w.get_height(0, 40) + 6.0f);
  EXPECT_EQ(w.path_at(10, -40), 1.0f);  // the branch to the garden
  EXPECT_EQ(w.path_at(0, -92), 1.0f);
}

TEST_F(Eden, GardenIsGreenAndTheCampDry) {
  const EdenWorld& w = eden();
  auto colour = [&](float x, float z) {
    const float h = w.get_height(x, z);
    return vec3(w.ground_color(x, z, h, w.get_normal(x, z).y));
  };
  const vec3 garden = colour(EdenWorld::GARDEN.x + 8.0f, EdenWorld::GARDEN.y - 6.0f);
  EXPECT_GT(garden.g, garden.r);  // grass
  const vec3 basin = colour(30, 100);
  EXPECT_GT(basin.r, basin.g);  // earth
  // The camp's trampled ground and the roads take their own tints over the earth.
  const vec3 camp = colour(0, 40);
  EXPECT_NEAR(camp.r, EdenWorld::C_TRAMPLED.r, 0.08f);
  // Map pixels are the ground colour too: the garden shows green on the map.
  ASSERT_TRUE(w.map_image);
  const Color g = w.map_image->get_pixel((8 + 299) / 2, (-130 + 299) / 2);
  EXPECT_GT(g.g, g.r);
  const Color pond = w.map_image->get_pixel((-58 + 299) / 2, (74 + 299) / 2);
  EXPECT_GT(pond.b, pond.r);
}

TEST_F(Eden, GroundColourRules) {
  const EdenWorld& w = eden();
  auto rgb = [&](float x, float z, float h, float ny) { return vec3(w.ground_color(x, z, h, ny)); };
  // Inside the garden, away from roads, flat and low: the base's grass and nothing else.
  for (vec2 p : {vec2(8, -130), vec2(-12, -118), vec2(5, -140)}) {
    ASSERT_EQ(w.path_at(p.x, p.y), 0.0f);
    const vec3 c = rgb(p.x, p.y, 5.0f, 1.0f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c[k], std::min(World::C_GRASS_A[k], World::C_GRASS_B[k]) - 1e-5f) << k;
      EXPECT_LE(c[k], std::max(World::C_GRASS_A[k], World::C_GRASS_B[k]) + 1e-5f) << k;
    }
  }
  // On a road the tint starts just above 0.4 m and never at or below it.
  ASSERT_EQ(w.path_at(0, -92), 1.0f);
  const vec3 at = rgb(0, -92, 0.4f, 1.0f), below = rgb(0, -92, 0.39f, 1.0f), above = rgb(0, -92, 0.41f, 1.0f);
  EXPECT_LT(glm::length(at - below), 0.01f);
  EXPECT_GT(glm::length(above - at), 0.05f);
  // Steep ground turns to warm rock.
  const vec3 cliff = rgb(30, 100, 10.0f, 0.6f);
  EXPECT_LT(glm::length(cliff - World::C_ROCK_WARM), 1e-4f);
}

// The ground under the garden's wall: on the circle of GARDEN_R, where the cypresses stand, the
// land is dry of water, gentle and inside the rim, so that a wall standing on it has no low side
// to slip under and no water to swim round.
TEST_F(Eden, GroundUnderTheGardenWallIsGentle) {
  const EdenWorld& w = eden();
  const vec2 g = EdenWorld::GARDEN;
  const float R = EdenWorld::GARDEN_R;
  float lo = 1e9f, hi = -1e9f, steepest = 0.0f;
  for (int k = 0; k < 256; ++k) {
    const float a = float(k) * float(TAU) / 256.0f;
    for (float r : {R - 2.0f, R, R + 2.0f}) {
      const float x = g.x + r * std::cos(a), z = g.y + r * std::sin(a);
      const float h = w.get_height(x, z);
      lo = std::min(lo, h);
      hi = std::max(hi, h);
      steepest = std::max(steepest, 1.0f - w.get_normal(x, z).y);
    }
    EXPECT_LT(glm::length(g + R * vec2(std::cos(a), std::sin(a)) - EdenWorld::BASIN_CENTER), 150.0f);
  }
  EXPECT_GT(lo, 1.6f);
  EXPECT_LT(hi - lo, 6.0f);
  EXPECT_LT(steepest, 0.06f);  // under about 20 degrees everywhere
  // The gate's ground is the levelled plateau before the garden.
  EXPECT_NEAR(w.get_height(g.x, g.y + R), w.get_height(0, -122), 0.5f);
}

// The wall on that circle: 64 cypress positions with the three toward the gate left out, each
// trunk 1.35 m round and set up to 0.6 m in or out, and the gate (pillars and the box that closes
// its opening) on the south side. Even at the worst offsets no gap reaches 0.7 m.
TEST(EdenGarden, WallAndGateLeaveNoGap) {
  const vec2 G = EdenWorld::GARDEN;
  const float R = EdenWorld::GARDEN_R;
  constexpr int kPositions = 64;
  constexpr float kSkip = 0.13f, kJitter = 0.6f, kTrunk = 1.35f, kGap = 0.7f;
  const float step = float(TAU) / kPositions;
  const float gate_dir = float(PI) / 2;  // +z
  std::vector<float> kept;
  for (int i = 0; i < kPositions; ++i) {
    const float a = step * float(i);
    if (std::abs(std::remainder(a - gate_dir, float(TAU))) < kSkip) continue;
    kept.push_back(a);
  }
  ASSERT_EQ(kept.size(), 61u);
  auto at = [&](float a, float r) { return G + r * vec2(std::cos(a), std::sin(a)); };
  float widest = 0.0f;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    if (kept[i + 1] - kept[i] > 1.5f * step) continue;  // the gate's side, below
    for (float j0 : {-kJitter, kJitter})
      for (float j1 : {-kJitter, kJitter})
        widest = std::max(widest, glm::distance(at(kept[i], R + j0), at(kept[i + 1], R + j1)) - 2 * kTrunk);
  }
  // Across the first and last positions (angle 0 and 2 pi - step).
  for (float j0 : {-kJitter, kJitter})
    for (float j1 : {-kJitter, kJitter})
      widest = std::max(widest, glm::distance(at(kept.front(), R + j0), at(kept.back(), R + j1)) - 2 * kTrunk);
  EXPECT_LT(widest, kGap);

  // The gate's footprint in the ground plane: its pillars and the closing box, unturned at G + (0, R).
  const vec2 gate = G + vec2(0, R);
  std::vector<ColliderBox> boxes = EdenProps::eden_gate(4.0f).boxes;
  boxes.push_back({vec3(0, 2.0f, 0), vec3(4.2f, 4.0f, 1.2f)});
  ASSERT_EQ(boxes.size(), 3u);
  // The boxes overlap along x, so the gate is one solid piece from one pillar to the other.
  float x_lo = 1e9f, x_hi = -1e9f;
  std::vector<std::pair<float, float>> spans;
  for (const ColliderBox& b : boxes) spans.emplace_back(b.centre.x - b.size.x / 2, b.centre.x + b.size.x / 2);
  std::sort(spans.begin(), spans.end());
  float reach = spans.front().second;
  for (const auto& [a, b] : spans) {
    EXPECT_LE(a, reach + 1e-4f);
    reach = std::max(reach, b);
    x_lo = std::min(x_lo, a);
    x_hi = std::max(x_hi, b);
  }
  auto box_gap = [&](vec2 c) {
    float best = 1e9f;
    for (const ColliderBox& b : boxes) {
      const vec2 lo = gate + vec2(b.centre.x - b.size.x / 2, b.centre.z - b.size.z / 2);
      const vec2 hi = gate + vec2(b.centre.x + b.size.x / 2, b.centre.z + b.size.z / 2);
      const vec2 q = glm::clamp(c, lo, hi);
      best = std::min(best, glm::distance(c, q) - kTrunk);
    }
    return best;
  };
  // The nearest cypresses on each side of the gate.
  float east = 1e9f, west = -1e9f;
  for (float a : kept) {
    const float d = std::remainder(a - gate_dir, float(TAU));
    if (d < 0) west = std::max(west, d);
    else east = std::min(east, d);
  }
  for (float d : {west, east})
    for (float j : {-kJitter, kJitter}) EXPECT_LT(box_gap(at(gate_dir + d, R + j)), kGap) << d << " " << j;
  EXPECT_LT(x_lo, -3.0f);
  EXPECT_GT(x_hi, 3.0f);
}

TEST(EdenWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<EdenWorld>();
}

}  // namespace
}  // namespace lum
