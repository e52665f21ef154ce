#pragma once
// A headless scene for the missions framework: a Game over content made in code, a world of
// plain heights (no generation), a vegetation that was never scattered, the places and the
// director opened for tests, a hero that stands still unless moved, and a stand-in interface
// that records what the director asks of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "game/services.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum_test {

using namespace lum;

// Heights from a function, filled at once; road mask optional.
class FlatWorld : public World {
 public:
  using HeightFn = std::function<float(float, float)>;
  explicit FlatWorld(HeightFn fn = [](float, float) { return 5.0f; }) {
    places.clear();
    paths.clear();
    set_heights(std::move(fn));
  }
  void set_heights(const HeightFn& fn) {
    heights.assign(std::size_t(N) * N, 0.0f);
    for (int iz = 0; iz < N; ++iz)
      for (int ix = 0; ix < N; ++ix) heights[index(ix, iz)] = fn(float(ix - HALF), float(iz - HALF));
  }
  void set_road(const std::function<float(float, float)>& fn) {
    path_mask.assign(std::size_t(N) * N, 0.0f);
    for (int iz = 0; iz < N; ++iz)
      for (int ix = 0; ix < N; ++ix) path_mask[index(ix, iz)] = fn(float(ix - HALF), float(iz - HALF));
  }
};

// The places with their protected operations opened.
class TestLocations : public Locations {
 public:
  using Locations::Locations;
  using Locations::_altar;
  using Locations::_altar_nodes;
  using Locations::_animal;
  using Locations::_area;
  using Locations::_boxes;
  using Locations::_child_it;
  using Locations::_col;
  using Locations::_crates;
  using Locations::_cylinder_col;
  using Locations::_exclude;
  using Locations::_fill_town;
  using Locations::_fire;
  using Locations::_house;
  using Locations::_interact;
  using Locations::_kk;
  using Locations::_march;
  using Locations::_mesh;
  using Locations::_npc;
  using Locations::_pickup;
  using Locations::_prop_tree;
  using Locations::_rng;
  using Locations::_run_build;
  using Locations::_spots;
  using Locations::_target;
  using Locations::_villager;
  using Locations::BuildPlan;
  using Locations::FireKind;
  using Locations::g;

  // Gives the places their world without a build (most tests place things directly).
  void attach(World* w, Vegetation* v, std::uint64_t seed = 99) {
    world = w;
    veg = v;
    _rng.seed(seed);
    if (!_body) _body = add<StaticBody3D>("Buildings");
  }
};

// The director with its hooks opened and a log of what they heard.
class TestDirector : public MissionDirector {
 public:
  using MissionDirector::_arrival_point;
  using MissionDirector::_blocked_at;
  using MissionDirector::_on_action;
  std::vector<std::string> heard;
  std::function<void(const std::string&, int)> stage_hook;
  // A ride of the test's own, as a phase's crossing would report it.
  std::string ride;
  std::string boat_state() const override { return ride; }
  void set_boat_state(std::string s) { ride = std::move(s); }
  // Where each trip told the phase it arrived.
  std::vector<vec3> trips;

 protected:
  void _on_stage(const std::string& id, int stage) override {
    MissionDirector::_on_stage(id, stage);
    heard.push_back("stage " + id + " " + std::to_string(stage));
    if (stage_hook) stage_hook(id, stage);
  }
  void _on_event(const std::string& ev) override { heard.push_back("event " + ev); }
  void _after_trip(const vec3& at) override { trips.push_back(at); }
};

// What the director may ask of the interface.
class FakeUi : public Node, public UiFadeService, public UiBannerService, public UiEndCardService,
               public UiPopupService {
 public:
  FakeUi() : Node("UI") {}
  std::vector<std::string> calls;
  bool popup = false;
  double now() const { return tree() ? tree()->time() : 0.0; }

  Task<void> fade(float alpha, double seconds) override {
    calls.push_back("fade " + std::to_string(alpha) + " " + std::to_string(seconds));
    fades.push_back({alpha, seconds, now()});
    co_await wait_seconds(seconds);
  }
  void show_place(const std::string& name) override { calls.push_back("place " + name); }
  void set_banner(const std::string& text) override { calls.push_back("banner " + text); }
  void show_end_card() override {
    calls.push_back("end_card");
    end_cards.push_back(now());
  }
  bool has_pending_popup() const override { return popup; }

  struct Fade {
    float alpha;
    double seconds;
    double at;
  };
  std::vector<Fade> fades;
  std::vector<double> end_cards;
};

// One quest per entry: {id, stage target ids / events}.
inline QuestDef quest(std::vector<std::pair<std::string, std::string>> stages, bool side = false) {
  QuestDef q;
  q.title = "Missão";
  q.side = side;
  for (auto& [event, target] : stages) {
    QuestStage s;
    s.tasks.push_back(QuestTask{"tarefa", event, 1});
    s.target = target;
    q.stages.push_back(std::move(s));
  }
  return q;
}

class MissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::set_platform("linux");
    dir = scratch_dir();
    tree = std::make_unique<SceneTree>();
    game = Game::install(*tree, {}, Game::Config{dir, dir / "none"});
    scene = tree->set_scene(std::make_unique<Node>("Main"));
  }
  void TearDown() override {
    Animal::time_scale = 1.0;
    Game::set_platform("");
  }

  // Content of the phase, selected at once.
  void content(PhaseContent c) {
    game->set_phase_content("eden", std::move(c));
    game->set_phase("eden");
  }

  // World, vegetation, places, hero, director and interface, in the root scene's order.
  void make_scene(FlatWorld::HeightFn fn = [](float, float) { return 5.0f; }) {
    world = scene->add<FlatWorld>(std::move(fn));
    veg = scene->add<Vegetation>();
    veg->world = world;
    loc = scene->add<TestLocations>();
    loc->attach(world, veg);
    if (with_sky) sky = scene->add<SkySystem>();
    ui = scene->add<FakeUi>();
    game->ui = Weak<Node>(ui);
  }
  void make_hero(const vec3& at = vec3(0.0f, 5.0f, 0.0f)) {
    player = scene->add<Player>();
    player->set_physics_process(false);  // it stands where the test puts it
    player->teleport(at);
    game->player = Weak<Node3D>(player);
  }
  void make_director() {
    director = scene->add<TestDirector>();
    director->setup(world, loc, player, sky, veg);
    director->attach_hand_items();
    game->director = Weak<Node>(director);
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) tree->step(dt);
  }
  void seconds(double s, double dt = 1.0 / 60.0) { frames(int(s / dt + 0.5), dt); }

  // A scene without sky, for tests that free the scene: the sky makes children as it enters the
  // tree, and an engine without the guard against entering them twice cannot free them safely.
  bool with_sky = true;
  std::filesystem::path dir;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Node* scene = nullptr;
  FlatWorld* world = nullptr;
  Vegetation* veg = nullptr;
  TestLocations* loc = nullptr;
  SkySystem* sky = nullptr;
  FakeUi* ui = nullptr;
  Player* player = nullptr;
  TestDirector* director = nullptr;
};

}  // namespace lum_test
