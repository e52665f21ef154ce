#pragma once
// The places of the nativity. North and middle: Nazaré with the workshop, Maria's and José's
// houses, the donkey's pen and the neighbours' jobs; Ain Karim with Zacarias's house, the fountain
// and the bench; Jerusalém with its walls, gates and the Temple; the caravan camp on the road.
// South, east and west: Belém with the family's house, the inns and the pilgrims; the cave with
// the manger; the shepherds' field with the hidden choir; the magi's camp; Egypt by the Nile; and
// last the donkey and the boy Jesus. Everything stands in its first form and never reads quest
// state: the director shows, hides and moves it through the keys of `nodes`, `groups` and `npcs`.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "missions/locations.h"

namespace lum {

class Animal;
class Interactable;

class NatalPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 1225;
  // The cave's straw and firewood turn by their own generator.
  static constexpr std::uint64_t SEED_CAVE = 33;

  static constexpr std::array<const char*, 3> MAGOS{"Melquior", "Gaspar", "Baltasar"};
  static constexpr std::array<const char*, 3> MAGO_IDS{"melquior", "gaspar", "baltasar"};
  static constexpr int PEREGRINOS = 4;
  static constexpr int PASTORES = 3;

  explicit NatalPlaces(std::string name = "Locations");

  vec3 nazare{0.0f};
  vec3 belem{0.0f};
  vec3 cave_pos{0.0f};
  vec3 cave_fwd{0.0f, 0.0f, -1.0f};  // out of the cave's mouth, toward Belém
  vec3 temple_root{0.0f};
  float temple_top = 0.0f;
  vec3 casa_door{0.0f};
  vec3 casa_dir{0.0f, 0.0f, -1.0f};  // out of the family's door in Belém

  BuildPlan _plan() override;

 protected:
  // A point with an interactable that plays a dialogue and/or applies effects before its event.
  Interactable* _point(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                       float radius, const std::string& anim, const std::string& dialogue = {},
                       const std::string& event = {}, const std::vector<std::string>& fx = {});
  // A pickup of this phase: "PickUp", radius 2.2.
  PickupEntry _take(const std::string& group, const std::string& key, std::shared_ptr<Mesh> mesh, const vec3& pos,
                    float yaw, const std::string& prompt, const std::string& cond, const std::string& event);
  // A flame under a node of its own, its light second: the director's flicker scales the first child.
  Node3D* _flame(const vec3& pos, float scale, float energy, float range);
  Animal* _sheep(const vec3& pos, bool female, float radius = 3.0f);
  // A forced house at p with its door toward face: the ground before the door and the way out.
  std::pair<vec3, vec3> _house_with_door(vec2 p, vec2 face, float width, float depth, float height);
  NpcSpot _spot(const vec3& pos, const vec3& look) const { return NpcSpot{pos, yaw_to(pos, look)}; }
  // A named character that stands still where it is put.
  NPC* _still(const std::string& key, const std::string& npc_id, const std::string& display,
              const CharacterSpec& look, const vec3& pos, float yaw, bool sit = false);
  // p, or the nearest ground keeping clear of every reserved disc: no wanderer starts in a house.
  vec2 _open_ground(vec2 p, float clear = 0.8f) const;
  // Where the cave's straw (0..2) and firewood (3..5) lie, from the cave's frame alone.
  static std::array<vec2, 6> _cave_yard();

  void _nazare();
  void _ain_karim();
  void _jerusalem();
  void _acampamento();
  void _belem();
  void _gruta();
  void _campo();
  void _caravana();
  void _egito();
  void _jumento_e_menino();
};

}  // namespace lum
