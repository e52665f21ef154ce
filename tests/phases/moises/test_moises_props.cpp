// The Moses prop library: the Egypt pieces, the tabernacle, the tablets and the ark.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/moises/moises_props.h"
#include "phases/prop_checks.h"
#include "world/kit_checks.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// --------------------------------------------------------------------- Moses: Egypt

TEST(MoisesProps, FrustumFacesOrCornersOnTheAxes) {
  MeshKit square;
  MoisesProps::_frustum(square, vec3(0.0f), 2.0f, 1.0f, 3.0f, rgb(1, 1, 1));
  const AABB a = kit_bounds(square);
  expect_vec(a.min, vec3(-2.0f, 0.0f, -2.0f), 1e-3f);
  expect_vec(a.max, vec3(2.0f, 3.0f, 2.0f), 1e-3f);
  MeshKit turned;
  MoisesProps::_frustum(turned, vec3(0.0f), 2.0f, 1.0f, 3.0f, rgb(1, 1, 1), 45.0f);
  EXPECT_NEAR(kit_bounds(turned).max.x, 2.0f * 1.4142f, 1e-3f);
  // A pyramid gets no top disc: sides (2 * 5 vertices) and the bottom disc (6) only.
  MeshKit apex;
  MoisesProps::_frustum(apex, vec3(0.0f), 1.0f, 0.0f, 1.0f, rgb(1, 1, 1));
  EXPECT_EQ(apex.vertex_count(), 10u + 6u);
}

TEST(MoisesProps, PyramidBaseAndApex) {
  const AABB b = MoisesProps::pyramid(10.0f)->aabb();
  expect_vec(b.min, vec3(-5.0f, -2.0f, -5.0f), 1e-3f);
  expect_vec(b.max, vec3(5.0f, 4.4f, 5.0f), 1e-3f);
  // The gold cap covers the top 0.06 of the size.
  const AABB cap = colour_bounds(*MoisesProps::pyramid(10.0f), MoisesProps::GOLD);
  EXPECT_NEAR(cap.min.y, 3.8f, 1e-3f);
  EXPECT_NEAR(cap.max.y, 4.4f, 1e-3f);
}

TEST(MoisesProps, PalaceBoxesInOrder) {
  const PropBuild p = MoisesProps::palace();
  ASSERT_EQ(p.boxes.size(), 17u);
  expect_box(p.boxes[0], {0, 3.4f, -9}, {20, 6.8f, 1});
  expect_box(p.boxes[1], {-9.5f, 3.4f, -3}, {1, 6.8f, 12});
  expect_box(p.boxes[2], {9.5f, 3.4f, -3}, {1, 6.8f, 12});
  for (int i = 0; i < 6; ++i) {
    expect_box(p.boxes[std::size_t(3 + i)], {-7.5f + 3.0f * float(i), 3.0f, 3.0f}, {0.9f, 6.0f, 0.9f});
    expect_box(p.boxes[std::size_t(9 + i)], {-7.5f + 3.0f * float(i), 3.0f, -2.0f}, {0.9f, 6.0f, 0.9f});
  }
  expect_box(p.boxes[15], {-5.2f, 4.0f, 10}, {4.6f, 8, 4.6f});
  expect_box(p.boxes[16], {5.2f, 4.0f, 10}, {4.6f, 8, 4.6f});
  // The throne dais and the lintel have no box.
  for (const auto& b : p.boxes) {
    EXPECT_FALSE(b.centre.z < -6.0f && b.centre.z > -7.0f);
    EXPECT_LT(b.centre.y, 7.0f);
  }
}

// The painted band on each pylon shows: part of it lies in front of the pylon's sloping face.
TEST(MoisesProps, PylonBandSitsOnTheFace) {
  const AABB band = colour_bounds(*MoisesProps::palace().mesh, MoisesProps::PAINT_BLUE);
  // The pylon's face at the band's foot (y 5.7) stands at z = 10 + 2.6 - 0.7 * 6.0 / 9.0.
  const float face = 10.0f + 2.6f - 0.7f * 6.0f / 9.0f;
  EXPECT_GT(band.max.z, face);
}

TEST(MoisesProps, ObeliskHeightScales) {
  MeshKit k;
  MoisesProps::obelisk_into(k, vec3(1.0f, 0.5f, 2.0f), 1.2f);
  const AABB b = kit_bounds(k);
  EXPECT_NEAR(b.min.y, 0.5f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.5f + 8.3f * 1.2f, 1e-3f);
}

TEST(MoisesProps, HebrewHouseHasOneBoxAndItsDoor) {
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Rng rng(seed);
    const PropBuild h = MoisesProps::hebrew_house(rng);
    ASSERT_EQ(h.boxes.size(), 1u);
    ASSERT_EQ(h.values.count("door_z"), 1u);
    const float door_z = h.value("door_z");
    EXPECT_GE(door_z, 1.8f);
    EXPECT_LE(door_z, 2.2f);
    const ColliderBox& b = h.boxes[0];
    EXPECT_NEAR(b.size.z / 2.0f, door_z, 1e-5f);
    // The walls reach the height h; the box 0.2 above them.
    const float h_walls = b.size.y - 0.4f;
    EXPECT_NEAR(b.centre.y + b.size.y / 2.0f, h_walls + 0.2f, 1e-4f);
    EXPECT_GE(h_walls, 2.4f - 1e-4f);
    EXPECT_LE(h_walls, 2.8f + 1e-4f);
  }
}

TEST(MoisesProps, DoorMarkLiesOnTheJambsAndLintel) {
  Rng rng(3);
  const PropBuild h = MoisesProps::hebrew_house(rng);
  const float door_z = h.value("door_z");
  // The house's jambs: wood at x +-0.6, their front at door_z + 0.12.
  const AABB jambs = colour_bounds(*h.mesh, Props::WOOD);
  const AABB mark = MoisesProps::door_mark()->aabb();
  EXPECT_NEAR(mark.min.x, -0.65f, 1e-4f);
  EXPECT_NEAR(mark.max.x, 0.65f, 1e-4f);
  EXPECT_GE(door_z + mark.min.z, jambs.max.z - 1e-4f);  // in front of the wood, not inside it
  EXPECT_LT(door_z + mark.min.z, jambs.max.z + 0.02f);   // but against it
  EXPECT_NEAR(mark.max.y, 2.04f, 1e-4f);                 // the lintel stroke at 2.0
}

// --------------------------------------------------------------------- Moses: Sinai, tabernacle

TEST(MoisesProps, TabernacleBoxesInOrder) {
  const PropBuild t = MoisesProps::tabernacle();
  ASSERT_EQ(t.boxes.size(), 7u);
  expect_box(t.boxes[0], {0, 1.1f, -5}, {18, 2.2f, 0.3f});
  expect_box(t.boxes[1], {0, 1.1f, 5}, {18, 2.2f, 0.3f});
  expect_box(t.boxes[2], {-9, 1.1f, 0}, {0.3f, 2.2f, 10});
  expect_box(t.boxes[3], {9, 1.1f, -3.8f}, {0.3f, 2.2f, 2.4f});
  expect_box(t.boxes[4], {9, 1.1f, 3.8f}, {0.3f, 2.2f, 2.4f});
  expect_box(t.boxes[5], {-3.6f, 1.6f, 0}, {6, 3.2f, 3.2f});
  expect_box(t.boxes[6], {4.6f, 0.6f, 0}, {1.6f, 1.2f, 1.6f});
  // The opening between the front hangings spans z from -2.6 to 2.6.
  EXPECT_NEAR(t.boxes[3].centre.z + t.boxes[3].size.z / 2.0f, -2.6f, 1e-4f);
  EXPECT_NEAR(t.boxes[4].centre.z - t.boxes[4].size.z / 2.0f, 2.6f, 1e-4f);
}

TEST(MoisesProps, TabernacleFrontKeepsSevenPosts) {
  MeshPtr m = MoisesProps::tabernacle().mesh;
  const Color post = lightened(MoisesProps::ACACIA, 0.1f);
  std::set<int> front;
  const Surface& s = m->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    if (same_colour(s.colors[i], post) && std::abs(s.positions[i].x - 9.0f) < 0.1f) {
      front.insert(int(std::lround(s.positions[i].z)));
    }
  }
  EXPECT_EQ(front, (std::set<int>{-5, -4, -3, 0, 3, 4, 5}));
}

TEST(MoisesProps, TabletsSize) {
  const AABB b = MoisesProps::tablets()->aabb();
  EXPECT_NEAR(b.max.x - b.min.x, 1.1f, 1e-3f);
  EXPECT_NEAR(b.max.y, 1.05f, 0.015f);  // the arched tops, faceted
  // The engraved lines are on the +z face.
  const AABB lines = colour_bounds(*MoisesProps::tablets(), darkened(MoisesProps::TABLET, 0.35f));
  EXPECT_GT(lines.min.z, 0.039f);
}

TEST(MoisesProps, TentKitRoofMeetsAtTheRidge) {
  const Color cloth = rgb(0.8f, 0.8f, 0.7f);
  MeshKit k = MoisesProps::_tent_kit(3.6f, 2.8f, 2.4f, cloth, rgb(0.4f, 0.3f, 0.22f));
  AABB roof;
  for (std::size_t i = 0; i < k.verts.size(); ++i)
    if (same_colour(k.cols[i], cloth)) roof.expand(k.verts[i]);
  EXPECT_NEAR(roof.max.y, 2.4f, 0.03f);
  EXPECT_NEAR(roof.min.y, 1.0f, 0.03f);
  EXPECT_NEAR(roof.max.x, 1.8f, 0.03f);
  EXPECT_NEAR(roof.min.x, -1.8f, 0.03f);
  // The two panels are mirrored: each one's highest vertices lie at the ridge x = 0.
  for (std::size_t i = 0; i < k.verts.size(); ++i) {
    if (same_colour(k.cols[i], cloth) && k.verts[i].y > 2.35f) {
      EXPECT_LT(std::abs(k.verts[i].x), 0.05f);
    }
  }
  // The +z side is open: facing +z at the front there are only the thin ends of the roof panels and
  // side walls, no front wall.
  float front_area = 0.0f;
  for (std::size_t t = 0; t < k.idx.size(); t += 3) {
    const vec3& a = k.verts[std::size_t(k.idx[t])];
    const vec3& b = k.verts[std::size_t(k.idx[t + 1])];
    const vec3& c = k.verts[std::size_t(k.idx[t + 2])];
    if (k.norms[std::size_t(k.idx[t])].z > 0.99f && a.z > 1.3f) front_area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  EXPECT_LT(front_area, 0.5f);
  // The back wall closes the back from the ground to 0.15 above the ridge.
  AABB back;
  for (std::size_t i = 0; i < k.verts.size(); ++i)
    if (same_colour(k.cols[i], darkened(cloth, 0.12f))) back.expand(k.verts[i]);
  EXPECT_NEAR(back.min.y, 0.0f, 1e-5f);
  EXPECT_NEAR(back.max.y, 2.55f, 1e-5f);
  EXPECT_NEAR(back.max.z, -1.375f, 1e-5f);
}

TEST(MoisesProps, GoldMaterialIsNewEachCall) {
  auto a = MoisesProps::gold_material();
  auto b = MoisesProps::gold_material();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->albedo, b->albedo);
  EXPECT_FLOAT_EQ(a->metallic, 0.8f);
  EXPECT_FLOAT_EQ(a->roughness, 0.3f);
  EXPECT_FALSE(a->use_vertex_color);
}

TEST(MoisesProps, ArkCherubimHeads) {
  // The cherubim's heads reach 1.42; only the raised wing tips stand higher.
  const AABB gold_heads = colour_bounds(*MoisesProps::ark(), MoisesProps::GOLD);
  EXPECT_NEAR(gold_heads.max.y, 1.42f, 1e-3f);
}

}  // namespace
}  // namespace lum
