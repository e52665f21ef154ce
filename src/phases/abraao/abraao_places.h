#pragma once
// The places of Abraham's journey: Harã with the family's house, the tents to strike, the
// waterskins, the pen and the town gate; the caravan of nine and its two herds; the rock shelter
// in the dunes with the lost boy's spot and the stray sheep; the oasis spring; Moré's oak and the
// first altar at Siquém; Betel's well with the two shepherds, the lookout hill and the cairn
// spots; Lot's camp on the Jordan plain; the oaks of Manre with the camp to pitch, the second
// altar, the star seat, the visitors, the meal, the basin and the calf; and the well of Berseba
// with its sand. Everything stands in its first form and never reads quest state: the director
// shows, hides and moves it through the keys of `nodes`, `groups` and `npcs`.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/locations.h"

namespace lum {

class Animal;
class Interactable;
class Mesh;
class MeshInstance3D;

// A sand pile choking the well of Berseba; cleared once the flag "areia_<index>" is set.
struct SandPileEntry {
  int index = 0;
  Weak<Node3D> node;
  Weak<Interactable> it;
};

// A tent of the Manre camp, hidden and without its collider until pitched.
struct CampTentEntry {
  Weak<MeshInstance3D> mesh;
  ColliderRef col;
};

class AbraaoPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 1212;
  // Each decorated site draws from its own generator.
  static constexpr std::uint64_t SEED_DESERT = 55, SEED_OASIS = 21, SEED_SIQUEM = 34, SEED_LOOKOUT = 12,
                                 SEED_MANRE = 77, SEED_BERSEBA = 5;

  static constexpr std::array<const char*, 9> CARAVAN{"sara",   "lo",     "eliezer", "povo_0", "povo_1",
                                                      "povo_2", "povo_3", "povo_4",  "menino"};
  static constexpr int POVO = 5;
  static inline const vec2 SHELTER{50.0f, -56.0f};
  static inline const vec2 LOST_BOY{84.0f, -38.0f};
  static inline const std::array<vec2, 3> LOST_SHEEP{vec2(30.0f, -86.0f), vec2(94.0f, -30.0f), vec2(26.0f, -44.0f)};
  static inline const std::array<vec2, 3> MARCOS{vec2(-104.0f, -50.0f), vec2(-160.0f, -36.0f),
                                                 vec2(-108.0f, -92.0f)};
  static inline const vec2 SODOMA{152.0f, 136.0f};

  explicit AbraaoPlaces(std::string name = "Locations");

  vec3 hara{0.0f};   // the ground at Harã's centre
  vec3 manre{0.0f};  // the ground at Manre's centre

  BuildPlan _plan() override;

 protected:
  // An oak sunk 0.1 m at p, turned by a yaw drawn after the oak's own draws; its trunk collider
  // and vegetation-free disc. Returns the ground point.
  vec3 _oak(vec2 p, float size, Rng& rng);
  // A point with an interactable that plays a dialogue and/or applies effects before its event.
  Interactable* _point(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                       float radius, const std::string& anim, const std::string& dialogue = {},
                       const std::string& event = {}, const std::vector<std::string>& fx = {},
                       Node* parent = nullptr);
  // A mesh of `count` pebbles on a ring (radius ring_r, h up), from one generator when given.
  std::shared_ptr<Mesh> _pebble_ring(int count, float ring_r, float h, float r, const vec3& squash, float a0,
                                     float da, Rng* rng, const Color& colour, float vary) const;

  void _hara();
  void _hara_ladder(vec2 hp, vec2 fwd, vec2 side, float y);
  void _hara_gate(vec2 gate, vec2 road);
  void _caravan();
  // Harã's houses and townsfolk, drawn once the caravan has kept its own ground.
  void _hara_town();
  void _desert();
  void _oasis();
  void _siquem();
  void _betel();
  void _jordao();
  void _manre();
  void _manre_camp(vec2 c, vec2 camp);
  void _manre_guests(vec2 c, const vec3& oak, vec2 camp);
  void _berseba();
};

}  // namespace lum
