#pragma once
// Noah prop library: the ark as a kit of meshes in one shared frame, its furnishings and building
// yard, the tent shared by several phases, the pitch works, orchard pieces, vine, log cabin and
// rainbow. The animal and bird meshes are the shared library's.
//
// Ark frame: metres, origin in the middle of the hull's underside, x along the length (-21 the
// living corner and window, +21 the stores), the door in the +z side at x = 0.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "world/animal_meshes.h"
#include "world/mesh_kit.h"
#include "world/props_common.h"
#include "world/props.h"

namespace lum {

// One stall of the ark: species, x of its middle, side (-1 window side, +1 door side), width.
struct StallRow {
  const char* species;
  float x;
  int side;
  float width;
};

// The cabin's stages, in one frame (origin mid-footprint, door in the +z wall). The places name
// their nodes "cab_" + key and show them in the order of KEYS.
struct CabinParts {
  std::shared_ptr<Mesh> base, walls, roof, details;

  static constexpr std::array<const char*, 4> KEYS{"base", "walls", "roof", "details"};
  // The part under a key; null for any other key.
  std::shared_ptr<Mesh> at(std::string_view key) const {
    if (key == "base") return base;
    if (key == "walls") return walls;
    if (key == "roof") return roof;
    if (key == "details") return details;
    return nullptr;
  }
};

// The animal and bird meshes are the game-wide ones of AnimalMeshes, named here as well.
class NoeProps : public AnimalMeshes {
 public:
  NoeProps() = delete;

  // --- colours (inside this library WOOD and WOOD_DARK are these, not the shared ones)
  static constexpr Color WOOD = rgb(0.64f, 0.47f, 0.3f);
  static constexpr Color WOOD_LIGHT = rgb(0.76f, 0.59f, 0.4f);
  static constexpr Color WOOD_DARK = rgb(0.42f, 0.3f, 0.19f);
  static constexpr Color PITCH = rgb(0.13f, 0.11f, 0.1f);
  static constexpr Color PITCH_SHEEN = rgb(0.21f, 0.18f, 0.16f);
  static constexpr Color ROOF = rgb(0.52f, 0.39f, 0.26f);
  static constexpr Color HAY = rgb(0.88f, 0.76f, 0.43f);
  static constexpr Color CLAY = CommonProps::CLAY;

  // --- ark geometry
  static constexpr float HALF_L = 21.0f;
  static constexpr float HALF_W = 4.8f;
  static constexpr float WALL_Z = 4.7f;
  static constexpr float END_X = 20.9f;
  static constexpr float FLOOR_Y = 1.2f;
  static constexpr float WALL_TOP = 6.0f;
  static constexpr float ROOF_Y = 6.6f;
  static constexpr float RIDGE_Y = 8.4f;
  static constexpr float DOOR_HALF = 1.6f;
  static constexpr float DOOR_TOP = 4.7f;
  static constexpr float DOOR_LEN = 3.5f;
  static constexpr vec3 HINGE{0.0f, 1.11f, 4.8f};
  static constexpr float AISLE = 1.45f;
  static constexpr vec2 SECTIONS[3] = {{-21.0f, -7.0f}, {-7.0f, 7.0f}, {7.0f, 21.0f}};
  static constexpr float WINDOW_X = -15.0f;
  static constexpr float WINDOW_HALF = 0.8f;
  static constexpr vec2 WINDOW_Y{4.9f, 5.9f};
  static constexpr float GALLERY_Y = 3.3f;
  static constexpr float SHELF_Y = 4.8f;
  static constexpr StallRow STALLS[6] = {
      {"elefante", -7.33f, -1, 7.2f}, {"camelo", 0.0f, -1, 7.2f}, {"boi", 7.33f, -1, 7.2f},
      {"ovelha", -8.7f, 1, 4.5f},     {"leao", -4.05f, 1, 4.5f},  {"cervo", 4.05f, 1, 4.5f},
  };

  // --- cabin
  static constexpr float CABIN_W = 4.4f;
  static constexpr float CABIN_D = 3.6f;
  static constexpr float CABIN_H = 2.2f;

  // A hole in a plank wall: start and end along the wall, bottom and top.
  struct Hole {
    float a0, a1, y0, y1;
  };
  // Horizontal planks from a0 to a1 (along x, or z when along_z) and y0 to y1, in the plane
  // z = fixed (x = fixed). Holes cut whole rows. An empty or reversed span adds nothing.
  static void _plank_wall(MeshKit& k, float a0, float a1, float fixed, float y0, float y1, const Color& base, Rng& rng,
                          const std::vector<Hole>& holes = {}, bool along_z = false, float thick = 0.16f);
  // Rows of a plank wall of that height: the nearest whole number to height / 0.4, at least 1.
  static int _plank_rows(float height);

  // --- the ark's shell
  static std::shared_ptr<Mesh> ark_frame();
  static std::shared_ptr<Mesh> ark_floor();
  static std::shared_ptr<Mesh> ark_hull(int section, bool pitched);
  static std::shared_ptr<Mesh> ark_walls(int section, bool pitched);
  static std::shared_ptr<Mesh> ark_roof();
  static std::shared_ptr<Mesh> ark_door();     // hangs under a pivot at HINGE
  static std::shared_ptr<Mesh> ark_shutter();  // hangs under a pivot at the window's top, outside
  // Pivot of the shutter in the ark frame.
  static vec3 shutter_pivot() { return vec3(WINDOW_X, WINDOW_Y.y, -WALL_Z - 0.12f); }

  // --- furnishings and yard
  static std::shared_ptr<Mesh> ark_interior();
  static std::shared_ptr<Mesh> ark_storage_full();
  static std::shared_ptr<Mesh> ark_birds();
  static std::shared_ptr<Mesh> ark_lamps(const std::vector<float>& xs);
  static std::shared_ptr<Mesh> ark_scaffold();
  static std::shared_ptr<Mesh> ark_piles();
  static std::shared_ptr<Mesh> ark_stakes();
  static std::shared_ptr<Mesh> ark_blocks();

  // --- tents, tar, orchard, vine, cabin, rainbow
  static std::shared_ptr<Mesh> tent(const Color& c) { return CommonProps::tent(c); }
  static void _tar_pot(MeshKit& k, const Transform3D& xf);
  static std::shared_ptr<Mesh> tar_pot();
  static std::shared_ptr<Mesh> tar_surface(float r);
  static std::shared_ptr<Mesh> tar_cauldron();
  static void _fruit_basket(MeshKit& k, const Transform3D& xf, Rng& rng) { CommonProps::_fruit_basket(k, xf, rng); }
  static std::shared_ptr<Mesh> fruit_basket(std::uint64_t sd);
  static std::shared_ptr<Mesh> fruit_tree(Rng& rng);
  static std::shared_ptr<Mesh> olive_leaf();
  static std::shared_ptr<Mesh> driftwood(Rng& rng);
  static std::shared_ptr<Mesh> vine();
  static CabinParts cabin_parts();
  static std::shared_ptr<Mesh> rainbow(float radius, float width);  // no material

  static void _lean(MeshKit& k, const vec3& a, const vec3& b, float r0, float r1, const Color& c, int segs = 5) {
    CommonProps::_lean(k, a, b, r0, r1, c, segs);
  }

 private:
  static std::shared_ptr<Material> _mat() { return Props::rigid_material(); }
};

}  // namespace lum
