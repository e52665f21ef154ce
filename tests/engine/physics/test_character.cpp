#include "physics_fixture.h"

using namespace lum;
using namespace lum::test;

namespace {

// Gentle rolling ground around 17 m with one tall sample in a corner: Bullet would centre this
// grid about 20 m off if its centring were not undone.
float rolling(float x, float z) {
  if (x <= -20.0f && z <= -20.0f) return 60.0f;
  return 17.0f + 0.6f * std::sin(0.2f * x) * std::cos(0.15f * z) + 0.05f * x;
}

struct RestCase {
  const char* name;
  vec3 body_at;  // where the height field's body stands
  vec2 xz;       // where the capsule is dropped, in world space
};

struct DropOnHeightField : PhysicsScene, ::testing::WithParamInterface<RestCase> {};

TEST_P(DropOnHeightField, RestsAtTheBilinearHeightOfTheGrid) {
  const RestCase& c = GetParam();
  height_field(41, 41, rolling, c.body_at);
  vec2 local = c.xz - vec2(c.body_at.x, c.body_at.z);
  float expected = c.body_at.y + bilinear(rolling, local.x, local.y);
  CharacterBody3D* h = hero(vec3(c.xz.x, expected + 2.0f, c.xz.y));
  walk(h, vec3(0.0f), 90);
  ASSERT_TRUE(h->is_on_floor());
  EXPECT_NEAR(h->global_position().y, expected, 0.02f);
  EXPECT_NEAR(h->global_position().x, c.xz.x, 0.02f);
  EXPECT_NEAR(h->global_position().z, c.xz.y, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Grid, DropOnHeightField,
                         ::testing::Values(RestCase{"on_a_sample", vec3(0.0f), vec2(3.0f, -4.0f)},
                                           RestCase{"inside_a_cell", vec3(0.0f), vec2(7.3f, 5.6f)},
                                           RestCase{"moved_body", vec3(5.0f, -2.0f, -3.0f), vec2(9.5f, 1.25f)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlopeCase {
  float degrees;
  bool climbs;
};

struct WalkUpSlope : PhysicsScene, ::testing::WithParamInterface<SlopeCase> {};

TEST_P(WalkUpSlope, ClimbsOnlySlopesWithinTheFloorAngle) {
  float k = std::tan(deg_to_rad(GetParam().degrees));
  // Flat below x = 0, then a slope rising toward +x.
  height_field(61, 21, [k](float x, float) { return x > 0.0f ? std::min(k * x, 40.0f) : 0.0f; });
  CharacterBody3D* h = hero(vec3(-4.0f, 0.05f, 0.0f));
  walk(h, vec3(4.3f, 0.0f, 0.0f), 180);
  vec3 p = h->global_position();
  if (GetParam().climbs) {
    EXPECT_GT(p.x, 4.0f);
    // The capsule's round foot touches the slope a little above its lowest point.
    float rise = 0.35f * (1.0f / std::cos(deg_to_rad(GetParam().degrees)) - 1.0f);
    EXPECT_NEAR(p.y, k * p.x + rise, 0.01f);
    EXPECT_TRUE(h->is_on_floor());
  } else {
    EXPECT_LT(p.x, 0.5f);
    EXPECT_LT(p.y, 0.3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, WalkUpSlope,
                         ::testing::Values(SlopeCase{30.0f, true}, SlopeCase{45.0f, true}, SlopeCase{55.0f, false},
                                           SlopeCase{60.0f, false}),
                         [](const auto& info) { return std::to_string(int(info.param.degrees)) + "deg"; });

TEST_F(PhysicsScene, SlidesAlongAWallMetAt45Degrees) {
  flat_ground();
  // A wall turned 45 degrees about the vertical, across the body's path along +x.
  box(vec3(3.0f, 1.5f, 0.0f), vec3(20.0f, 3.0f, 0.5f), 0.0f, 45.0f);
  CharacterBody3D* h = hero(vec3(0.0f, 0.0f, 0.0f));
  walk(h, vec3(4.3f, 0.0f, 0.0f), 120);
  vec3 p = h->global_position();
  // Along the wall the body keeps cos 45 of its speed: well over 3 m in the last second.
  vec3 start = h->global_position();
  walk(h, vec3(4.3f, 0.0f, 0.0f), 60);
  vec3 moved = h->global_position() - start;
  EXPECT_TRUE(h->is_on_wall());
  EXPECT_GT(glm::length(moved), 2.6f);
  // It moves along the wall, not into it: the motion is at right angles to the normal.
  EXPECT_NEAR(glm::dot(glm::normalize(moved), h->wall_normal()), 0.0f, 0.05f);
  EXPECT_NEAR(glm::length(vec2(h->velocity.x, h->velocity.z)), 4.3f * std::cos(deg_to_rad(45.0f)), 0.2f);
  EXPECT_TRUE(h->is_on_floor());
  EXPECT_NEAR(p.y, 0.0f, 0.02f);
}

struct ClimbCase {
  const char* name;
  std::function<void(PhysicsScene&)> build;
  float top;  // height of the landing reached
};

struct Climb : PhysicsScene, ::testing::WithParamInterface<ClimbCase> {};

TEST_P(Climb, ReachesTheLandingAndComesBackDownOnTheFloor) {
  flat_ground();
  GetParam().build(*this);
  // Up along -z onto the landing at z < -4, then back.
  CharacterBody3D* h = hero(vec3(0.0f, 0.0f, 4.0f));
  walk(h, vec3(0.0f, 0.0f, -4.3f), 130);
  EXPECT_LT(h->global_position().z, -4.5f);
  EXPECT_NEAR(h->global_position().y, GetParam().top, 0.03f);
  EXPECT_TRUE(h->is_on_floor());
  int airborne = 0;
  for (int i = 0; i < 150; ++i) {
    walk(h, vec3(0.0f, 0.0f, 4.3f), 1);
    airborne += h->is_on_floor() ? 0 : 1;
  }
  EXPECT_GT(h->global_position().z, 3.0f);
  EXPECT_NEAR(h->global_position().y, 0.0f, 0.03f);
  // Floor snap keeps it on the ramp and the steps going down (a step edge may cost a frame).
  EXPECT_LE(airborne, 8);
}

void ramp(PhysicsScene& s) {
  // A 25 degree ramp box, lowest at its +z end, rising from z = 3 to the landing at z = -3.
  float len = 6.0f / std::cos(deg_to_rad(25.0f));
  float rise = 6.0f * std::tan(deg_to_rad(25.0f));
  s.box(vec3(0.0f, rise * 0.5f - 0.1f, 0.0f), vec3(2.0f, 0.2f, len), 25.0f);
  s.box(vec3(0.0f, rise * 0.5f - 0.01f, -6.0f), vec3(2.0f, rise, 6.0f));
}

void stairs(PhysicsScene& s) {
  // Four steps of 0.34 m with 0.45 m treads, the first riser at z = 1, then a fifth rise onto
  // the landing.
  for (int i = 0; i < 4; ++i) {
    float top = 0.34f * float(i + 1);
    s.box(vec3(0.0f, top * 0.5f, 1.0f - 0.45f * float(i) - 0.225f), vec3(2.0f, top, 0.45f));
  }
  s.box(vec3(0.0f, 0.85f, -3.8f), vec3(2.0f, 1.7f, 6.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Climb,
    ::testing::Values(ClimbCase{"tilted_ramp_box", ramp, 6.0f * std::tan(deg_to_rad(25.0f)) - 0.01f},
                      ClimbCase{"stair_of_034_steps", stairs, 1.7f}),
    [](const auto& info) { return std::string(info.param.name); });

struct PushOutCase {
  const char* name;
  // Builds the trap after the body has settled on flat ground at the origin.
  std::function<void(PhysicsScene&, CharacterBody3D*)> trap;
};

struct PushOut : PhysicsScene, ::testing::WithParamInterface<PushOutCase> {};

TEST_P(PushOut, EndsFreeAndCanWalkAway) {
  height_field(41, 41, [](float, float) { return 0.0f; });
  CharacterBody3D* h = hero(vec3(0.0f, 0.0f, 0.0f));
  walk(h, vec3(0.0f), 10);
  GetParam().trap(*this, h);
  walk(h, vec3(0.0f), 20);
  // Free: nothing of the world overlaps the capsule any more, and it walks.
  for (float up : {0.4f, 0.875f, 1.35f}) {
    vec3 c = h->global_position() + vec3(0.0f, up, 0.0f);
    for (const vec3& d : {vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 0, 1), vec3(0, 0, -1)}) {
      EXPECT_FALSE(world().ray_cast(c, c + d * (h->capsule_radius() - 0.02f), WORLD, {h}).has_value());
    }
  }
  vec3 before = h->global_position();
  walk(h, vec3(0.0f, 0.0f, 3.0f), 30);
  EXPECT_GT(glm::length(h->global_position() - before), 0.5f);
  EXPECT_GE(h->global_position().y, -0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Traps, PushOut,
    ::testing::Values(
        PushOutCase{"box_switched_on_over_it",
                    [](PhysicsScene& s, CharacterBody3D*) {
                      // A low crate, off until now, appears half over the body.
                      StaticBody3D* b = s.box(vec3(0.6f, 0.4f, 0.0f), vec3(1.0f, 0.8f, 1.0f));
                      b->set_disabled(true);
                      s.tree.step_fixed();
                      b->set_disabled(false);
                    }},
        PushOutCase{"teleported_into_a_box",
                    [](PhysicsScene& s, CharacterBody3D* h) {
                      s.box(vec3(5.0f, 1.0f, 0.0f), vec3(1.2f, 2.0f, 1.2f));
                      h->set_global_position(vec3(5.3f, 0.0f, 0.1f));
                    }},
        PushOutCase{"teleported_under_the_terrain",
                    [](PhysicsScene&, CharacterBody3D* h) { h->set_global_position(vec3(2.0f, -4.0f, 2.0f)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, LayersAndMasksDecideWhichBodiesBlockEachOther) {
  struct Case {
    std::uint32_t mover_layer, mover_mask, other_layer, other_mask;
    bool blocked;
  };
  const Case cases[] = {
      {PLAYER, WORLD | CHARACTERS, CHARACTERS, WORLD, true},  // the hero bumps into a character
      {CHARACTERS, WORLD, PLAYER, WORLD | CHARACTERS, false},  // a character walks through the hero
      {PLAYER, WORLD | CHARACTERS, 0, WORLD, false},           // a following character has no layer
      {CHARACTERS, WORLD, CHARACTERS, WORLD, false},           // characters pass each other
  };
  flat_ground();
  for (const Case& c : cases) {
    CharacterBody3D* mover = hero(vec3(0.0f), c.mover_layer, c.mover_mask);
    CharacterBody3D* other = hero(vec3(2.0f, 0.0f, 0.0f), c.other_layer, c.other_mask);
    walk(mover, vec3(4.0f, 0.0f, 0.0f), 60);
    EXPECT_EQ(mover->global_position().x < 1.5f, c.blocked) << c.mover_layer << " into " << c.other_layer;
    // Both still stand on the world.
    EXPECT_NEAR(mover->global_position().y, 0.0f, 0.02f);
    mover->queue_free();
    other->queue_free();
    tree.step_fixed();
  }
}

TEST_F(PhysicsScene, SeatedBodyHasNoCollisionAndGetsItBackOnStanding) {
  flat_ground();
  box(vec3(2.0f, 1.0f, 0.0f), vec3(0.5f, 2.0f, 4.0f));
  CharacterBody3D* h = hero(vec3(0.0f));
  h->set_all_shapes_disabled(true);
  // Seated: rays pass and the body goes where it is carried.
  EXPECT_FALSE(world().ray_cast(vec3(-2, 1, 0), vec3(0.5f, 1, 0), PLAYER).has_value());
  h->move_and_slide(vec3(4.0f * 60.0f, 0.0f, 0.0f), DT);
  EXPECT_NEAR(h->global_position().x, 4.0f, 1e-4f);
  h->set_all_shapes_disabled(false);
  EXPECT_TRUE(world().ray_cast(vec3(6, 1, 0), vec3(3.5f, 1, 0), PLAYER).has_value());
  walk(h, vec3(-4.0f, 0.0f, 0.0f), 60);
  EXPECT_GT(h->global_position().x, 2.25f);
}

}  // namespace

namespace {

TEST_F(PhysicsScene, PushedOutUphillEndsOnTheSlopeNotUnderIt) {
  // Ground rising at 40 degrees toward +x; a wall appears over the body's -x half and pushes it
  // uphill, where the terrain stands higher than its feet.
  const float k = std::tan(deg_to_rad(40.0f));
  height_field(41, 41, [k](float x, float) { return k * x; });
  CharacterBody3D* h = hero(vec3(0.0f, 0.2f, 0.0f));
  walk(h, vec3(0.0f), 30);
  ASSERT_TRUE(h->is_on_floor());
  StaticBody3D* wall = box(vec3(-1.45f, 0.0f, 0.0f), vec3(3.5f, 6.0f, 3.0f));
  wall->set_disabled(true);
  tree.step_fixed();
  wall->set_disabled(false);
  walk(h, vec3(0.0f), 30);
  vec3 p = h->global_position();
  EXPECT_GT(p.x, 0.3f + 0.34f);
  EXPECT_GE(p.y, k * p.x - 0.01f);
  EXPECT_TRUE(h->is_on_floor());
  // And it walks on up the slope from there.
  walk(h, vec3(3.0f, 0.0f, 0.0f), 60);
  EXPECT_GT(h->global_position().x, p.x + 2.0f);
  EXPECT_NEAR(h->global_position().y, k * h->global_position().x + 0.35f * (1.0f / std::cos(deg_to_rad(40.0f)) - 1.0f),
              0.02f);
}

TEST_F(PhysicsScene, BodyWedgedBetweenSteepSlopesGathersNoFallingSpeed) {
  // A V-shaped trench with 65 degree sides, narrower than the capsule: it rests on both sides,
  // neither of which is a floor.
  const float k = std::tan(deg_to_rad(65.0f));
  height_field(41, 41, [k](float x, float) { return std::min(k * std::abs(x), 30.0f); });
  CharacterBody3D* h = hero(vec3(0.0f, 1.5f, 0.0f));
  walk(h, vec3(0.0f), 600);
  EXPECT_FALSE(h->is_on_floor());
  EXPECT_NEAR(h->global_position().x, 0.0f, 0.05f);
  EXPECT_GT(h->global_position().y, 0.0f);
  // Ten seconds of gravity would be 220 m/s; held up, it keeps next to none of it.
  EXPECT_GT(h->velocity.y, -3.0f);
}

TEST_F(PhysicsScene, BodyOnARisingSetPieceIsCarriedUpNotLeftInside) {
  flat_ground();
  auto* piece = scene->add<StaticBody3D>("Altar");
  piece->set_follow(true);
  piece->add_box(vec3(0.0f, -0.5f, 0.0f), vec3(4.0f, 1.0f, 4.0f));
  CharacterBody3D* h = hero(vec3(0.0f, 0.2f, 0.0f));
  walk(h, vec3(0.0f), 20);
  // Thirty metres in ten seconds.
  for (int i = 1; i <= 600; ++i) {
    piece->set_position(vec3(0.0f, 0.05f * float(i), 0.0f));
    walk(h, vec3(0.0f), 1);
    tree.step_fixed();
  }
  EXPECT_NEAR(h->global_position().y, 30.0f, 0.06f);
  EXPECT_TRUE(h->is_on_floor());
}

}  // namespace
