#pragma once
// David's library of procedural models: the harp and its stone, Saul's throne, gifts from Jesse's
// house, the brook's stones, the sling and the flying stone, Samuel's horn, the army camps' tents and
// banners, the cave and waterfall of En-Gedi, city walls and towers, the Ark's shelter and poles, the
// king's table, the bread of the presence and the stone Ezel.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

class DaviProps {
 public:
  DaviProps() = delete;

  static constexpr Color CEDAR = rgb(0.56f, 0.34f, 0.22f);
  static constexpr Color HARP_WOOD = rgb(0.62f, 0.4f, 0.22f);
  static constexpr Color STRING = rgb(0.95f, 0.9f, 0.72f);
  static constexpr Color CAVE_ROCK = rgb(0.66f, 0.56f, 0.44f);
  static constexpr Color CAVE_DARK = rgb(0.3f, 0.25f, 0.2f);
  static constexpr Color WALL_STONE = rgb(0.82f, 0.74f, 0.6f);
  static constexpr Color ROYAL = rgb(0.48f, 0.2f, 0.4f);
  static constexpr Color WATER = rgb(0.55f, 0.8f, 0.95f);
  static constexpr Color BREAD = rgb(0.88f, 0.7f, 0.42f);

  static std::shared_ptr<Mesh> harp();
  static std::shared_ptr<Mesh> harp_stone();
  // Boxes: the dais, then the seat and back.
  static PropBuild throne();
  static std::shared_ptr<Mesh> bread_basket();
  static std::shared_ptr<Mesh> kid_goat();
  static std::shared_ptr<Mesh> smooth_stone();
  // Origin at the hand; hangs 0.58 m below it.
  static std::shared_ptr<Mesh> sling();
  // Origin at the stone's centre.
  static std::shared_ptr<Mesh> flying_stone();
  static std::shared_ptr<Mesh> oil_horn();
  static std::shared_ptr<Mesh> army_tent(const Color& c);
  static std::shared_ptr<Mesh> banner(const Color& c);
  // Rock chamber open toward +z (own generator, seed 24). Boxes: left, right, back wall, roof.
  static PropBuild cave();
  static std::shared_ptr<Mesh> waterfall(float height);
  static PropBuild wall_segment(float length, float height = 3.6f);
  static PropBuild tower(float size = 3.0f, float height = 5.4f);
  static std::shared_ptr<Mesh> ark_shelter();
  static std::shared_ptr<Mesh> ark_poles();
  static std::shared_ptr<Mesh> royal_table();  // own generator, seed 9
  static std::shared_ptr<Mesh> bread_pile();
  static std::shared_ptr<Mesh> ezel_stone();  // own generator, seed 20

 private:
  static std::shared_ptr<Material> _mat();
  // Four cedar posts and a striped roof, added to k untransformed.
  static void _canopy_kit(MeshKit& k, float w, float d, float h);
};

}  // namespace lum
