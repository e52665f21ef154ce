// Physics cost of a phase: 60 characters walking over the 601 x 601 height field among 2,000
// box and cylinder colliders (houses, walls, tree trunks), and the click ray.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace lum;

// Builds one test ground of terrain, boxes, trunks and walking capsules, and times walking, ray
// casts and walking beside a moving body on it. phase() constructs the Phase on first use, before
// the timed loop, and keeps it for the whole process. The benchmarks therefore share walkers,
// headings and random stream, and each starts where the one before stopped. Phase::step moves the
// walkers first and steps the tree afterwards.
constexpr int N = 601;
constexpr float DT = 1.0f / 60.0f;

struct Phase {
  SceneTree tree;
  // Initialised from tree, so it must stay declared after it.
  Node3D* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));
  std::vector<float> heights;
  std::vector<CharacterBody3D*> walkers;
  std::vector<vec3> wanted;
  std::vector<vec2> towns{{-120, -80}, {60, 40}, {150, -150}, {-40, 180}};
  Rng rng{7};

  // Nearest height sample, without interpolation; points outside the field take the edge value.
  // For x = -120, z = -80 the indices are ix = 180, iz = 220, so it reads heights[220 * 601 + 180]
  // = heights[132400]. The constructor has to fill heights before calling it.
  float height(float x, float z) const {
    int ix = std::clamp(int(std::lround(x + 300)), 0, N - 1), iz = std::clamp(int(std::lround(z + 300)), 0, N - 1);
    return heights[std::size_t(iz * N + ix)];
  }

  Phase() {
    Noise noise(99);
    noise.set_frequency(0.006);
    noise.set_octaves(5);
    noise.set_fractal(Noise::Fractal::fbm);
    heights.resize(std::size_t(N) * N);
    for (int iz = 0; iz < N; ++iz) {
      for (int ix = 0; ix < N; ++ix) {
        // Rows run along z with x fastest, the layout height() reads back.
        heights[std::size_t(iz * N + ix)] = float(noise.sample(ix - 300.0, iz - 300.0)) * 30.0f;
      }
    }
    auto* terrain = scene->add<StaticBody3D>("TerrainBody");
    terrain->add_height_field(N, N, heights);

    // 1,000 house and wall boxes, most of them in four towns; 1,000 trunks over the land.
    auto* props = scene->add<Node3D>("Props");
    for (int i = 0; i < 1000; ++i) {
      vec2 p;
      if (i % 4 != 0) {
        vec2 c = towns[std::size_t(i) % towns.size()];
        // A uniform radius, not a uniform area, crowds the boxes towards the town centre.
        float a = float(rng.randf_range(0, TAU)), r = float(rng.randf_range(4, 70));
        p = c + vec2(std::cos(a), std::sin(a)) * r;
      } else {
        p = vec2(rng.randf_range(-280, 280), rng.randf_range(-280, 280));
      }
      auto* house = props->add<StaticBody3D>("House");
      house->set_position(vec3(p.x, height(p.x, p.y), p.y));
      house->set_rotation(vec3(0.0f, float(rng.randf_range(0, TAU)), 0.0f));
      vec3 size(float(rng.randf_range(1.0, 6.0)), float(rng.randf_range(0.5, 3.5)), float(rng.randf_range(1.0, 6.0)));
      // The box reaches 0.3 below the body's origin, which keeps a gap from opening under it on a
      // slope: a height of 2.0 gives a centre at 0.7 and a span from -0.3 to 1.7.
      house->add_box(vec3(0.0f, size.y * 0.5f - 0.3f, 0.0f), size, i % 10 == 0 ? 20.0f : 0.0f);
    }
    auto* trunks = scene->add<StaticBody3D>("TreeTrunks");
    for (int i = 0; i < 1000; ++i) {
      float x = float(rng.randf_range(-280, 280)), z = float(rng.randf_range(-280, 280));
      // All trunks are shapes of one body left at the origin, so these are world coordinates,
      // unlike the houses with a body each.
      trunks->add_cylinder(vec3(x, height(x, z) + 1.3f, z), 0.4f, 3.0f);
    }

    // The walls around the world that keep everyone inside it.
    auto* bounds = scene->add<StaticBody3D>("Bounds");
    // The inner faces lie at 290, outside the 280 limit of the scattered props, and the 620 length
    // makes the walls overlap at the corners.
    bounds->add_box(vec3(292, 0, 0), vec3(4, 400, 620));
    bounds->add_box(vec3(-292, 0, 0), vec3(4, 400, 620));
    bounds->add_box(vec3(0, 0, 292), vec3(620, 400, 4));
    bounds->add_box(vec3(0, 0, -292), vec3(620, 400, 4));

    // Characters walk in the towns, the hero among them.
    for (int i = 0; i < 60; ++i) {
      vec2 c = towns[std::size_t(i) % towns.size()];
      float a = float(rng.randf_range(0, TAU)), r = float(rng.randf_range(0, 50));
      vec2 p = c + vec2(std::cos(a), std::sin(a)) * r;
      auto* body = scene->add<CharacterBody3D>("Walker");
      // The centre is at half the height, which puts the body's origin at the feet; the placement
      // below and the "below" counter rely on that.
      body->set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
      body->floor_snap_length = 0.6f;
      bool hero = i == 0;
      // Walkers scan only bit 1, so they pass through one another; the hero also scans bit 4, the
      // walkers' layer.
      body->set_collision_layer(hero ? 2 : 4);
      body->set_collision_mask(hero ? 1 | 4 : 1);
      body->set_position(vec3(p.x, height(p.x, p.y) + 0.3f, p.y));
      walkers.push_back(body);
      // wanted runs parallel to walkers: the same index belongs to the same body.
      wanted.push_back(turn());
    }
    // Settle everyone on the ground.
    for (int i = 0; i < 30; ++i) step();
  }

  vec3 turn() {
    float a = float(rng.randf_range(0, TAU));
    return vec3(std::sin(a), 0.0f, std::cos(a)) * 4.3f;
  }

  // The random draw is tested first, so each walker uses one draw per step whether blocked or not.
  // A free walker turns about once in 240 steps, or 4 s of DT.
  void step() {
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      CharacterBody3D* b = walkers[i];
      // New heading now and then, and when blocked.
      if (rng.next_u32() % 240 == 0 || b->is_on_wall()) wanted[i] = turn();
      // Only the horizontal part is replaced; the vertical speed carries over, so a fall builds up
      // by 22 / 60, about 0.37, per step in the air.
      vec3 v = b->velocity;
      v.x = wanted[i].x;
      v.z = wanted[i].z;
      if (!b->is_on_floor()) v.y -= 22.0f * DT;
      b->move_and_slide(v, DT);
    }
    tree.step_fixed();
  }
};

Phase& phase() {
  static Phase p;
  return p;
}

void BM_SixtyCharactersFixedStep(benchmark::State& state) {
  Phase& p = phase();
  for (auto _ : state) p.step();
  int on_floor = 0, on_wall = 0, below = 0;
  for (auto* b : p.walkers) {
    on_floor += b->is_on_floor() ? 1 : 0;
    on_wall += b->is_on_wall() ? 1 : 0;
    vec3 q = b->global_position();
    // The 1.0 margin allows for height() taking the nearest sample, so only a walker clearly under
    // the terrain counts.
    below += q.y < p.height(q.x, q.z) - 1.0f ? 1 : 0;
  }
  state.counters["on_floor"] = on_floor;
  state.counters["on_wall"] = on_wall;
  state.counters["below"] = below;
}
BENCHMARK(BM_SixtyCharactersFixedStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ThousandClickRays(benchmark::State& state) {
  Phase& p = phase();
  PhysicsWorld& w = *PhysicsWorld::of(p.scene);
  // A separate generator leaves the walkers' random stream untouched.
  Rng rng(3);
  // Camera points above the walkers, rays 260 m long down into the view.
  std::vector<std::pair<vec3, vec3>> rays;
  for (int i = 0; i < 1000; ++i) {
    vec3 eye = p.walkers[std::size_t(i) % p.walkers.size()]->global_position() + vec3(0.0f, 4.0f, 0.0f);
    float yaw = float(rng.randf_range(0, TAU)), pitch = float(rng.randf_range(-0.9, -0.05));
    // The direction has unit length, so the factor 260 is the ray's length. A pitch of -0.5 drops
    // the far end by about 125.
    vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    rays.emplace_back(eye, eye + dir * 260.0f);
  }
  int hits = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports hits out of 1,000 rays.
    hits = 0;
    for (auto& [a, b] : rays) hits += w.ray_cast(a, b, 1 | 4, {p.walkers[0]}) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_ThousandClickRays)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A boat that moves every step: the world changes each step, so every walker checks itself for
// overlaps before it moves.
void BM_SixtyCharactersWhileABoatMoves(benchmark::State& state) {
  Phase& p = phase();
  auto* boat = p.scene->add<StaticBody3D>("Boat");
  boat->set_follow(true);
  boat->add_box(vec3(0.0f, 0.45f, 0.0f), vec3(2.4f, 0.45f, 7.0f));
  float t = 0.0f;
  for (auto _ : state) {
    t += DT;
    // The boat swings along x between -100 and -20, at no more than 4 units per second.
    boat->set_position(vec3(-60.0f + std::sin(t * 0.1f) * 40.0f, 0.0f, 120.0f));
    p.step();
  }
  // The scene is shared, so the boat must go; the extra step lets the tree carry out the queued
  // removal.
  boat->queue_free();
  p.tree.step_fixed();
}
BENCHMARK(BM_SixtyCharactersWhileABoatMoves)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
