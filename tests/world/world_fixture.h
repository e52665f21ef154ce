#pragma once
// Shared helpers for the world tests: a world whose heights come from a function, and a runner
// that drives a world's generation to its end on a headless scene tree.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.h"
#include "world/world.h"

namespace lum::test {

// A world with plain heights (no noise, no lake or river) and empty tables unless given.
class PlainWorld : public World {
 public:
  using HeightFn = std::function<float(float, float)>;
  explicit PlainWorld(HeightFn fn = [](float, float) { return 5.0f; }) : fn_(std::move(fn)) {
    places.clear();
    paths.clear();
  }

  // The protected editing helpers, opened for tests.
  using World::_apply_local;
  using World::_flatten_plateaus;
  using World::_ramp_path;
  using World::_raw;
  using World::_seg_dist;

  void fill() {
    heights.assign(std::size_t(N) * N, 0.0f);
    for (int iz = 0; iz < N; ++iz)
      for (int ix = 0; ix < N; ++ix) heights[index(ix, iz)] = fn_(float(ix - HALF), float(iz - HALF));
  }
  float h(int x, int z) const { return heights[index(x + HALF, z + HALF)]; }

  bool flatten = true;

 protected:
  void _build_heights() override {
    fill();
    if (flatten) _flatten_plateaus();
  }
  void _carve_lake_and_river() override {}

 private:
  HeightFn fn_;
};

struct Report {
  float fraction;
  std::string text;
};

// Runs `generate` to its end; returns the reports it made.
inline std::vector<Report> run_generation(SceneTree& tree, World* world, int max_frames = 100) {
  std::vector<Report> reports;
  bool done = false;
  auto task = [](World* w, std::vector<Report>* out, bool* flag) -> Task<void> {
    co_await w->generate([out](float f, const std::string& t) { out->push_back({f, t}); });
    *flag = true;
  };
  world->start(task(world, &reports, &done));
  for (int i = 0; i < max_frames && !done; ++i) tree.step_fixed();
  return reports;
}

// A tree whose scene holds one world of type W; the world is generated once set up.
template <class W>
struct GeneratedWorld {
  SceneTree tree;
  W* world = nullptr;
  std::vector<Report> reports;

  template <class... A>
  explicit GeneratedWorld(A&&... args) {
    Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
    world = scene->add<W>(std::forward<A>(args)...);
    reports = run_generation(tree, world);
  }
};

}  // namespace lum::test
