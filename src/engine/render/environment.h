#pragma once
// The look of the world around the objects: sky, ambient light, fog, tone mapping, glow,
// ambient occlusion and colour adjustments. Every field may change at any time; the renderer
// reads them each frame, so effects can be switched and tuned while running.

#include <memory>

#include "engine/core/node.h"
#include "engine/render/material.h"

namespace lum {

class SceneTree;

struct Environment {
  // --- background: a sky material (a shader with a sky() function) or, when null, a gradient
  std::shared_ptr<Material> sky_material;
  Color sky_top_color{0.22f, 0.42f, 0.78f, 1.0f};
  Color sky_horizon_color{0.72f, 0.82f, 0.92f, 1.0f};
  Color ground_bottom_color{0.18f, 0.16f, 0.14f, 1.0f};
  float sky_energy = 1.0f;

  // --- ambient light, taken from the sky (blurred) and mixed with a flat colour
  Color ambient_color{0.3f, 0.3f, 0.3f, 1.0f};
  float ambient_energy = 1.0f;
  float ambient_sky_contribution = 1.0f;  // 1: all from the sky, 0: all from ambient_color

  // --- exponential fog; the sky itself is never fogged
  bool fog_enabled = false;
  Color fog_light_color{0.7f, 0.8f, 0.9f, 1.0f};
  float fog_light_energy = 1.0f;
  float fog_density = 0.01f;
  float fog_aerial_perspective = 0.0f;  // 0..1: how much the fog takes the sky colour behind it
  float fog_sky_affect = 0.0f;          // kept for completeness: the sky stays clear

  // --- tone mapping (filmic)
  float tonemap_exposure = 1.0f;
  float tonemap_white = 6.0f;

  // --- glow (bloom of bright parts)
  bool glow_enabled = false;
  float glow_intensity = 0.8f;
  float glow_bloom = 0.0f;          // share of the whole image that blooms regardless of brightness
  float glow_hdr_threshold = 1.0f;  // brightness above which a pixel glows
  float glow_strength = 1.0f;

  // --- screen-space ambient occlusion
  bool ssao_enabled = false;
  float ssao_radius = 1.0f;
  float ssao_intensity = 1.0f;
  float ssao_power = 1.5f;

  // --- edge smoothing: a post pass over the finished colours (the interface draws after it)
  bool edge_aa_enabled = false;

  // --- colour adjustments
  bool adjustments_enabled = false;
  float adjustment_brightness = 1.0f;
  float adjustment_contrast = 1.0f;
  float adjustment_saturation = 1.0f;
};

// Puts an environment into the scene; the renderer uses the first one in the tree.
class WorldEnvironment : public Node {
 public:
  explicit WorldEnvironment(std::string name = "WorldEnvironment",
                            std::shared_ptr<Environment> env = std::make_shared<Environment>());
  std::shared_ptr<Environment> environment;

  static WorldEnvironment* find(const SceneTree* tree);
};

}  // namespace lum
