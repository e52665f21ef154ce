#pragma once
// The life layer's library of procedural models: the farm plot, the crops at every growth stage,
// the fence, the clay oven, the stone altar, the mud house, the merchant's stall, the quail, the
// fishing post with its ripple ring, and the stump and pebbles left where wood or stone was taken.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/props.h"

namespace lum {

class VidaProps {
 public:
  VidaProps() = delete;

  static constexpr Color SOIL = rgb(0.4f, 0.28f, 0.18f);
  static constexpr Color SOIL_TILLED = rgb(0.32f, 0.22f, 0.14f);
  static constexpr Color SOIL_WET = rgb(0.22f, 0.15f, 0.1f);
  static constexpr float PLOT_HALF = 1.05f;
  static constexpr Color QUAIL = rgb(0.56f, 0.42f, 0.28f);

  // One collider in the life layer's short form: centre and size, no tilt.
  struct WallBox {
    vec3 centre;
    vec3 size;
  };
  struct MudHouse {
    std::shared_ptr<Mesh> mesh;
    std::vector<WallBox> boxes;
  };

  static std::shared_ptr<Material> _mat();
  // "vazio" (empty), "molhado" (wet); any other state the tilled look.
  static std::shared_ptr<Mesh> plot(const std::string& state);
  // The crop at a stage 0 to 4 (others clamped into it), made once per crop and stage and shared;
  // an id outside the crop table gives an empty mesh.
  static std::shared_ptr<Mesh> crop(const std::string& crop_id, int stage);
  static std::shared_ptr<Mesh> fence();
  static std::shared_ptr<Mesh> oven();
  static std::shared_ptr<Mesh> altar();
  static MudHouse mud_house();
  static std::shared_ptr<Mesh> merchant_stall();
  static std::shared_ptr<Mesh> quail_body();
  static std::shared_ptr<Mesh> quail_wing(float side);
  static std::shared_ptr<Mesh> fishing_post();
  // Without a material: the caller draws it.
  static std::shared_ptr<Mesh> ripple_ring();
  static std::shared_ptr<Mesh> stump();
  static std::shared_ptr<Mesh> pebbles();
};

}  // namespace lum
