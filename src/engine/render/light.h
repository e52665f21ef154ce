#pragma once
// Lights. A light shines along its node's -z axis (directional) or from its position (omni).

#include "engine/core/node3d.h"

namespace lum {

class Light3D : public Node3D {
 public:
  explicit Light3D(std::string name) : Node3D(std::move(name)) {}
  Color color{1.0f};
  float energy = 1.0f;
};

class DirectionalLight3D : public Light3D {
 public:
  explicit DirectionalLight3D(std::string name = "DirectionalLight3D") : Light3D(std::move(name)) {}

  bool shadow_enabled = false;
  int shadow_splits = 4;            // 2 or 4 cascades
  float shadow_bias = 0.04f;        // metres, along the light
  float shadow_normal_bias = 1.2f;  // in shadow texels, along the surface normal
  float shadow_max_distance = 140.0f;
  float shadow_blur = 1.0f;         // soft filtering radius, in texels (0: hard)
  bool shadow_blend_splits = true;
  float angular_size = 0.0f;        // degrees; widens the soft filter a little

  // Unit vector the light travels along (world space).
  vec3 direction() const { return glm::normalize(-global_transform().basis[2]); }
};

// A shadowless point light. Objects are lit by the nearest few in range.
class OmniLight3D : public Light3D {
 public:
  explicit OmniLight3D(std::string name = "OmniLight3D") : Light3D(std::move(name)) {}
  float range = 5.0f;
  float attenuation = 1.0f;  // falloff exponent
};

}  // namespace lum
