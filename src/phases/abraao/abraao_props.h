#pragma once
// Abraham's library of procedural models: oaks, goat-hair tents and their bundle, the water skin,
// the hospitality basin and meal, the flock's ring fence, sand mounds and the marker cairn.
// Several pieces serve later phases too (tent, fence, water skin, cairn, bundle).

#include <memory>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/props.h"
#include "world/props_common.h"

namespace lum {

class AbraaoProps {
 public:
  AbraaoProps() = delete;

  static constexpr Color GOAT_HAIR = CommonProps::GOAT_HAIR;
  static constexpr Color GOAT_HAIR_B = CommonProps::GOAT_HAIR_B;
  static constexpr Color LINEN = rgb(0.88f, 0.82f, 0.7f);
  static constexpr Color LEATHER = CommonProps::LEATHER;
  static constexpr Color OAK_LEAF[3] = {rgb(0.3f, 0.46f, 0.2f), rgb(0.36f, 0.52f, 0.24f), rgb(0.26f, 0.4f, 0.18f)};
  static constexpr Color SAND = rgb(0.86f, 0.74f, 0.52f);
  static constexpr Color BREAD = rgb(0.82f, 0.6f, 0.32f);

  // An oak scaled by size in every length; draws from rng.
  static std::shared_ptr<Mesh> oak(Rng& rng, float size = 1.0f);
  // The shared cloth tent in dark goat hair, or the lighter striped cloth.
  static std::shared_ptr<Mesh> tent(bool stripe = false);
  // A folded tent lying on the ground: three rolls, two straps, four poles.
  static std::shared_ptr<Mesh> tent_bundle() { return CommonProps::tent_bundle(); }
  static std::shared_ptr<Mesh> waterskin();
  static std::shared_ptr<Mesh> basin();
  // The hospitality meal (own generator, seed 18).
  static std::shared_ptr<Mesh> meal();
  // A ring of posts around the origin with its gate toward +z.
  static std::shared_ptr<Mesh> fence(float radius);
  static std::shared_ptr<Mesh> sand_pile(Rng& rng);
  static std::shared_ptr<Mesh> marker_stones();

 private:
  static std::shared_ptr<Material> _mat();
};

}  // namespace lum
