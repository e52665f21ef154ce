#pragma once
// The collision world of a scene tree: Bullet's collision world (no dynamics) behind a few
// queries. It is a singleton node made on demand by the first body or query that needs it.
//
// Layers and masks work one way: a query or a moving body with mask M sees a
// collider whose layer L shares a bit with M. A collider's own mask is only used when it moves.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"

class btCollisionWorld;

namespace lum {

class CollisionObject3D;

using Exclude = std::span<const CollisionObject3D* const>;

struct PhysicsHit {
  vec3 point{0.0f};
  vec3 normal{0.0f, 1.0f, 0.0f};  // faces the query's start
  float fraction = 1.0f;          // along from -> to
  float distance = 0.0f;          // from the start to the hit (sweeps: travel of the centre)
  CollisionObject3D* body = nullptr;
  int shape = -1;  // collider index within the body
};

class PhysicsWorld : public Node {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the node's tree, made on first use; null when the node is outside a tree.
  static PhysicsWorld* of(const Node* any);
  // As of(), but never makes one.
  static PhysicsWorld* find(const Node* any);

  // First hit along the segment.
  std::optional<PhysicsHit> ray_cast(const vec3& from, const vec3& to, std::uint32_t mask, Exclude exclude = {});
  std::optional<PhysicsHit> ray_cast(const vec3& from, const vec3& to, std::uint32_t mask,
                                     std::initializer_list<const CollisionObject3D*> exclude) {
    return ray_cast(from, to, mask, Exclude(exclude.begin(), exclude.size()));
  }
  // A sphere moved from `from` to `to`; `distance` is how far its centre got before touching.
  std::optional<PhysicsHit> sphere_sweep(const vec3& from, const vec3& to, float radius, std::uint32_t mask,
                                         Exclude exclude = {});
  std::optional<PhysicsHit> sphere_sweep(const vec3& from, const vec3& to, float radius, std::uint32_t mask,
                                         std::initializer_list<const CollisionObject3D*> exclude) {
    return sphere_sweep(from, to, radius, mask, Exclude(exclude.begin(), exclude.size()));
  }
  // Whether an upright capsule (full height, caps included) centred there overlaps a collider.
  bool capsule_overlaps(const vec3& centre, float radius, float height, std::uint32_t mask, Exclude exclude = {});
  // Straight down from `from`, at most `depth` metres.
  std::optional<PhysicsHit> ground_probe(const vec3& from, float depth, std::uint32_t mask, Exclude exclude = {});

  // Brings colliders of moved following bodies (and bodies placed since) up to date. Queries
  // and move_and_slide call it; call it yourself only when using the Bullet world directly.
  void sync();

  std::size_t collider_count() const;
  // Bodies currently in the world, in the order they entered.
  const std::vector<CollisionObject3D*>& bodies() const;
  // Grows whenever a collider appears, moves, changes layer or is switched on or off; moving
  // bodies use it to know when to look for overlaps.
  std::uint64_t generation() const;

  btCollisionWorld* bt_world();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace lum
