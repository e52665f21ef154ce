#pragma once
// The Nativity's director: rebuilds the story's scene from the quests and flags (Maria, the boy
// Jesus and the donkey, the people of the towns, the shepherds and the lamb, the magi and their
// camels, the Child in the manger and in Maria's arms, the lamp and the fire, the gifts, the star
// of Bethlehem, the pickups and the bucket in the hero's hand) and holds the sky at the night
// hour of the scene.
//
// Every timed scene notes the scene counter and stops once a rebuild has moved it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/mission_director.h"

namespace lum {

class NatalPlaces;
class Tween;
struct PickupEntry;

class NatalDirector : public MissionDirector {
 public:
  static const std::map<std::string, std::string>& ITEM_NAMES();

  explicit NatalDirector(std::string name = "Director");

  void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) override;
  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;

  NatalPlaces* nl = nullptr;
  Node3D* _star = nullptr;
  MeshInstance3D* _star_beam = nullptr;
  MeshInstance3D* _baby_arms = nullptr;
  Node3D* _dream = nullptr;
  bool _fading = false;

  // --- the state from the quests
  void _refresh_all(bool walk);
  double _night_hour() const;
  bool _maria_follows() const;
  struct MariaSpot {
    NpcSpot spot;
    std::string mode, anim;
  };
  MariaSpot _maria_spot() const;
  // "hidden", "follow", "templo" or "oficina".
  std::string _jesus_state() const;

  void _refresh_family(bool walk);
  // Whether a wall of the places stands across the straight walk from a to b.
  bool _wall_between(const vec3& a, const vec3& b) const;
  void _refresh_donkey(bool walk);
  void _refresh_people(bool walk);
  void _refresh_shepherds(bool walk);
  void _refresh_magi(bool walk);
  void _refresh_props();
  void _refresh_pickups();
  void _refresh_hands() override;
  void _place_star();

  void _set_followers(const std::vector<std::string>& keys);
  void _walk_away(NPC* n, const vec3& via, const NpcSpot& spot, const std::string& mode, const std::string& anim);
  void _drop_follower(const std::string& key);

  // --- scenes
  Task<void> _time_change(double hour, std::string caption, bool hold, std::string dialogue = {});
  Task<void> _back_to_temple();
  void _start_dream();
  void _end_dream(bool instant);
  void _birth();
  void _angel_choir(bool on);
  void _hold_night();
  void _collect_fx(const std::string& ev);
  void _sawdust();
  std::vector<Node3D*> _task_npcs(const std::string& quest, const std::string& prefix,
                                  const std::vector<NPC*>& list) const;

 protected:
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _update_targets() override;

  void _wire();
  void _welcome();
  void _gifts();
  Rng _fx_rng = Rng::from_entropy();

  bool _started(const std::string& quest) const;
  bool _active(const std::string& quest) const;
  NpcSpot _spot_of(const std::string& key) const;

};

}  // namespace lum
