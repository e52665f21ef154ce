/*
 * Stores position, rotation and scale, and derives matrices from them on demand. Changes to these
 * fields end in invalidate(), which marks the cached world transform stale here and passes the
 * call on to Node3D children; global_transform() rebuilds it at the next read. World-space setters
 * convert into the parent's space and then use the local ones.
 */
#include "engine/core/node3d.h"

namespace lum {

void Node3D::set_position(const vec3& p) {
  position_ = p;
  invalidate();
}

void Node3D::set_rotation(const vec3& r) {
  rotation_ = r;
  invalidate();
}

vec3 Node3D::rotation_degrees() const {
  return {rad_to_deg(rotation_.x), rad_to_deg(rotation_.y), rad_to_deg(rotation_.z)};
}

void Node3D::set_rotation_degrees(const vec3& d) {
  set_rotation({deg_to_rad(d.x), deg_to_rad(d.y), deg_to_rad(d.z)});
}

void Node3D::set_scale(const vec3& s) {
  scale_ = s;
  invalidate();
}

void Node3D::set_yaw(float radians) {
  rotation_.y = radians;
  invalidate();
}

mat3 Node3D::basis() const {
  mat3 r = basis_from_euler(rotation_);
  // Scaling the columns applies scale before rotation, so it acts along the node's own axes.
  r[0] *= scale_.x;
  r[1] *= scale_.y;
  r[2] *= scale_.z;
  return r;
}

Transform3D Node3D::transform() const { return {basis(), position_}; }

void Node3D::set_transform(const Transform3D& t) {
  position_ = t.origin;
  vec3 s(glm::length(t.basis[0]), glm::length(t.basis[1]), glm::length(t.basis[2]));
  // A mirrored basis keeps its mirror in the x scale.
  if (glm::determinant(t.basis) < 0) s.x = -s.x;
  mat3 r = t.basis;
  // Dividing by the negative x scale leaves a proper rotation: a first column of (-2, 0, 0) beside
  // unit y and z gives scale x = -2 and column (1, 0, 0). A zero scale gives a zero column, not a
  // division by zero.
  for (int i = 0; i < 3; ++i) r[i] = s[i] != 0 ? r[i] / s[i] : vec3(0);
  scale_ = s;
  rotation_ = euler_from_basis(r);
  invalidate();
}

Node3D* Node3D::parent_3d() const { return dynamic_cast<Node3D*>(parent()); }

const Transform3D& Node3D::global_transform() const {
  if (global_dirty_) {
    Transform3D local = transform();
    Node3D* p = parent_3d();
    // The parent refreshes itself first, so a node turns clean only after its parent has.
    global_ = p ? p->global_transform() * local : local;
    global_dirty_ = false;
  }
  return global_;
}

void Node3D::set_global_transform(const Transform3D& t) {
  Node3D* p = parent_3d();
  set_transform(p ? p->global_transform().affine_inverse() * t : t);
}

void Node3D::set_global_position(const vec3& g) {
  Node3D* p = parent_3d();
  set_position(p ? p->global_transform().affine_inverse().xform(g) : g);
}

void Node3D::look_at(const vec3& target, const vec3& up) {
  Transform3D g = global_transform();
  vec3 s = scale_;
  Transform3D t = Transform3D::looking_at(g.origin, target, up);
  t.basis[0] *= s.x;
  t.basis[1] *= s.y;
  t.basis[2] *= s.z;
  set_global_transform(t);
}

void Node3D::reparent(Node* new_parent) {
  // A copy, since the move can make the cached value change.
  Transform3D g = global_transform();
  Node* before = parent();
  Node::reparent(new_parent);
  if (parent() != before) set_global_transform(g);
}

void Node3D::invalidate() {
  ++version_;
  on_transform_changed();
  if (global_dirty_) {
    // Descendants are already dirty (the flag is only cleared top-down).
    return;
  }
  global_dirty_ = true;
  for (const auto& c : children()) {
    if (auto* c3 = dynamic_cast<Node3D*>(c.get())) c3->invalidate();
  }
}

}  // namespace lum
