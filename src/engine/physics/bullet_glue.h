#pragma once
// Internal to lum_physics: the Bullet objects behind PhysicsWorld and the collider slots.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"

namespace lum {

inline btVector3 to_bt(const vec3& v) { return {v.x, v.y, v.z}; }
inline vec3 from_bt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btTransform to_bt(const Transform3D& t) {
  // glm is column-major, btMatrix3x3 takes rows.
  const mat3& b = t.basis;
  btMatrix3x3 m(b[0][0], b[1][0], b[2][0], b[0][1], b[1][1], b[2][1], b[0][2], b[1][2], b[2][2]);
  return btTransform(m, to_bt(t.origin));
}
inline btTransform bt_at(const vec3& p) { return btTransform(btMatrix3x3::getIdentity(), to_bt(p)); }

struct CollisionObject3D::Slot {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  ShapeKind kind = ShapeKind::Box;
  Transform3D local;   // in the body's space
  Transform3D offset;  // within the collider (height fields: Bullet's centring)
  vec3 extents{0.0f};
  vec3 scale{1.0f};
  bool disabled = false;
  bool in_world = false;
  // Height fields keep their samples: Bullet reads them in place.
  std::vector<float> heights;
  int hf_width = 0, hf_depth = 0;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Nothing here simulates, so no pairs are ever kept.
  btNullPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<CollisionObject3D*> bodies;
  std::vector<CollisionObject3D*> followers;
  std::vector<Weak<CollisionObject3D>> pending;
  std::size_t colliders = 0;
  std::size_t inserted_since_optimize = 0;
  std::uint64_t generation = 1;

  void add_object(btCollisionObject* o);
  void remove_object(btCollisionObject* o);
};

inline CollisionObject3D* body_of(const btCollisionObject* o) {
  return static_cast<CollisionObject3D*>(o->getUserPointer());
}

// One-way filter: the collider's layer (0 while switched off) against the query's mask.
inline bool passes(const btBroadphaseProxy* p, std::uint32_t mask, Exclude exclude) {
  if ((std::uint32_t(p->m_collisionFilterGroup) & mask) == 0) return false;
  const CollisionObject3D* b = body_of(static_cast<const btCollisionObject*>(p->m_clientObject));
  return std::find(exclude.begin(), exclude.end(), b) == exclude.end();
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, std::uint32_t m, Exclude e, bool terrain_only = false)
      : ClosestRayResultCallback(a, b), mask(m), exclude(e), terrain_only(terrain_only) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!passes(p, mask, exclude)) return false;
    if (terrain_only) {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
    }
    return true;
  }
  std::uint32_t mask;
  Exclude exclude;
  bool terrain_only;
};

// Closest hit of a convex sweep, ignoring contacts that the motion leaves behind (a shape that
// starts touching a surface must be free to move away from it).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& a, const btVector3& b, std::uint32_t m, Exclude e)
      : ClosestConvexResultCallback(a, b), mask(m), exclude(e), dir((b - a).normalized()) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return passes(p, mask, exclude); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-4) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
  std::uint32_t mask;
  Exclude exclude;
  btVector3 dir;
};

}  // namespace lum
