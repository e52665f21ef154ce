/*
 * Keeps a node's colliders as Bullet collision objects. add_shape builds a slot with its shape and
 * static object, enter_tree places the slots and adds them to the node's PhysicsWorld, and
 * exit_tree takes them out again. place() splits the combined body, collider and offset transform
 * into the rigid pose and the shape scaling that Bullet wants. Broadphase filters exist only while
 * an object is in the world, so apply_filter has to follow add_object. Layer, switch and placement
 * changes raise the world's generation so moving bodies notice. StaticBody3D supplies the shapes,
 * among them a height field whose samples Bullet reads straight from the slot.
 */
#include "engine/physics/collision_object.h"

#include <cassert>
#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace lum {

CollisionObject3D::CollisionObject3D(std::string name) : Node3D(std::move(name)) {}

// The weak world pointer covers either order of destruction: once the world is gone there is
// nothing left to remove from.
CollisionObject3D::~CollisionObject3D() {
  // Normally exit_tree has already taken the colliders out of the world.
  if (PhysicsWorld* w = world_.get()) {
    for (auto& s : shapes_) {
      if (s->in_world) w->impl().remove_object(s->object.get());
    }
  }
}

void CollisionObject3D::enter_tree() {
  PhysicsWorld* w = PhysicsWorld::of(this);
  world_.reset(w);
  // Without a world the slots simply stay outside, and the setters then change nothing but the
  // stored values.
  if (!w) return;
  auto& m = w->impl();
  m.bodies.push_back(this);
  if (follow_) m.followers.push_back(this);
  // Placed lazily: a node is often moved right after it enters (reparenting does exactly that).
  placed_version_ = ~std::uint64_t(0);
  // Poses come before add_object, so the objects enter the broadphase with bounds at the right
  // spot.
  place_shapes();
  for (auto& s : shapes_) {
    m.add_object(s->object.get());
    s->in_world = true;
    apply_filter(*s);
  }
  m.pending.emplace_back(this);
}

void CollisionObject3D::exit_tree() {
  PhysicsWorld* w = world_.get();
  if (!w) return;
  auto& m = w->impl();
  for (auto& s : shapes_) {
    if (s->in_world) m.remove_object(s->object.get());
    // Clearing the flag keeps a later re-entry or the destructor from treating the object as still
    // registered.
    s->in_world = false;
  }
  std::erase(m.bodies, this);
  std::erase(m.followers, this);
  world_.reset();
}

// Writes the group and mask straight into the broadphase proxy. An object outside the world has no
// proxy, so the call does nothing then and enter_tree repeats it after adding.
void CollisionObject3D::apply_filter(Slot& s) {
  btBroadphaseProxy* p = s.object->getBroadphaseHandle();
  if (!p) return;
  bool on = !disabled_ && !s.disabled;
  // A switched-off collider stays in the world with group 0, which shares no bit with any mask, so
  // switching needs no removal and re-adding.
  p->m_collisionFilterGroup = int(on ? layer_ : 0u);
  p->m_collisionFilterMask = int(mask_);
}

void CollisionObject3D::set_collision_layer(std::uint32_t layer) {
  // An unchanged layer leaves the generation alone, so moving bodies are not told of a change that
  // did not happen.
  if (layer == layer_) return;
  layer_ = layer;
  for (auto& s : shapes_) apply_filter(*s);
  if (PhysicsWorld* w = world_.get()) ++w->impl().generation;
}

// The slots' own flags are left untouched: a collider that was off by itself is still off after
// the body goes off and on again.
void CollisionObject3D::set_disabled(bool off) {
  if (off == disabled_) return;
  disabled_ = off;
  for (auto& s : shapes_) apply_filter(*s);
  if (PhysicsWorld* w = world_.get()) ++w->impl().generation;
}

// Outside a world only the flag changes, and enter_tree reads it later. The early return also
// keeps the body from being listed twice among the followers. Nothing is placed here.
void CollisionObject3D::set_follow(bool on) {
  if (on == follow_) return;
  follow_ = on;
  if (PhysicsWorld* w = world_.get()) {
    auto& f = w->impl().followers;
    if (on) {
      f.push_back(this);
    } else {
      std::erase(f, this);
    }
  }
}

void CollisionObject3D::refresh_transform() { place_shapes(); }

// A negative index turns into a huge size_t, so at() throws std::out_of_range for it as well.
ShapeKind CollisionObject3D::shape_kind(int i) const { return shapes_.at(std::size_t(i))->kind; }

void CollisionObject3D::set_shape_disabled(int i, bool off) {
  if (i < 0 || std::size_t(i) >= shapes_.size()) return;
  Slot& s = *shapes_[std::size_t(i)];
  if (s.disabled == off) return;
  s.disabled = off;
  apply_filter(s);
  if (PhysicsWorld* w = world_.get()) ++w->impl().generation;
}

bool CollisionObject3D::is_shape_disabled(int i) const { return shapes_.at(std::size_t(i))->disabled; }

void CollisionObject3D::set_all_shapes_disabled(bool off) {
  for (std::size_t i = 0; i < shapes_.size(); ++i) set_shape_disabled(int(i), off);
}

const Transform3D& CollisionObject3D::shape_transform(int i) const { return shapes_.at(std::size_t(i))->local; }

void CollisionObject3D::set_shape_transform(int i, const Transform3D& local) {
  if (i < 0 || std::size_t(i) >= shapes_.size()) return;
  shapes_[std::size_t(i)]->local = local;
  // Outside the world the new transform just waits in the slot, since enter_tree places everything
  // anyway. Inside, all the body's colliders are placed again and the generation goes up.
  if (world_.get()) place_shapes();
}

const btCollisionObject* CollisionObject3D::bt_object(int i) const { return shapes_.at(std::size_t(i))->object.get(); }
btCollisionShape* CollisionObject3D::bt_shape(int i) const { return shapes_.at(std::size_t(i))->shape.get(); }

// Repeats the upright rule of place() but leaves out the slot's offset, so a height field reports
// the grid's centre at height 0 and not Bullet's raised centre.
ShapeInfo CollisionObject3D::shape_info(int i) const {
  const Slot& s = *shapes_.at(std::size_t(i));
  ShapeInfo info;
  info.kind = s.kind;
  Transform3D body = global_transform();
  if (upright_) body = Transform3D(mat3(1.0f), body.origin);
  info.global = body * s.local;
  info.extents = s.extents;
  info.enabled = !disabled_ && !s.disabled;
  info.layer = layer_;
  return info;
}

int CollisionObject3D::add_shape(std::unique_ptr<btCollisionShape> shape, ShapeKind kind, const Transform3D& local,
                                 const vec3& extents, const std::function<void(Slot&)>& prepare) {
  auto s = std::make_unique<Slot>();
  s->kind = kind;
  s->local = local;
  s->extents = extents;
  s->shape = std::move(shape);
  s->object = std::make_unique<btCollisionObject>();
  s->object->setCollisionShape(s->shape.get());
  s->object->setUserPointer(this);
  // The user pointer and index lead from a hit back to the body and collider. The index is the
  // position the slot is about to take, so it is read before push_back.
  s->object->setUserIndex(int(shapes_.size()));
  s->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  // Runs before placing because it may swap the shape, as add_height_field does with its empty
  // one.
  if (prepare) prepare(*s);
  // The slot lives on the heap, so this reference survives the push_back that moves its owner into
  // the vector.
  Slot& ref = *s;
  shapes_.push_back(std::move(s));
  if (PhysicsWorld* w = world_.get()) {
    place(ref, global_transform());
    w->impl().add_object(ref.object.get());
    ref.in_world = true;
    apply_filter(ref);
  }
  return int(shapes_.size()) - 1;
}

void CollisionObject3D::replace_shape(int i, std::unique_ptr<btCollisionShape> shape, const Transform3D& offset) {
  Slot& s = *shapes_.at(std::size_t(i));
  PhysicsWorld* w = world_.get();
  // The broadphase must forget the old shape's bounds before it goes.
  if (s.in_world) w->impl().remove_object(s.object.get());
  s.shape = std::move(shape);
  s.offset = offset;
  // The new shape is still unscaled. With the old scale kept here, place() could see no difference
  // and leave a scaled body's new shape at size 1.
  s.scale = vec3(1.0f);
  s.object->setCollisionShape(s.shape.get());
  // The pose is set before the object goes back in, so its new bounds are computed in the right
  // place.
  place(s, global_transform());
  if (s.in_world) {
    w->impl().add_object(s.object.get());
    apply_filter(s);
  }
}

void CollisionObject3D::place(Slot& s, const Transform3D& body_in) {
  Transform3D body = upright_ ? Transform3D(mat3(1.0f), body_in.origin) : body_in;
  // Read from the right: offset acts in the shape's own space, then the collider's transform, then
  // the body's.
  Transform3D t = body * s.local * s.offset;
  // Bullet wants a pure rotation: scale goes into the shape.
  vec3 scale(glm::length(t.basis[0]), glm::length(t.basis[1]), glm::length(t.basis[2]));
  mat3 rot = t.basis;
  // Dividing the columns by their lengths leaves the rotation. A column shrunk to almost nothing
  // gets the matching unit axis instead of a division by zero.
  for (int k = 0; k < 3; ++k) rot[k] = scale[k] > 1e-8f ? rot[k] / scale[k] : vec3(k == 0, k == 1, k == 2);
  // Height fields are never scaled, and TerrainShape relies on that when it turns metres into
  // cells. For the rest, the tolerance avoids rescaling over rounding noise.
  if (s.kind != ShapeKind::HeightField && glm::any(glm::greaterThan(glm::abs(scale - s.scale), vec3(1e-5f)))) {
    vec3 applied = scale;
    // Round shapes must stay round, so the largest axis wins: a scale of (1, 2, 1) doubles a
    // sphere, and (1, 3, 2) gives a cylinder (2, 3, 2).
    if (s.kind == ShapeKind::Sphere || s.kind == ShapeKind::Capsule) applied = vec3(std::max({scale.x, scale.y, scale.z}));
    if (s.kind == ShapeKind::Cylinder) applied.z = applied.x = std::max(scale.x, scale.z);
    s.shape->setLocalScaling(to_bt(applied));
    // Stores the raw scale, not the applied one. Otherwise (1, 2, 1) would be compared with (2, 2,
    // 2) and the sphere rescaled on every placement.
    s.scale = scale;
  }
  s.object->setWorldTransform(to_bt(Transform3D(rot, t.origin)));
}

void CollisionObject3D::place_shapes(bool announce) {
  PhysicsWorld* w = world_.get();
  const Transform3D& g = global_transform();
  for (auto& s : shapes_) {
    place(*s, g);
    // Bullet keeps the bounds apart from the pose, so without this queries would look for the
    // collider where it used to be.
    if (w && s->in_world) w->impl().world.updateSingleAabb(s->object.get());
  }
  // Records which version of the node's transform the colliders now match.
  placed_version_ = transform_version();
  if (w && announce) ++w->impl().generation;
}

// --- StaticBody3D

StaticBody3D::StaticBody3D(std::string name) : CollisionObject3D(std::move(name)) {}

int StaticBody3D::add_box(const vec3& center, const vec3& size, float tilt_degrees) {
  return add_box(Transform3D(rot_x(deg_to_rad(tilt_degrees)), center), size);
}

int StaticBody3D::add_box(const Transform3D& local, const vec3& size) {
  // Bullet takes half sizes. The floor keeps a flat box solid: a size of 0 gives a half size of
  // 0.001, while the extents still report the size asked for.
  vec3 half = glm::max(size * 0.5f, vec3(1e-3f));
  auto shape = std::make_unique<btBoxShape>(to_bt(half));
  return add_shape(std::move(shape), ShapeKind::Box, local, size);
}

void StaticBody3D::add_boxes(std::span<const BoxEntry> boxes) {
  for (const BoxEntry& b : boxes) add_box(b.center, b.size, b.tilt_degrees);
}

int StaticBody3D::add_cylinder(const vec3& center, float radius, float height) {
  auto shape = std::make_unique<btCylinderShape>(btVector3(radius, height * 0.5f, radius));
  return add_shape(std::move(shape), ShapeKind::Cylinder, Transform3D(mat3(1.0f), center), vec3(radius, height, 0.0f));
}

int StaticBody3D::add_sphere(const vec3& center, float radius) {
  auto shape = std::make_unique<btSphereShape>(radius);
  return add_shape(std::move(shape), ShapeKind::Sphere, Transform3D(mat3(1.0f), center), vec3(radius, 0.0f, 0.0f));
}

namespace {
// Bullet's own triangle walk widens every query by a whole cell on each side, which quadruples
// the triangles a capsule sweep must test; this one visits only the cells under the box, and
// skips cells wholly above or below it. The triangles are split as Bullet's ray test splits them.
class TerrainShape : public btHeightfieldTerrainShape {
 public:
  using btHeightfieldTerrainShape::btHeightfieldTerrainShape;

  void processAllTriangles(btTriangleCallback* callback, const btVector3& lo, const btVector3& hi) const override {
    // The grid is centred on the origin with cells 1 m wide, so adding half its width turns a
    // coordinate into a sample index. With 5 samples hw is 2: a box from x = -0.5 to 0.7 gives x0
    // = 1 and x1 = 3, so cells 1 and 2 are visited. A box beside the grid gives an empty range.
    const btScalar hw = m_width * btScalar(0.5), hl = m_length * btScalar(0.5);
    int x0 = std::max(0, int(std::floor(lo.x() + hw)));
    int x1 = std::min(m_heightStickWidth - 1, int(std::ceil(hi.x() + hw)));
    int z0 = std::max(0, int(std::floor(lo.z() + hl)));
    int z1 = std::min(m_heightStickLength - 1, int(std::ceil(hi.z() + hl)));
    btVector3 v[4], tri[3];
    for (int z = z0; z < z1; ++z) {
      for (int x = x0; x < x1; ++x) {
        getVertex(x, z, v[0]);
        getVertex(x + 1, z, v[1]);
        getVertex(x, z + 1, v[2]);
        getVertex(x + 1, z + 1, v[3]);
        btScalar ymin = std::min({v[0].y(), v[1].y(), v[2].y(), v[3].y()});
        btScalar ymax = std::max({v[0].y(), v[1].y(), v[2].y(), v[3].y()});
        // The vertices and the box are both measured from the middle of the height range, so they
        // compare directly.
        if (ymin > hi.y() || ymax < lo.y()) continue;
        // The two triangles share the diagonal from v[1] to v[2], and both are wound so that their
        // normals point up.
        tri[0] = v[0];
        tri[1] = v[2];
        tri[2] = v[1];
        callback->processTriangle(tri, 2 * x, z);
        tri[0] = v[1];
        tri[1] = v[2];
        tri[2] = v[3];
        callback->processTriangle(tri, 2 * x + 1, z);
      }
    }
  }
};

// Bullet centres the grid on the middle of its height range: the collider is raised by that
// middle so that a sample's height stays its height in the body's space.
std::unique_ptr<TerrainShape> make_height_field(int w, int d, const std::vector<float>& h,
                                                             Transform3D* offset) {
  // The shape keeps a pointer to the samples in h, so that vector must outlive it and must not
  // reallocate.
  float lo = 0.0f, hi = 0.0f;
  if (!h.empty()) {
    auto [a, b] = std::minmax_element(h.begin(), h.end());
    lo = *a;
    hi = *b;
  }
  // Gives a flat grid some height range. If all samples are 5, the range is 5 to 5.001 and the
  // offset 5.0005; Bullet puts the samples at -0.0005 and the offset brings them back to 5.
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;
  auto shape = std::make_unique<TerrainShape>(w, d, h.data(), btScalar(lo), btScalar(hi), 1, false);
  // Long rays (the click ray over the terrain) walk coarse chunks first.
  shape->buildAccelerator();
  *offset = Transform3D(mat3(1.0f), vec3(0.0f, (lo + hi) * 0.5f, 0.0f));
  return shape;
}
}  // namespace

int StaticBody3D::add_height_field(int width, int depth, std::vector<float> heights) {
  // Bullet needs at least one cell; a smaller grid gives no collider.
  if (width < 2 || depth < 2) return -1;
  heights.resize(std::size_t(width) * std::size_t(depth), 0.0f);
  // The samples live in the slot; Bullet reads them in place.
  return add_shape(std::make_unique<btEmptyShape>(), ShapeKind::HeightField, Transform3D(),
                   vec3(float(width - 1), 0.0f, float(depth - 1)), [&](Slot& s) {
                     // The move comes first because make_height_field takes a pointer into the
                     // slot's vector. The empty shape was only a placeholder until here.
                     s.heights = std::move(heights);
                     s.hf_width = width;
                     s.hf_depth = depth;
                     s.shape = make_height_field(width, depth, s.heights, &s.offset);
                     s.object->setCollisionShape(s.shape.get());
                   });
}

void StaticBody3D::set_height_field_heights(int i, std::span<const float> heights) {
  if (i < 0 || std::size_t(i) >= shapes_.size()) return;
  Slot& s = *shapes_[std::size_t(i)];
  if (s.kind != ShapeKind::HeightField) return;
  // Copies in place without resizing, so the pointer held by the current shape stays valid. Extra
  // heights are ignored and a short span leaves the rest as it was: 6 values for a 3 x 3 grid
  // change the first two rows.
  std::size_t n = std::min(heights.size(), s.heights.size());
  std::copy(heights.begin(), heights.begin() + std::ptrdiff_t(n), s.heights.begin());
  // The height range (and with it Bullet's centring) may have changed: rebuild the shape.
  Transform3D offset;
  auto shape = make_height_field(s.hf_width, s.hf_depth, s.heights, &offset);
  replace_shape(i, std::move(shape), offset);
}

}  // namespace lum
