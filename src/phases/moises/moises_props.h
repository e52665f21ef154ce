#pragma once
// Moses' library of procedural models. Egypt: Pharaoh's palace, obelisks, pyramids, the Hebrew mud
// house and its door mark, the brickworks and the Passover supper. The wilderness and Sinai: the
// troughs of Midian, the burning bush, the staff, manna, the water from the rock, the tablets, the
// calf's pedestal, the Ark, the tent of meeting, the tabernacle and its court, and the offerings.

#include <memory>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

class MoisesProps {
 public:
  MoisesProps() = delete;

  static constexpr Color SANDSTONE = rgb(0.86f, 0.74f, 0.54f);
  static constexpr Color SANDSTONE_DARK = rgb(0.72f, 0.6f, 0.42f);
  static constexpr Color PAINT_BLUE = rgb(0.2f, 0.38f, 0.62f);
  static constexpr Color PAINT_RED = rgb(0.66f, 0.24f, 0.16f);
  static constexpr Color GOLD = rgb(0.95f, 0.76f, 0.28f);
  static constexpr Color MUD = rgb(0.56f, 0.4f, 0.26f);
  static constexpr Color BRICK = rgb(0.66f, 0.46f, 0.3f);
  static constexpr Color STRAW = rgb(0.86f, 0.74f, 0.42f);
  static constexpr Color LINEN = rgb(0.93f, 0.9f, 0.82f);
  static constexpr Color ACACIA = rgb(0.62f, 0.42f, 0.24f);
  static constexpr Color TABLET = rgb(0.7f, 0.66f, 0.6f);
  static constexpr Color BLOOD = rgb(0.58f, 0.08f, 0.06f);
  static constexpr Color HERB = rgb(0.36f, 0.56f, 0.26f);
  static constexpr Color BREAD = rgb(0.88f, 0.76f, 0.52f);

  // --- Egypt
  // A square frustum (pyramid when half1 is 0) with its faces on the axes when rot is 0.
  static void _frustum(MeshKit& k, const vec3& pos, float half0, float half1, float h, const Color& c,
                       float rot = 0.0f);
  // 17 boxes: back wall, side walls (-x, +x), columns of the row z = 3 then z = -2 (each from -x to
  // +x), pylons (-x, +x).
  static PropBuild palace();
  static void obelisk_into(MeshKit& k, const vec3& pos, float s);
  static std::shared_ptr<Mesh> pyramid(float size);
  // One box, and values["door_z"]: the z of the front wall plane (half the depth), door toward +z.
  static PropBuild hebrew_house(Rng& rng);
  // In the frame of a house's front wall plane: set it at (0, 0, door_z).
  static std::shared_ptr<Mesh> door_mark();
  static std::shared_ptr<Mesh> brick_stack(Rng& rng);
  static std::shared_ptr<Mesh> drying_bricks(Rng& rng);
  static std::shared_ptr<Mesh> mud_pit();
  static std::shared_ptr<Mesh> straw_pile(Rng& rng);
  static std::shared_ptr<Mesh> herbs(Rng& rng);
  static std::shared_ptr<Mesh> seder_table();
  static MeshKit _herb_bowl();

  // --- Wilderness and Sinai
  static std::shared_ptr<Mesh> trough();
  static std::shared_ptr<Mesh> trough_water();
  static std::shared_ptr<Mesh> bush();  // own generator, seed 3
  // Origin 0.9 m above the foot, where the hand holds it.
  static std::shared_ptr<Mesh> staff();
  static std::shared_ptr<Mesh> wood_piece();
  static std::shared_ptr<Mesh> manna(Rng& rng);
  static std::shared_ptr<Mesh> rock_stream();
  static std::shared_ptr<Mesh> summit_stone();
  static std::shared_ptr<Mesh> tablets();
  static std::shared_ptr<Mesh> broken_tablets();  // own generator, seed 40
  static std::shared_ptr<Mesh> calf_pedestal();
  // A new uniformly gold material on every call (the calf's override).
  static std::shared_ptr<Material> gold_material();
  static std::shared_ptr<Mesh> ark();
  static std::shared_ptr<Mesh> meeting_tent();
  // A ridge tent along z with eaves at 1 m and its +z front open.
  static MeshKit _tent_kit(float w, float d, float h, const Color& c, const Color& pole);
  // Court 18 x 10 m, entrance on +x, holy tent at (-3.6, 0, 0). 7 boxes: sides z = -5, z = +5,
  // x = -9, front hangings z = -3.8, z = +3.8, holy tent, altar.
  static PropBuild tabernacle();
  static std::shared_ptr<Mesh> tabernacle_stakes();
  static std::shared_ptr<Mesh> offerings();  // own generator, seed 9

 private:
  static std::shared_ptr<Material> _mat();
};

}  // namespace lum
