#pragma once
// A travelling household: a fixed list of characters and a herd that stand at home, follow the
// hero along the roads and gather at a resting place wherever a stage is played out. A phase's
// director derives from it and answers the hooks (members, mode table, spot table, skips, herd);
// the rearrangement itself, the walk to a spot and the herd's ring are the same for every phase.
//
// Nothing is remembered but the last mode: every placement comes from quest state and flags, and
// a rearrangement runs only when the mode changes (or after a rebuild empties `_mode`).

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/mission_director.h"

namespace lum {

class Animal;
class NPC;

// Where one member stands in one mode.
struct CaravanSpot {
  vec3 pos{0.0f};
  float yaw = 0.0f;
  std::string mode = "idle";  // "idle", "wander" or "sit"
  std::string anim = "Idle";
};

class CaravanDirector : public MissionDirector {
 public:
  // The mode in which every member follows the hero.
  static constexpr const char* FOLLOW = "follow";
  static constexpr float WALK_MAX = 45.0f;       // farther members are placed, not walked
  static constexpr float HERD_RING = 3.0f;
  static constexpr float HERD_WANDER = 2.5f;
  static constexpr float HERD_JUMP = 40.0f;      // a farther animal is put at its home at once
  static constexpr int HERD_SLOT = 10;           // the herd follows behind everyone else

  using MissionDirector::MissionDirector;

  // The mode last applied; empty after construction and after every rebuild.
  std::string _mode;

  // Rearranges members and herd when the mode changed; `walk` lets members within reach walk.
  // True when a rearrangement ran.
  bool _refresh_caravan(bool walk);
  // Places or attaches every herd animal for the mode.
  void _refresh_herds(const std::string& mode);
  // Sends one member to its spot (walking when allowed, within reach and not vetoed).
  void _send_to_spot(NPC* n, const CaravanSpot& spot, bool walk);

  // --- phase hooks
  // The member keys, in order (each a character of the places' npcs).
  virtual std::vector<std::string> _caravan_members() const = 0;
  virtual std::string _caravan_mode() const = 0;
  // Where member `key` with member index `idx` stands in `mode` (never "follow").
  virtual CaravanSpot _spot(const std::string& mode, const std::string& key, int idx) const = 0;
  // A member left out of this pass (it takes no index); the hook may place it specially.
  virtual bool _caravan_skip(const std::string& key, NPC* n) {
    (void)key;
    (void)n;
    return false;
  }
  // A member that follows the hero even outside "follow".
  virtual bool _follows_anyway(const std::string& mode, const std::string& key) const {
    (void)mode;
    (void)key;
    return false;
  }
  // A walk to a spot that must not be taken (the member is placed instead).
  virtual bool _walk_vetoed(NPC* n, const vec3& to) const {
    (void)n;
    (void)to;
    return false;
  }
  virtual std::vector<Animal*> _herd_members() const { return {}; }
  // Whether animal i follows the hero in "follow"; one that does not gathers at its herd point.
  virtual bool _herd_follows(int i, Animal* a) const {
    (void)i;
    (void)a;
    return true;
  }
  // The follow slot of animal i of `herd` in "follow": by default one after another behind everyone.
  virtual int _herd_slot(int i, const std::vector<Animal*>& herd) const {
    (void)herd;
    return HERD_SLOT + i;
  }
  // The point animal i gathers at in a mode other than "follow" (or when it does not follow).
  virtual vec3 _herd_point(const std::string& mode, int i, Animal* a) const = 0;
  // Modes in which the animals stand on their herd points rather than on a ring round them.
  virtual bool _herd_on_point(const std::string& mode) const {
    (void)mode;
    return false;
  }
  // Whether an animal is put at its new home at once (turned at random) instead of walking.
  virtual bool _herd_put_now(const std::string& mode, Animal* a, const vec3& home) const;

 protected:
  vec3 _ground_at(const vec3& p) const;
  // Unseeded: a fresh turn each time.
  mutable Rng _caravan_rng = Rng::from_entropy();
};

}  // namespace lum
