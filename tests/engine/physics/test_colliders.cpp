#include "engine/physics/debug_draw.h"
#include "physics_fixture.h"

using namespace lum;
using namespace lum::test;

namespace {

float top_at(PhysicsWorld& w, float x, float z, std::uint32_t mask = WORLD) {
  // Short rays: Bullet's convex ray test is exact to about 1e-5 of the ray's length.
  auto hit = w.ray_cast(vec3(x, 40.0f, z), vec3(x, -40.0f, z), mask);
  return hit ? hit->point.y : -1000.0f;
}

TEST_F(PhysicsScene, PositiveTiltLowersTheBoxsPlusZEnd) {
  auto* b = scene->add<StaticBody3D>("Ramp");
  const BoxEntry entries[] = {{vec3(0.0f, 1.0f, 0.0f), vec3(2.0f, 0.2f, 4.0f), 0.0f, 20.0f}};
  b->add_boxes(entries);
  float front = top_at(world(), 0.0f, 1.5f), back = top_at(world(), 0.0f, -1.5f);
  EXPECT_LT(front, back);
  EXPECT_NEAR(back - front, 3.0f * std::tan(deg_to_rad(20.0f)), 0.01f);
}

TEST_F(PhysicsScene, BoxesCylindersAndSpheresStandWhereTheBodyPutsThem) {
  struct Case {
    const char* what;
    std::function<void(StaticBody3D*)> add;
    vec2 probe;
    float top;
  };
  const Case cases[] = {
      {"box", [](StaticBody3D* b) { b->add_box(vec3(1.0f, 0.5f, 0.0f), vec3(1.0f, 1.0f, 1.0f)); }, vec2(1.0f, 0.0f), 1.0f},
      {"cylinder", [](StaticBody3D* b) { b->add_cylinder(vec3(0.0f, 1.3f, 2.0f), 0.4f, 3.0f); }, vec2(0.0f, 2.3f), 2.8f},
      {"sphere", [](StaticBody3D* b) { b->add_sphere(vec3(-2.0f, 0.0f, 0.0f), 1.5f); }, vec2(-2.0f, 0.0f), 1.5f},
  };
  for (const Case& c : cases) {
    // The body is turned a quarter about the vertical and raised: local +x becomes world -z.
    auto* b = scene->add<StaticBody3D>(c.what);
    b->set_position(vec3(10.0f, 2.0f, 0.0f));
    b->set_rotation_degrees(vec3(0.0f, 90.0f, 0.0f));
    c.add(b);
    vec3 world_probe = b->to_global(vec3(c.probe.x, 0.0f, c.probe.y));
    EXPECT_NEAR(top_at(world(), world_probe.x, world_probe.z), 2.0f + c.top, 0.01f) << c.what;
    b->queue_free();
    tree.step_fixed();
  }
}

TEST_F(PhysicsScene, SwitchingCollidersOffAndChangingTheirLayer) {
  StaticBody3D* b = box(vec3(0.0f, 0.5f, 0.0f), vec3(1.0f));
  int second = b->add_box(vec3(3.0f, 0.0f, 0.0f), vec3(1.0f));
  EXPECT_NEAR(top_at(world(), 0.0f, 0.0f), 1.0f, 1e-3f);
  b->set_shape_disabled(0, true);
  EXPECT_LT(top_at(world(), 0.0f, 0.0f), -100.0f);
  EXPECT_NEAR(top_at(world(), 3.0f, 0.0f), 1.0f, 1e-3f);
  b->set_shape_disabled(0, false);
  b->set_collision_layer(0);  // the walkable water's way of being off
  EXPECT_LT(top_at(world(), 0.0f, 0.0f), -100.0f);
  b->set_collision_layer(WORLD);
  b->set_disabled(true);
  EXPECT_LT(top_at(world(), 3.0f, 0.0f), -100.0f);
  b->set_disabled(false);
  auto hit = world().ray_cast(vec3(3.0f, 5.0f, 0.0f), vec3(3.0f, -5.0f, 0.0f), WORLD);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, b);
  EXPECT_EQ(hit->shape, second);
}

TEST_F(PhysicsScene, FollowingBodiesRiseAndMoveWithTheirNode) {
  // A set piece rises 30 m out of the ground; its colliders go with it. A body that does not
  // follow stays where it was placed until told.
  auto* piece = scene->add<Node3D>("SetPiece");
  auto* follower = piece->add<StaticBody3D>("Altar");
  follower->set_follow(true);
  follower->add_box(vec3(0.0f, 0.5f, 0.0f), vec3(2.0f, 1.0f, 2.0f));
  auto* fixed = piece->add<StaticBody3D>("Stone");
  fixed->set_position(vec3(5.0f, 0.0f, 0.0f));
  fixed->add_box(vec3(0.0f, 0.5f, 0.0f), vec3(1.0f));
  EXPECT_NEAR(top_at(world(), 0.0f, 0.0f), 1.0f, 1e-3f);
  EXPECT_NEAR(top_at(world(), 5.0f, 0.0f), 1.0f, 1e-3f);
  for (int i = 1; i <= 30; ++i) {
    piece->set_position(vec3(0.0f, float(i), 0.0f));
    tree.step_fixed();
  }
  EXPECT_NEAR(top_at(world(), 0.0f, 0.0f), 31.0f, 1e-3f);
  EXPECT_NEAR(top_at(world(), 5.0f, 0.0f), 1.0f, 1e-3f);
  fixed->refresh_transform();
  EXPECT_NEAR(top_at(world(), 5.0f, 0.0f), 31.0f, 1e-3f);

  // Reparented under a moving boat, the follower keeps its place in the world, then rides.
  auto* boat = scene->add<Node3D>("Boat");
  boat->set_position(vec3(-20.0f, 0.0f, 0.0f));
  follower->reparent(boat);
  EXPECT_NEAR(top_at(world(), 0.0f, 0.0f), 31.0f, 1e-3f);
  boat->translate(vec3(0.0f, 0.0f, 7.0f));
  EXPECT_NEAR(top_at(world(), 0.0f, 7.0f), 31.0f, 1e-3f);
  EXPECT_LT(top_at(world(), 0.0f, 0.0f), -100.0f);
}

TEST_F(PhysicsScene, RefreshedHeightFieldCollidesWithTheNewHeights) {
  int shape = 0;
  StaticBody3D* t = height_field(21, 21, [](float, float) { return 1.0f; }, vec3(0.0f), &shape);
  EXPECT_NEAR(top_at(world(), 2.5f, 2.5f), 1.0f, 1e-3f);
  // The sea parts: a trench 8 m deep down the middle, far outside the old height range.
  std::vector<float> h(21 * 21, 1.0f);
  for (int iz = 0; iz < 21; ++iz) {
    for (int ix = 8; ix <= 12; ++ix) h[std::size_t(iz * 21 + ix)] = -7.0f;
  }
  t->set_height_field_heights(shape, h);
  EXPECT_NEAR(top_at(world(), 0.0f, 3.0f), -7.0f, 1e-3f);
  EXPECT_NEAR(top_at(world(), 6.0f, 3.0f), 1.0f, 1e-3f);

  // A grid without a single cell gives no collider, and changes through its index are quiet.
  auto* strip = scene->add<StaticBody3D>("Strip");
  const std::size_t before = world().collider_count();
  const int none = strip->add_height_field(1, 50, std::vector<float>(50, 3.0f));
  EXPECT_EQ(none, -1);
  EXPECT_EQ(strip->shape_count(), 0u);
  EXPECT_EQ(world().collider_count(), before);
  strip->set_height_field_heights(none, h);
  strip->set_shape_disabled(none, true);
}

TEST_F(PhysicsScene, DebugLinesOutlineEveryEnabledCollider) {
  StaticBody3D* b = box(vec3(1.0f, 2.0f, 3.0f), vec3(2.0f, 4.0f, 6.0f));
  auto mesh = debug_lines(world());
  ASSERT_EQ(mesh->surfaces.size(), 1u);
  const Surface& s = mesh->surfaces[0];
  EXPECT_EQ(s.primitive, PrimitiveType::Lines);
  EXPECT_EQ(s.indices.size(), 24u);  // twelve edges
  EXPECT_EQ(s.colors.size(), s.positions.size());
  AABB bounds = mesh->aabb();
  EXPECT_NEAR(glm::length(bounds.min - vec3(0.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(bounds.max - vec3(2.0f, 4.0f, 6.0f)), 0.0f, 1e-4f);

  // A height field is outlined near the focus only, through the heights Bullet collides with.
  height_field(101, 101, [](float x, float) { return 0.5f * x; });
  DebugDrawOptions opt;
  opt.focus = vec3(10.0f, 0.0f, 0.0f);
  opt.height_field_radius = 2.0f;
  b->set_disabled(true);
  auto grid = debug_lines(world(), opt);
  const Surface& g = grid->surfaces[0];
  ASSERT_FALSE(g.positions.empty());
  EXPECT_LT(g.indices.size(), 200u);
  for (const vec3& p : g.positions) {
    EXPECT_NEAR(p.y, 0.5f * p.x, 1e-3f);
    EXPECT_NEAR(p.x, 10.0f, 3.01f);
  }
}

}  // namespace
