#pragma once
// Main: the root of every scene the game runs. Each time the scene loads (program start, and
// after every phase or hero switch, which reloads the scene while Game survives) it takes the
// request the previous scene left, chooses the hero, assembles the phase's scene part by part
// behind the loading screen, then hands over to an automation run, starts or continues a game
// at once, or shows the title over a slowly orbiting camera.

#include <functional>
#include <string>

#include "engine/core/coroutine.h"
#include "engine/core/node3d.h"
#include "engine/core/options.h"
#include "game/game.h"
#include "main/automation/report.h"
#include "main/flow.h"

namespace lum {

class Camera3D;
class DrawDistance;
class GameUI;
class Locations;
class MissionDirector;
struct PhaseModule;
class Player;
class SkySystem;
class StepWatcher;
class Vegetation;
class World;

class Main : public Node3D {
 public:
  // With `module`, the scene is built from it instead of the phase's registered one (tests).
  explicit Main(Options args = {}, const PhaseModule* module = nullptr);
  ~Main() override;

  // --- the parts of the scene, in the order they are added
  GameUI* ui = nullptr;
  SkySystem* sky = nullptr;
  World* world = nullptr;
  Vegetation* veg = nullptr;
  Locations* loc = nullptr;
  Player* player = nullptr;
  MissionDirector* director = nullptr;
  Node* vida_ui = nullptr;  // the life layer, when it exists
  Node* vida = nullptr;
  DrawDistance* draw_distance = nullptr;
  Camera3D* title_cam = nullptr;

  double title_angle = 0.0;
  Options _args;
  PendingRequest pending;  // taken from Game at load
  bool assembled() const { return assembled_; }
  // The module the scene is built from (set at assembly).
  const PhaseModule* module() const { return module_; }
  // What the loaded scene handed over to.
  Dispatch dispatched() const { return dispatched_; }

  // --- the title, new-game and continue flow
  void _on_new_game_pressed(const std::string& phase, const std::string& hero);
  void _on_continue_pressed();
  // Continues the phase's save, in this scene when it is built with that phase and hero.
  void _continue_phase(const std::string& phase);
  // A new game, in this scene when it is built with that phase and hero.
  void _start_new(const std::string& phase, const std::string& hero);
  // A new game over the phase's save, once the save is kept aside.
  void _start_anew(const std::string& phase, const std::string& hero);
  Task<void> _new_game();
  Task<void> _continue_game();
  void _begin_play();
  void _to_title();

  // --- automation runs (each begins play itself and ends the program)
  void _run_switchtest(const PendingRequest& p);
  void _run_shots(const std::string& folder);
  void _run_playtest();
  void _run_smoke();
  void _run_perf();
  void _run_vidatest();
  void _run_clicktest();
  void _run_touchtest();
  // Synthetic input of the touch run: a finger going down or up, and a finger's drag, at a
  // point of the game's viewport, fed in as the device would.
  void _touch_event(int index, vec2 position, bool pressed);
  void _drag_event(int index, vec2 position, vec2 relative);

  // --- step routines of the runs (src/main/automation/steps.cpp)
  RunReport _report;
  Stopwatch _watch;
  Task<void> _frames(int n);
  // Fixed-rate updates (every frame of a run has exactly one).
  Task<void> _physics_steps(int n);
  Task<void> _wait_until(std::function<bool()> cond, double seconds);
  Task<void> _auto_dialogue();
  Task<void> _pt_reach(std::string area_id);
  Task<void> _pt_talk(std::string key);
  Task<void> _pt_use(std::string key);
  bool _pt_expect(const std::string& quest, int stage);
  Task<void> _pt_wait_dialogue(double seconds);
  Task<void> _pt_quiet(double seconds);
  Task<void> _pt_drain(std::function<bool()> cond, double seconds);
  Task<void> _pt_settle();
  bool _waited(double seconds) { return _watch.waited(seconds); }
  Task<void> _close_popups();
  Task<void> _collect_all(std::string group, std::string quest, std::string event);
  static float _look_yaw(const vec3& from, const vec3& to);
  // Screenshots (src/main/automation/steps.cpp): from the hero's camera, from the director's
  // cut-scene camera, and the hero placed first; each prints "SHOT <folder>/<file>.png".
  // Saves the last finished frame as <folder>/<file>.png and returns that path; a frame that
  // cannot be saved is a step error.
  std::string _save_shot(const std::string& folder, const std::string& file);
  Task<void> _shot(std::string folder, std::string file, vec3 pos, vec3 look, float pitch, double hour, float zoom);
  Task<void> _clear_notices();
  Task<void> _cine_shot(std::string folder, std::string file, vec3 cam, vec3 look, double hour, int frames = 40);
  // With `raised`, a stand point above the terrain keeps its own height: a floor built over the
  // ground (a podium's top), where the terrain's height would put the hero inside it.
  Task<void> _place_shot(std::string folder, std::string file, vec3 stand, vec3 cam, vec3 look, double hour,
                         int frames = 50, bool raised = false);
  // A quest table: every quest before `current` done, `current` active at `stage`, the rest left
  // out; a `current` not in the order makes every quest done.
  static OrderedMap<QuestState> _qs(const std::vector<std::string>& order, const std::string& current, int stage);
  // Forces a story moment: the quest table and flags, the last active quest (not "aviso")
  // tracked, the director's state applied and the objective line refreshed.
  void _noe_state(const OrderedMap<QuestState>& quests, const std::vector<std::string>& flags);
  // The run start every run but the switch and life-layer runs opens with.
  void _run_start();
  // Ends the program with the report's exit status (1 when any check failed).
  void _finish();
  // The frame limit ended the run before it finished: one failure line naming what it did not
  // reach, then what the run asked to be put back is put back. Returns the exit status (1).
  int _cut_short(long long frames);
  // Set by a run that changed the data folder: puts it back when the run is cut short.
  std::function<void()> _on_cut_short;
  bool _dialogue_open() const;
  // Told before each walk-through step moves the hero to its target (the on-foot check).
  StepWatcher* _step_watcher = nullptr;

  void ready() override;
  void process(double dt) override;
  // Places the title camera for the current orbit angle.
  void update_title_camera();

 private:
  Task<void> _assemble();
  void _dispatch();
  Task<void> _smoke();
  Task<void> _perf();
  Task<void> _clicktest();
  Task<void> _switchtest(PendingRequest request);
  Task<void> _touchtest();

  const PhaseModule* module_ = nullptr;
  bool assembled_ = false;
  Dispatch dispatched_ = Dispatch::Title;
};

}  // namespace lum
