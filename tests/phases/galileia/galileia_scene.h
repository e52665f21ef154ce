#pragma once
// The whole Galilee scene built headless on the real world: Game with the chapter's content,
// the generated world, an unscattered vegetation, the sky, the places, a still hero, the
// director and a stand-in interface.

#include <filesystem>
#include <memory>
#include <string>

#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "missions/mission_fixture.h"
#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "phases/galileia/galileia_world.h"
#include "world/sky_system.h"
#include "world/vegetation.h"

namespace lum_test {

using namespace lum;

inline const std::filesystem::path kGalileiaData = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "data";

// Runs a task of a node to its end on the tree, one fixed frame at a time.
inline void run_task(SceneTree& tree, Node* owner, Task<void> task, int max_frames = 400) {
  bool done = false;
  auto wrap = [](Task<void> t, bool* flag) -> Task<void> {
    co_await std::move(t);
    *flag = true;
  };
  owner->start(wrap(std::move(task), &done));
  for (int i = 0; i < max_frames && !done; ++i) tree.step_fixed();
}

struct GalileiaScene {
  SceneTree tree;
  Game* game = nullptr;
  Node* scene = nullptr;
  GalileiaWorld* world = nullptr;
  Vegetation* veg = nullptr;
  SkySystem* sky = nullptr;
  GalileiaPlaces* loc = nullptr;
  FakeUi* ui = nullptr;
  Player* player = nullptr;
  GalileiaDirector* director = nullptr;

  // with_director false stops after the places (the build alone).
  explicit GalileiaScene(bool with_director = true, bool scatter = false) {
    Game::set_platform("linux");
    const std::filesystem::path dir = user_data_dir() / "scratch" / "GalileiaScene";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    game = Game::install(tree, {}, Game::Config{dir, kGalileiaData});
    game->set_phase("galileia");
    scene = tree.set_scene(std::make_unique<Node>("Main"));
    world = scene->add<GalileiaWorld>();
    run_task(tree, world, world->generate({}));
    veg = scene->add<Vegetation>();
    veg->world = world;
    if (scatter) run_task(tree, veg, veg->build(world, {}));
    sky = scene->add<SkySystem>();
    loc = scene->add<GalileiaPlaces>();
    run_task(tree, loc, loc->build(world, veg, {}));
    if (!with_director) return;
    ui = scene->add<FakeUi>();
    game->ui = Weak<Node>(ui);
    player = scene->add<Player>();
    player->set_physics_process(false);
    player->world = Weak<World>(world);
    player->teleport(loc->spawn_pos);
    game->player = Weak<Node3D>(player);
    director = scene->add<GalileiaDirector>();
    director->setup(world, loc, player, sky, veg);
    director->attach_hand_items();
    game->director = Weak<Node>(director);
  }
  ~GalileiaScene() { Game::set_platform(""); }

  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) tree.step(dt);
  }
};

}  // namespace lum_test
