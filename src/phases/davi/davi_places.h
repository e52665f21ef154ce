#pragma once
// The places of David's story. South: the pasture with the flock and the stray sheep, the spring
// with the harp, the lion and the lamb, Belém with Jessé's family, Samuel and the gifts, the hill
// of Belém, Saul's palace at Gibeá and the stone Ezel. North and west: the valley of the
// terebinth with both camps, the brook's stones and Goliath; En-Gadi with its waterfall, spring,
// companions and the cave where Saul sleeps; Obed-Edom's house with the Ark, the Levites and the
// carriers; Jerusalém with its walls, the Ark's tent, the procession path, the king's table and
// the square; Lo-Debar with Mefibosete. Everything stands in its first form and never reads quest
// state: the director shows, hides and moves it through the keys of `nodes`, `groups` and `npcs`.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/locations.h"

namespace lum {

class Animal;
class Interactable;
class DaviWorld;

class DaviPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 1010;
  // Each decorated site draws from its own generator.
  static constexpr std::uint64_t SEED_THICKET = 77, SEED_WHEAT = 55, SEED_VALLEY = 17;

  static constexpr std::array<const char*, 7> IRMAOS{"Eliabe", "Abinadab", "Samá",         "Natanael",
                                                     "Radai",  "Ozém",     "Irmão de Davi"};
  static constexpr std::array<const char*, 3> LEVITAS{"Levita Asaf", "Levita Hemã", "Levita Etã"};
  static constexpr int COMPANHEIROS = 4;
  static constexpr int POVO = 5;
  static inline const std::array<vec2, 4> STRAYS{vec2(18.0f, -14.0f), vec2(-20.0f, -16.0f), vec2(26.0f, 10.0f),
                                                 vec2(-8.0f, 22.0f)};

  explicit DaviPlaces(std::string name = "Locations");

  vec3 court{0.0f};                        // the court in front of Jessé's house
  vec3 cave_pos{0.0f};                     // the ground at the cave
  vec3 cave_fwd{0.0f, 0.0f, -1.0f};        // out of the cave's mouth

  BuildPlan _plan() override;

  // A camera meant to look at `look` from `cam`, brought forward along that line to stand short of
  // the first building or slope between them (a random house can land on a fixed viewpoint).
  vec3 clear_view(const vec3& look, const vec3& cam) const;

 protected:
  // A point with an interactable that plays a dialogue and/or applies effects before its event.
  Interactable* _point(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                       float radius, const std::string& anim, const std::string& dialogue = {},
                       const std::string& event = {}, const std::vector<std::string>& fx = {},
                       Node* parent = nullptr);
  // A sheep at p, home there; appended to the group unless it is empty.
  Animal* _sheep(const std::string& group, const vec3& p, const std::string& key, bool female);
  // A psalm spot 0.8 m above p for the side quest of the psalms.
  void _salmo(int i, const vec3& p, const std::string& prompt, const std::string& extra = {});
  // The brook's centre line at depth z, as the terrain carves it.
  float _brook_x(float z) const;

  void _pasto();
  void _fonte();
  void _belem();
  void _colina();
  void _gibea();
  void _vale();
  void _engedi();
  void _obede();
  void _jerusalem();
  void _lodebar();
};

}  // namespace lum
