#pragma once
// Perspective camera. One camera of a tree is current: the one last made current, or else the
// first camera that entered the tree.

#include "engine/core/node3d.h"

namespace lum {

class SceneTree;

class Camera3D : public Node3D {
 public:
  explicit Camera3D(std::string name = "Camera3D");

  float fov = 70.0f;  // vertical field of view, degrees
  float near = 0.05f;
  float far = 4000.0f;

  void make_current();
  // Current in its tree (also when it is the fallback first camera).
  bool is_current() const;
  // The camera the tree renders through, or null.
  static Camera3D* current(const SceneTree* tree);

  mat4 projection(float aspect) const;
  mat4 view() const;  // inverse of the global transform (scale removed)
  vec3 forward() const;
  // Screen point (pixels, origin top left) of a world point; `behind` is set when it lies behind the camera.
  vec2 unproject_position(const vec3& world, vec2 viewport, bool* behind = nullptr) const;
  vec3 project_ray_origin(vec2 screen, vec2 viewport) const;
  vec3 project_ray_normal(vec2 screen, vec2 viewport) const;

  void enter_tree() override;
  void exit_tree() override;

 private:
  std::uint64_t current_stamp_ = 0;  // higher is more recent; 0 never made current
};

}  // namespace lum
