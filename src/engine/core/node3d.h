#pragma once
// A node with a transform: position, rotation (Euler angles applied z, x, then y) and scale,
// relative to the nearest Node3D ancestor. The global transform is cached and refreshed lazily.

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace lum {

class Node3D : public Node {
 public:
  explicit Node3D(std::string name = "Node3D") : Node(std::move(name)) {}

  // --- local
  const vec3& position() const { return position_; }
  void set_position(const vec3& p);
  const vec3& rotation() const { return rotation_; }  // radians
  void set_rotation(const vec3& r);
  vec3 rotation_degrees() const;
  void set_rotation_degrees(const vec3& d);
  const vec3& scale() const { return scale_; }
  void set_scale(const vec3& s);
  void set_scale(float s) { set_scale(vec3(s)); }
  // Yaw about +y (0 faces +z).
  void set_yaw(float radians);
  float yaw() const { return rotation_.y; }

  Transform3D transform() const;
  void set_transform(const Transform3D& t);
  mat3 basis() const;

  // --- global
  const Transform3D& global_transform() const;
  void set_global_transform(const Transform3D& t);
  vec3 global_position() const { return global_transform().origin; }
  void set_global_position(const vec3& p);
  vec3 to_global(const vec3& local) const { return global_transform().xform(local); }
  vec3 to_local(const vec3& global) const { return global_transform().affine_inverse().xform(global); }

  // Turns so that -z points at the target (as cameras look).
  void look_at(const vec3& target, const vec3& up = vec3(0, 1, 0));
  void translate(const vec3& d) { set_position(position_ + d); }
  void rotate_y(float radians) { set_rotation(rotation_ + vec3(0, radians, 0)); }

  // Keeps the global transform across the move.
  void reparent(Node* new_parent) override;

  // The nearest Node3D ancestor, or null.
  Node3D* parent_3d() const;

  // Bumped whenever the global transform may have changed (for systems that poll).
  std::uint64_t transform_version() const { return version_; }

 protected:
  void on_parent_changed() override { invalidate(); }
  virtual void on_transform_changed() {}

 private:
  void invalidate();

  vec3 position_{0.0f};
  vec3 rotation_{0.0f};
  vec3 scale_{1.0f};
  mutable Transform3D global_;
  mutable bool global_dirty_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace lum
