// A model's collision boxes turned into box colliders of a static body at the model's placement,
// as the places do: the house's tilted stair ramp must lead a walker up onto its roof.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "world/props.h"

namespace lum {
namespace {

PropBuild house_with_stairs(float w, float d, float h) {
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    Rng rng(seed);
    PropBuild b = Props::house(rng, w, d, h);
    for (const ColliderBox& c : b.boxes)
      if (c.tilt_deg != 0.0f) return b;
  }
  ADD_FAILURE() << "no house with stairs";
  return {};
}

TEST(PropColliders, WalkerClimbsAHousesStairRampOntoTheRoof) {
  const float w = 4.5f, d = 5.0f, h = 3.0f;
  PropBuild house = house_with_stairs(w, d, h);
  SceneTree tree;
  auto* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));
  auto* ground = scene->add<StaticBody3D>("Ground");
  ground->add_box(vec3(0.0f, -0.5f, 0.0f), vec3(80.0f, 1.0f, 80.0f));
  // Placed turned a quarter round, off the origin.
  const Transform3D placement = Props::T(vec3(10.0f, 0.0f, 5.0f), 90.0f);
  auto* body = scene->add<StaticBody3D>("House");
  body->set_transform(placement);
  for (const ColliderBox& c : house.boxes) body->add_box(c.local(), c.size);

  // From in front of the stairs' foot (model +z), up along model -z, then over onto the roof (-x).
  auto* hero = scene->add<CharacterBody3D>("Hero");
  hero->set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
  hero->floor_snap_length = 0.6f;
  hero->set_position(placement.xform(vec3(w / 2 + 0.5f, 0.0f, d / 2 + 1.5f)));
  auto local = [&] { return placement.affine_inverse().xform(hero->global_position()); };
  auto walk = [&](const vec3& model_dir, int steps, float until_z = -1e9f) {
    const vec3 want = placement.xform_dir(model_dir) * 4.3f;
    for (int i = 0; i < steps && local().z > until_z; ++i) {
      vec3 v(want.x, hero->velocity.y, want.z);
      if (!hero->is_on_floor()) v.y -= 22.0f / 60.0f;
      hero->move_and_slide(v, 1.0 / 60.0);
    }
  };
  // The ramp's top end lies about 1.4 m behind the house's middle.
  walk(vec3(0, 0, -1), 120, -1.0f);
  EXPECT_NEAR(local().z, -1.0f, 0.1f);
  EXPECT_GT(hero->global_position().y, h - 0.4f) << "did not climb the ramp";
  walk(vec3(-1, 0, 0), 40);
  EXPECT_TRUE(hero->is_on_floor());
  EXPECT_NEAR(hero->global_position().y, h + 0.2f, 0.03f);
  EXPECT_LT(std::abs(local().x), w / 2);
  EXPECT_LT(std::abs(local().z), d / 2);
}

// The camera arm sweeps a 0.25 m sphere against the world layer: from a hero standing at the
// workbench, looking down from above, it must meet the shed's roof and stop under it, with a
// clear line back to the hero's head.
TEST(PropColliders, CameraArmFromUnderTheWorkshopRoofStopsBelowIt) {
  Rng rng(8);
  PropBuild shop = Props::workshop(rng);
  SceneTree tree;
  auto* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));
  const Transform3D placement = Props::T(vec3(-4.0f, 0.0f, 7.0f), 30.0f);
  auto* body = scene->add<StaticBody3D>("Shop");
  body->set_transform(placement);
  for (const ColliderBox& c : shop.boxes) body->add_box(c.local(), c.size);
  PhysicsWorld* w = PhysicsWorld::of(scene);
  ASSERT_NE(w, nullptr);
  const vec3 pivot = placement.xform(vec3(0.0f, 1.55f, -0.2f));
  for (float yaw : {0.0f, 0.8f, 1.57f, 3.14f, -1.57f})
    for (float pitch : {-0.62f, -1.0f}) {
      const vec3 back(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
      const auto hit = w->sphere_sweep(pivot, pivot + back * 6.5f, 0.25f, 1);
      ASSERT_TRUE(hit) << "yaw " << yaw << " pitch " << pitch;
      const vec3 cam = pivot + back * std::max(0.0f, hit->distance - 0.3f);
      EXPECT_FALSE(w->ray_cast(pivot, cam, 1)) << "yaw " << yaw << " pitch " << pitch;
    }
}

}  // namespace
}  // namespace lum
