/*
 * Holds a Bullet collision world inside a scene-tree node and answers ray, sphere, capsule and
 * ground queries against it. Each query runs sync() first, which re-places the shapes of queued
 * and moved bodies, so Bullet tests current transforms. It then passes Bullet a callback carrying
 * the mask and the exclusions. Ray and sphere queries turn the closest hit into a PhysicsHit
 * through make_hit, while the capsule query gives a plain yes or no.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/scene_tree.h"
#include "engine/physics/bullet_glue.h"

namespace lum {

namespace {
// The constructor gives the node this name and find() looks it up. If the two differed, of() would
// miss the existing world and add another.
constexpr const char* kWorldName = "PhysicsWorld";
}

void PhysicsWorld::Impl::add_object(btCollisionObject* o) {
  world.addCollisionObject(o);
  ++colliders;
  // Counts insertions alone: removals do not lower it, and sync() resets it after rebalancing the
  // tree.
  ++inserted_since_optimize;
  ++generation;
}

void PhysicsWorld::Impl::remove_object(btCollisionObject* o) {
  world.removeCollisionObject(o);
  --colliders;
  ++generation;
}

PhysicsWorld::PhysicsWorld() : Node(kWorldName), impl_(std::make_unique<Impl>()) {
  // The node needs no step of its own, because the queries call sync() themselves.
  set_process(false);
  set_physics_process(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Bodies still holding colliders here (only when the world goes first) let go of them.
  for (CollisionObject3D* b : impl_->bodies) {
    for (auto& s : b->shapes_) {
      // Goes to Bullet directly rather than through remove_object: the counters die with impl_,
      // which outlives this destructor body.
      if (s->in_world) impl_->world.removeCollisionObject(s->object.get());
      s->in_world = false;
    }
    b->world_.reset();
  }
}

PhysicsWorld* PhysicsWorld::find(const Node* any) {
  if (!any || !any->tree()) return nullptr;
  return any->tree()->root()->find<PhysicsWorld>(kWorldName, false);
}

PhysicsWorld* PhysicsWorld::of(const Node* any) {
  // find() returns null both without a tree and without a world. The tree is checked here first
  // because the last line needs one to add the singleton to.
  if (!any || !any->tree()) return nullptr;
  if (PhysicsWorld* w = find(any)) return w;
  return any->tree()->add_singleton(std::make_unique<PhysicsWorld>());
}

btCollisionWorld* PhysicsWorld::bt_world() { return &impl_->world; }
std::size_t PhysicsWorld::collider_count() const { return impl_->colliders; }
const std::vector<CollisionObject3D*>& PhysicsWorld::bodies() const { return impl_->bodies; }
std::uint64_t PhysicsWorld::generation() const { return impl_->generation; }

void PhysicsWorld::sync() {
  Impl& m = *impl_;
  if (!m.pending.empty()) {
    std::vector<Weak<CollisionObject3D>> pending;
    // The queue is emptied into a local vector, so a body queued while shapes are being placed
    // cannot disturb this loop and waits for the next sync.
    pending.swap(m.pending);
    for (auto& w : pending) {
      // The body may have been deleted or have left for another world since it was queued; both
      // cases are skipped.
      if (CollisionObject3D* b = w.get(); b && b->world() == this) b->place_shapes();
    }
  }
  for (CollisionObject3D* b : m.followers) {
    if (b->transform_version() != b->placed_version()) b->place_shapes();
  }
  // Many colliders were added since the tree was last balanced (a phase loading).
  if (m.inserted_since_optimize > 64) {
    m.broadphase.optimize();
    m.inserted_since_optimize = 0;
  }
}

namespace {
PhysicsHit make_hit(const vec3& from, const vec3& to, const btVector3& point, const btVector3& normal,
                    btScalar fraction, const btCollisionObject* object) {
  PhysicsHit h;
  h.point = from_bt(point);
  h.normal = glm::normalize(from_bt(normal));
  h.fraction = float(fraction);
  // The fraction scales the whole segment: 0.25 of a 10 m query is a distance of 2.5 m.
  h.distance = h.fraction * glm::length(to - from);
  h.body = body_of(object);
  h.shape = object->getUserIndex();
  return h;
}
}  // namespace

std::optional<PhysicsHit> PhysicsWorld::ray_cast(const vec3& from, const vec3& to, std::uint32_t mask,
                                                 Exclude exclude) {
  sync();
  btVector3 a = to_bt(from), b = to_bt(to);
  // Squared length, so segments shorter than about 1e-6 have no usable direction and count as a
  // miss, even when they start inside a collider.
  if ((b - a).length2() < 1e-12) return std::nullopt;
  RayCallback cb(a, b, mask, exclude);
  impl_->world.rayTest(a, b, cb);
  if (!cb.hasHit()) return std::nullopt;
  return make_hit(from, to, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction,
                  cb.m_collisionObject);
}

std::optional<PhysicsHit> PhysicsWorld::sphere_sweep(const vec3& from, const vec3& to, float radius,
                                                     std::uint32_t mask, Exclude exclude) {
  sync();
  btVector3 a = to_bt(from), b = to_bt(to);
  // A sweep that does not move reports nothing, even if the sphere already overlaps something
  // there.
  if ((b - a).length2() < 1e-12) return std::nullopt;
  btSphereShape sphere(radius);
  SweepCallback cb(a, b, mask, exclude);
  impl_->world.convexSweepTest(&sphere, bt_at(from), bt_at(to), cb);
  if (!cb.hasHit()) return std::nullopt;
  return make_hit(from, to, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction,
                  cb.m_hitCollisionObject);
}

namespace {
// Bullet calls addSingleResult per contact point; one deep enough sets hit, and later shallower
// ones do not clear it.
struct AnyContact : btCollisionWorld::ContactResultCallback {
  AnyContact(std::uint32_t mask, Exclude exclude) : mask(mask), exclude(exclude) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return passes(p, mask, exclude); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Negative distance is penetration. Resting contact does not count: -0.0005 is ignored, -0.002
    // is an overlap.
    if (cp.getDistance() < -1e-3f) hit = true;
    return 0;
  }
  std::uint32_t mask;
  Exclude exclude;
  bool hit = false;
};
}  // namespace

bool PhysicsWorld::capsule_overlaps(const vec3& centre, float radius, float height, std::uint32_t mask,
                                    Exclude exclude) {
  sync();
  // Bullet wants the height between the cap centres: a full height of 1.8 with radius 0.3 gives
  // 1.2. A height below the diameter becomes 0, which leaves a sphere.
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
  // The probe is not added to the world; contactTest takes it as it stands.
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(bt_at(centre));
  AnyContact cb(mask, exclude);
  impl_->world.contactTest(&probe, cb);
  return cb.hit;
}

std::optional<PhysicsHit> PhysicsWorld::ground_probe(const vec3& from, float depth, std::uint32_t mask,
                                                     Exclude exclude) {
  // A depth of zero makes an empty segment, which ray_cast reports as a miss.
  return ray_cast(from, from - vec3(0.0f, depth, 0.0f), mask, exclude);
}

}  // namespace lum
