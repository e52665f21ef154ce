/*
 * Checks procedurally built meshes by running a table of builders through one shared soundness and
 * repeatability check, then pinning down details of individual props. Each table row pairs a
 * builder with the material its mesh must carry, and the parameterized suite turns each row into
 * its own test. The remaining tests call builders directly and compare vertex counts, positions,
 * bounds and colours with figures worked out from the intended geometry. Tests share no mutable
 * state, so their order is free; builders that need randomness get a generator passed in.
 */
#include "phases/eden/eden_props.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "world/kit_checks.h"

namespace lum {
namespace {

using E = EdenProps;

using test::MeshCase;

// The lambdas give builders with and without a generator one signature. A null material is an
// expected value for flame, flaming_sword and cherub, not a missing entry. The altar_top row
// indexes stone 6, so it relies on altar_stones returning at least seven.
std::vector<MeshCase> cases() {
  auto rigid = Props::rigid_material(), fol = Props::foliage_material();
  return {
      {"campfire", [](Rng&) { return E::campfire(); }, rigid},
      {"flame", [](Rng&) { return E::flame(); }, nullptr},
      {"log_pile", [](Rng&) { return E::log_pile(); }, rigid},
      {"stone_pile", [](Rng&) { return E::stone_pile(); }, rigid},
      {"bedroll", [](Rng&) { return E::bedroll(); }, rigid},
      {"hut_base", [](Rng&) { return E::hut_parts().base; }, rigid},
      {"hut_posts", [](Rng&) { return E::hut_parts().posts; }, rigid},
      {"hut_walls", [](Rng&) { return E::hut_parts().walls; }, rigid},
      {"hut_roof", [](Rng&) { return E::hut_parts().roof; }, rigid},
      {"hut_details", [](Rng&) { return E::hut_details(); }, rigid},
      {"plot_marker", [](Rng&) { return E::plot_marker(); }, rigid},
      {"tilled", [](Rng&) { return E::tilled(); }, rigid},
      {"sprouts", [](Rng&) { return E::sprouts(); }, rigid},
      {"wheat", [](Rng&) { return E::wheat(); }, fol},
      {"sheaf", [](Rng&) { return E::sheaf(); }, rigid},
      {"hoe", [](Rng&) { return E::hoe(); }, rigid},
      {"dry_tree", [](Rng& r) { return E::dry_tree(r); }, rigid},
      {"stump", [](Rng&) { return E::stump(); }, rigid},
      {"loose_stone", [](Rng& r) { return E::loose_stone(r); }, rigid},
      {"sacred_stone", [](Rng& r) { return E::sacred_stone(r); }, rigid},
      {"altar_top", [](Rng&) { return E::altar_stones()[6].mesh; }, rigid},
      {"eden_gate", [](Rng&) { return E::eden_gate().mesh; }, rigid},
      {"flaming_sword", [](Rng&) { return E::flaming_sword(); }, nullptr},
      {"cherub", [](Rng&) { return E::cherub(); }, nullptr},
      {"tree_of_life", [](Rng&) { return E::tree_of_life(); }, fol},
      {"garden_tree", [](Rng& r) { return E::garden_tree(r); }, fol},
  };
}

class EdenBuilders : public ::testing::TestWithParam<MeshCase> {};

TEST_P(EdenBuilders, SoundDeterministicWithItsMaterial) {
  test::expect_sound_repeatable(GetParam(), 5);
}

// Row names become test name suffixes, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, EdenBuilders, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EdenLean, UprightHorizontalDownAndZero) {
  MeshKit up, ref;
  // A vertical stick of length 1 from the origin must equal a plain 5-sided cylinder exactly, so
  // this direction may pick up no rounding from a rotation.
  E::_lean(up, vec3(0), vec3(0, 1, 0), 0.2f, 0.1f, rgb(1, 0, 0));
  ref.cylinder(Transform3D(), 0.2f, 0.1f, 1.0f, 5, rgb(1, 0, 0));
  EXPECT_EQ(up.verts, ref.verts);

  MeshKit side;
  E::_lean(side, vec3(1, 0, 0), vec3(3, 0, 0), 0.2f, 0.1f, rgb(1, 0, 0));
  // Bottom ring (even side vertices) around x = 1 with radius r0, top ring at x = 3 with r1.
  EXPECT_NEAR(side.verts[0].x, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(side.verts[0] - vec3(1, 0, 0)), 0.2f, 1e-5f);
  EXPECT_NEAR(side.verts[1].x, 3.0f, 1e-5f);
  EXPECT_NEAR(glm::length(side.verts[1] - vec3(3, 0, 0)), 0.1f, 1e-5f);

  // Straight down reaches b instead of rising from a.
  MeshKit down;
  E::_lean(down, vec3(0, 1, 0), vec3(0, 0, 0), 0.1f, 0.05f, rgb(1, 0, 0));
  float lowest = 9;
  for (auto& v : down.verts) lowest = std::min(lowest, v.y);
  EXPECT_NEAR(lowest, 0.0f, 1e-5f);
  // Turning the stick over must be a rotation: a mirror would also reach b but would flip the
  // triangle winding.
  EXPECT_EQ(test::count_counter_clockwise(down), 0);

  // A stick of no length adds nothing (and no NaN).
  MeshKit none;
  // Equal end points have no direction to normalise, so this case has to be handled before any
  // division by the length.
  E::_lean(none, vec3(1, 2, 3), vec3(1, 2, 3), 0.1f, 0.1f, rgb(1, 0, 0));
  EXPECT_TRUE(none.verts.empty());
}

TEST(EdenProps, TilledWetDiffersOnlyInColour) {
  auto dry = E::tilled(), wet = E::tilled(true);
  EXPECT_EQ(dry->surfaces[0].positions, wet->surfaces[0].positions);
  EXPECT_NE(dry->surfaces[0].colors, wet->surfaces[0].colors);
}

TEST(EdenProps, FlameConesAreOpen) {
  auto f = E::flame();
  EXPECT_EQ(f->material(), nullptr);
  // Capped cylinders counted elsewhere here use 2(n+1) side vertices plus n+2 per cap. Two 6-sided
  // cones without caps give 2 x 14 = 28; each cap would add 8.
  EXPECT_EQ(f->vertex_count(), 2u * 2 * 7);
}

TEST(EdenProps, WheatSwaysAboveItsFoot) {
  auto wheat = E::wheat();
  // Colour alpha carries the sway weight: none up to height 0.1, full from 1.3 upwards.
  EXPECT_TRUE(test::still_up_to(*wheat, 0.1f));
  const Surface& s = wheat->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    if (s.positions[i].y >= 1.3f) {
      EXPECT_EQ(s.colors[i].a, 1.0f);
    }
  }
}

TEST(EdenProps, HutPartCounts) {
  // A capped n-sided cylinder has 2(n+1) + 2(n+2) = 4n + 6 vertices, because the side seam and cap
  // rims are not shared: 26 for 5 sides, 70 for 16.
  HutParts h = E::hut_parts();
  // Stones 6x3 spheres (72 vertices) and a 16-sided floor (34 + 18 + 18).
  EXPECT_EQ(h.base->vertex_count(), 20u * 72 + 70);
  // Posts: 10 of 5 sides (12 + 7 + 7), 2 door posts of 6 sides (14 + 8 + 8).
  EXPECT_EQ(h.posts->vertex_count(), 10u * 26 + 2 * 30);
  // 20 sectors x 4 bands x (outer + inner quad).
  EXPECT_EQ(h.walls->vertex_count(), 20u * 4 * 8);
  // 18 x 3 cells with undersides, 8 rafters of 4 sides (10 + 6 + 6).
  EXPECT_EQ(h.roof->vertex_count(), 18u * 3 * 8 + 8 * 22);
  // The wall opening spans +-30 degrees about +z.
  for (const vec3& v : h.walls->surfaces[0].positions) {
    // The radius test drops the inner face, and z > 0 keeps the half that holds the doorway.
    if (v.z > 0 && std::abs(std::hypot(v.x, v.z) - E::HUT_RADIUS) < 1e-3f) {  // outer face
      // With x as the first argument the angle is measured from +z, so 0 is the middle of the
      // doorway. The small tolerance admits vertices lying on its edge.
      EXPECT_GE(std::abs(std::atan2(v.x, v.z)), deg_to_rad(30.0f) - 1e-4f);
    }
  }
}

TEST(EdenProps, HutPartsByKey) {
  HutParts h = E::hut_parts();
  std::set<Mesh*> seen;
  for (const char* key : HutParts::KEYS) {
    ASSERT_NE(h.at(key), nullptr) << key;
    seen.insert(h.at(key).get());
  }
  // Four distinct pointers show that no two keys return the same mesh.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(h.at("walls"), h.walls);
  // An unknown key yields null; the details mesh comes from its own builder, hut_details.
  EXPECT_EQ(h.at("details"), nullptr);
}

TEST(EdenProps, AltarStonesInBuildOrder) {
  auto stones = E::altar_stones();
  ASSERT_EQ(stones.size(), 7u);
  EXPECT_EQ(stones[0].pos, vec3(-0.42f, 0.22f, -0.3f));
  EXPECT_EQ(stones[6].pos, vec3(0.05f, 0.95f, 0.0f));
  float top = 0;
  for (auto& s : stones) {
    const AABB& b = s.mesh->aabb();
    EXPECT_NEAR(b.center().x, 0.0f, 0.05f);
    EXPECT_NEAR(b.center().z, 0.0f, 0.05f);
    // Mesh bounds are local to the stone, so its placement height is added before comparing tops.
    top = std::max(top, s.pos.y + b.max.y);
  }
  EXPECT_NEAR(top, 1.05f, 1e-4f);
  auto again = E::altar_stones();
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(test::same_arrays(*stones[i].mesh, *again[i].mesh));
}

TEST(EdenProps, GatePillarsFollowOpening) {
  for (float g : {4.0f, 6.0f}) {
    PropBuild b = E::eden_gate(g);
    ASSERT_EQ(b.boxes.size(), 2u);
    // For g = 4 the centres lie at -2.7 and 2.7. Pillars 1.4 wide then have inner faces at -2 and
    // 2, leaving 4 clear, and the whole mesh is 7.6 wide.
    EXPECT_FLOAT_EQ(b.boxes[0].centre.x, -(g / 2 + 0.7f));
    EXPECT_FLOAT_EQ(b.boxes[1].centre.x, g / 2 + 0.7f);
    EXPECT_EQ(b.boxes[0].tilt_deg, 0.0f);
    // Inner faces of the pillars leave exactly the opening.
    EXPECT_NEAR(b.boxes[1].centre.x - b.boxes[1].size.x / 2 - (b.boxes[0].centre.x + b.boxes[0].size.x / 2), g, 1e-5f);
    EXPECT_NEAR(b.mesh->aabb().size().x, g + 3.6f, 1e-4f);  // the lintel's cap
  }
}

TEST(EdenProps, DryTreeBranchesAndRoots) {
  // Trunk 6 sides (30), each branch 4 sides (22) with a 3-sided twig (18), three 4-sided roots.
  std::set<std::size_t> seen;
  for (std::uint64_t seed = 1; seed < 20; ++seed) {
    Rng r(seed);
    std::size_t n = E::dry_tree(r)->vertex_count();
    // Each branch with its twig adds 22 + 18 = 40 vertices, so 216 in total means 3 branches and
    // 256 means 4. The division truncates, which is why the next check rebuilds n from the result.
    std::size_t branches = (n - 30 - 3 * 22) / 40;
    EXPECT_EQ(30 + branches * 40 + 3 * 22, n);
    seen.insert(branches);
  }
  // Both counts must turn up within the 19 seeds, and no other count may.
  EXPECT_EQ(seen, (std::set<std::size_t>{3, 4}));
}

TEST(EdenProps, GardenTreesStayPutAtTheFoot) {
  Rng r(2);
  for (auto m : {E::tree_of_life(), E::garden_tree(r)}) EXPECT_TRUE(test::still_up_to(*m, 0.0f));
}

}  // namespace
}  // namespace lum
