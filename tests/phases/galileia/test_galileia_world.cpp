// The Galilee world: its lake, dry country, river and ford, places and their masks, and the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/visual.h"
#include "phases/galileia/galileia_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

// One Galilee world for all the tests that only read it.
class Galilee : public test::WorldSuite<GalileiaWorld, false> {
 protected:
  static const GalileiaWorld& galilee() { return w(); }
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
// From the Capernaum shore, level and up to 5 degrees above, across the river's gap in the southern
// rim: every ray meets ground, the square's own or, past its edge, the backdrop's; none leaves
// into the sky below the mountains' line. Rays well above the rim do leave, so the test can miss.
TEST_F(Galilee, RaysFromTheCapernaumShoreIntoTheRiversGapMeetGround) {
  const World& w = galilee();
  struct Tri {
    vec3 a, b, c;
  };
  std::vector<Tri> backdrop;
  for (const MeshInstance3D* n : w.edge_backdrop())
    for (const Surface& s : n->mesh->surfaces)
      for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const Tri t{s.positions[s.indices[i]], s.positions[s.indices[i + 1]], s.positions[s.indices[i + 2]]};
        if (std::min({t.a.z, t.b.z, t.c.z}) > 290.0f && std::max({t.a.x, t.b.x, t.c.x}) > -80.0f &&
            std::min({t.a.x, t.b.x, t.c.x}) < 180.0f)
          backdrop.push_back(t);
      }
  ASSERT_FALSE(backdrop.empty());
  auto hits_backdrop = [&](vec3 o, vec3 d) {
    for (const Tri& t : backdrop) {
      const vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = glm::cross(d, e2);
      const float det = glm::dot(e1, p);
      if (std::abs(det) < 1e-9f) continue;
      const vec3 q = o - t.a, r = glm::cross(q, e1);
      const float u = glm::dot(q, p) / det, v = glm::dot(d, r) / det;
      if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f && glm::dot(e2, r) / det > 0.0f) return true;
    }
    return false;
  };
  enum class End { square, backdrop, sky };
  auto cast = [&](vec3 o, vec3 d) {
    for (float t = 0.0f; t < 900.0f; t += 0.25f) {
      const vec3 p = o + d * t;
      if (std::abs(p.x) > float(World::HALF) || std::abs(p.z) > float(World::HALF)) {
        // The drawn ground's southern edge joins the samples every VIS_STEP metres by straight
        // lines, as the backdrop's first ring does: a ray under it has met the ground there.
        const float step = float(World::VIS_STEP), x0 = std::floor(p.x / step) * step;
        const float edge = glm::mix(w.get_height(x0, float(World::HALF)), w.get_height(x0 + step, float(World::HALF)),
                                    (p.x - x0) / step);
        if (p.y < edge) return End::square;
        return hits_backdrop(p, d) ? End::backdrop : End::sky;
      }
      if (p.y < w.get_height(p.x, p.z)) return End::square;
    }
    return End::sky;
  };
  const vec2 c = w.place_xz("cafarnaum");
  const vec3 eye = w.ground(c.x, c.y + 10.0f) + vec3(0.0f, 3.0f, 0.0f);
  const vec3 gap(46.0f, eye.y, float(World::HALF));
  const float toward = std::atan2(gap.x - eye.x, gap.z - eye.z);
  int rays = 0, through_the_edge = 0;
  for (float az = -4.0f; az <= 4.001f; az += 0.25f)  // degrees either side of the gap, some 500 m off
    for (float el = 0.0f; el <= 5.001f; el += 0.5f) {
      const float a = toward + glm::radians(az), e = glm::radians(el);
      const vec3 d(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e));
      const End end = cast(eye, d);
      ++rays;
      if (end == End::backdrop) ++through_the_edge;
      EXPECT_NE(end, End::sky) << "azimuth " << az << ", elevation " << el;
    }
  EXPECT_GT(rays, 300);
  EXPECT_GT(through_the_edge, 0) << "the gap reaches the square's edge, where only the backdrop closes it";
  for (float az = -4.0f; az <= 4.001f; az += 2.0f) {
    const float a = toward + glm::radians(az), e = glm::radians(20.0f);
    EXPECT_EQ(cast(eye, vec3(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e))), End::sky) << az;
  }
}

TEST(GalileiaTables, LakeRiverAndFord) {
  EXPECT_EQ(GalileiaWorld::LAKE_CENTER, vec2(70, -40));
  EXPECT_EQ(GalileiaWorld::RIVER().size(), 9u);
  EXPECT_EQ(GalileiaWorld::BUMPS().size(), 7u);
  EXPECT_EQ(GalileiaWorld::PATHS().size(), 8u);
  EXPECT_EQ(GalileiaWorld::FORD_Z, 214.0f);
}

}  // namespace
}  // namespace lum
