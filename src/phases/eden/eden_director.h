#pragma once
// The first phase's director: turns the progress of Eden's four quests into the scene its places
// built (pickups, the hut and its raising, the three plots through tilling, sowing, watering,
// growth and harvest, the bucket and hoe in the hero's hands, the altar, its raising and its
// beam of blessing, where the partner stands, where the moving targets point), and animates the
// camp fire, the flaming sword and the cherubs.
//
// Its timed scenes (the hut, the altar, the blessing) note the scene counter and stop at their
// next step once a rebuild or the return to the title has moved it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/mission_director.h"

namespace lum {

class OmniLight3D;
class Tween;
struct PlotEntry;

class EdenDirector : public MissionDirector {
 public:
  static constexpr double GROW_TIME = 24.0;
  static constexpr double HUT_START = 0.6;   // piles out, stakes gone
  static constexpr double HUT_STEP = 1.15;   // per part
  // A pickup's burst and shrink: it is not replayed while it runs.
  static constexpr double TAKE_TIME = 0.7;
  static const std::map<std::string, std::string>& ITEM_NAMES();

  explicit EdenDirector(std::string name = "Director");

  void attach_hand_items() override;
  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;

  // What a plot shows, from the flags and the farming quest.
  struct PlotState {
    bool tilled = false, planted = false, watered = false, harvested = false, grown = false;
  };
  PlotState _plot_state(int i) const;

  Node3D* _hoe = nullptr;
  double _grow_t = -1.0;
  MeshInstance3D* _altar_beam = nullptr;
  OmniLight3D* _altar_light = nullptr;
  bool _blessing = false;

 protected:
  // After each event, stage and completion the plots, the hands and the targets follow.
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _update_targets() override;
  vec3 _arrival_point(const std::string& place_id) const override;

  void _refresh_pickups();
  void _refresh_hut();
  void _refresh_plots();
  void _refresh_altar();
  void _refresh_hands() override;
  void _place_partner();
  void _apply_growth(double t);
  void _collect_fx(const std::string& ev);
  // Tilling, sowing, watering or harvesting one plot.
  void _farm_step(const std::string& ev);

  Task<void> _build_hut();
  Task<void> _build_altar();
  Task<void> _altar_blessing();
  void _ensure_altar_glow();
  void _set_altar_glow(float v, double duration);
  void _enable_hut_walls(bool on);

  bool _all_plots(const std::string& prefix) const;
  std::vector<const PlotEntry*> _plots() const;

  std::vector<std::weak_ptr<Tween>> _hut_tweens;
  std::map<std::string, std::weak_ptr<Tween>> _shrinks;  // pickup key -> its shrink
  std::set<std::string> _taking;                         // pickups whose burst and shrink run
  std::weak_ptr<Tween> _glow_tween;
  float _beam_v = 0.0f;
  Rng _fx_rng = Rng::from_entropy();
};

}  // namespace lum
