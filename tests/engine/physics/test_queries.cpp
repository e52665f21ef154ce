/*
 * Casts rays, sweeps a sphere and probes downward through small scenes, and compares the results
 * with positions worked out from the shapes' sizes. Each test places its own bodies and queries
 * world() without stepping the tree in between, so bodies must be found as soon as they are
 * placed. A layer mask and an optional list of excluded bodies decide what may be hit. Results are
 * empty on a miss, so a hit is asserted before its fields are read.
 */
#include "physics_fixture.h"

using namespace lum;
using namespace lum::test;

namespace {

TEST_F(PhysicsScene, RayMasksAndExclusionsDecideWhatIsHit) {
  StaticBody3D* wall = box(vec3(0.0f, 1.0f, 10.0f), vec3(4.0f, 2.0f, 0.5f));
  CharacterBody3D* npc = hero(vec3(0.0f, 0.0f, 5.0f), CHARACTERS, WORLD);
  CharacterBody3D* player = hero(vec3(0.0f, 0.0f, 2.0f), PLAYER, WORLD | CHARACTERS);
  const vec3 from(0.0f, 1.0f, 0.0f), to(0.0f, 1.0f, 20.0f);
  struct Case {
    const char* what;
    std::uint32_t mask;
    std::vector<const CollisionObject3D*> exclude;
    const CollisionObject3D* expected;
  };
  // Along the ray the player stands at z = 2, the npc at 5 and the wall at 10. Each row filters
  // out some of them by mask or exclusion, and the nearest one left must be returned.
  const Case cases[] = {
      {"everything", WORLD | PLAYER | CHARACTERS, {}, player},
      {"click ray, own body excluded", WORLD | CHARACTERS, {player}, npc},
      {"camera arm sees the world only", WORLD, {player}, wall},
      {"characters only, past the player", CHARACTERS, {}, npc},
      {"nothing on that layer", 8, {}, nullptr},
      {"all three excluded", WORLD | PLAYER | CHARACTERS, {player, npc, wall}, nullptr},
  };
  for (const Case& c : cases) {
    auto hit = world().ray_cast(from, to, c.mask, Exclude(c.exclude));
    // A miss is turned into a null body, so the rows that expect nothing use the same comparison.
    EXPECT_EQ(hit ? hit->body : nullptr, c.expected) << c.what;
  }
  auto hit = world().ray_cast(from, to, WORLD);
  ASSERT_TRUE(hit);
  // The wall is 0.5 thick about z = 10, so its near face is at 9.75; the ray starts at z = 0, so
  // distance and z agree.
  EXPECT_NEAR(hit->point.z, 9.75f, 1e-3f);
  EXPECT_NEAR(hit->distance, 9.75f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
}

TEST_F(PhysicsScene, MouseRayOf260MetresPicksTheNearestCharacterOverTheTerrainBehind) {
  // The game's terrain: 601 x 601 samples, hills everywhere.
  auto terrain = [](float x, float z) { return 4.0f * std::sin(0.05f * x) + 3.0f * std::cos(0.04f * z) + 0.02f * x; };
  height_field(601, 601, terrain);
  // Characters along the line of sight, the nearest 40 m from the camera.
  vec3 eye(0.0f, 30.0f, 0.0f);
  std::vector<CharacterBody3D*> npcs;
  // The nearest is created second, so neither the first nor the last body added can pass for it;
  // it is npcs[1] below.
  for (float d : {90.0f, 40.0f, 140.0f}) {
    // (0.6, -0.8) has length 1, so d is the horizontal distance: 40 gives x = 24, z = -32.
    float x = d * 0.6f, z = -d * 0.8f;
    npcs.push_back(hero(vec3(x, terrain(x, z) + 0.5f, z), CHARACTERS, WORLD));
  }
  CharacterBody3D* player = hero(vec3(0.0f, 28.0f, 0.0f), PLAYER, WORLD | CHARACTERS);
  vec3 aim = npcs[1]->global_position() + vec3(0.0f, 1.0f, 0.0f);
  vec3 dir = glm::normalize(aim - eye);
  auto hit = world().ray_cast(eye, eye + dir * 260.0f, WORLD | CHARACTERS, {player});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, npcs[1]);
  // Aimed past the characters, the same ray lands on the terrain at its height.
  vec3 past = glm::normalize(vec3(0.0f, -0.2f, 1.0f));
  // This direction runs toward +z while the characters stand at negative z, so only terrain lies
  // ahead.
  hit = world().ray_cast(eye, eye + past * 260.0f, WORLD | CHARACTERS, {player});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body->name(), "Terrain");
  EXPECT_NEAR(hit->point.y, bilinear(terrain, hit->point.x, hit->point.z), 0.02f);
  // The terrain's slope is at most 0.22 along x and 0.12 along z, which keeps the normal's y near
  // 0.97 or above.
  EXPECT_GT(hit->normal.y, 0.9f);
}

TEST_F(PhysicsScene, SphereSweepStopsShortOfAWall) {
  StaticBody3D* wall = box(vec3(0.0f, 2.0f, 5.0f), vec3(6.0f, 4.0f, 1.0f));
  CharacterBody3D* player = hero(vec3(0.0f, 0.0f, 1.0f));
  const vec3 pivot(0.0f, 1.5f, 0.0f), end(0.0f, 1.5f, 12.0f);
  // The player's own capsule is in the way but excluded, as the camera arm does.
  auto hit = world().sphere_sweep(pivot, end, 0.25f, WORLD | PLAYER, {player});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
  // Distance is the path of the sphere's centre: the wall's face is at z = 5 - 0.5 = 4.5, and the
  // centre stops one radius before it, at 4.25.
  EXPECT_NEAR(hit->distance, 4.5f - 0.25f, 0.01f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  // The centre never passes the wall's face less the radius.
  EXPECT_LT(pivot.z + hit->distance + 0.25f, 4.5f + 1e-3f);
  EXPECT_FALSE(world().sphere_sweep(pivot, end, 0.25f, CHARACTERS, {player}).has_value());
  // A sweep that starts touching and moves away is free.
  EXPECT_FALSE(world().sphere_sweep(vec3(0, 1.5f, 4.26f), vec3(0, 1.5f, 0.0f), 0.25f, WORLD).has_value());
}

TEST_F(PhysicsScene, GroundProbeFindsTheFloorBelowWithinItsDepth) {
  height_field(21, 21, [](float x, float) { return 0.1f * x; });
  // The shelf's top is at 2 + 0.1 = 2.1, above the terrain's 0.3 at x = 3, so the probe must
  // report the shelf first.
  StaticBody3D* shelf = box(vec3(3.0f, 2.0f, 0.0f), vec3(2.0f, 0.2f, 2.0f));
  auto hit = world().ground_probe(vec3(3.0f, 5.0f, 0.0f), 10.0f, WORLD);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, shelf);
  EXPECT_NEAR(hit->point.y, 2.1f, 1e-3f);
  hit = world().ground_probe(vec3(-3.0f, 5.0f, 0.0f), 10.0f, WORLD);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, -0.3f, 1e-3f);
  // From y = 5 a depth of 5 ends at y = 0, still 0.3 above the floor at x = -3, so nothing is
  // found.
  EXPECT_FALSE(world().ground_probe(vec3(-3.0f, 5.0f, 0.0f), 5.0f, WORLD).has_value());
}

}  // namespace
