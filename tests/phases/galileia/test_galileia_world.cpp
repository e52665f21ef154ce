// The Galilee world: its lake, dry country, river and ford, places and their masks, and the map.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "phases/galileia/galileia_world.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

using test::GeneratedWorld;

// One Galilee world for all the tests that only read it.
class Galilee : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_ = std::make_unique<GeneratedWorld<GalileiaWorld>>(); }
  static void TearDownTestSuite() { g_.reset(); }
  static const GalileiaWorld& galilee() { return *g_->world; }
  static inline std::unique_ptr<GeneratedWorld<GalileiaWorld>> g_;
};

TEST_F(Galilee, MapPixelsShowTheirGroundPoints) {
  const World& w = galilee();
  ASSERT_TRUE(w.map_image);
  EXPECT_EQ(w.map_image->width(), 300);
  EXPECT_EQ(w.map_image->height(), 300);
  auto expect_pixel = [&](int px, int py) {
    const float x = float(2 * px - 299), z = float(2 * py - 299);
    const float h = w.get_height(x, z);
    ASSERT_GE(h, 0.0f);
    const vec3 n = w.get_normal(x, z);
    const vec3 c = glm::clamp(vec3(w.ground_color(x, z, h, n.y)) * std::clamp(0.85f - 0.6f * n.x - 0.6f * n.z, 0.6f, 1.15f),
                              vec3(0), vec3(1));
    const Color got = w.map_image->get_pixel(px, py);
    EXPECT_NEAR(got.r, c.r, 1.0 / 255 + 1e-4);
    EXPECT_NEAR(got.g, c.g, 1.0 / 255 + 1e-4);
    EXPECT_NEAR(got.b, c.b, 1.0 / 255 + 1e-4);
  };
  expect_pixel(0, 0);
  expect_pixel(299, 299);
  // The lake's centre is water.
  const Color lake = w.map_image->get_pixel((70 + 299) / 2, (-40 + 299) / 2);
  EXPECT_GT(lake.b, lake.r);
}

TEST_F(Galilee, LakeAndDryness) {
  const World& w = galilee();
  EXPECT_NEAR(w.lake_distance(70, -40), 0.0f, 1e-6);
  EXPECT_GT(w.lake_distance(165, -40), 1.0f);
  EXPECT_LT(w.lake_distance(165, -40), 1.06f);
  EXPECT_NEAR(w.get_height(70, -40), -7.5f, 1.2f + 1e-3);
  for (float x : {-200.0f, 0.0f, 55.0f})
    for (float z : {-100.0f, 200.0f, 290.0f}) EXPECT_EQ(w.dryness(x, z), 0.0f);
  for (float z : {-100.0f, 110.0f}) EXPECT_EQ(w.dryness(200, z), 0.0f);
  for (float x : {115.0f, 200.0f, 290.0f})
    for (float z : {175.0f, 250.0f}) {
      EXPECT_GE(w.dryness(x, z), 0.85f);
      EXPECT_LE(w.dryness(x, z), 1.0f);
    }
}

TEST_F(Galilee, FordIsShallowAndTheRiverDeepElsewhere) {
  const World& w = galilee();
  // River centre line at z = 214 (segment (44, 205)-(52, 230)) and at z = 200 ((40, 180)-(44, 205)).
  const float x214 = 44.0f + 8.0f * (9.0f / 25.0f);
  const float x200 = 40.0f + 4.0f * (20.0f / 25.0f);
  EXPECT_LE(w.get_height(x214, 214), -0.45f + 0.02f);
  EXPECT_GT(w.get_height(x214, 214), World::DEEP_WATER);  // wadable
  EXPECT_LE(w.get_height(x200, 200), -2.56f + 0.02f);
  EXPECT_LT(w.get_height(x200, 200), World::DEEP_WATER);
  EXPECT_LT(w.get_height(64, 120), World::DEEP_WATER);
  // Road 7 crosses at the ford.
  EXPECT_EQ(w.path_at(47, 214), 1.0f);
}

TEST_F(Galilee, PlacesAndTheirMasks) {
  const World& w = galilee();
  EXPECT_EQ(w.places.size(), 9u);
  EXPECT_EQ(w.places.at("nazare").name, "Nazaré");
  EXPECT_EQ(GalileiaWorld::place_pos2("cafarnaum"), vec2(40, -204));
  EXPECT_GE(w.get_height(-170, 150), 2.6f);
  EXPECT_NEAR(w.get_height(-170 + 10, 150), w.get_height(-170, 150), 1e-4);  // levelled
  EXPECT_GT(w.town_at(-170, 150), 0.99f);
  EXPECT_EQ(w.town_at(-72, -160), 0.0f);  // the mount is levelled but no town
  EXPECT_EQ(w.town_at(28, 195), 0.0f);
  EXPECT_EQ(w.place_pos("gadara"), vec3(204, w.get_height(204, -30), -30));
  EXPECT_EQ(w.map_title, "Mapa da Galileia");
}

// The tables' own values, read without a world.
TEST(GalileiaTables, LakeRiverAndFord) {
  EXPECT_EQ(GalileiaWorld::LAKE_CENTER, vec2(70, -40));
  EXPECT_EQ(GalileiaWorld::RIVER().size(), 9u);
  EXPECT_EQ(GalileiaWorld::BUMPS().size(), 7u);
  EXPECT_EQ(GalileiaWorld::PATHS().size(), 8u);
  EXPECT_EQ(GalileiaWorld::FORD_Z, 214.0f);
}

}  // namespace
}  // namespace lum
