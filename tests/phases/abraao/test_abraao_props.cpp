// The Abraham prop library: sizes, the fence's posts and rails, the tents.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/abraao/abraao_props.h"
#include "phases/prop_checks.h"
#include "world/kit_checks.h"
#include "world/props_common.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// --------------------------------------------------------------------- Abraham

TEST(AbraaoProps, OakScalesEveryLengthButNoColour) {
  Rng a(5), b(5);
  MeshPtr one = AbraaoProps::oak(a, 1.0f);
  MeshPtr two = AbraaoProps::oak(b, 2.0f);
  const Surface& s1 = one->surfaces[0];
  const Surface& s2 = two->surfaces[0];
  ASSERT_EQ(s1.positions.size(), s2.positions.size());
  for (std::size_t i = 0; i < s1.positions.size(); ++i) {
    expect_vec(s2.positions[i], s1.positions[i] * 2.0f, 2e-4f);
  }
  EXPECT_EQ(s1.colors, s2.colors);
}

struct FenceCase {
  float radius;
  int standing;
};

class AbraaoFence : public ::testing::TestWithParam<FenceCase> {};

// Each post is a four-sided capped cylinder: 22 vertices in the pole colour.
TEST_P(AbraaoFence, PostsStandOutsideTheGate) {
  MeshPtr m = AbraaoProps::fence(GetParam().radius);
  EXPECT_EQ(count_colour(*m, CommonProps::POLE), 22 * GetParam().standing);
  // No post and no rail stands within the gate toward +z.
  for (const vec3& p : m->surfaces[0].positions) {
    const float ang = std::atan2(p.z, p.x);
    EXPECT_FALSE(std::abs(ang - float(PI) / 2.0f) < 0.2f && glm::length(vec2(p.x, p.z)) > 0.8f * GetParam().radius)
        << p.x << " " << p.z;
  }
}

INSTANTIATE_TEST_SUITE_P(Radii, AbraaoFence,
                         ::testing::Values(FenceCase{5.0f, 13}, FenceCase{4.5f, 12}, FenceCase{4.0f, 11},
                                           FenceCase{2.6f, 6}));

TEST(AbraaoProps, FenceBelowAThirdOfAMetreIsEmpty) {
  EXPECT_TRUE(AbraaoProps::fence(0.3f)->surfaces.empty());
  EXPECT_TRUE(AbraaoProps::fence(0.0f)->surfaces.empty());
  EXPECT_TRUE(AbraaoProps::fence(-2.0f)->surfaces.empty());
}

// One post has no neighbour: it stands alone, with no rail to itself.
TEST(AbraaoProps, FenceOfOnePostHasNoRail) {
  MeshPtr m = AbraaoProps::fence(0.5f);
  ASSERT_EQ(m->surfaces.size(), 1u);
  EXPECT_EQ(m->vertex_count(), 22u);
}

TEST(AbraaoProps, FenceRailsStopAtTheGate) {
  // Radius 5: posts 3 and 4 (72 and 96 degrees) are left out; posts 2 and 5 stand beside the gap.
  MeshPtr m = AbraaoProps::fence(5.0f);
  const Color rail = darkened(CommonProps::POLE, 0.1f);
  const AABB all = colour_bounds(*m, rail);
  ASSERT_TRUE(all.valid);
  const Surface& s = m->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    if (!same_colour(s.colors[i], rail)) continue;
    const vec3& p = s.positions[i];
    EXPECT_FALSE(p.z > 4.0f && p.x > -2.3f && p.x < 3.2f) << "a rail crosses the gate at " << p.x << " " << p.z;
  }
  // 13 posts and 12 joined pairs of two rails each.
  EXPECT_EQ(m->vertex_count(), 13u * 22u + 12u * 2u * 24u);
}

TEST(AbraaoProps, StripedTentDiffersOnlyInCloth) {
  MeshPtr a = AbraaoProps::tent(false);
  MeshPtr b = AbraaoProps::tent(true);
  EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
  EXPECT_EQ(a->surfaces[0].indices, b->surfaces[0].indices);
  EXPECT_NE(a->surfaces[0].colors, b->surfaces[0].colors);
  EXPECT_GT(count_colour(*a, AbraaoProps::GOAT_HAIR), 0);
  EXPECT_GT(count_colour(*b, AbraaoProps::GOAT_HAIR_B), 0);
}

TEST(AbraaoProps, CairnStandsAbout124High) {
  EXPECT_NEAR(AbraaoProps::marker_stones()->aabb().max.y, 1.242f, 0.005f);
}

}  // namespace
}  // namespace lum
