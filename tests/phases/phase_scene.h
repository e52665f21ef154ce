#pragma once
// One phase's scene built headless on its real world, for the phases' own tests: Game with the
// game's content in the phase, the generated world, an unscattered vegetation, the places (their
// loading reports kept), and unless left out the sky, a stand-in interface, a still hero and the
// director.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "missions/mission_fixture.h"
#include "world/sky_system.h"
#include "world/vegetation.h"

namespace lum_test {

using namespace lum;

inline const std::filesystem::path kGameData = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "data";

// Runs a task of a node to its end on the tree, one fixed frame at a time; false when it did not end.
inline bool run_task(SceneTree& tree, Node* owner, Task<void> task, int max_frames = 400) {
  bool done = false;
  auto wrap = [](Task<void> t, bool* flag) -> Task<void> {
    co_await std::move(t);
    *flag = true;
  };
  owner->start(wrap(std::move(task), &done));
  for (int i = 0; i < max_frames && !done; ++i) tree.step_fixed();
  return done;
}

struct SceneParts {
  bool director = true;  // false stops after the places (the build alone)
  bool scatter = false;  // the vegetation scattered too
  bool sky = true;       // a sky, handed to the director
  bool ui = true;        // a stand-in interface in Game
};

template <class WorldT, class PlacesT, class DirectorT>
struct PhaseScene {
  SceneTree tree;
  Game* game = nullptr;
  Node* scene = nullptr;
  WorldT* world = nullptr;
  Vegetation* veg = nullptr;
  SkySystem* sky = nullptr;
  PlacesT* loc = nullptr;
  FakeUi* ui = nullptr;
  Player* player = nullptr;
  DirectorT* director = nullptr;
  std::vector<std::pair<float, std::string>> reports;  // the places' loading reports
  int unfinished = 0;  // builds that ran out of frames before their end

  PhaseScene(const std::string& phase, SceneParts parts) {
    Game::set_platform("linux");
    const std::filesystem::path dir = user_data_dir() / "scratch" / ("PhaseScene_" + phase);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    game = Game::install(tree, {}, Game::Config{dir, kGameData});
    game->set_phase(phase);
    scene = tree.set_scene(std::make_unique<Node>("Main"));
    world = scene->add<WorldT>();
    if (!run_task(tree, world, world->generate({}))) ++unfinished;
    veg = scene->add<Vegetation>();
    veg->world = world;
    if (parts.scatter && !run_task(tree, veg, veg->build(world, {}))) ++unfinished;
    if (parts.sky) sky = scene->add<SkySystem>();
    loc = build_places();
    if (!parts.director) return;
    if (parts.ui) {
      ui = scene->add<FakeUi>();
      game->ui = Weak<Node>(ui);
    }
    player = scene->add<Player>();
    player->set_physics_process(false);
    player->world = Weak<World>(world);
    player->teleport(loc->spawn_pos);
    game->player = Weak<Node3D>(player);
    director = scene->add<DirectorT>();
    director->setup(world, loc, player, sky, veg);
    director->attach_hand_items();
    game->director = Weak<Node>(director);
  }
  ~PhaseScene() { Game::set_platform(""); }

  // Builds another set of places on the same world and vegetation.
  PlacesT* build_places() {
    auto* l = scene->add<PlacesT>();
    if (!run_task(tree, l, l->build(world, veg, [this](float f, const std::string& t) { reports.emplace_back(f, t); })))
      ++unfinished;
    return l;
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) tree.step(dt);
  }
};

}  // namespace lum_test
