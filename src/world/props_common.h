#pragma once
// Pieces and colours that several phases' prop libraries share: the poles, hides, straw and grain
// colours and the stick utility first made for Eden, the clay and the cloth tent first made for
// Noah, the fruit basket, Abraham's folded tent bundle that the Nativity camp lays out too, and
// the campfire, its flame and the stones of an altar (the places of every phase and the life
// layer's structures use them). The phase libraries name them under their own classes as well
// (EdenProps::POLE, EdenProps::campfire, NoeProps::tent).

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

// One stone of a stone altar: its mesh, modelled about its own centre, and that centre in the
// altar's frame.
struct AltarStone {
  std::shared_ptr<Mesh> mesh;
  vec3 pos{0.0f};
};

class CommonProps {
 public:
  CommonProps() = delete;

  static constexpr Color HIDE = rgb(0.62f, 0.46f, 0.3f);
  static constexpr Color STRAW = rgb(0.83f, 0.7f, 0.4f);
  static constexpr Color STRAW_DARK = rgb(0.68f, 0.55f, 0.3f);
  static constexpr Color POLE = rgb(0.46f, 0.34f, 0.22f);
  static constexpr Color SPROUT = rgb(0.42f, 0.68f, 0.28f);
  static constexpr Color WHEAT = rgb(0.93f, 0.78f, 0.36f);
  static constexpr Color WHEAT_STEM = rgb(0.8f, 0.68f, 0.34f);
  static constexpr Color CLAY = rgb(0.72f, 0.45f, 0.3f);
  static constexpr Color GOAT_HAIR = rgb(0.26f, 0.21f, 0.18f);
  static constexpr Color GOAT_HAIR_B = rgb(0.34f, 0.28f, 0.23f);
  static constexpr Color LEATHER = rgb(0.52f, 0.36f, 0.22f);
  static constexpr Color SACRED = rgb(0.95f, 0.93f, 0.86f);

  // A capped tapering stick from a (radius r0) to b (radius r1). Nothing for a zero-length stick;
  // one pointing straight down is turned over rather than rising from a.
  static void _lean(MeshKit& k, const vec3& a, const vec3& b, float r0, float r1, const Color& c, int segs = 5);

  // The A-frame cloth tent in colour c: ridge along z at 2.2 m, doorway toward +z.
  static std::shared_ptr<Mesh> tent(const Color& c);
  // A basket of fruit under xf, its fruit drawn from rng.
  static void _fruit_basket(MeshKit& k, const Transform3D& xf, Rng& rng);
  // A folded tent lying on the ground: three rolls, two straps, four poles.
  static std::shared_ptr<Mesh> tent_bundle();
  // A ring of stones with four leaning sticks and the ash bed.
  static std::shared_ptr<Mesh> campfire();
  static std::shared_ptr<Mesh> flame();  // no material: callers glow it
  // The seven stones of an altar, bottom row first, the table stone last.
  static std::vector<AltarStone> altar_stones();

 private:
  static std::shared_ptr<Material> _mat() { return Props::rigid_material(); }
};

}  // namespace lum
