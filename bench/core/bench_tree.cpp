// Frame cost of the scene graph: a phase has thousands of nodes and hundreds of waiting
// coroutines, and all of it runs every frame on one thread.

#include <benchmark/benchmark.h>

#include "engine/core/coroutine.h"
#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"

namespace {

struct Ticker : lum::Node3D {
  using Node3D::Node3D;
  double acc = 0;
  void process(double dt) override { acc += dt; }
};

lum::Task<> idle_loop(int* wakes) {
  for (;;) {
    co_await lum::next_frame();
    ++*wakes;
  }
}

void build_tree(lum::SceneTree& tree, int nodes) {
  // Nodes in groups of ten under parents, as props and characters hang in a scene.
  lum::Node* scene = tree.set_scene(std::make_unique<lum::Node3D>("Main"));
  lum::Node* parent = nullptr;
  for (int i = 0; i < nodes; ++i) {
    if (i % 10 == 0) {
      parent = scene->add<Ticker>("group");
    } else {
      parent->add<Ticker>("leaf");
    }
  }
}

void BM_FrameTenThousandNodes(benchmark::State& state) {
  lum::SceneTree tree;
  build_tree(tree, 10000);
  for (auto _ : state) tree.step_fixed();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameTenThousandNodes)->Unit(benchmark::kMicrosecond);

void BM_ResumeThousandCoroutines(benchmark::State& state) {
  lum::SceneTree tree;
  lum::Node* owner = tree.root()->add<lum::Node>("owner");
  int wakes = 0;
  for (int i = 0; i < 1000; ++i) owner->start(idle_loop(&wakes));
  for (auto _ : state) tree.step_fixed();
  benchmark::DoNotOptimize(wakes);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ResumeThousandCoroutines)->Unit(benchmark::kMicrosecond);

// The frame budget case: 10,000 node updates and 1,000 coroutine resumes together.
void BM_FrameBudget(benchmark::State& state) {
  lum::SceneTree tree;
  build_tree(tree, 10000);
  int wakes = 0;
  lum::Node* owner = tree.current_scene()->add<lum::Node>("owner");
  for (int i = 0; i < 1000; ++i) owner->start(idle_loop(&wakes));
  for (auto _ : state) tree.step_fixed();
  benchmark::DoNotOptimize(wakes);
}
BENCHMARK(BM_FrameBudget)->Unit(benchmark::kMicrosecond);

void BM_EmitToTenListeners(benchmark::State& state) {
  lum::Signal<int> sig;
  long long sum = 0;
  for (int i = 0; i < 10; ++i) sig.connect([&sum](int v) { sum += v; });
  for (auto _ : state) sig.emit(1);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitToTenListeners);

}  // namespace
