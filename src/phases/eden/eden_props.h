#pragma once
// Eden prop library: the first phase's camp, hut, farm plot, trees, stones, altar stones and the
// garden gate. The colours, the stick utility, the campfire and the altar stones that other
// libraries share live in CommonProps.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/props_common.h"

namespace lum {

// The four stages of the hut, in one frame (origin at the floor's centre, door toward +z). The
// places name their nodes "hut_" + key and show them in the order of KEYS.
struct HutParts {
  std::shared_ptr<Mesh> base, posts, walls, roof;

  static constexpr std::array<const char*, 4> KEYS{"base", "posts", "walls", "roof"};
  // The part under a key; null for any other key.
  std::shared_ptr<Mesh> at(std::string_view key) const {
    if (key == "base") return base;
    if (key == "posts") return posts;
    if (key == "walls") return walls;
    if (key == "roof") return roof;
    return nullptr;
  }
};

class EdenProps {
 public:
  EdenProps() = delete;

  static constexpr Color HIDE = CommonProps::HIDE;
  static constexpr Color STRAW = CommonProps::STRAW;
  static constexpr Color STRAW_DARK = CommonProps::STRAW_DARK;
  static constexpr Color POLE = CommonProps::POLE;
  static constexpr Color SOIL = rgb(0.36f, 0.25f, 0.16f);
  static constexpr Color SOIL_WET = rgb(0.25f, 0.17f, 0.11f);
  static constexpr Color SPROUT = CommonProps::SPROUT;
  static constexpr Color WHEAT = CommonProps::WHEAT;
  static constexpr Color WHEAT_STEM = CommonProps::WHEAT_STEM;
  static constexpr Color SACRED = CommonProps::SACRED;

  static constexpr float HUT_RADIUS = 2.3f;
  static constexpr float HUT_WALL = 1.7f;

  // The shared stick utility (CommonProps::_lean).
  static void _lean(MeshKit& k, const vec3& a, const vec3& b, float r0, float r1, const Color& c, int segs = 5) {
    CommonProps::_lean(k, a, b, r0, r1, c, segs);
  }

  // --- camp, hut and farm
  static std::shared_ptr<Mesh> campfire() { return CommonProps::campfire(); }
  static std::shared_ptr<Mesh> flame() { return CommonProps::flame(); }  // no material: callers glow it
  static std::shared_ptr<Mesh> log_pile();
  static std::shared_ptr<Mesh> stone_pile();
  static std::shared_ptr<Mesh> bedroll();
  static HutParts hut_parts();
  static std::shared_ptr<Mesh> hut_details();
  static std::shared_ptr<Mesh> plot_marker();
  static std::shared_ptr<Mesh> tilled(bool wet = false);
  static std::shared_ptr<Mesh> sprouts();
  static std::shared_ptr<Mesh> wheat();
  static std::shared_ptr<Mesh> sheaf();
  static std::shared_ptr<Mesh> hoe();

  // --- trees, stones, altar and gate
  static std::shared_ptr<Mesh> dry_tree(Rng& rng);
  static std::shared_ptr<Mesh> stump();
  static std::shared_ptr<Mesh> loose_stone(Rng& rng);
  static std::shared_ptr<Mesh> sacred_stone(Rng& rng);
  static std::vector<AltarStone> altar_stones() { return CommonProps::altar_stones(); }
  static PropBuild eden_gate(float gate = 4.0f);
  static std::shared_ptr<Mesh> flaming_sword();  // no material
  static std::shared_ptr<Mesh> cherub();         // no material
  static std::shared_ptr<Mesh> tree_of_life();
  static std::shared_ptr<Mesh> garden_tree(Rng& rng);

 private:
  static std::shared_ptr<Material> _mat() { return Props::rigid_material(); }
};

}  // namespace lum
