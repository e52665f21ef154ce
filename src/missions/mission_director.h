#pragma once
// The quest-driven scene director: one plain node per scene that turns the quest progress kept
// in Game into changes of the 3D scene, and offers what every phase's story needs: reach areas
// and visited places, the quest marker, followers, items in the hero's hands, sparkles, fast
// travel and the end of the chapter. Each phase derives its own director from it, fills the
// hook tables (`on_event`, `on_stage`, `on_completed`, `on_action`) and uses the shared helpers
// of its timed scenes (cancel counter, waits, searches, switches, the cut-scene camera, fades,
// reveals, the altar).
//
// Timed scenes are coroutines owned by the director, so a scene reload destroys them with it.
// Each notes `_scene` when it starts and stops at its next step once the counter has moved:
// apply_state and the return to the title screen move it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"
#include "game/services.h"
#include "data/place_refs.h"
#include "missions/loc_types.h"
#include "missions/locations.h"

namespace lum {

class Animal;
class Camera3D;
class Game;
class Mesh;
class MeshInstance3D;
class NPC;
class Player;
class SkySystem;
class Vegetation;
class World;

// The sparkle colours the phases share: a pickup taken, a holy moment, water.
inline const Color kTake(1.0f, 0.92f, 0.6f, 1.0f);
inline const Color kHoly(1.0f, 0.95f, 0.75f, 1.0f);
inline const Color kWater(0.6f, 0.85f, 1.0f, 1.0f);

// What the quest marker shows in one frame (a pure function of the frame's inputs).
struct MarkerPose {
  bool visible = false;
  vec3 position{0.0f};  // the marker node's new position
  float diamond_y = 0.0f;
  float diamond_yaw = 0.0f;
  bool beam_visible = false;
  float beam_intensity = 0.0f;
};

// The resets every phase's apply_state opens with (besides the scenes, timers and held nodes);
// each phase switches off the steps it does not take (the defaults are the common row).
struct ApplyOpening {
  bool building = true;       // _building cleared
  bool sent = true;           // _sent cleared
  bool cinematic = true;      // the hero's cut-scene flag off
  bool glow = true;           // the hero model's glow 0
  bool end_cine = true;
  bool storm = true;          // storm target 0 at 5 per second (Noah sets its own)
  bool tint = false;          // water tint back to none
  bool animal_scale = true;   // Animal::time_scale = time_mult
};

// One flame's flicker: its scale (1, 1 + 0.08 sin(f1 t + phase) + 0.06 sin(f2 t), 1).
struct FlameSpec {
  std::string key;
  double phase = 0.0;
  double f1 = 13.0;
  double f2 = 7.3;
  bool only_visible = false;
  bool holder = false;  // the key names a holder whose first child is the flame
  float base = 1.0f;    // x and z scale, and a factor of y
};

struct NpcSwitch {
  bool talkable_only = false;   // joins "interactable" only when talkable
  bool follow_layer0 = false;   // a follower keeps collision layer 0
};

// How a character is moved to its place (the point form by default, the spot form).
struct NpcMove {
  bool home_radius_two = true;  // its wander radius becomes 2 m
  bool hidden_jumps = false;    // a hidden character is placed, never walked
  float speed = 3.2f;
  // A walk from a to b that must not be taken (the character is placed instead).
  std::function<bool(const vec3&, const vec3&)> refuse;
  static NpcMove point() { return {}; }
  static NpcMove spot() { return {false, true, 3.0f, {}}; }
};

// A fade to black that sets the hour and shows a caption.
struct TimeChange {
  double pre_delay = 0.0;     // undivided wait first
  // Waits 0.3 s, then for the dialogue and the pop-ups to end (instead of the pre-delay and
  // the dialogue alone).
  bool wait_popups = false;
  std::optional<bool> sky_paused;  // the sky's paused switch, set with the hour
  bool* fading = nullptr;          // true from the start until the screen is clear again
  std::function<void()> replace;   // run in the dark, after the hour is set
  std::string dialogue_id;         // asked for once the screen is clear and the talk quiet
};

// How a person thanks the hero for a task done for them.
struct Thanks {
  std::string anim = "Cheer";  // played once
  std::string back = "Idle";   // and back to this
  float height = 1.0f;         // the sparkle, so far above the feet
  Color color{1.0f};
  int amount = 20;
};

// Which of the raise's times shrink with time_mult: Eden neither, Noah the pause only.
struct AltarTiming {
  bool divide_fall = true;
  bool divide_pause = true;
  // Stop between stones once a rebuild has moved the scene counter (Eden), so a rebuilt altar
  // is never raised further by the scene of the old state.
  bool stop_on_rebuild = false;
};

// How a hidden part appears.
enum class GrowStyle {
  Rise,          // falls onto its own place, or rises out of the ground
  DropToOrigin,  // falls onto its parent's origin; 0.9 s
  Uniform,       // grows from 2 % of its scale
};

class MissionDirector : public Node, public DirectorService {
 public:
  // Shaders of the marker: the beacon ("color" RGB, "intensity") and the unshaded colour
  // ("color" RGBA).
  static constexpr const char* BEACON = "beacon";
  static constexpr const char* UNSHADED = "unshaded_color";
  static constexpr double AREA_PERIOD = 0.25;
  static constexpr double TARGET_PERIOD = 0.5;
  static constexpr double END_CARD_DELAY = 2.5;
  static constexpr float AREA_HEIGHT = 12.0f;

  explicit MissionDirector(std::string name = "Director");
  ~MissionDirector() override;

  // --- given by setup
  World* world = nullptr;
  Locations* loc = nullptr;
  Player* player = nullptr;
  SkySystem* sky = nullptr;
  Vegetation* veg = nullptr;

  // Keys of loc.npcs that follow the hero, in joining order (the index is the follow slot).
  std::vector<std::string> followers;
  Node3D* marker = nullptr;
  MeshInstance3D* _beam = nullptr;
  MeshInstance3D* _diamond = nullptr;
  Node3D* _bucket = nullptr;
  std::map<std::string, bool> _inside;    // area memory
  std::map<std::string, bool> _in_place;  // place memory (cleared only by a rebuild)
  double _area_timer = 0.0;
  double _t = 0.0;  // seconds of play; double so that long sessions keep smooth sines

  // --- timed scenes of the phase directors
  double time_mult = 1.0;
  int _scene = 0;
  double _target_timer = 0.0;
  bool _building = false;
  std::set<std::string> _sent;
  Camera3D* _cine = nullptr;
  Weak<Node3D> _cine_follow;

  // --- hooks, in the order a scene first calls them
  // Holds the running Game from here on (the director does nothing without one).
  virtual void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v);
  virtual void attach_hand_items();
  void apply_state() override;
  // A ride that holds the hero (a phase's crossing): empty when none.
  std::string boat_state() const override { return {}; }
  // Whether the story holds the scene: its cut-scene camera shows, the sky storms or the clock
  // stands still. The life layer's visitors keep away meanwhile.
  bool holds_story() const;
  // Starts the trip at once (a coroutine of the director); the task returned ends with it.
  Task<void> fast_travel(const std::string& place_id) override;
  // Where a continued game puts a hero saved at `saved` when that point lies in deep water
  // (a save made during a crossing): ashore at the phase's `_afloat_resume_area`, else the
  // nearest dry ground. None when the saved point is fine as it is.
  std::optional<vec3> resume_point(const vec3& saved) const;
  // Ends every timed scene of the current state at its next step and drops the pending
  // one-shot timers (apply_state and the return to the title screen call it).
  void cancel_scenes();
  void process(double dt) override;
  Game* game() const { return _game; }

  // What the hook tables and the phase name in the content, for the content checker.
  virtual void content_refs(PlaceRefs& out) const;

  // --- shared operations
  static float yaw_of(const vec3& v);
  void _follow(const std::string& key, bool teleport = true);
  Node3D* _hand_item(const std::string& item_name, std::shared_ptr<Mesh> mesh = nullptr, float scale = 1.0f,
                     const vec3& offset = vec3(0.0f), const vec3& rot_deg = vec3(0.0f));
  Node3D* _left_hand_item(const std::string& item_name, std::shared_ptr<Mesh> mesh, float scale,
                          const vec3& offset);
  void _sparkle(const vec3& pos, const Color& color, int amount = 40);
  // An additive beacon column under the parent (the director by default), centred on its
  // origin, casting no shadow.
  MeshInstance3D* _add_beam(const std::string& name, float r_top, float r_bottom, float height, int segments,
                            const vec3& color, float intensity, Node3D* parent = nullptr);
  void _check_areas();
  void _build_marker();
  void _update_marker(double dt);
  void _build_bucket();
  // A one-shot timer in game time (it stops while the game is paused) that dies with a
  // rebuild (cancel_scenes) or with the director.
  void _one_shot(double seconds, std::function<void()> fn);
  std::size_t pending_one_shots() const;

  static MarkerPose marker_pose(const vec3& marker_pos, const vec3& target, bool person, const vec3& hero,
                                bool night, double t, double dt);

  using ApplyOpening = lum::ApplyOpening;
  void _open_apply_state(const ApplyOpening& o = {});
  // The playing part of a phase's frame: nothing while play does not run, else the targets
  // are re-aimed every 0.5 s. Returns whether play runs.
  bool _tick_targets(double dt);
  virtual void _update_targets() {}

  using FlameSpec = lum::FlameSpec;
  void _flicker(const FlameSpec& f);
  static float flame_height(double t, double phase = 0.0, double f1 = 13.0, double f2 = 7.3);
  // A campfire light's flicker: energy (2.2 by night, 0.9 by day) x (0.9 + 0.1 sin(11 t)) (Eden).
  void _flicker_light(const std::string& key);
  // Keeps the following cut-scene camera turned to its node (Noah).
  void _cine_frame();

  // --- waits (coroutines of the director; s is the scene counter the caller noted)
  Task<void> _wait_quiet(int s);
  Task<bool> _wait_dialogue(int s);
  Task<bool> _wait_popups(int s);
  bool _popup_busy() const;
  Task<void> _after_popup(std::string dialogue_id);
  // Starts a scene coroutine of the director (it dies with the director).
  void _play(Task<void> scene) { start(std::move(scene)); }
  // Fades to black over `seconds`; false when the scene counter moved from s meanwhile (the
  // screen stays dark for the rebuild). True at once without a fade service.
  Task<bool> _fade_out(int s, double seconds);
  // Starts the fade back in (not awaited).
  void _fade_in(double seconds);

  // --- counting and searching
  // Whether the quest is active at exactly that stage.
  bool _active_at(const std::string& quest, int stage) const;
  int _count_flags(const std::string& fmt, int n) const;
  Node3D* _nearest(const std::vector<Node3D*>& list) const;
  Node3D* _nearest_open(const std::string& group) const;
  // The nearest open pickup of the groups whose task (group, its event) in the quest is still
  // to do; the first of equals.
  Node3D* _nearest_needed(const std::string& quest,
                          const std::vector<std::pair<std::string, std::string>>& group_events) const;
  std::vector<Node3D*> _open_pickups(const std::string& group) const;
  // The entry of the group "plots" whose root stands nearest the hero (first of equals).
  template <class Plot>
  const Plot* _nearest_plot() const;
  void _set_target(const std::string& key, const vec3& pos);

  // --- lookups in the places (nothing, an empty list or the fallback when it is missing)
  template <class T = Node3D>
  T* _node(const std::string& key) const {
    return loc ? loc->nodes.node<T>(key) : nullptr;
  }
  NPC* _npc(const std::string& key) const;
  vec3 _point_of(const std::string& key, const vec3& fallback = vec3(0.0f)) const;
  std::vector<vec3> _points(const std::string& key) const;
  std::vector<NpcSpot> _spots(const std::string& key) const;
  std::vector<NPC*> _group_npcs(const char* group) const;
  // The characters "<prefix>0" to "<prefix><n-1>", null where one is missing.
  std::vector<NPC*> _numbered_npcs(const std::string& prefix, int n) const;
  vec3 _ground(const vec3& p) const;
  // Whether the quest has reached the stage (done counts as past every stage).
  bool _stage_ge(const std::string& quest, int stage) const;
  // The announcement that opens a stage: none of its tasks counted yet.
  bool _stage_fresh(const std::string& quest) const;
  // The time multiplier as a divisor (never 0).
  double _mult() const { return time_mult > 0.0 ? time_mult : 1.0; }

  // --- counted tasks: pickups and people served one by one
  // "+1 <item>  (n/need)" for each task of the quest's current stage that counts `ev`, the
  // pickup just made already in n.
  void _pickup_notice(const std::string& quest, const std::string& ev, const std::string& item);
  // True once per state for a set flag: `sent` is kept in _sent from then on.
  bool _newly_set(const std::string& flag, const std::string& sent);
  // Each person of the list whose flag "<flag><i>" is newly set ("<sent><i>" kept) thanks the
  // hero; i is the place in the list, and a missing person (null) is passed over.
  using Thanks = lum::Thanks;
  void _thank_each(const std::vector<NPC*>& people, const std::string& flag, const std::string& sent,
                   const Thanks& how);
  // Water carried to `total` people one by one ("bebeu_<i>"): their thanks, the count told by
  // `notice` (count, total), the first cup's dialogue and, once all have drunk, empty hands and
  // `done_dialogue`.
  void _give_water_to(const std::vector<NPC*>& people, int total, const char* notice, const std::string& done_dialogue);
  // What the hero carries, shown from the flags (a phase with hand items gives it).
  virtual void _refresh_hands() {}

  // --- switching things in and out of the scene
  void _pickup_visible(const PickupEntry& e, bool gone);
  void _set_animal_active(Animal* a, bool on);
  using NpcSwitch = lum::NpcSwitch;
  void _set_npc_active(NPC* n, bool on, const NpcSwitch& v = {});

  // --- cut-scene camera
  void _start_cine(const vec3& pos, const vec3& look, Node3D* follow = nullptr, float fov = 62.0f);
  void _end_cine();

  using NpcMove = lum::NpcMove;
  void _npc_to(NPC* n, const vec3& pos, float yaw, const std::string& mode, const std::string& anim, bool walk,
               const NpcMove& style = NpcMove::point());
  void _npc_to(NPC* n, const NpcSpot& spot, const std::string& mode, const std::string& anim, bool walk) {
    _npc_to(n, spot.pos, spot.yaw, mode, anim, walk, NpcMove::spot());
  }

  // --- reveals
  using GrowStyle = lum::GrowStyle;
  std::shared_ptr<Tween> _grow_in(Node3D* node, float drop = 0.0f, GrowStyle style = GrowStyle::Rise);
  // Shrinks and reveals are kept so that a rebuild can stop them.
  std::shared_ptr<Tween> _keep(std::shared_ptr<Tween> tw);
  void _stop_tweens();
  void _grow(Node3D* node, float drop = 0.0f, GrowStyle style = GrowStyle::Rise) { _keep(_grow_in(node, drop, style)); }
  std::vector<std::weak_ptr<Tween>> _tweens;
  // Hides the node after `delay` s and a shrink of `shrink` s, then runs `after`; the node is
  // held meanwhile.
  void _shrink_away(Node3D* node, double delay, double shrink, std::function<void()> after = nullptr);
  // A node an effect still holds (shrinking away, growing in): the refreshers leave it alone.
  bool _held(const Node* n) const { return n && _holding.count(n) > 0; }
  std::set<const Node*> _holding;
  using TimeChange = lum::TimeChange;
  Task<void> _change_time(double hour, std::string text, TimeChange how = {});

  using AltarTiming = lum::AltarTiming;
  Task<void> _build_stones(std::string prefix, AltarTiming timing = {});
  void _refresh_altar(const std::string& prefix, bool built, bool ring_allowed = true);

 protected:
  // --- hook tables: a phase fills them in its constructor; each entry runs, in the order
  // added, when its event, stage (0 also when the quest starts), completion or action comes.
  using Hook = std::function<void()>;
  void on_event(std::string ev, Hook fn);
  void on_stage(std::string quest, int stage, Hook fn);
  void on_completed(std::string quest, Hook fn);
  void on_action(std::string action, std::function<void(const std::string& arg)> fn);
  // The dispatchers: a phase overrides one only to add a step after the table's.
  virtual void _on_event(const std::string& ev);
  virtual void _on_stage(const std::string& id, int stage);
  virtual void _on_completed(const std::string& id);
  virtual void _on_action(const std::string& action, const std::string& arg);
  // After a trip has put the hero and the followers at `at`, before the fade back in.
  virtual void _after_trip(const vec3& at) { (void)at; }
  // The arrival of a trip: the ground point 3 m east and south of the place, moved to the
  // nearest free spot when it lies in a collider or on a character, 0.3 m up.
  // A phase may name its own arrival point for a place.
  virtual vec3 _arrival_point(const std::string& place_id) const;
  // Whether a standing hero would overlap a collider or a character at this ground point.
  bool _blocked_at(const vec3& ground) const;
  // Whether the water over this ground point is too deep for the hero to stand in.
  bool _too_deep(const vec3& ground) const;
  // Whether a hero set down here could not stand or would stand at the brink: a collider or a
  // character, deep water within 1.5 m, or ground steeper than 40 degrees.
  bool _poor_landing(const vec3& ground) const;
  // `first` when it is a good landing, else the nearest good one on rings 1 m apart out to 60 m.
  vec3 _landing_near(const vec3& first) const;
  // The nearest ground point to `ground` where a standing hero overlaps nothing, searched on
  // rings 0.25 m apart out to `max_r`; `ground` itself when none is free.
  vec3 _nearest_free(const vec3& ground, float max_r = 8.0f) const;
  // After a collider was switched on around the hero: moves the hero out to the nearest free
  // ground when it now overlaps one, instead of leaving it stuck or launched. True when moved.
  // A hero standing on a collider (a deck, a ledge) is not in one.
  bool _push_hero_clear();
  // Whether the hero's standing body overlaps a collider or a character.
  bool _hero_overlaps() const;
  Node3D* hero() const;

  // The reach area where a game saved afloat resumes (a phase with a crossing names its quay).
  std::string _afloat_resume_area;
  Game* _game = nullptr;
  std::vector<std::shared_ptr<Timer>> _timers;
  std::map<const Node*, std::weak_ptr<Tween>> _stone_tweens;

 private:
  Task<void> _travel(std::string place_id, std::shared_ptr<bool> done);

  std::map<std::string, std::vector<Hook>> _event_hooks;
  std::map<std::pair<std::string, int>, std::vector<Hook>> _stage_hooks;
  std::map<std::string, std::vector<Hook>> _completed_hooks;
  std::map<std::string, std::vector<std::function<void(const std::string&)>>> _action_hooks;
};

}  // namespace lum

namespace lum {

template <class Plot>
const Plot* MissionDirector::_nearest_plot() const {
  const Node3D* h = hero();
  const LocList* plots = loc ? loc->groups.list("plots") : nullptr;
  if (!h || !plots) return nullptr;
  const Plot* best = nullptr;
  float best_d = 0.0f;
  for (const std::any& a : *plots) {
    const Plot* p = std::any_cast<Plot>(&a);
    const Node3D* root = p ? p->root.get() : nullptr;
    if (!root) continue;
    const float d = glm::distance(root->global_position(), h->global_position());
    if (!best || d < best_d) {
      best = p;
      best_d = d;
    }
  }
  return best;
}

}  // namespace lum
