#pragma once
// Main: the root of every scene the game runs. Each time the scene loads (program start, and
// after every phase or hero switch, which reloads the scene while Game survives) it takes the
// request the previous scene left, chooses the hero, assembles the phase's scene part by part
// behind the loading screen, then hands over to an automation run, starts or continues a game
// at once, or shows the title over a slowly orbiting camera.

#include <string>

#include "engine/core/coroutine.h"
#include "engine/core/node3d.h"
#include "engine/core/options.h"
#include "game/game.h"
#include "main/flow.h"

namespace lum {

class Camera3D;
struct PhaseClasses;
class DrawDistance;
class GameUI;
class Locations;
class MissionDirector;
class Player;
class SkySystem;
class Vegetation;
class World;

class Main : public Node3D {
 public:
  // With `classes`, the scene is built from them instead of the phase's row (tests).
  explicit Main(Options args = {}, const PhaseClasses* classes = nullptr);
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
  // What the loaded scene handed over to.
  Dispatch dispatched() const { return dispatched_; }

  // --- the title, new-game and continue flow
  void _on_new_game_pressed(const std::string& phase, const std::string& hero);
  void _on_continue_pressed();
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

  void ready() override;
  void process(double dt) override;
  // Places the title camera for the current orbit angle.
  void update_title_camera();

 private:
  Task<void> _assemble();
  void _dispatch();
  void not_built(const char* mode);

  const PhaseClasses* classes_ = nullptr;
  bool assembled_ = false;
  Dispatch dispatched_ = Dispatch::Title;
};

}  // namespace lum
