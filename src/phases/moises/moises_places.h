#pragma once
// The places of the exodus: Midian with Jethro's well, troughs, tents and flock; Horeb with the
// bush and its fire; Goshen with the marked doors, the supper, the oven, the herbs, the lamb,
// the herd, the elders and the gate; the brickworks, the straw fields and Pharaoh's palace; the
// caravan; the two shores of the sea with the seabed and the water walls; Marah, Elim, Sin,
// Rephidim and its hill; and Sinai with the camp, the boundary, the summit, the calf, the tent of
// meeting and the tabernacle. Everything stands in its first form and never reads quest state:
// the director shows, hides and moves it through the keys of `nodes`, `groups` and `npcs`.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/locations.h"
#include "world/props.h"

namespace lum {

class Interactable;
class MeshInstance3D;

// A watering trough at Jethro's well; filled once the flag "cocho_<index>" is set.
struct TroughEntry {
  int index = 0;
  Weak<MeshInstance3D> water;  // hidden until filled
  Weak<Interactable> it;
};

// A door of Goshen; marked once the flag "porta_<index>" is set.
struct DoorMarkEntry {
  int index = 0;
  Weak<MeshInstance3D> mark;  // the blood on the lintel, hidden until marked
  Weak<Interactable> it;
  vec3 door{0.0f};  // the ground 0.8 m in front of the door
};

// A mud-brick house as placed: its frame, its mesh and boxes, and where its door lies.
struct MudHouse {
  Transform3D xf;
  std::shared_ptr<Mesh> mesh;
  std::vector<ColliderBox> boxes;
  float door_z = 0.0f;  // the door's plane on the house's local +z side
};

class MoisesPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 1406;
  // The decorated sites draw from generators of their own.
  static constexpr std::uint64_t SEED_HERBS = 23, SEED_BRICKS = 31, SEED_SEABED = 14, SEED_DESERT = 88,
                                 SEED_SINAI = 19;

  static constexpr std::array<const char*, 8> CARAVAN{"arao",   "miriam", "josue",  "povo_0",
                                                      "povo_1", "povo_2", "povo_3", "povo_4"};
  static constexpr int POVO = 5;
  static constexpr std::array<const char*, 3> ANCIAOS{"Eliabe, ancião", "Naassom, ancião", "Joquebede, anciã"};

  explicit MoisesPlaces(std::string name = "Locations");

  vec3 gessen{0.0f};   // the ground at Goshen's centre
  vec3 camp{0.0f};     // the ground at the Sinai camp's centre
  vec3 palacio{0.0f};  // the ground at the palace's centre

  BuildPlan _plan() override;

 protected:
  // An interactable that plays a dialogue and/or applies effects before its event.
  Interactable* _point(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                       float radius, const std::string& anim, const std::string& dialogue = {},
                       const std::string& event = {}, const std::vector<std::string>& fx = {},
                       Node* parent = nullptr);
  // A campfire whose flame alone is kept under the key: its light stays unnamed and it has no
  // collider, so the camp can crowd round it.
  void _camp_fire(const vec3& pos, const std::string& key);
  MudHouse _mud_house(vec2 p, float yaw);
  void _mud_town(vec2 c, float r0, float r1, int count);
  NPC* _hebrew(const std::string& key, const std::string& npc_id, const vec3& pos, float yaw, bool female);
  // The point itself when a disc of `clear` about it is free, else the nearest free ground
  // round it: nobody starts inside a house.
  vec2 _open_ground(vec2 p, float clear = 0.6f) const;

  // Where the five people of the caravan stand in Goshen (fixed before the ring town is drawn).
  std::array<vec2, POVO> _povo_home{};

  void _madia();
  void _horeb();
  void _gessen();
  void _olaria();
  void _palacio();
  void _caravan();
  void _praia();
  void _mar();
  void _margem_leste();
  void _mara(Rng& rng);
  void _elim(Rng& rng);
  void _sim(Rng& rng);
  void _refidim(Rng& rng);
  void _colina();
  void _sinai();
  void _tabernacle(vec2 c, vec2 t, vec2 s);
};

}  // namespace lum
