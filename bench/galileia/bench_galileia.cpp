// The whole Galilee scene headless: BM_GalileeBuild times the build of the world, the
// vegetation, the sky, the places with every character, the hero and the director (target: a
// median under 2 s); BM_GalileeFrameAtMount times one frame of play with the hero among the
// listeners of the mount and the Bethsaida crowd switched on (target: a median under 2 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "phases/galileia/galileia_world.h"
#include "world/sky_system.h"
#include "world/vegetation.h"

namespace {

using namespace lum;

void run_task(SceneTree& tree, Node* owner, Task<void> task) {
  bool done = false;
  auto wrap = [](Task<void> t, bool* flag) -> Task<void> {
    co_await std::move(t);
    *flag = true;
  };
  owner->start(wrap(std::move(task), &done));
  for (int i = 0; i < 1000 && !done; ++i) tree.step_fixed();
}

struct Scene {
  SceneTree tree;
  Game* game = nullptr;
  GalileiaWorld* world = nullptr;
  GalileiaPlaces* loc = nullptr;
  Player* player = nullptr;
  GalileiaDirector* director = nullptr;

  Scene() {
    Game::set_platform("linux");
    const std::filesystem::path dir = user_data_dir() / "bench_galileia";
    std::filesystem::create_directories(dir);
    game = Game::install(tree, {}, Game::Config{dir, std::filesystem::path(LUM_SOURCE_DIR) / "data"});
    game->set_phase("galileia");
    Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
    world = scene->add<GalileiaWorld>();
    run_task(tree, world, world->generate({}));
    auto* veg = scene->add<Vegetation>();
    run_task(tree, veg, veg->build(world, {}));
    auto* sky = scene->add<SkySystem>();
    loc = scene->add<GalileiaPlaces>();
    run_task(tree, loc, loc->build(world, veg, {}));
    player = scene->add<Player>();
    player->world = Weak<World>(world);
    player->teleport(loc->spawn_pos);
    game->player = Weak<Node3D>(player);
    director = scene->add<GalileiaDirector>();
    director->setup(world, loc, player, sky, veg);
    director->attach_hand_items();
    game->director = Weak<Node>(director);
    game->new_game();
    director->apply_state();
  }
};

void BM_GalileeBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto s = std::make_unique<Scene>();
    benchmark::DoNotOptimize(s->loc->npcs.size());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GalileeBuild)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_GalileeFrameAtMount(benchmark::State& state) {
  Scene s;
  // The listeners of the mount and, beyond them, the Bethsaida crowd switched on.
  s.game->quests.set("paes", QuestState{1, {}, false});
  s.director->apply_state();
  s.game->playing = true;
  const vec3 at = s.world->ground(s.world->place_xz("monte").x + 3.0f, s.world->place_xz("monte").y + 3.0f);
  s.player->teleport(at + vec3(0.0f, 0.3f, 0.0f));
  for (int i = 0; i < 120; ++i) s.tree.step_fixed();
  for (auto _ : state) s.tree.step_fixed();
  int models = 0, animated = 0;
  for (const auto& e : s.loc->npcs.entries())
    if (NPC* n = e.second.get(); n && n->model) {
      ++models;
      animated += n->model->anim != nullptr;
    }
  state.counters["npcs"] = double(s.loc->npcs.size());
  state.counters["models"] = models;
  state.counters["animated"] = animated;
  state.counters["scene_nodes"] = double(s.tree.node_count());
}
BENCHMARK(BM_GalileeFrameAtMount)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
