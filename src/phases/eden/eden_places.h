#pragma once
// The places of the first phase: the camp with its fire, the partner and a hut whose parts wait
// hidden; three farm plots; the spring with its sheep; the dry wood and the stony ground to
// gather from; the hill with a buildable altar and its sacred stones; and the walled garden with
// its closed gate, the flaming sword and two cherubs. Everything stands in its first form and
// never reads quest state: the Eden director shows, hides and rewrites it.

#include <map>
#include <string>

#include "engine/core/random.h"
#include "missions/locations.h"

namespace lum {

class Interactable;
class MeshInstance3D;

class EdenPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 1511;
  // Generators of the laid-out features, each its own so each layout stands alone.
  static constexpr std::uint64_t SEED_SPRING = 4, SEED_WOODS = 31, SEED_QUARRY = 47, SEED_SACRED = 64,
                                 SEED_GARDEN = 90;
  static constexpr int WOOD_TREES = 12;
  static constexpr int STONES = 8;
  static constexpr int SACRED = 9;
  static constexpr int CYPRESS_SLOTS = 64;
  static constexpr int HUT_COLLIDERS = 11;

  explicit EdenPlaces(std::string name = "Locations");

  // The ground point of the camp ("acampamento").
  vec3 camp{0.0f};

 protected:
  BuildPlan _plan() override;
  void _camp();
  void _farm();
  void _spring();
  void _woods();
  void _add_tree(vec2 p, Rng& rng, const std::shared_ptr<Mesh>& stump, int n);
  void _quarry();
  void _hill();
  void _garden();

  vec2 c_{0.0f};  // the camp's ground-plane position
};

}  // namespace lum
