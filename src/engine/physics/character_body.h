#pragma once
// A kinematic capsule that moves by sweeps: it slides along what it hits, stands on floors up
// to a maximum angle, steps up small ledges, snaps down to the floor, and works itself out of
// colliders that appear around it or into which it was teleported.

#include <optional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object.h"

namespace lum {

struct SlideCollision {
  vec3 point{0.0f};
  vec3 normal{0.0f};
  CollisionObject3D* body = nullptr;
  int shape = -1;
};

class CharacterBody3D : public CollisionObject3D {
 public:
  explicit CharacterBody3D(std::string name = "CharacterBody3D");

  // Capsule of full height `height` (caps included); its centre sits at `center` in the
  // body's space (rotation is ignored: the capsule always stands upright).
  void set_capsule(float radius, float height, const vec3& center);
  float capsule_radius() const { return radius_; }
  float capsule_height() const { return height_; }
  const vec3& capsule_center() const { return center_; }

  vec3 velocity{0.0f};
  float floor_max_angle = deg_to_rad(50.0f);
  float floor_snap_length = 0.1f;
  float max_step_height = 0.35f;
  int max_slides = 4;

  // Moves by velocity * dt and leaves in `velocity` what remains of it after the slides.
  // Returns whether it touched anything.
  bool move_and_slide(double dt = SceneTree::PHYSICS_DT);
  bool move_and_slide(const vec3& v, double dt = SceneTree::PHYSICS_DT) {
    velocity = v;
    return move_and_slide(dt);
  }

  bool is_on_floor() const { return on_floor_; }
  bool is_on_wall() const { return on_wall_; }
  bool is_on_ceiling() const { return on_ceiling_; }
  const vec3& floor_normal() const { return floor_normal_; }
  const vec3& wall_normal() const { return wall_normal_; }
  // What the body really moved in the last call, per second.
  const vec3& real_velocity() const { return real_velocity_; }
  const std::vector<SlideCollision>& slide_collisions() const { return collisions_; }

 private:
  struct Sweep;
  enum class Contact { Floor, Wall, Ceiling };
  Sweep sweep(const vec3& feet, const vec3& motion) const;
  Contact classify(const vec3& point, const vec3& normal, const vec3& feet, vec3* floor_n) const;
  bool walkable(const vec3& n) const;
  std::optional<vec3> ground_under(const vec3& feet, float depth) const;
  bool try_step_up(vec3& feet, const vec3& motion, vec3* floor_n) const;
  bool lift_onto_terrain(vec3& feet) const;
  void recover(vec3& feet, bool thorough);

  float radius_ = 0.35f;
  float height_ = 1.75f;
  vec3 center_{0.0f, 0.875f, 0.0f};
  std::vector<SlideCollision> collisions_;
  vec3 floor_normal_{0.0f, 1.0f, 0.0f};
  vec3 wall_normal_{0.0f};
  vec3 real_velocity_{0.0f};
  std::uint64_t seen_generation_ = ~std::uint64_t(0);
  bool on_floor_ = false;
  bool on_wall_ = false;
  bool on_ceiling_ = false;
  bool touched_mover_ = false;
};

}  // namespace lum
