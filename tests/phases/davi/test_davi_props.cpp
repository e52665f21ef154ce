// The David prop library: the throne, cave, walls, towers, tents and the ark's poles.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/davi/davi_props.h"
#include "phases/moises/moises_props.h"
#include "phases/prop_checks.h"
#include "world/kit_checks.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// --------------------------------------------------------------------- David

TEST(DaviProps, ThroneAndCaveBoxes) {
  const PropBuild t = DaviProps::throne();
  ASSERT_EQ(t.boxes.size(), 2u);
  // A box is checked by its centre and its size. The base spans 0 to 0.3 in y and the second box,
  // centred at 0.8 and 1.6 high, spans 0 to 1.6, so both stand on the ground.
  expect_box(t.boxes[0], {0, 0.15f, 0}, {3.2f, 0.3f, 2.6f});
  expect_box(t.boxes[1], {0, 0.8f, -0.5f}, {1, 1.6f, 1});
  const PropBuild c = DaviProps::cave();
  ASSERT_EQ(c.boxes.size(), 4u);
  // The side walls are centred 4.6 from the middle and 1.2 thick, so their inner faces stand at x
  // = -4.0 and 4.0. The roof's underside is 3.9 - 0.5 = 3.4, level with the wall tops, and no box
  // closes the +z side.
  expect_box(c.boxes[0], {-4.6f, 1.7f, 0}, {1.2f, 3.4f, 10.2f});
  expect_box(c.boxes[1], {4.6f, 1.7f, 0}, {1.2f, 3.4f, 10.2f});
  expect_box(c.boxes[2], {0, 1.7f, -5.1f}, {10.4f, 3.4f, 1.2f});
  expect_box(c.boxes[3], {0, 3.9f, 0}, {10.4f, 1.0f, 10.2f});
}

struct WallCase {
  float length;
  int merlons;
  int mortar;
};

class DaviWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(DaviWall, MerlonsAndMortar) {
  const WallCase& w = GetParam();
  const PropBuild p = DaviProps::wall_segment(w.length, 3.0f);
  ASSERT_EQ(p.boxes.size(), 1u);
  expect_box(p.boxes[0], {0, 1.5f, 0}, {w.length, 3.0f, 1.2f});
  // The shade tells merlons from mortar. Each piece counts as 24, as a box does with four vertices
  // on each of its six faces: the wall of length 18 has 8 merlons, so 192.
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.06f)), 24 * w.merlons);
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.15f)), 24 * w.mortar);
  EXPECT_TRUE(test::mesh_is_sound(*p.mesh));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DaviWall,
                         ::testing::Values(WallCase{18.0f, 8, 9}, WallCase{6.5f, 3, 3}, WallCase{1.9f, 1, 0},
                                           WallCase{1.0f, 0, 0}, WallCase{0.0f, 0, 0}));

// A negative length is no wall: no faces turned inside out, no merlons, an empty box.
TEST(DaviProps, NegativeWallLengthIsEmpty) {
  const PropBuild p = DaviProps::wall_segment(-4.0f);
  EXPECT_TRUE(test::mesh_is_sound(*p.mesh));
  ASSERT_EQ(p.boxes.size(), 1u);
  EXPECT_EQ(p.boxes[0].size.x, 0.0f);
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.06f)), 0);
}

TEST(DaviProps, TowerDefaults) {
  const PropBuild t = DaviProps::tower();
  const AABB b = t.mesh->aabb();
  expect_vec(b.min, {-1.5f, 0.0f, -1.5f});
  expect_vec(b.max, {1.5f, 6.0f, 1.5f});
  // The box ends at 2.7 + 2.7 = 5.4, so the top 0.6 of the mesh stands above it.
  ASSERT_EQ(t.boxes.size(), 1u);
  expect_box(t.boxes[0], {0, 2.7f, 0}, {3, 5.4f, 3});
}

TEST(DaviProps, TentAndBannerDifferOnlyInColour) {
  for (auto f : {std::function<MeshPtr(const Color&)>(DaviProps::army_tent),
                 std::function<MeshPtr(const Color&)>(DaviProps::banner)}) {
    MeshPtr a = f(rgb(0.7f, 0.2f, 0.18f));
    MeshPtr b = f(rgb(0.2f, 0.36f, 0.62f));
    EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
    EXPECT_NE(a->surfaces[0].colors, b->surfaces[0].colors);
  }
}

TEST(DaviProps, ArkPolesReachBeyondTheArksOwn) {
  // The darkened gold picks the ark's own poles out of its whole mesh. With the offset checked
  // below, they end near x = -1.25.
  const AABB own = colour_bounds(*MoisesProps::ark(), darkened(MoisesProps::GOLD, 0.15f));
  const AABB poles = DaviProps::ark_poles()->aabb();
  EXPECT_NEAR(poles.min.x, -1.9f, 1e-4f);
  EXPECT_NEAR(poles.max.x, 1.9f, 1e-4f);
  EXPECT_NEAR(poles.min.x, own.min.x - 0.65f, 1e-3f);
  EXPECT_NEAR(poles.center().y, own.center().y, 1e-4f);
  EXPECT_NEAR(poles.max.z, own.max.z, 1e-4f);
}

}  // namespace
}  // namespace lum
