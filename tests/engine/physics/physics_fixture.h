#pragma once
// Small worlds for the physics tests: a scene tree with a flat or shaped height field, boxes,
// and capsules sized like the game's hero.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"

namespace lum::test {

constexpr std::uint32_t WORLD = 1, PLAYER = 2, CHARACTERS = 4;
constexpr float DT = 1.0f / 60.0f;
constexpr float GRAVITY = 22.0f;

struct PhysicsScene : ::testing::Test {
  SceneTree tree;
  Node3D* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));

  PhysicsWorld& world() { return *PhysicsWorld::of(scene); }

  // A grid of w x d samples centred on `at`, heights from fn(local x, local z).
  StaticBody3D* height_field(int w, int d, const std::function<float(float, float)>& fn, vec3 at = vec3(0.0f),
                             int* shape = nullptr) {
    std::vector<float> h(std::size_t(w) * std::size_t(d));
    for (int iz = 0; iz < d; ++iz) {
      for (int ix = 0; ix < w; ++ix) {
        h[std::size_t(iz * w + ix)] = fn(float(ix) - float(w - 1) * 0.5f, float(iz) - float(d - 1) * 0.5f);
      }
    }
    auto* body = scene->add<StaticBody3D>("Terrain");
    body->set_position(at);
    int i = body->add_height_field(w, d, std::move(h));
    if (shape) *shape = i;
    return body;
  }
  StaticBody3D* flat_ground(float size = 80.0f) {
    auto* g = scene->add<StaticBody3D>("Ground");
    g->add_box(vec3(0.0f, -0.5f, 0.0f), vec3(size, 1.0f, size));
    return g;
  }
  StaticBody3D* box(const vec3& center, const vec3& size, float tilt = 0.0f, float yaw_deg = 0.0f) {
    auto* b = scene->add<StaticBody3D>("Box");
    b->set_position(center);
    b->set_rotation_degrees(vec3(0.0f, yaw_deg, 0.0f));
    b->add_box(vec3(0.0f), size, tilt);
    return b;
  }
  // The hero's body: capsule 0.35 x 1.75 with its feet at the origin, layer 2 seeing 1 and 4.
  CharacterBody3D* hero(const vec3& at, std::uint32_t layer = PLAYER, std::uint32_t mask = WORLD | CHARACTERS) {
    auto* c = scene->add<CharacterBody3D>("Hero");
    c->set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
    c->floor_snap_length = 0.6f;
    c->set_collision_layer(layer);
    c->set_collision_mask(mask);
    c->set_position(at);
    return c;
  }
  // Steps the body as the game's actors do: wanted horizontal velocity, gravity off the floor.
  static void walk(CharacterBody3D* c, const vec3& wanted, int steps) {
    for (int i = 0; i < steps; ++i) {
      vec3 v = c->velocity;
      v.x = wanted.x;
      v.z = wanted.z;
      if (!c->is_on_floor()) v.y -= GRAVITY * DT;
      c->move_and_slide(v, DT);
    }
  }
};

inline float bilinear(const std::function<float(float, float)>& fn, float x, float z) {
  float x0 = std::floor(x), z0 = std::floor(z), tx = x - x0, tz = z - z0;
  float a = fn(x0, z0) + (fn(x0 + 1, z0) - fn(x0, z0)) * tx;
  float b = fn(x0, z0 + 1) + (fn(x0 + 1, z0 + 1) - fn(x0, z0 + 1)) * tx;
  return a + (b - a) * tz;
}

}  // namespace lum::test
