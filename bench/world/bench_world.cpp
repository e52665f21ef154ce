// Headless generation of the Galilee world, the land outside Eden and Noah's valley: terrain,
// water and map, then the vegetation scatter, driven frame by frame as the loading screen drives
// them. Target: under 1.5 s for each.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/render/visual.h"
#include "phases/eden/eden_world.h"
#include "phases/galileia/galileia_world.h"
#include "phases/noe/noe_world.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {
namespace {

// The task can suspend at each co_await and resume in a later step, so what these pointers refer
// to has to live until done is set, after all requested work.
Task<void> load(World* world, Vegetation* veg, bool with_vegetation, bool* done) {
  co_await world->generate({});
  // The scatter takes the world as input, so it starts only once generation has finished.
  if (with_vegetation) co_await veg->build(world, {});
  *done = true;
}

template <class W>
void run(benchmark::State& state, bool with_vegetation) {
  std::size_t instances = 0;
  for (auto _ : state) {
    // The tree is built and torn down inside the loop, so both are timed and no iteration reuses
    // an earlier world.
    SceneTree tree;
    Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
    auto* world = scene->add<W>();
    auto* veg = scene->add<Vegetation>();
    bool done = false;
    // The address of a local is enough for done: the stepping loop does not end before the task
    // has set it.
    scene->start(load(world, veg, with_vegetation, &done));
    while (!done) tree.step_fixed();
    // Reset on each pass, so the counter holds the last world's instances, not a sum. Only direct
    // children of veg are counted.
    instances = 0;
    for (const auto& c : veg->children())
      if (auto* m = dynamic_cast<MultiMeshInstance3D*>(c.get())) instances += m->multimesh->instance_count();
  }
  state.counters["instances"] = double(instances);
}

void BM_GalileeWorld(benchmark::State& state) { run<GalileiaWorld>(state, false); }
// Times terrain and scatter together; the difference from the plain run is the vegetation's share.
void BM_GalileeWorldAndVegetation(benchmark::State& state) { run<GalileiaWorld>(state, true); }
void BM_EdenWorld(benchmark::State& state) { run<EdenWorld>(state, false); }
void BM_EdenWorldAndVegetation(benchmark::State& state) { run<EdenWorld>(state, true); }
void BM_NoeWorld(benchmark::State& state) { run<NoeWorld>(state, false); }
void BM_NoeWorldAndVegetation(benchmark::State& state) { run<NoeWorld>(state, true); }

// Each repetition is one full generation from nothing; the five are reported only as aggregates
// such as mean and median.
BENCHMARK(BM_GalileeWorld)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GalileeWorldAndVegetation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EdenWorld)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EdenWorldAndVegetation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NoeWorld)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoeWorldAndVegetation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace lum
