#pragma once
// The places of the flood phase: the shipyard with the ark and its staged parts, door, shutter,
// lamps, stalls and colliders, the yard and Noah's sons; the tents of the women; the cypress
// forest, the tar pools and the orchard to gather from; the city of men; the six animal pairs in
// their fields; and the summit of Ararat with its fire, altar, vine plots, cabin site, driftwood
// and rainbow. Everything stands in its first form and never reads quest state: the Noah director
// shows, hides, moves and rewrites it through the keys of `nodes`, `groups` and `npcs`.
//
// Ark-local points are in the frame of the ark node: x along the keel (-21 stern, +21 bow), y up
// with the deck at 1.2, z across with the door side at +z.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "missions/locations.h"

namespace lum {

class Animal;
class Interactable;
class MeshInstance3D;

// The ark's staged parts by name ("frame", "floor", "hull_w_0", "hull_p_0", ... "piles").
using ArkParts = std::map<std::string, Weak<MeshInstance3D>>;

// One stall of the ark, its points ark-local.
struct ArkStall {
  int index = 0;
  std::string species;
  float x = 0.0f;
  float side = 1.0f;  // -1 window side, +1 door side
  float w = 0.0f;
  Weak<Interactable> it;
  Weak<MeshInstance3D> hay;
  vec3 spot_m{0.0f}, spot_f{0.0f};
  vec3 gate{0.0f};
};

// One pair of animals: the male carries the call interactable, the field is where the pair
// stands while it follows nobody.
struct AnimalPair {
  Weak<Animal> m, f;
  Weak<Interactable> it;
  vec3 field{0.0f};
};

class NoePlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 2626;
  // Each far site draws from its own generator, so its layout stands alone.
  static constexpr std::uint64_t SEED_FOREST = 71, SEED_TAR = 83, SEED_ORCHARD = 97, SEED_ARARAT = 131;

  static constexpr std::array<const char*, 6> SPECIES{"elefante", "camelo", "boi", "ovelha", "leao", "cervo"};
  static constexpr std::array<const char*, 7> FAMILY{"sem", "esposa", "cam", "jafe", "nora_0", "nora_1", "nora_2"};
  static const std::map<std::string, std::string>& NAMES();
  static const std::map<std::string, vec2>& FIELD();
  static const std::map<std::string, vec2>& ARARAT_HOMES();
  static const std::map<std::string, vec3>& ARK_SEATS();
  static const std::map<std::string, vec2>& RAMP_SPOTS();
  static constexpr std::array<float, 3> LAMP_XS{-14.0f, 0.0f, 14.0f};
  static constexpr std::array<float, 3> VEDAR_XS{-14.0f, 0.0f, 14.0f};
  static constexpr std::array<const char*, 3> VEDAR_NAMES{"a popa", "o meio do casco", "a proa"};
  static inline const vec3 ARK_INSIDE{-11.5f, 1.25f, 0.0f};

  static constexpr int CYPRESSES = 12;
  static constexpr int TAR_POTS = 8;
  static constexpr int FRUIT_BASKETS = 5;
  static constexpr int SHEAVES = 4;
  static constexpr int CITY_HOUSES = 14;
  static constexpr int RESIDENTS = 6;
  static constexpr int DRIFTWOOD = 8;

  explicit NoePlaces(std::string name = "Locations");

  Node3D* ark = nullptr;   // "Arca": every part of the ark rides on it
  vec3 shipyard{0.0f};     // the ground at the "estaleiro" place
  vec3 ararat{0.0f};       // the ground at the "ararat" place

  BuildPlan _plan() override;

  // An ark-local point through the ark's current transform.
  vec3 ark_point(const vec3& local) const;
  // The terrain under the ark-local point (x, 0, z), water ignored.
  vec3 ark_ground(vec2 local_xz) const;

  // The highest terrain among 15 samples over the rectangle of half sides hx, hz.
  float _max_ground(vec2 centre, float hx, float hz) const;
  ColliderRef _box_col(StaticBody3D* body, const Transform3D& xf, const vec3& size);

 protected:
  void _shipyard();
  void _ark_interactables();
  void _stalls();
  void _yard(vec2 c);
  void _sons(vec2 c);
  void _tents();
  void _forest();
  void _tar_pools();
  void _orchard();
  void _city();
  bool _village_house(Node3D* village, StaticBody3D* body, vec2 p, float yaw);
  void _animals();
  void _ararat();
  void _ararat_cabin(vec2 c);
  void _ararat_rainbow(vec2 c);
};

}  // namespace lum
