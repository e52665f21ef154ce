#pragma once
// The flood phase's director: turns the progress of Noah's quests into the scene its places
// built. It raises the ark part by part at the shipyard, seals it, brings the pairs in two by
// two, shuts the family in, lifts the ark on the rain's flood, sets it down on Ararat, sends the
// raven and the doves, dries the land, lets the pairs out, and raises the altar, the rainbow,
// the vines and the cabin of the new life.
//
// Everything it owns that moves in time (scenes, tweens, one-shot timers) belongs to one scene
// state: a rebuild moves the counter, kills the tweens and drops the timers, so nothing of an
// old state reaches the new one.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/mission_director.h"
#include "phases/noe/noe_places.h"

namespace lum {

class Animal;
class Tween;
struct ArkStall;

class NoeDirector : public MissionDirector {
 public:
  static constexpr std::array<const char*, 6> SPECIES = NoePlaces::SPECIES;
  static constexpr float FLOOD_LEVEL = 30.0f;
  static constexpr float DRAFT = 0.8f;
  static constexpr double RAIN_TIME = 28.0;
  static constexpr double DRY_TIME = 10.0;
  static const std::map<std::string, std::string>& ITEM_NAMES();
  static const std::map<std::string, std::string>& QUEST_OF();
  static const std::map<std::string, std::string>& GROUP_OF();

  explicit NoeDirector(std::string name = "Director");

  void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) override;
  void apply_state() override;
  void process(double dt) override;
  Task<void> fast_travel(const std::string& place_id) override;
  void content_refs(PlaceRefs& out) const override;

  NoePlaces* nl = nullptr;
  std::set<std::string> _boarding;
  std::set<std::string> _released;
  std::vector<Weak<Node3D>> _bird_nodes;

  // --- derived conditions
  bool confined() const;
  bool released(const std::string& sp) const;
  bool door_open() const;
  std::string _ark_state() const;
  std::string _family_mode() const;
  // "os elefantes", "as ovelhas"; with caps "Os Elefantes".
  static std::string article(const std::string& sp, bool caps = false);

  // --- ark
  vec3 _ramp_foot() const;
  float _door_angle() const;
  void _place_ark(const std::string& state);
  void _refresh_ark();
  // The scaffold walkways' camera colliders, on while the scaffold stands.
  void _scaffold_camera(bool on);
  void _refresh_door();
  void _refresh_obra();
  void _refresh_stalls();
  void _refresh_window();
  void _refresh_pickups();
  void _refresh_village();
  void _set_village(bool show);
  void _refresh_family();
  void _ensure_inside();
  // Moves a hero standing in the ark's footprint below max_y out beyond the door side.
  bool _push_player_out(float max_y);
  Task<void> _build_hull();
  Task<void> _build_house();
  void _build_sparkles();
  void _seal_fx();
  void _collect_fx(const std::string& ev);
  void _door_appears();

  // --- the pairs
  void _refresh_animals(bool restore = false);
  void _put_in_stall(const std::string& sp);
  void _put_on_ararat(const std::string& sp);
  void _call_pair(const std::string& sp);
  void _board(const std::string& sp);
  void _arrived(const std::string& sp, bool male);
  void _boarding_check();
  // A pair still to be called stands still while the hero is near enough to call it.
  void _hold_pairs_for_call();
  static constexpr float HOLD_NEAR = 7.0f;
  static constexpr float HOLD_FAR = 10.0f;
  int _following_count() const;
  // The lowest row behind the hero that no following pair holds (rows are two slots).
  int _free_row() const;
  void _store_food();
  void _birds_arrive();
  Task<void> _enter_ark();
  void _clear_birds();
  const ArkStall* _stall_of(const std::string& sp) const;
  const AnimalPair* _pair(const std::string& sp) const;
  // Which follow row each following pair holds (species -> row).
  std::map<std::string, int> _rows;

  // --- flood and the new life
  Task<void> _rain_scene();
  void _feed_fx();
  Task<void> _ararat_scene();
  void _send_bird(bool dove);
  Task<void> _bird_scene(bool dove, int n);
  Task<void> _dry_scene();
  Task<bool> _wait_path(Weak<Animal> bird, int s, double longest);
  void _open_exit_door();
  void _release_next();
  void _release(const std::string& sp);
  Task<void> _raise_altar();
  Task<void> _rainbow_scene();
  void _refresh_altar();
  void _refresh_plots();
  void _farm_fx(bool planting);
  void _refresh_cabin();
  Task<void> _build_cabin();
  void _refresh_rainbow();
  void _refresh_fires();
  // A closing dialogue a restored game would otherwise never hear (the stage ends with it).
  Task<void> _ask_again(std::string dialogue_id, std::string quest, int stage);

  void _start_cine(const vec3& pos, const vec3& look, Node3D* follow = nullptr);
  void _set_banner(const std::string& text);

  MeshInstance3D* _part(const std::string& key) const;
  std::vector<Node3D*> _ark_lights() const;

 protected:
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _update_targets() override;

  std::map<std::string, float> _home_yaws;
  Rng _fx_rng = Rng::from_entropy();

 private:
  void _npc_to(NPC* n, const vec3& pos, float yaw, const std::string& mode);
  float _rand(float a, float b) { return float(_fx_rng.randf_range(a, b)); }
};

}  // namespace lum
