#pragma once
// Moses' director: rebuilds the exodus from the quests and flags (Midian's troughs and flock, the
// bush, the straw and the marked doors of Goshen, the sea and its walls, the desert's wood, manna
// and stream, the boundary of Sinai, the calf, the tabernacle and the Ark, Hur and the elders,
// the tablets in the hero's hand), keeps the caravan and Israel's herd where the story stands,
// and answers the story's events with small effects and counts.
//
// Every timed scene notes the scene counter and stops once a rebuild has moved it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/caravan.h"

namespace lum {

class MoisesPlaces;
class MoisesWorld;
class Particles3D;
class Material;
class MeshInstance3D;
class OmniLight3D;
class Tween;
struct PickupEntry;

class MoisesDirector : public CaravanDirector {
 public:
  // A line 2 m east of the sea's channel: Egypt west of it, the desert and Sinai east.
  static constexpr float SEA_EDGE_X = -13.0f;

  explicit MoisesDirector(std::string name = "Director");

  void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) override;
  void attach_hand_items() override;
  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;

  MoisesPlaces* ml = nullptr;
  MoisesWorld* mw = nullptr;
  Node3D* _tablets = nullptr;
  // The pillar of cloud by day and of fire by night, from the Passover on.
  struct Puff {
    MeshInstance3D* mesh = nullptr;
    vec3 rest{0.0f};
    double phase = 0.0;
  };
  Node3D* _pillar = nullptr;
  std::shared_ptr<Material> _pillar_mat;
  OmniLight3D* _pillar_light = nullptr;
  std::vector<Puff> _pillar_puffs;
  float _pillar_scale = 1.0f;
  bool _storm_on = false;
  double _bolt_timer = 2.0;

  // --- the caravan's hooks
  std::vector<std::string> _caravan_members() const override;
  std::string _caravan_mode() const override;
  CaravanSpot _spot(const std::string& mode, const std::string& key, int idx) const override;
  bool _follows_anyway(const std::string& mode, const std::string& key) const override;
  bool _walk_vetoed(NPC* n, const vec3& to) const override;
  std::vector<Animal*> _herd_members() const override;
  bool _herd_follows(int i, Animal* a) const override;
  vec3 _herd_point(const std::string& mode, int i, Animal* a) const override;
  bool _herd_on_point(const std::string& mode) const override;
  bool _herd_put_now(const std::string& mode, Animal* a, const vec3& home) const override;
  // Whether the straight line from a to b crosses the sea while it is closed.
  bool _crosses_sea(const vec3& a, const vec3& b) const;

  // --- refreshers (each rebuilds its region from quest state)
  void _refresh_madia();
  void _refresh_egito();
  void _refresh_mar();
  void _part_sea(bool open);
  void _ashore_from_corridor();
  void _refresh_deserto();
  void _refresh_sinai();
  void _refresh_people();
  void _refresh_povo_its();
  void _refresh_hands() override;
  void _refresh_storm();

  // --- the great scenes
  Task<void> _journey_to_egypt();
  Task<void> _plagues();
  Task<void> _part_sea();
  Task<void> _close_sea();
  void _sweeten_mara();
  Task<void> _manna_morning();
  void _water_from_rock();
  void _take_tablets();
  Task<void> _break_tablets();
  void _burn_calf();
  Task<void> _raise_tabernacle();
  // Sparkles at the given times (divided by time_mult), each placed where `at` says when it fires.
  void _bursts(const std::vector<double>& times, const Color& color, int amount, std::function<vec3()> at);
  Particles3D* _spray = nullptr;

  // --- the pillar
  void _build_pillar();
  // The ground point the pillar goes to (none: hidden); also sets `_pillar_scale`.
  std::optional<vec3> _pillar_goal();
  void _place_pillar(bool snap, double delta = 0.0);
  void _update_pillar(double delta);

  void _place_npc(NPC* n, const NpcSpot& spot, const std::string& mode = "idle", const std::string& anim = "Idle");

 protected:
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _update_targets() override;
  vec3 _arrival_point(const std::string& place_id) const override;

  // Quest state: active at exactly that stage / at it or later, or done.
  bool _at(const std::string& q, int stage) const { return _active_at(q, stage); }
  bool _from(const std::string& q, int stage) const;

  // --- event effects
  void _fill_troughs();
  void _shepherds_leave();
  void _daughters_give_way();
  void _collect_fx(const std::string& group, const std::string& label, int total, const std::string& quest);
  void _choose_lamb();
  void _mark_doors();
  void _calm_people();
  void _set_markers();
  void _give_offerings();
  void _name_helpers();

  void _toast(const std::string& text);

  vec3 _place_pos(const std::string& id) const;

  Rng _fx_rng = Rng::from_entropy();
};

}  // namespace lum
