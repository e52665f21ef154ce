#include "engine/physics/character_body.h"

#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace lum {

namespace {
// Gap kept between the capsule and what it touches, so the next sweep starts free.
constexpr float SKIN = 0.004f;
constexpr float TINY = 1e-6f;
constexpr int RECOVERY_PASSES = 4;
constexpr int RECOVERY_ROUNDS = 3;
constexpr float MIN_STEP_REACH = 0.02f;

vec3 flat(const vec3& v) { return {v.x, 0.0f, v.z}; }

// Removes the part of v that goes into the plane of n.
vec3 slide(const vec3& v, const vec3& n) {
  float d = glm::dot(v, n);
  return d < 0.0f ? v - n * d : v;
}
}  // namespace

struct CharacterBody3D::Sweep {
  bool hit = false;
  float travel = 0.0f;  // how far the feet may go, the skin kept
  vec3 normal{0.0f};
  vec3 point{0.0f};
  CollisionObject3D* body = nullptr;
  int shape = -1;
};

CharacterBody3D::CharacterBody3D(std::string name) : CollisionObject3D(std::move(name)) {
  set_upright(true);
  set_follow(true);
  set_collision_layer(1);
  set_collision_mask(1);
  set_capsule(radius_, height_, center_);
}

void CharacterBody3D::set_capsule(float radius, float height, const vec3& center) {
  radius_ = std::max(radius, 0.01f);
  height_ = std::max(height, 2.0f * radius_);
  center_ = center;
  auto shape = std::make_unique<btCapsuleShape>(radius_, height_ - 2.0f * radius_);
  Transform3D local(mat3(1.0f), center_);
  vec3 ext(radius_, height_, 0.0f);
  if (shape_count() == 0) {
    add_shape(std::move(shape), ShapeKind::Capsule, local, ext);
  } else {
    shapes_[0]->local = local;
    shapes_[0]->extents = ext;
    replace_shape(0, std::move(shape), Transform3D());
  }
}

bool CharacterBody3D::walkable(const vec3& n) const { return n.y >= std::cos(floor_max_angle) - 1e-3f; }

CharacterBody3D::Sweep CharacterBody3D::sweep(const vec3& feet, const vec3& motion) const {
  Sweep r;
  float len = glm::length(motion);
  if (len < TINY) return r;
  PhysicsWorld* w = world();
  vec3 a = feet + center_, b = a + motion;
  const CollisionObject3D* self = this;
  SweepCallback cb(to_bt(a), to_bt(b), collision_mask(), Exclude(&self, 1));
  w->impl().world.convexSweepTest(static_cast<btConvexShape*>(bt_shape(0)), bt_at(a), bt_at(b), cb);
  if (!cb.hasHit()) {
    r.travel = len;
    return r;
  }
  r.hit = true;
  r.normal = glm::normalize(from_bt(cb.m_hitNormalWorld));
  r.point = from_bt(cb.m_hitPointWorld);
  r.body = body_of(cb.m_hitCollisionObject);
  r.shape = cb.m_hitCollisionObject->getUserIndex();
  // Back off so that the gap along the normal is the skin, however slanted the approach.
  float along = float(cb.m_closestHitFraction) * len;
  float slant = std::max(-glm::dot(motion / len, r.normal), 0.05f);
  r.travel = std::clamp(along - SKIN / slant, 0.0f, len);
  return r;
}

CharacterBody3D::Contact CharacterBody3D::classify(const vec3& point, const vec3& n, const vec3& feet,
                                                   vec3* floor_n) const {
  if (walkable(n)) {
    *floor_n = n;
    return Contact::Floor;
  }
  if (-n.y >= std::cos(floor_max_angle) - 1e-3f) return Contact::Ceiling;
  // Resting on an edge: the contact is slanted, but right past it lies flat ground (a step's
  // top, a box's rim). Steep slopes have no such ground and stay walls.
  float low_center = feet.y + center_.y - (height_ * 0.5f - radius_);
  if (n.y > 0.2f && point.y < low_center) {
    vec3 inward = flat(-n);
    float l = glm::length(inward);
    if (l > TINY) {
      vec3 from = point + inward / l * 0.02f + vec3(0.0f, 0.05f, 0.0f);
      const CollisionObject3D* self = this;
      btVector3 a = to_bt(from), b = to_bt(from - vec3(0.0f, 0.1f, 0.0f));
      RayCallback cb(a, b, collision_mask(), Exclude(&self, 1));
      world()->impl().world.rayTest(a, b, cb);
      if (cb.hasHit()) {
        vec3 gn = glm::normalize(from_bt(cb.m_hitNormalWorld));
        if (walkable(gn)) {
          *floor_n = gn;
          return Contact::Floor;
        }
      }
    }
  }
  return Contact::Wall;
}

std::optional<vec3> CharacterBody3D::ground_under(const vec3& feet, float depth) const {
  const CollisionObject3D* self = this;
  btVector3 a = to_bt(feet + vec3(0.0f, 0.05f, 0.0f)), b = to_bt(feet - vec3(0.0f, depth, 0.0f));
  RayCallback cb(a, b, collision_mask(), Exclude(&self, 1));
  world()->impl().world.rayTest(a, b, cb);
  if (!cb.hasHit()) return std::nullopt;
  vec3 n = glm::normalize(from_bt(cb.m_hitNormalWorld));
  if (!walkable(n)) return std::nullopt;
  return n;
}

bool CharacterBody3D::try_step_up(vec3& feet, const vec3& motion, vec3* floor_n) const {
  vec3 h = flat(motion);
  if (glm::length(h) < TINY) return false;
  Sweep up = sweep(feet, vec3(0.0f, max_step_height, 0.0f));
  float lift = up.hit ? up.travel : max_step_height;
  if (lift < 0.01f) return false;
  vec3 p = feet + vec3(0.0f, lift, 0.0f);
  // Reach at least a little over the edge, so that the last millimetres of a move that ended
  // against a riser still climb it.
  float reach = glm::length(h);
  h = h / reach * std::max(reach, MIN_STEP_REACH);
  Sweep fwd = sweep(p, h);
  if (fwd.travel < 1e-4f) return false;
  p += glm::normalize(h) * fwd.travel;
  Sweep down = sweep(p, vec3(0.0f, -(lift + SKIN), 0.0f));
  // Nothing under the raised capsule: a drop, not a step; let the plain slide handle it.
  if (!down.hit) return false;
  vec3 n;
  if (classify(down.point, down.normal, p - vec3(0.0f, down.travel, 0.0f), &n) != Contact::Floor) return false;
  p.y -= down.travel;
  if (p.y <= feet.y + 1e-4f) return false;
  feet = p;
  *floor_n = n;
  return true;
}

namespace {
struct DeepestContact : btCollisionWorld::ContactResultCallback {
  DeepestContact(const btCollisionObject* self, std::uint32_t mask) : self(self), mask(mask) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (p->m_clientObject == self) return false;
    const CollisionObject3D* me = body_of(self);
    return passes(p, mask, Exclude(&me, 1));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = float(cp.getDistance());
    if (d < depth) {
      depth = d;
      // The normal on B points at A: out of the other collider when we are A.
      normal = from_bt(cp.m_normalWorldOnB);
      if (a->getCollisionObject() != self) normal = -normal;
    }
    return 0;
  }
  const btCollisionObject* self;
  std::uint32_t mask;
  float depth = -1e-3f;  // shallower contacts are just touching
  vec3 normal{0.0f};
};
}  // namespace

bool CharacterBody3D::lift_onto_terrain(vec3& feet) const {
  // Height fields are thin sheets: a capsule wholly under one touches nothing, and one partly
  // under it is pushed further down by the sheet's underside. A body whose feet are below the
  // terrain goes back on top of it (feet resting on a slope always lie above the point under them).
  const CollisionObject3D* self = this;
  btVector3 a = to_bt(feet + vec3(0.0f, 1000.0f, 0.0f)), b = to_bt(feet);
  RayCallback cb(a, b, collision_mask(), Exclude(&self, 1), true);
  world()->impl().world.rayTest(a, b, cb);
  if (!cb.hasHit()) return false;
  float ground = float(cb.m_hitPointWorld.y());
  if (ground <= feet.y + 0.01f) return false;
  feet.y = ground + SKIN;
  return true;
}

void CharacterBody3D::recover(vec3& feet, bool thorough) {
  PhysicsWorld* w = world();
  auto& m = w->impl();
  btCollisionObject* me = shapes_[0]->object.get();
  // Pushing out of one collider can push into another, or under the terrain: a few rounds of
  // terrain check and push-out passes, until a round moves nothing.
  for (int round = 0; round < RECOVERY_ROUNDS; ++round) {
    bool moved = thorough && lift_onto_terrain(feet);
    for (int pass = 0; pass < RECOVERY_PASSES; ++pass) {
      me->setWorldTransform(bt_at(feet + center_));
      DeepestContact cb(me, collision_mask());
      m.world.contactTest(me, cb);
      if (cb.depth >= -1e-3f || glm::dot(cb.normal, cb.normal) < 0.5f) break;
      feet += cb.normal * (-cb.depth + SKIN);
      moved = true;
    }
    if (!moved || !thorough) break;
  }
  if (thorough && lift_onto_terrain(feet)) me->setWorldTransform(bt_at(feet + center_));
}

bool CharacterBody3D::move_and_slide(double dt) {
  const vec3 start = global_position();
  vec3 feet = start;
  const bool was_on_floor = on_floor_;
  const vec3 last_floor_normal = floor_normal_;
  on_floor_ = on_wall_ = on_ceiling_ = false;
  collisions_.clear();
  PhysicsWorld* w = world();
  bool solid = w && !is_disabled() && !is_shape_disabled(0);
  if (!solid || dt <= 0.0) {
    feet += velocity * float(dt);
    if (feet != start) set_global_position(feet);
    if (w) place_shapes(false);
    real_velocity_ = dt > 0.0 ? (feet - start) / float(dt) : vec3(0.0f);
    return false;
  }
  // Moved by someone else since the last move (teleported), or the world changed around us.
  bool moved_away = transform_version() != placed_version();
  w->sync();
  bool changed = w->generation() != seen_generation_;
  // Overlaps come only from a change of the world, from being put somewhere, or from other
  // moving bodies that ignore this one walking into it.
  if (moved_away || changed || touched_mover_) recover(feet, moved_away || changed);

  vec3 motion = velocity * float(dt);
  // Walking on: go along the floor's plane from the start, so that slopes cost no extra sweep.
  if (was_on_floor && velocity.y <= 0.0f && last_floor_normal.y > 0.05f) {
    const vec3& n = last_floor_normal;
    motion.y = -(motion.x * n.x + motion.z * n.z) / n.y;
  }
  bool stepped = false;
  for (int i = 0; i < max_slides && glm::length(motion) > TINY; ++i) {
    Sweep s = sweep(feet, motion);
    float len = glm::length(motion);
    if (!s.hit) {
      feet += motion;
      break;
    }
    feet += motion / len * s.travel;
    vec3 left = motion * (1.0f - s.travel / len);
    collisions_.push_back({s.point, s.normal, s.body, s.shape});
    vec3 fn;
    Contact c = classify(s.point, s.normal, feet, &fn);
    if (c == Contact::Floor) {
      on_floor_ = true;
      floor_normal_ = fn;
      if (velocity.y < 0.0f) velocity.y = 0.0f;
      // Across a floor only the horizontal part goes on, carried along the slope so that
      // walking uphill keeps its pace and landing does not slide downhill.
      vec3 h = flat(left);
      const vec3& n = s.normal;
      left = n.y > 0.05f ? vec3(h.x, -(h.x * n.x + h.z * n.z) / n.y, h.z) : slide(left, n);
    } else if (c == Contact::Wall) {
      on_wall_ = true;
      wall_normal_ = s.normal;
      bool grounded = on_floor_ || was_on_floor;
      if (grounded && !stepped && max_step_height > 0.0f) {
        vec3 stepped_feet = feet;
        if (try_step_up(stepped_feet, left, &fn)) {
          stepped = true;
          feet = stepped_feet;
          on_floor_ = true;
          on_wall_ = false;
          floor_normal_ = fn;
          left = vec3(0.0f, std::min(left.y, 0.0f), 0.0f);
          continue;
        }
      }
      // Walls block sideways only: pushing into a steep slope never lifts the body, while
      // falling against one slides down along it.
      vec3 nh = flat(s.normal);
      float l = glm::length(nh);
      nh = l > TINY ? nh / l : s.normal;
      vec3 down = left.y < 0.0f && !grounded ? slide(vec3(0.0f, left.y, 0.0f), s.normal) : vec3(0.0f, left.y, 0.0f);
      left = slide(flat(left), nh) + down;
      vec3 vh = slide(flat(velocity), nh);
      // A fall against a slope goes on along it, slower by the slope's share.
      float vy = velocity.y < 0.0f && !grounded ? slide(vec3(0.0f, velocity.y, 0.0f), s.normal).y : velocity.y;
      velocity = vec3(vh.x, vy, vh.z);
    } else {
      on_ceiling_ = true;
      left = slide(left, s.normal);
      if (velocity.y > 0.0f) velocity.y = 0.0f;
    }
    motion = left;
  }

  if (!on_floor_ && was_on_floor && velocity.y <= 0.0f && floor_snap_length > 0.0f) {
    // Mostly the floor is right there: a short sweep finds it cheaply, the full length is
    // swept only when it does not.
    float near_drop = std::min(floor_snap_length, 0.05f) + SKIN;
    Sweep s = sweep(feet, vec3(0.0f, -near_drop, 0.0f));
    if (!s.hit && floor_snap_length + SKIN > near_drop) {
      s = sweep(feet, vec3(0.0f, -(floor_snap_length + SKIN), 0.0f));
    }
    vec3 fn;
    if (s.hit && classify(s.point, s.normal, feet - vec3(0.0f, s.travel, 0.0f), &fn) == Contact::Floor) {
      feet.y -= s.travel;
      on_floor_ = true;
      floor_normal_ = fn;
    } else if (s.hit && s.travel < 2.0f * SKIN) {
      // Standing at the foot of a steep slope, the sweep meets the slope first: the floor is
      // still right under the feet.
      if (auto g = ground_under(feet, 4.0f * SKIN)) {
        on_floor_ = true;
        floor_normal_ = *g;
      }
    }
  }
  if (!on_floor_) floor_normal_ = vec3(0.0f, 1.0f, 0.0f);

  if (feet != start) set_global_position(feet);
  place_shapes(false);
  seen_generation_ = w->generation();
  touched_mover_ = false;
  for (const SlideCollision& c : collisions_) {
    if (dynamic_cast<CharacterBody3D*>(c.body)) touched_mover_ = true;
  }
  real_velocity_ = (feet - start) / float(dt);
  // Held up by what it touched (wedged between slopes, say), the body keeps no more downward
  // speed than it really had: a fall that never happens must not keep gathering speed.
  if (!collisions_.empty() && velocity.y < 0.0f) velocity.y = std::max(velocity.y, std::min(real_velocity_.y, 0.0f));
  return !collisions_.empty();
}

}  // namespace lum
