// Animals and sheep: paths and the shared time scale, following in slots, wandering and
// grazing, hiding by distance, and keeping off the lake behind a leader who walks on it.

#include <cmath>
#include <set>

#include "actors/actors_fixture.h"
#include "actors/animal.h"
#include "actors/sheep.h"
#include "engine/render/visual.h"
#include "world/animal_meshes.h"

using namespace lum;
using lum_test::ActorTest;

namespace {
// Leaves height out, so a goal and an animal at different y still compare by ground distance
// alone.
float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// A plain leader the animals can follow (its model yaw counts as 0: facing +z).
struct Leader : Node3D {
  Leader() : Node3D("Leader") {}
};
}  // namespace

// Puts a plain Leader in the place of the player, so tests move the leader by hand and no input or
// walking code disturbs the distances being measured.
class AnimalTest : public ActorTest {
 protected:
  // The base set-up comes first because make_world needs its tree and scene. The world must exist
  // before animal or sheep is called, as both hand over the current world pointer.
  void SetUp() override {
    ActorTest::SetUp();
    make_world();
    hero = scene->add<Leader>();
    hero->set_position(vec3(0.0f, 1.0f, 0.0f));
    game->player = hero;
    Animal::time_scale = 1.0;
  }
  // time_scale is shared by all animals, so a test that raised it must not leave it raised for the
  // next one.
  void TearDown() override {
    Animal::time_scale = 1.0;
    ActorTest::TearDown();
  }
  // Home and position are set before the animal joins the scene, so it starts at home; wandering
  // is measured from there. The scene owns the animal and the returned pointer is only borrowed.
  Animal* animal(const std::string& species, const vec3& at) {
    auto a = Animal::make(species, false, world);
    a->home = at;
    a->set_position(at);
    return scene->add_child(std::move(a));
  }
  Sheep* sheep(const vec3& at) {
    auto s = std::make_unique<Sheep>();
    s->world = world;
    s->home = at;
    s->set_position(at);
    return scene->add_child(std::move(s));
  }
  Node3D* hero = nullptr;
};

TEST_F(AnimalTest, MakeNamesAndMeshes) {
  Animal* a = animal("camelo", vec3(2, 1, 2));
  // The bool argument picks the suffix: false gives _m and true gives _f.
  EXPECT_EQ(a->name(), "Animal_camelo_m");
  EXPECT_EQ(Animal::make("boi", true, world)->name(), "Animal_boi_f");
  ASSERT_NE(a->body(), nullptr);
  EXPECT_EQ(a->body()->mesh, NoeProps::animal("camelo", false));
  auto bird = Animal::make_bird(Color(1, 1, 1, 1), "Pomba");
  EXPECT_EQ(bird->name(), "Pomba");
  EXPECT_TRUE(bird->bird);
  EXPECT_EQ(bird->species, "ave");
}

TEST_F(AnimalTest, TimeScaleSpeedsPathsOnly) {
  Animal* walker = animal("ovelha", vec3(-100, 1, 0));
  Animal* grazer = animal("ovelha", vec3(-100, 1, 10));
  steps(1);
  // A goal 20 m off gives the grazer a reason to walk. Without it the animal might merely stand,
  // and the speed limit checked at the end would prove nothing.
  grazer->_to = vec3(-80, 1, 10);
  Animal::time_scale = 8.0;
  bool done = false;
  // A speed of -1 asks for the species' own pace, here 2.2 m/s. The scale is not folded into
  // path_speed, which stays at 2.2 while the ground covered grows.
  walker->walk_path({vec3(-50, 1, 0)}, -1.0f, [&] { done = true; });
  EXPECT_FLOAT_EQ(walker->path_speed, 2.2f);
  const float x0 = walker->global_position().x;
  seconds(1.0);
  // 2.2 m/s x 8 covers 17.6 m in one second. The 50 m path therefore takes about 2.8 s: still
  // under way at this point, finished by the 3 s mark.
  EXPECT_NEAR(walker->global_position().x - x0, 17.6f, 0.1f);
  EXPECT_TRUE(walker->is_walking_path());
  seconds(2.0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(walker->is_walking_path());
  EXPECT_FLOAT_EQ(walker->current_speed(), 0.0f);
  EXPECT_LE(grazer->current_speed(), 0.9f + 1e-4f);  // wandering keeps its own pace
}

TEST_F(AnimalTest, PathSpeedsBySpecies) {
  for (auto [species, speed] : {std::pair{"elefante", 2.0f}, {"camelo", 2.4f}, {"leao", 2.6f}, {"cervo", 2.8f},
                                {"jumento", 2.4f}, {"galo", 2.2f}}) {
    // The pace is chosen inside walk_path itself, so the animal needs neither a scene nor a step
    // before it is read.
    auto a = Animal::make(species, false, world);
    a->walk_path({vec3(1, 1, 1)});
    EXPECT_FLOAT_EQ(a->path_speed, speed) << species;
  }
  auto a = Animal::make("boi", false, world);
  a->follow = hero;
  a->stalled = true;
  // An explicit speed beats the species' pace, and starting a path also drops the leader and
  // clears the stall; otherwise two goals would compete for the same animal.
  a->walk_path({vec3(1, 1, 1)}, 3.0f);
  EXPECT_FLOAT_EQ(a->path_speed, 3.0f);
  EXPECT_EQ(a->follow.get(), nullptr);
  EXPECT_FALSE(a->stalled);
  int calls = 0;
  // An empty path replaces the one set above, leaving the animal with nothing to walk, and the end
  // callback does not run. Callers can't rely on it to signal completion when the list is empty.
  a->walk_path({}, -1.0f, [&] { ++calls; });
  EXPECT_FALSE(a->is_walking_path());
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimalTest, GroundPathsFollowTheTerrainRampsGoStraight) {
  Animal* a = animal("boi", vec3(0, 1, 5));
  steps(1);
  std::vector<vec3> ramp = {vec3(4, 1, 5), vec3(8, 3.5f, 5)};  // the second point floats 2.5 m up
  bool done = false;
  vec3 end(0.0f);
  // The end point is taken inside the callback, because once the path is over the animal is free
  // to move by its own rules before the test looks again.
  a->walk_path(ramp, 2.0f, [&] {
    done = true;
    end = a->global_position();
  });
  // At 2 m/s the first leg of 4 m lasts 2 s, so 1.5 s is still on it. The second leg is about 4.7
  // m along the slope, and both are done within the 5 s total.
  seconds(1.5);
  EXPECT_NEAR(a->global_position().y, 1.0f, 1e-3f);  // first leg on the ground
  seconds(3.5);
  EXPECT_TRUE(done);
  EXPECT_LT(glm::length(end - vec3(8, 3.5f, 5)), 1e-4f);
}

TEST_F(AnimalTest, FollowingCatchesUpInSlots) {
  // 60 m away: put at its slot at once.
  Animal* far = animal("boi", vec3(0, 1, 60));
  far->follow = hero;
  far->follow_slot = 0;
  steps(1);
  // Slot 0 lies 1.1 m to the side and 2.6 m behind; the leader faces +z, so behind means -z.
  const vec3 slot0 = hero->global_position() + vec3(1.1f, 0, -2.6f);
  EXPECT_LT(hdist(far->global_position(), slot0), 0.05f);
  // 5 m behind its slot: wants (5 - 0.4) x 1.5 = 6.9 m/s.
  Animal* behind = animal("boi", slot0 + vec3(0, 0, -5.0f));
  behind->follow = hero;
  steps(1);
  // The wish is worked out from the distance at the start of the step, which is why exactly 5 m
  // can be expected here although the animal has already begun to move.
  EXPECT_NEAR(behind->wanted_speed(), 6.9f, 1e-3f);
  // At its slot it slows to a stand and grazes.
  seconds(6.0);
  EXPECT_LT(behind->current_speed(), 0.05f);
  // The wanted speed reaches zero 0.4 m short of the slot, so the animal halts there and not on
  // the slot itself; 0.45 leaves a little room.
  EXPECT_LT(hdist(behind->global_position(), slot0), 0.45f);
}

TEST_F(AnimalTest, SlotsOfBigAnimals) {
  const vec3 h = hero->global_position();
  struct Case {
    const char* species;
    int slot;
    vec3 offset;
  };
  // Slots run two abreast: even ones on the +x side, odd ones on -x, with a new row every two
  // slots. Rows are 3.4 m apart for elefante and camelo and 2.2 m for boi, so camelo slot 3 is in
  // the second row at -2.6 - 3.4 = -6.0.
  for (Case c : {Case{"elefante", 0, {1.6f, 0, -2.6f}}, Case{"elefante", 1, {-1.6f, 0, -2.6f}},
                 Case{"elefante", 2, {1.6f, 0, -6.0f}}, Case{"camelo", 3, {-1.1f, 0, -6.0f}},
                 Case{"boi", 2, {1.1f, 0, -4.8f}}}) {
    auto a = Animal::make(c.species, false, world);
    a->follow_slot = c.slot;
    EXPECT_LT(glm::length(a->slot_point(hero) - (h + c.offset)), 1e-4f) << c.species << c.slot;
  }
}

TEST_F(AnimalTest, StepNeverPassesTheGoal) {
  Animal* a = animal("ovelha", vec3(0, 1, 0));
  steps(1);
  const vec3 goal(0.4f, 1.0f, 0.0f);
  // The goal is set directly, and process is called with 2 s frames, to force a step length that
  // the fixed 60 Hz steps would not produce.
  a->_to = goal;
  // Long frames at full speed would carry it far past a goal 0.4 m away.
  for (int i = 0; i < 5 && hdist(a->global_position(), goal) > 1e-3f; ++i) a->process(2.0);
  EXPECT_LT(hdist(a->global_position(), goal), 1e-3f);
}

TEST_F(AnimalTest, GrazingPhasesDifferAcrossAHerd) {
  std::set<int> phases;
  // Phases lie between 0 and 6, and the set drops repeats. Asking for four different values among
  // thirty animals shows a spread without tying the test to particular phases.
  for (int i = 0; i < 30; ++i) {
    Animal* a = animal("ovelha", vec3(float(i), 1, -10));
    EXPECT_GE(a->graze_phase(), 0);
    EXPECT_LE(a->graze_phase(), 6);
    phases.insert(a->graze_phase());
  }
  EXPECT_GE(phases.size(), 4u);
}

TEST_F(AnimalTest, HidesFarAwayUnlessBusy) {
  struct Case {
    const char* what;
    bool hidden;
  };
  for (Case c : {Case{"wander", true}, Case{"follow", false}, Case{"path", false}, Case{"near", false}}) {
    const bool near = std::string(c.what) == "near";
    // The wandering animals at 120 m and 135 m bracket the hiding distance: the first must stay
    // visible and the second must not.
    Animal* a = animal("boi", vec3(near ? -120.0f : -135.0f, 1, 0));
    if (std::string(c.what) == "follow") a->follow = hero;
    if (std::string(c.what) == "path") a->walk_path({vec3(-200, 1, 0)});
    const vec3 at = a->global_position();
    seconds(0.5);
    EXPECT_EQ(!a->is_visible(), c.hidden) << c.what;
    if (c.hidden) {
      EXPECT_EQ(a->global_position(), at) << "frozen";
    }
    // Taken out at the end of the round, so the next case starts without it; the pointer is not
    // used after this.
    scene->remove_child(a);
  }
}

TEST_F(AnimalTest, BirdsQuiverAtRestAndFlapInFlight) {
  auto b = Animal::make_bird(Color(0.9f, 0.9f, 0.9f, 1), "Pomba");
  b->set_position(vec3(0, 10, 0));
  Animal* bird = scene->add_child(std::move(b));
  Node3D* wing = bird->body()->find<Node3D>("L");
  ASSERT_NE(wing, nullptr);
  float rest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    tree->step_fixed();
    // The wing swings back and forth, so the largest angle over a second is kept; a single reading
    // could fall on zero.
    rest = std::max(rest, std::abs(wing->rotation().z));
  }
  EXPECT_LE(rest, 0.1f + 1e-4f);
  EXPECT_GT(rest, 0.0f);
  // The flight is over 20 m long at 4 m/s, so the bird is still in the air when the one second of
  // sampling ends. It also climbs 4 m, which makes the check for zero tilt meaningful.
  bird->walk_path({vec3(20, 14, 0)}, 4.0f);
  float flight = 0.0f;
  for (int i = 0; i < 60; ++i) {
    tree->step_fixed();
    flight = std::max(flight, std::abs(wing->rotation().z));
  }
  EXPECT_GT(flight, 0.5f);
  EXPECT_NEAR(bird->rotation().y, float(PI) / 2.0f, 0.05f);  // faces along the flight
  EXPECT_FLOAT_EQ(bird->rotation().x, 0.0f);                  // never tilts
}

TEST_F(AnimalTest, FollowersWaitAshoreWhenTheLeaderWalksOnWater) {
  Animal* a = animal("boi", vec3(10, 1, 0));
  Sheep* s = sheep(vec3(10, 1, 3));
  a->follow = hero;
  s->follow = hero;
  // The flag is set before the leader goes out, since it is his walking on water that must not
  // carry over to the animals.
  game->set_flag("andar_sobre_aguas");
  // The leader strolls out over the lake and far beyond the 40 m jump.
  for (int i = 0; i < 600; ++i) {
    // A quarter metre per step is 15 m/s. The leader gets from x = 10 to x = 120 after 440 steps
    // and stands there for the other 160, so both the chase and the wait are covered.
    hero->set_position(vec3(std::min(10.0f + 0.25f * float(i), 120.0f), 0.0f, 0.0f));
    tree->step_fixed();
    for (Node3D* f : {static_cast<Node3D*>(a), static_cast<Node3D*>(s)}) {
      const vec3 p = f->global_position();
      // Checked on every step, so even a brief dip into deep water, or a jump to a slot over the
      // lake, stops the test.
      ASSERT_GE(world->get_height(p.x, p.z), World::DEEP_WATER) << f->name() << " at " << p.x;
    }
  }
  // Back on land it catches up.
  hero->set_position(vec3(-30.0f, 1.0f, 0.0f));
  seconds(3.0);
  EXPECT_LT(hdist(a->global_position(), a->slot_point(hero)), 1.0f);
  EXPECT_LT(hdist(s->global_position(), hero->global_position()), 3.0f);
}

TEST_F(AnimalTest, SheepTrailTheirLeader) {
  Sheep* s = sheep(vec3(0, 1, 50));
  s->follow = hero;
  steps(1);
  // Put 3 m from the leader at once, toward where it was, then rushing with the old distance.
  EXPECT_NEAR(hdist(s->global_position(), hero->global_position()), 3.0f, 0.3f);
  // It stays on the +z side it came from instead of appearing ahead of the leader.
  EXPECT_GT(s->global_position().z, 2.0f);
  // The plain rule would give (50 - 1.8) x 1.6 = 77 m/s for the old distance, so 12.8 shows the
  // upper limit at work.
  EXPECT_NEAR(s->wanted_speed(), 12.8f, 1e-3f);
  seconds(5.0);
  EXPECT_NEAR(hdist(s->global_position(), hero->global_position()), 1.8f, 0.2f);
  EXPECT_LT(s->current_speed(), 0.05f);
  // At 4 m it wants (4 - 1.8) x 1.6 = 3.52 m/s; at 1.5 m it stands.
  struct Case {
    float d, want;
  };
  for (Case c : {Case{4.0f, 3.52f}, Case{1.5f, 0.0f}}) {
    // At 1.5 m the rule would give -0.48, which must come out as zero: a sheep too close stands
    // and does not back away.
    s->set_position(hero->global_position() + vec3(c.d, 0, 0));
    steps(1);
    EXPECT_NEAR(s->wanted_speed(), c.want, 1e-3f) << c.d;
  }
}

TEST_F(AnimalTest, SheepShareOneMeshAndHideFarAway) {
  Sheep* a = sheep(vec3(-120, 1, 0));
  Sheep* b = sheep(vec3(-50, 1, 0));
  Sheep* c = sheep(vec3(-115, 1, 5));
  c->follow = hero;
  EXPECT_EQ(a->body()->mesh.get(), b->body()->mesh.get());
  EXPECT_EQ(a->body()->mesh, Sheep::shared_mesh());
  // At 120 m a sheep is already hidden, while the animals above are still shown at that distance,
  // so the two kinds have separate limits. Once hidden it must not move at all.
  const vec3 at = a->global_position();
  seconds(1.0);
  EXPECT_FALSE(a->is_visible());
  EXPECT_EQ(a->global_position(), at);
  EXPECT_TRUE(b->is_visible());
  EXPECT_TRUE(c->is_visible());  // a trailing sheep never hides
}

TEST_F(AnimalTest, WanderingStaysNearHomeAndPauses) {
  Sheep* s = sheep(vec3(-20, 1, -20));
  Animal* a = animal("cervo", vec3(-30, 1, -20));
  float max_s = 0.0f, max_a = 0.0f, top = 0.0f;
  for (int i = 0; i < 60 * 40; ++i) {
    tree->step_fixed();
    // Maxima are gathered on every step of the 40 s, because an excursion past the radius could be
    // over again by the end.
    max_s = std::max(max_s, hdist(s->global_position(), s->home));
    max_a = std::max(max_a, hdist(a->global_position(), a->home));
    top = std::max(top, a->current_speed());
    ASSERT_NEAR(a->global_position().y, 1.0f, 1e-3f);
  }
  EXPECT_LE(max_s, s->wander_radius + 0.01f);
  EXPECT_LE(max_a, a->wander_radius + 0.01f);
  EXPECT_GT(max_a, 0.2f);  // it did walk
  EXPECT_LE(top, 0.9f + 1e-4f);
}

TEST_F(AnimalTest, TiltsWithTheSlopeOnGroundPaths) {
  // Replaces the flat shore made in set-up. The animal must be created after this line to receive
  // the new world.
  make_world([](float x, float) { return 0.25f * x; });  // rising toward +x
  Animal* a = animal("boi", world->ground(-10.0f, 0.0f));
  steps(1);
  a->walk_path({world->ground(10.0f, 0.0f)}, 2.0f);
  // Six metres into a 20 m path, so the animal is still climbing when height and tilt are read.
  seconds(3.0);
  EXPECT_NEAR(a->global_position().y, world->get_height(a->global_position().x, 0.0f), 1e-3f);
  // The ground rises 0.4 m over a 1.6 m length, an angle of about 0.245 rad; a negative turn about
  // x lifts the nose.
  EXPECT_NEAR(a->rotation().x, -std::atan2(0.25f * 1.6f, 1.6f), 0.02f);  // nose up the slope
}
