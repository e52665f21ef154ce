#pragma once
// The Nativity's library of procedural models: manger, baby, cradle and oil lamp; the star and its
// beam; the angel; the magi's gifts; the travellers' mat and loads; the spring of Ain Karim and its
// bench; the dove sellers' stall and the Temple of Jerusalem.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/props.h"

namespace lum {

class NatalProps {
 public:
  NatalProps() = delete;

  static constexpr Color WOOD = rgb(0.52f, 0.36f, 0.22f);
  static constexpr Color STRAW = rgb(0.9f, 0.78f, 0.46f);
  static constexpr Color CLOTH = rgb(0.96f, 0.94f, 0.88f);
  static constexpr Color SKIN = rgb(0.92f, 0.72f, 0.58f);
  static constexpr Color CLAY = rgb(0.72f, 0.44f, 0.28f);
  static constexpr Color TEMPLE_STONE = rgb(0.93f, 0.89f, 0.8f);
  static constexpr Color TEMPLE_DARK = rgb(0.78f, 0.72f, 0.62f);
  static constexpr Color GOLD = rgb(0.94f, 0.76f, 0.3f);
  static constexpr Color BRONZE = rgb(0.7f, 0.48f, 0.26f);
  static constexpr Color VEIL = rgb(0.46f, 0.2f, 0.42f);

  static std::shared_ptr<Mesh> manger();  // straw from its own generator, seed 5
  static std::shared_ptr<Mesh> baby();
  static std::shared_ptr<Mesh> cradle();
  static std::shared_ptr<Mesh> oil_lamp();
  static std::shared_ptr<Mesh> sleeping_mat();
  static std::shared_ptr<Mesh> straw();
  static std::shared_ptr<Mesh> firewood();
  static std::shared_ptr<Mesh> planks();
  static std::shared_ptr<Mesh> folded_cloak();
  static std::shared_ptr<Mesh> toolbox();
  static std::shared_ptr<Mesh> bundle();

  static std::shared_ptr<Mesh> star();
  // Shared by every star: unshaded, vertex colours as sRGB, double-sided, facing the camera.
  static std::shared_ptr<Material> star_material();
  // A cone of light widening downward from the origin to radius 2.2 at depth height.
  static std::shared_ptr<Mesh> beam(float height);
  // Each angel in a glowing material of its own.
  static std::shared_ptr<Mesh> angel();

  // 0: chest of gold, 1: censer, 2: myrrh jar; any other index an empty mesh.
  static std::shared_ptr<Mesh> gift(int i);
  static std::shared_ptr<Mesh> dove_stall();
  // Boxes: the basin, then the back wall.
  static PropBuild fountain();
  static std::shared_ptr<Mesh> stone_bench();
  // Values: "top" 1.0 (the court floor above the origin), "half_x" 12 and "half_z" 14 (the podium's
  // half extents, also as the point "half" (12, 0, 14)), "altar_z" 2.0 and "sanctuary_z" -9.0.
  static PropBuild temple();

 private:
  static std::shared_ptr<Material> _mat();
  // Shared by every beam: unshaded, additive, double-sided.
  static std::shared_ptr<Material> _beam_material();
};

}  // namespace lum
