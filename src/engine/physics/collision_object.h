#pragma once
// Nodes that own colliders. Every collider is its own Bullet collision object, so each can be
// switched on and off on its own and every hit names the body and the collider it struck.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/object.h"

class btCollisionObject;
class btCollisionShape;

namespace lum {

class PhysicsWorld;

// Colliders that only the camera's arm meets (tree crowns): nothing walks on or clicks them.
inline constexpr std::uint32_t CAMERA_ONLY_LAYER = 8;

enum class ShapeKind { Box, Cylinder, Sphere, Capsule, HeightField };

// One collider as the debug view and tests see it.
struct ShapeInfo {
  ShapeKind kind = ShapeKind::Box;
  Transform3D global;    // where the shape's centre is (height fields: the grid's centre at height 0)
  vec3 extents{0.0f};    // box: full size; cylinder and capsule: (radius, full height, 0); sphere: (radius, 0, 0)
  bool enabled = true;   // body and collider both switched on
  std::uint32_t layer = 0;
};

class CollisionObject3D : public Node3D {
 public:
  explicit CollisionObject3D(std::string name = "CollisionObject3D");
  ~CollisionObject3D() override;

  std::uint32_t collision_layer() const { return layer_; }
  void set_collision_layer(std::uint32_t layer);
  std::uint32_t collision_mask() const { return mask_; }
  void set_collision_mask(std::uint32_t mask) { mask_ = mask; }

  // Switches every collider of the body off (or back on) without forgetting their own flags.
  void set_disabled(bool off);
  bool is_disabled() const { return disabled_; }

  // Following bodies keep their colliders on the node while it moves or is reparented; others
  // are placed once when they enter the tree (and by refresh_transform).
  void set_follow(bool on);
  bool follows() const { return follow_; }
  void refresh_transform();

  std::size_t shape_count() const { return shapes_.size(); }
  // Changes by a collider index that does not exist do nothing; queries want a valid one.
  ShapeKind shape_kind(int i) const;
  void set_shape_disabled(int i, bool off);
  bool is_shape_disabled(int i) const;
  void set_all_shapes_disabled(bool off);
  ShapeInfo shape_info(int i) const;
  // The collider's transform in the body's space.
  const Transform3D& shape_transform(int i) const;
  void set_shape_transform(int i, const Transform3D& local);

  PhysicsWorld* world() const { return world_.get(); }
  const btCollisionObject* bt_object(int i) const;

 protected:
  struct Slot;
  // `prepare` runs on the new slot before it is placed and enters the world.
  int add_shape(std::unique_ptr<btCollisionShape> shape, ShapeKind kind, const Transform3D& local,
                const vec3& extents, const std::function<void(Slot&)>& prepare = {});
  btCollisionShape* bt_shape(int i) const;
  void replace_shape(int i, std::unique_ptr<btCollisionShape> shape, const Transform3D& offset);
  // Upright bodies ignore the node's rotation and scale (characters stay standing when seated).
  void set_upright(bool on) { upright_ = on; }
  // Places the colliders at the node's transform now. `announce` tells moving bodies that the
  // world changed (a character moving itself need not).
  void place_shapes(bool announce = true);
  std::uint64_t placed_version() const { return placed_version_; }

  void enter_tree() override;
  void exit_tree() override;

  std::vector<std::unique_ptr<Slot>> shapes_;

 private:
  friend class PhysicsWorld;
  void apply_filter(Slot& s);
  void place(Slot& s, const Transform3D& body);

  Weak<PhysicsWorld> world_;
  std::uint32_t layer_ = 1;
  std::uint32_t mask_ = 1;
  std::uint64_t placed_version_ = ~std::uint64_t(0);
  bool disabled_ = false;
  bool follow_ = false;
  bool upright_ = false;
};

// One collision box given in the body's space: centre, full size, a value nothing reads, and a
// tilt in degrees about the box's own x axis (a positive tilt lowers its +z end).
struct BoxEntry {
  vec3 center{0.0f};
  vec3 size{1.0f};
  float unused = 0.0f;
  float tilt_degrees = 0.0f;
};

class StaticBody3D : public CollisionObject3D {
 public:
  explicit StaticBody3D(std::string name = "StaticBody3D");

  int add_box(const vec3& center, const vec3& size, float tilt_degrees = 0.0f);
  int add_box(const Transform3D& local, const vec3& size);
  void add_boxes(std::span<const BoxEntry> boxes);
  // Upright cylinder and sphere around their centres.
  int add_cylinder(const vec3& center, float radius, float height);
  int add_sphere(const vec3& center, float radius);
  // A grid of width x depth heights 1 m apart, centred on the body: sample (ix, iz) lies at
  // (ix - (width-1)/2, heights[iz*width + ix], iz - (depth-1)/2) in the body's space. Missing
  // heights count as 0; a grid narrower than 2 x 2 adds nothing and gives -1.
  int add_height_field(int width, int depth, std::vector<float> heights);
  // New heights for a height field (same grid size), after the terrain was edited.
  void set_height_field_heights(int shape, std::span<const float> heights);
};

}  // namespace lum
