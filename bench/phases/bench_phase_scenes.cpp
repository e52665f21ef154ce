// Each phase's scene built headless as the loading screen builds it: the world's generation, the
// places, then the vegetation scattered around the places' reserved discs. Target: under 2 s.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_world.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_world.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_world.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_world.h"
#include "world/vegetation.h"

namespace lum {
namespace {

// Times six scene builds through one template, each pairing a world type with its places type.
// BM_PhaseScene installs the game on a fresh tree, adds the nodes and starts load on the scene
// node, then steps the tree until load sets the flag as its last act. The three builds run
// strictly one after another, and the places receive the vegetation node before that node is built
// itself. Counts taken from the finished tree become the reported counters.
Task<void> load(World* world, Vegetation* veg, Locations* loc, bool* done) {
  co_await world->generate({});
  co_await loc->build(world, veg, {});
  co_await veg->build(world, {});
  *done = true;
}

template <class PhaseWorld, class PhasePlaces>
void BM_PhaseScene(benchmark::State& state, const std::string& phase) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("lum_bench_" + phase);
  std::filesystem::create_directories(home);
  // Declared outside the loop because the tree they are counted from is destroyed at the end of
  // each iteration.
  std::size_t nodes = 0, instances = 0;
  for (auto _ : state) {
    // The tree lives inside the timed loop, so its destruction is part of the measured time, as is
    // the count of plants below.
    SceneTree tree;
    Game* game = Game::install(tree, {}, Game::Config{home, std::filesystem::path(LUM_SOURCE_DIR) / "data"});
    game->set_phase(phase);
    Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
    auto* world = scene->add<PhaseWorld>();
    auto* veg = scene->add<Vegetation>();
    // Set before load starts, because loc->build is handed veg before veg->build is given the
    // world.
    veg->world = world;
    auto* loc = scene->add<PhasePlaces>();
    bool done = false;
    scene->start(load(world, veg, loc, &done));
    while (!done) tree.step_fixed();
    nodes = loc->child_count();
    // Starts from zero so that the counter gives the plants of the last build, not a sum over
    // builds.
    instances = 0;
    for (const auto& c : veg->children())
      if (auto* m = dynamic_cast<MultiMeshInstance3D*>(c.get())) instances += m->multimesh->instance_count();
  }
  state.counters["place_nodes"] = double(nodes);
  state.counters["plants"] = double(instances);
}

void BM_PhaseScene_eden(benchmark::State& s) { BM_PhaseScene<EdenWorld, EdenPlaces>(s, "eden"); }
void BM_PhaseScene_noe(benchmark::State& s) { BM_PhaseScene<NoeWorld, NoePlaces>(s, "noe"); }
void BM_PhaseScene_abraao(benchmark::State& s) { BM_PhaseScene<AbraaoWorld, AbraaoPlaces>(s, "abraao"); }
void BM_PhaseScene_moises(benchmark::State& s) { BM_PhaseScene<MoisesWorld, MoisesPlaces>(s, "moises"); }
void BM_PhaseScene_davi(benchmark::State& s) { BM_PhaseScene<DaviWorld, DaviPlaces>(s, "davi"); }
void BM_PhaseScene_natal(benchmark::State& s) { BM_PhaseScene<NatalWorld, NatalPlaces>(s, "natal"); }

// One iteration per repetition makes each repetition a single full build, and the aggregates are
// taken over five of them.
BENCHMARK(BM_PhaseScene_eden)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhaseScene_noe)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhaseScene_abraao)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhaseScene_moises)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhaseScene_davi)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhaseScene_natal)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace lum
