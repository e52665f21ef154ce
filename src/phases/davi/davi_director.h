#pragma once
// David's director: rebuilds the story's scene from the quests and flags (the flock and the
// strays, the lion and the lamb, Jessé's family, Saul and Jônatas, the valley of the terebinth,
// En-Gadi, the Ark, Jerusalém's bread and the hands' items), answers the events with small effects
// and counts, keeps the moving targets on the nearest open item, and plays the set pieces:
// Golias' fall, Saul in the cave, the anointing, the dance and the Ark's procession.
//
// Every timed scene notes the scene counter and stops once a rebuild has moved it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "missions/mission_director.h"

namespace lum {

class DaviPlaces;
class Interactable;

class DaviDirector : public MissionDirector {
 public:
  static constexpr float PROC_SPEED = 1.5f;
  static constexpr float PROC_RANGE = 16.0f;
  static const std::map<std::string, std::string>& ITEM_NAMES();

  explicit DaviDirector(std::string name = "Director");

  void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) override;
  void attach_hand_items() override;
  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;

  DaviPlaces* dl = nullptr;
  Node3D* _staff = nullptr;
  Node3D* _sling = nullptr;
  Node3D* _odre = nullptr;

  bool _proc_active = false;
  bool _proc_waiting = false;
  float _proc_d = 0.0f;
  float _proc_len = 0.0f;

  // --- refreshers
  std::string _herd_mode() const;
  void _refresh_pasto(bool walk);
  void _refresh_lion();
  void _refresh_people(bool walk);
  void _refresh_saul(bool walk);
  void _refresh_jonatas();
  void _refresh_vale();
  void _refresh_engedi(bool walk);
  void _refresh_ark();
  void _refresh_jerusalem();
  void _refresh_pickups();
  void _refresh_hands() override;

  // --- set pieces
  Task<void> _goliath_falls();
  void _saul_enters_cave();
  void _anoint();
  void _dance();
  void _new_king();
  void _start_procession(bool announce);
  void _advance_procession(double dt);
  void _place_procession(double dt);
  void _ark_arrives();
  void _place_ark_people_at(const vec3& centre, bool tent);
  static float _path_len(const std::vector<vec3>& path);
  static std::pair<vec3, vec3> _path_point(const std::vector<vec3>& path, float d);

  bool _lion_running() const { return _lion_flight; }

 protected:
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _on_action(const std::string& action, const std::string& arg) override;
  void _update_targets() override;
  vec3 _arrival_point(const std::string& place_id) const override;

  void _gather_sheep();
  void _lion_flees();
  void _collect_fx(const std::string& group, const std::string& ev, const std::string& quest);
  void _give_water();
  void _call_levites();
  void _share_bread();
  void _sing_psalm();
  void _music_notes(const vec3& at);

  const NpcSpot* _spot(const std::string& key) const;

  Rng _fx_rng = Rng::from_entropy();
  bool _lion_flight = false;
};

}  // namespace lum
