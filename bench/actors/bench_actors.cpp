// One fixed step of a busy scene over the Galilee height field: the hero walking in circles,
// 60 characters (20 following in formation, 40 wandering), 30 animals (10 following in slots,
// 20 wandering), 12 sheep (4 trailing a wandering shepherd, 8 wandering), all with move and slide where
// they have bodies. Target: a median under 1.5 ms per step.
//
// BM_ActorsStep times the whole tree step (animation players included); BM_ActorsStepResting
// moves the hero 200 m away, where the characters rest and the animals and sheep hide.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "actors/animal.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "actors/sheep.h"
#include "engine/core/coroutine.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/game.h"
#include "world/world.h"

// Counts every allocation, so that the steps can report how many they make (nearly all of them
// come from posing the animation players and from the tree's own signals, not from the actors).
#pragma GCC diagnostic push
// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> g_allocations{0};
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace lum {
namespace {

struct BusyScene {
  SceneTree tree;
  std::unique_ptr<Input> input;
  Game* game = nullptr;
  World* world = nullptr;
  Player* hero = nullptr;
  vec3 spawn{0.0f};

  BusyScene() {
    input = std::make_unique<Input>();
    input->attach(tree);
    game = Game::install(tree, {}, Game::Config{std::filesystem::temp_directory_path() / "lum_bench_actors", {}});
    game->playing = true;
    Node3D* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));
    world = scene->add<World>();
    bool done = false;
    auto gen = [](World* w, bool* flag) -> Task<void> {
      co_await w->generate({});
      *flag = true;
    };
    scene->start(gen(world, &done));
    while (!done) tree.step_fixed();

    const vec2 c = world->place_xz("nazare");
    spawn = world->ground(c.x, c.y) + vec3(0.0f, 0.1f, 0.0f);
    auto p = std::make_unique<Player>();
    p->world = world;
    hero = scene->add_child(std::move(p));
    hero->teleport(spawn);
    game->player = hero;

    Rng rng(7);
    auto around = [&](float r) {
      const float a = float(rng.randf_range(0.0, TAU)), d = float(rng.randf_range(4.0, double(r)));
      return world->ground(spawn.x + d * std::cos(a), spawn.z + d * std::sin(a)) + vec3(0.0f, 0.1f, 0.0f);
    };
    NPC* shepherd = nullptr;  // the first wanderer; four sheep trail it
    for (int i = 0; i < 60; ++i) {
      auto n = std::make_unique<NPC>();
      n->npc_id = "aldeao";
      n->display_name = i % 3 == 0 ? "Aldeão" : "";
      n->spec = Characters::villager(rng, i % 2 == 1);
      n->world = world;
      n->home = around(40.0f);
      n->mode = i < 20 ? "follow" : "wander";
      n->follow_index = i;
      n->set_position(n->home);
      NPC* raw = scene->add_child(std::move(n));
      raw->set_mode(raw->mode);
      if (i == 20) shepherd = raw;
    }
    static const char* species[] = {"boi", "ovelha", "camelo", "jumento", "cervo"};
    for (int i = 0; i < 30; ++i) {
      auto a = Animal::make(species[i % 5], i % 2 == 0, world);
      a->home = around(50.0f);
      a->set_position(a->home);
      Animal* raw = scene->add_child(std::move(a));
      if (i < 10) {
        raw->follow = hero;
        raw->follow_slot = 2 + i;
      }
    }
    for (int i = 0; i < 12; ++i) {
      auto s = std::make_unique<Sheep>();
      s->world = world;
      s->home = around(30.0f);
      s->set_position(s->home);
      if (i < 4) s->follow = shepherd;
      scene->add_child(std::move(s));
    }
    input->action_press("move_forward");
    settle();
  }

  void settle() {
    for (int i = 0; i < 120; ++i) step();
  }
  void step() {
    hero->yaw += 0.01f;  // circles about the spawn
    tree.step_fixed();
  }
};

BusyScene& scene() {
  static BusyScene s;
  return s;
}

void BM_ActorsStep(benchmark::State& state) {
  BusyScene& s = scene();
  s.hero->teleport(s.spawn);
  s.settle();
  const long long before = g_allocations.load();
  long long steps = 0;
  for (auto _ : state) {
    s.step();
    ++steps;
  }
  state.counters["allocs_per_step"] = double(g_allocations.load() - before) / double(std::max(steps, 1LL));
}

void BM_ActorsStepResting(benchmark::State& state) {
  BusyScene& s = scene();
  const vec3 far = s.world->ground(s.spawn.x + 200.0f, s.spawn.z) + vec3(0.0f, 0.1f, 0.0f);
  // The followers come along; the rest stay behind, resting and hidden.
  s.hero->teleport(far);
  s.settle();
  const long long before = g_allocations.load();
  long long steps = 0;
  for (auto _ : state) {
    s.step();
    ++steps;
  }
  state.counters["allocs_per_step"] = double(g_allocations.load() - before) / double(std::max(steps, 1LL));
  s.hero->teleport(s.spawn);
}

BENCHMARK(BM_ActorsStep)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ActorsStepResting)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace lum
