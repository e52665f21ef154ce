// The places framework: the build template, ground discs, houses and towns, targets and areas,
// characters, shores, and the operations the places of phases 1 to 6 share.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "missions/mission_fixture.h"
#include "phases/eden/eden_props.h"

using namespace lum;
using namespace lum_test;

namespace {

// Builds the scene and leaves the making of places nodes to the tests. Most of them use fresh(),
// which attaches a node to the world without running a plan, and then call single operations on
// it.
class LocationsTest : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    make_scene();
  }
  // A fresh places node on the same world.
  TestLocations* fresh(std::uint64_t seed = 99) {
    auto* l = scene->add<TestLocations>("L");
    // The seed lets a test run a second Rng from the same number beside this one and count the
    // draws an operation makes.
    l->attach(world, veg, seed);
    return l;
  }
  // Counts direct children only, so a house is one mesh and the collision body is not counted.
  static int meshes(const Node* n) {
    int c = 0;
    for (const auto& ch : n->children()) c += dynamic_cast<const MeshInstance3D*>(ch.get()) ? 1 : 0;
    return c;
  }
};

// ------------------------------------------------------------------ build template

class PlanLocations : public TestLocations {
 public:
  std::vector<std::string> log;
  // Called in the first step, with this node, so a test can choose what gets built.
  std::function<void(PlanLocations*)> builder;
  // Steps added behind the three named ones.
  int extra_steps = 0;
  using TestLocations::TestLocations;
  BuildPlan _plan() override {
    BuildPlan plan;
    plan.seed = 1511;
    plan.prepare_meshes = true;
    plan.group_lists = {"lenha", "pedras"};
    plan.group_maps = {"animals"};
    // The steps hold a copy of this lambda, because it is a local of _plan and they run after
    // _plan has returned.
    auto frame = [this](const char* what) {
      log.push_back(std::string(what) + " @" + std::to_string(tree()->frame_count()));
    };
    plan.steps = {{"um", [this, frame] { frame("step1"); if (builder) builder(this); }},
                  {"dois", [frame] { frame("step2"); }},
                  {"três", [frame] { frame("step3"); }}};
    for (int i = 0; i < extra_steps; ++i) plan.steps.push_back({"mais", [frame] { frame("more"); }});
    return plan;
  }
};

// Reports and steps are both stamped with the frame number, so comparing the two lists shows the
// order within the build: report, one frame, then the step.
TEST_F(LocationsTest, BuildTemplateReportsThreeStepsEachFollowedByAFrame) {
  auto* l = scene->add<PlanLocations>("P");
  std::vector<std::string> reports;
  bool done = false;
  // No captures, only parameters: they are copied into the coroutine's frame and stay good across
  // its waits.
  auto run = [](PlanLocations* p, World* w, Vegetation* v, std::vector<std::string>* out, bool* flag,
                SceneTree* t) -> Task<void> {
    co_await p->build(w, v, [out, t](float f, const std::string& s) {
      std::ostringstream o;
      o << f << " " << s << " @" << t->frame_count();
      out->push_back(o.str());
    });
    *flag = true;
  };
  const auto f0 = tree->frame_count();
  l->start(run(l, world, veg, &reports, &done, tree.get()));
  // Ends as soon as the build is done; the limit of ten keeps a stuck build from hanging the test.
  for (int i = 0; i < 10 && !done; ++i) tree->step_fixed();
  ASSERT_TRUE(done);
  const std::string a = std::to_string(f0), b = std::to_string(f0 + 1), c = std::to_string(f0 + 2),
                    d = std::to_string(f0 + 3);
  // The first report comes in the starting frame, and the first step runs one frame later, in the
  // same frame as the second report. The wait between them gives the loading text a frame to be
  // drawn before the work begins.
  EXPECT_EQ(reports, (std::vector<std::string>{"0.56 um @" + a, "0.58 dois @" + b, "0.6 três @" + c}));
  EXPECT_EQ(l->log, (std::vector<std::string>{"step1 @" + b, "step2 @" + c, "step3 @" + d}));
  EXPECT_EQ(l->world, world);
  EXPECT_EQ(l->veg, veg);
  ASSERT_NE(l->body(), nullptr);
  EXPECT_EQ(l->body()->name(), "Buildings");
  EXPECT_EQ(l->body()->collision_layer(), 1u);
  EXPECT_NE(l->groups.list("lenha"), nullptr);
  EXPECT_NE(l->groups.list("pedras"), nullptr);
  EXPECT_NE(l->groups.get<LocMap>("animals"), nullptr);
  EXPECT_NE(veg->mesh("olive_0"), nullptr);  // prepared before the builders
}

TEST_F(LocationsTest, BuildTemplateRunsAsManyStepsAsThePlanHas) {
  auto* l = scene->add<PlanLocations>("P");
  // Three named steps and two more make five.
  l->extra_steps = 2;
  std::vector<float> fractions;
  bool done = false;
  auto run = [](PlanLocations* p, World* w, Vegetation* v, std::vector<float>* out, bool* flag) -> Task<void> {
    co_await p->build(w, v, [out](float f, const std::string&) { out->push_back(f); });
    *flag = true;
  };
  l->start(run(l, world, veg, &fractions, &done));
  for (int i = 0; i < 10 && !done; ++i) tree->step_fixed();
  ASSERT_TRUE(done);
  EXPECT_EQ(l->log.size(), 5u);
  // The steps share the stretch from 0.56 to 0.60 evenly, both ends included: five steps lie 0.01
  // apart, three lie 0.02 apart.
  EXPECT_EQ(fractions, (std::vector<float>{0.56f, 0.57f, 0.58f, 0.59f, 0.60f}));
  // One step reports the places' end; none build nothing and report nothing.
  EXPECT_FLOAT_EQ(Locations::step_fraction(0, 1), 0.60f);
  // The base class has no steps of its own, yet building it still makes the body.
  auto* base = scene->add<Locations>("Locations");
  std::vector<float> none;
  done = false;
  auto run_base = [](Locations* p, World* w, Vegetation* v, std::vector<float>* out, bool* flag) -> Task<void> {
    co_await p->build(w, v, [out](float f, const std::string&) { out->push_back(f); });
    *flag = true;
  };
  base->start(run_base(base, world, veg, &none, &done));
  for (int i = 0; i < 10 && !done; ++i) tree->step_fixed();
  ASSERT_TRUE(done);
  EXPECT_TRUE(none.empty());
  ASSERT_NE(base->body(), nullptr);
  EXPECT_EQ(base->title_focus, vec3(0.0f));
}

// ------------------------------------------------------------------ ground discs

TEST_F(LocationsTest, FreeSpotCountsOverlapNotTouch) {
  auto* l = fresh();
  // Enters the disc in two lists: the places' own, which _free_spot reads, and the vegetation's.
  l->_exclude(vec2(0, 0), 2.0f);
  EXPECT_TRUE(l->_free_spot(vec2(3, 4), 3.0f));       // centres exactly 5 = 2 + 3 apart
  EXPECT_FALSE(l->_free_spot(vec2(3, 4), 3.001f));
  EXPECT_FALSE(l->_free_spot(vec2(0.5f, 0), 0.1f));   // inside
  EXPECT_TRUE(l->_free_spot(vec2(100, 0), 50.0f));
  ASSERT_EQ(veg->exclusions.size(), 1u);               // the vegetation keeps it clear too
  EXPECT_EQ(veg->exclusions[0].center, vec2(0, 0));
  // A disc given to the vegetation alone does not count.
  veg->add_exclusion(vec2(50, 50), 10.0f);
  EXPECT_TRUE(l->_free_spot(vec2(50, 50), 1.0f));
}

// ------------------------------------------------------------------ houses

struct HouseRow {
  const char* what;
  std::function<float(float, float)> height;
  std::function<float(float, float)> road;  // null: no road
  // Discs already taken when the house is tried.
  std::vector<ExclusionDisc> discs;
  // Places the house whatever the ground, the road and the discs say.
  bool force;
  bool placed;
};

// Rows stand on both sides of a limit: a height span of 1.3 between the samples, a lowest ground
// of 0.8, a road value of 0.25, and discs that touch or overlap. A rejected house must leave
// nothing behind.
TEST_F(LocationsTest, HouseRejectionTable) {
  // A 5 x 4 house at the origin, yaw 0: corners at x = ±2.5, z = ±2; disc radius 4.4.
  auto flat = [](float h) { return [h](float, float) { return h; }; };
  // A slope along x that differs by exactly the span between the corners at x = -2.5 and x = 2.5;
  // for 1.31 the heights are 2.345 and 3.655.
  auto tilt = [](float span) { return [span](float x, float) { return 3.0f + span / 5.0f * x; }; };
  auto road_at = [](float x0, float z0, float v) {
    return [=](float x, float z) { return (x == x0 && z == z0) ? v : 0.0f; };
  };
  // Discs that touch the house's exactly: 8 - r is exact for r in [4, 16].
  const float house_r = 5.0f * 0.72f + 0.8f;
  // 5 * 0.72 + 0.8 = 4.4, so these discs have a radius of 3.6. Centred at 8 such a disc just
  // touches the house's, at 7.99 it overlaps it by 0.01.
  const float touch_r = 8.0f - house_r;
  const std::vector<HouseRow> rows = {
      {"flat", flat(3.0f), nullptr, {}, false, true},
      {"span 1.31", tilt(1.31f), nullptr, {}, false, false},
      {"span 1.29", tilt(1.29f), nullptr, {}, false, true},
      {"lowest 0.79", flat(0.79f), nullptr, {}, false, false},
      {"lowest 0.81", flat(0.81f), nullptr, {}, false, true},
      {"road 0.26 at the centre", flat(3.0f), road_at(0, 0, 0.26f), {}, false, false},
      {"road 0.26 at 0.4 w", flat(3.0f), road_at(2, 0, 0.26f), {}, false, false},
      {"road 0.26 at 0.4 d", flat(3.0f), road_at(0, -2, 0.26f), {}, false, false},
      {"road 0.25", flat(3.0f), road_at(0, 0, 0.25f), {}, false, true},
      {"road beyond the probes", flat(3.0f), road_at(3, 0, 1.0f), {}, false, true},
      {"overlapping disc", flat(3.0f), nullptr, {{vec2(7.99f, 0), touch_r}}, false, false},
      {"touching disc", flat(3.0f), nullptr, {{vec2(8.0f, 0), touch_r}}, false, true},
      {"forced on a steep shore", tilt(8.0f), road_at(0, 0, 1.0f), {{vec2(0, 0), 3.0f}}, true, true},
  };
  for (const HouseRow& r : rows) {
    world->set_heights(r.height);
    // The world is shared by the rows, so a road painted by an earlier one has to be wiped.
    if (r.road) world->set_road(r.road); else world->path_mask.clear();
    auto* l = fresh();
    for (const auto& d : r.discs) l->_exclude(d.center, d.r);
    // Counted after the row's own discs went in, so that the difference is what the house added.
    const std::size_t discs = l->occupied().size();
    const std::size_t boxes = l->body()->shape_count();
    EXPECT_EQ(l->_house(vec2(0, 0), 0.0f, 5.0f, 4.0f, 3.0f, r.force), r.placed) << r.what;
    EXPECT_EQ(meshes(l), r.placed ? 1 : 0) << r.what;
    // Mesh, disc and collision shapes come together or not at all.
    EXPECT_EQ(l->occupied().size(), discs + (r.placed ? 1 : 0)) << r.what;
    EXPECT_EQ(l->body()->shape_count() > boxes, r.placed) << r.what;
    if (r.placed) {
      EXPECT_NEAR(l->occupied().back().r, 4.4f, 1e-5) << r.what;
      // It stands on the lowest of its five samples.
      float lo = 1e9f;
      // For the forced house on the slope of 8 the samples run from -1 to 7, so it stands at
      // -0.95, below the level that would otherwise reject it.
      for (vec2 q : {vec2(0, 0), vec2(-2.5f, -2), vec2(2.5f, -2), vec2(-2.5f, 2), vec2(2.5f, 2)})
        lo = std::min(lo, world->get_height(q.x, q.y));
      // The house was added last, so it is the last child.
      auto* mi = dynamic_cast<MeshInstance3D*>(l->child(l->child_count() - 1));
      ASSERT_NE(mi, nullptr);
      EXPECT_NEAR(mi->position().y, lo + 0.05f, 1e-4) << r.what;
    }
    l->queue_free();
    // queue_free works at the end of a frame, so one is run before the next row.
    frames(1);
  }
}

// The generator must end in the same place whether or not a house finds room, and the sizes are
// therefore drawn before the site is judged.
TEST_F(LocationsTest, RejectedHouseStillUsesItsSizeDraws) {
  world->set_heights([](float, float) { return 0.2f; });  // water: every house is rejected
  auto* l = fresh(5);
  Rng ref(5);
  EXPECT_FALSE(l->_house(vec2(0, 0), 0.0f));
  // One draw each for width, depth and height.
  for (int i = 0; i < 3; ++i) ref.next_u32();
  EXPECT_EQ(l->_rng.next_u32(), ref.next_u32());
  // Given sizes draw nothing.
  EXPECT_FALSE(l->_house(vec2(0, 0), 0.0f, 4, 4, 3));
  EXPECT_EQ(l->_rng.next_u32(), ref.next_u32());
}

// With no ground above water no attempt can succeed, so the loop has to stop at its own limit.
TEST_F(LocationsTest, FillTownOverWaterGivesUpAfterThirtyAttemptsPerHouse) {
  world->set_heights([](float, float) { return -2.0f; });
  auto* l = fresh(77);
  l->_fill_town(vec2(0, 0), 10.0f, 30.0f, 4);
  EXPECT_EQ(meshes(l), 0);
  // 120 attempts of six draws each (angle, distance, jitter, width, depth, height).
  Rng ref(77);
  // 4 houses * 30 attempts * 6 draws = 720 numbers.
  for (int i = 0; i < 4 * 30 * 6; ++i) ref.next_u32();
  EXPECT_EQ(l->_rng.next_u32(), ref.next_u32());
  auto* empty = fresh(77);
  empty->_fill_town(vec2(0, 0), 10.0f, 30.0f, 0);
  EXPECT_EQ(meshes(empty), 0);
  // A town of no houses leaves the generator untouched.
  EXPECT_EQ(empty->_rng.next_u32(), Rng(77).next_u32());
}

TEST_F(LocationsTest, FillTownTurnsDoorsTowardTheCentre) {
  // Flat, dry ground, so the six houses can be relied on to find room.
  world->set_heights([](float, float) { return 3.0f; });
  auto* l = fresh(3);
  l->_fill_town(vec2(50, 50), 15.0f, 25.0f, 6);
  ASSERT_EQ(meshes(l), 6);
  for (const auto& ch : l->children()) {
    auto* mi = dynamic_cast<MeshInstance3D*>(ch.get());
    if (!mi) continue;
    const vec3 p = mi->position();
    // The door is on the house's local +z side; the basis turns that into a world direction.
    const vec3 door = mi->basis() * vec3(0, 0, 1);
    const vec2 to_c = glm::normalize(vec2(50 - p.x, 50 - p.z));
    // A door may be off the centre by the random turn, so an angle of up to 0.26 radians is
    // accepted.
    EXPECT_GT(glm::dot(vec2(door.x, door.z), to_c), std::cos(0.26f));
    const float d = glm::length(vec2(p.x - 50, p.z - 50));
    // The distance from the centre stays between the two radii; the small margin is for rounding.
    EXPECT_GE(d, 15.0f - 1e-3f);
    EXPECT_LE(d, 25.0f + 1e-3f);
  }
}

// Everything one build placed, in order: names, places, meshes, looks. Characters are logged
// by their home and look (their bodies move and animate once they run).
void log_node(const Node* n, std::ostringstream& o) {
  // Tested before Node3D, because a character is one too. Returning here keeps its model's nodes
  // out of the log.
  if (auto* npc = dynamic_cast<const NPC*>(n)) {
    o << n->name() << " " << npc->home.x << " " << npc->home.y << " " << npc->home.z << " " << npc->home_yaw << " "
      << npc->spec.body_name() << " " << npc->spec.scale_or_default() << " " << npc->spec.colors.size() << "\n";
    return;
  }
  if (auto* n3 = dynamic_cast<const Node3D*>(n)) {
    const vec3 p = n3->position();
    o << n->name() << " " << p.x << " " << p.y << " " << p.z << " " << n3->rotation().y;
    // Vertex counts and the first colour stand in for the whole mesh; -1 marks a surface without
    // colours.
    if (auto* mi = dynamic_cast<const MeshInstance3D*>(n); mi && mi->mesh)
      for (const auto& sf : mi->mesh->surfaces)
        o << " v" << sf.positions.size() << " c" << (sf.colors.empty() ? -1.0f : sf.colors[0].r);
    o << "\n";
  }
  // Children are visited in order, so the same things placed in another order give another log.
  for (const auto& c : n->children()) log_node(c.get(), o);
}

std::string placement_log(const Node* root) {
  std::ostringstream o;
  // Nine significant digits tell two different floats apart, so a difference in the last bit
  // shows.
  o.precision(9);
  // Starts at the children, since the two roots carry different names.
  for (const auto& c : root->children()) log_node(c.get(), o);
  return o.str();
}

TEST_F(LocationsTest, TwoBuildsGiveIdenticalPlacementLogs) {
  // Waves between 0.5 and 3.5, so some sites are too low or too steep. The rejected attempts use
  // up draws too and must do so alike in both builds.
  world->set_heights([](float x, float z) { return 2.0f + 1.5f * std::sin(x * 0.1f) * std::cos(z * 0.13f); });
  auto build = [&](const char* name) {
    auto* l = scene->add<PlanLocations>(name);
    l->builder = [](PlanLocations* p) {
      p->_fill_town(vec2(0, 0), 8.0f, 40.0f, 12);
      for (int i = 0; i < 4; ++i) p->_villager("v" + std::to_string(i), "aldeao", p->g(float(i) * 3, 5), 0.0f);
      p->_prop_tree(vec2(60.5f, -12.25f));
      p->_house(vec2(-60, -60), 0.7f);
    };
    bool done = false;
    auto run = [](PlanLocations* p, World* w, Vegetation* v, bool* flag) -> Task<void> {
      // A build without a progress callback is allowed.
      co_await p->build(w, v, nullptr);
      *flag = true;
    };
    l->start(run(l, world, veg, &done));
    for (int i = 0; i < 10 && !done; ++i) tree->step_fixed();
    EXPECT_TRUE(done);
    return l;
  };
  auto* a = build("A");
  // Built while the first still stands. Taken discs belong to the places node that entered them,
  // so the first town does not push the second aside.
  auto* b = build("B");
  const std::string la = placement_log(a), lb = placement_log(b);
  EXPECT_EQ(la, lb);
  // Thirteen houses, four villagers, a tree and the body make 19 lines. Without this check two
  // empty logs would pass as equal.
  EXPECT_GE(std::count(la.begin(), la.end(), '\n'), 19);  // houses, villagers, tree, body
}

// ------------------------------------------------------------------ targets, areas, interaction points

TEST_F(LocationsTest, TargetsAndAreas) {
  auto* l = fresh();
  Node3D* first = l->_target("poco", vec3(1, 2, 3));
  Node3D* second = l->_target("poco", vec3(4, 5, 6));
  EXPECT_EQ(first->name(), "T_poco");
  // The later target takes over the key, in the places' nodes as well as in the game.
  EXPECT_EQ(l->nodes.node<Node3D>("target_poco"), second);
  EXPECT_EQ(game->target_position("poco"), vec3(4, 5, 6));
  // An area with the id of an earlier target replaces it with its centre.
  l->_area("poco", vec3(7, 8, 9), 6.0f);
  // The area's centre is also what the game now aims at for that id.
  EXPECT_EQ(game->target_position("poco"), vec3(7, 8, 9));
  ASSERT_EQ(l->areas.size(), 1u);
  EXPECT_EQ(l->areas[0].id, "poco");
  EXPECT_EQ(l->areas[0].radius, 6.0f);
  // A node as target: the marker follows it as it moves.
  auto* moving = l->add<Node3D>("Barco");
  l->_target("barco", moving);
  // Moved after it was registered, so a position copied at that time would be out of date.
  moving->set_position(vec3(10, 0, 0));
  EXPECT_EQ(game->target_position("barco"), vec3(10, 0, 0));
  moving->queue_free();
  frames(1);
  // The game holds no stale position: a freed target reads as having none.
  EXPECT_FALSE(game->target_position("barco").has_value());
}

TEST_F(LocationsTest, InteractableMadeTwiceReplacesTheFirstInNodes) {
  auto* l = fresh();
  Interactable* a = l->_interact("mesa", "Usar", "always", vec3(1, 5, 1));
  Interactable* b = l->_interact("mesa", "Usar", "always", vec3(2, 5, 2), 3.0f);
  EXPECT_EQ(a->name(), "I_mesa");
  // Only the key changes hands. The first one stays in the tree and in its group, so it can still
  // be used by the player.
  EXPECT_EQ(l->nodes.node<Interactable>("mesa"), b);
  EXPECT_TRUE(a->is_inside_tree());
  EXPECT_TRUE(a->is_in_group("interactable"));
  EXPECT_EQ(b->global_position(), vec3(2, 5, 2));
  EXPECT_EQ(b->interact_radius, 3.0f);
}

TEST_F(LocationsTest, VillagerDrawsItsSexOnlyWhenAsked) {
  struct Row {
    int female;
    // How many draws decide the sex before the look is drawn.
    int sex_draws;
  };
  // 0 and 1 settle the sex; -1 leaves it to the generator.
  for (const Row r : {Row{0, 0}, Row{1, 0}, Row{-1, 1}}) {
    auto* l = fresh(11);
    Rng ref(11);
    bool fem = r.female == 1;
    // The sex is drawn before the look. In the other order the same seed would give another
    // villager.
    if (r.sex_draws) fem = ref.randf() < 0.45;
    const CharacterSpec look = Characters::villager(ref, fem, false);
    NPC* n = l->_villager("v", "aldeao", vec3(0, 5, 0), 0.5f, "wander", "Idle", r.female);
    EXPECT_EQ(n->spec, look) << r.female;
    // The next numbers agree, so the villager took just the draws that the reference took.
    EXPECT_EQ(l->_rng.next_u32(), ref.next_u32()) << r.female;
    EXPECT_EQ(n->wander_radius, 6.0f);
    EXPECT_EQ(n->display_name, "");
    EXPECT_FALSE(n->show_name);
    EXPECT_TRUE(n->talkable);
    EXPECT_EQ(n->mode, "wander");
  }
}

TEST_F(LocationsTest, NpcFieldsAndReplacementByKey) {
  auto* l = fresh();
  NPC* a = l->_npc("maria", "maria", "Maria", Characters::maria(), vec3(3, 5, 4), 1.0f, "sit", "Sit", false);
  EXPECT_EQ(a->name(), "NPC_maria");
  EXPECT_EQ(a->npc_id, "maria");
  EXPECT_EQ(a->home, vec3(3, 5, 4));
  EXPECT_EQ(a->home_yaw, 1.0f);
  EXPECT_EQ(a->mode, "sit");
  EXPECT_EQ(a->idle_anim, "Sit");
  EXPECT_FALSE(a->talkable);
  // The name is shown because the display name is not empty; the second character has "" and shows
  // none.
  EXPECT_TRUE(a->show_name);
  EXPECT_EQ(a->world.get(), world);
  NPC* b = l->_npc("maria", "maria2", "", Characters::maria(), vec3(0, 5, 0), 0.0f);
  // Characters are looked up by key. The second has another npc_id but the same key, so it takes
  // the place of the first.
  EXPECT_EQ(l->npc("maria"), b);
  EXPECT_EQ(l->loc_npc("maria"), b);
  EXPECT_FALSE(b->show_name);
  EXPECT_EQ(l->npc("ninguem"), nullptr);
}

// ------------------------------------------------------------------ shores and clutter

TEST_F(LocationsTest, MarchFindsTheShoreOrFallsBack) {
  world->set_heights([](float x, float) { return 10.0f - x; });  // water from x = 10
  auto* l = fresh();
  auto below0 = [](float h) { return h < 0.0f; };
  const vec3 shore = l->_march(vec2(0, 0), vec2(1, 0), below0, 120.0f, 0.25f);
  // The height is 0 at x = 10, which is not below 0. The next sample, 0.25 further on, is the
  // first that passes.
  EXPECT_NEAR(shore.x, 10.25f, 1e-4);
  EXPECT_NEAR(shore.y, world->get_height(shore.x, 0), 1e-5);
  // Already true at the start: the start itself.
  EXPECT_EQ(l->_march(vec2(20, 3), vec2(1, 0), below0), world->ground(20, 3));
  // Never true: the far end.
  const vec3 far = l->_march(vec2(0, 0), vec2(-1, 0), below0, 30.0f);
  EXPECT_EQ(far, world->ground(-30, 0));
  // The far end is never sampled.
  const vec3 edge = l->_march(vec2(0, 0), vec2(1, 0), below0, 10.0f, 0.5f);
  EXPECT_EQ(edge, world->ground(10, 0));
}

TEST_F(LocationsTest, MissingPackModelPlacesNothing) {
  auto* l = fresh();
  const std::size_t before = l->child_count();
  EXPECT_EQ(l->_kk("nao_existe_no_pacote", vec3(0)), nullptr);
  EXPECT_EQ(l->child_count(), before);
}

TEST_F(LocationsTest, CratesStandAtTheirOffsetsAtOnePointsHeight) {
  auto* l = fresh();
  // Only a probe for the model pack: the placements below cannot be checked without it.
  MeshInstance3D* barrel = l->_kk("barrel", vec3(0));
  if (!barrel) GTEST_SKIP() << "the model pack has no barrel";
  barrel->queue_free();
  frames(1);
  // Counted after the frame that removed the probe, or the difference would come out one short.
  const std::size_t before = l->child_count();
  l->_crates(vec3(10, 7, 10), float(PI / 2));
  ASSERT_EQ(l->child_count(), before + 3);
  // The three are added in a fixed order: barrel, crate, sack.
  auto* crate = dynamic_cast<MeshInstance3D*>(l->child(before + 1));
  auto* sack = dynamic_cast<MeshInstance3D*>(l->child(before + 2));
  // Turned by a quarter turn: (1, 0, 0.3) goes to (0.3, 0, -1).
  EXPECT_NEAR(crate->position().x, 10.3f, 1e-4);
  EXPECT_NEAR(crate->position().z, 9.0f, 1e-4);
  // 7 is the height of the point handed in, and the pieces share it; none looks up the ground
  // under itself.
  EXPECT_NEAR(crate->position().y, 7.0f, 1e-6);
  EXPECT_NEAR(sack->position().y, 7.0f, 1e-6);
  // The length of a basis column is the scale on that axis.
  EXPECT_NEAR(glm::length(crate->basis()[0]), 4.5f, 1e-4);
}

// ------------------------------------------------------------------ shared by phases 1 to 6

TEST_F(LocationsTest, SpotsRowsCentredAndSpacedBack) {
  auto* l = fresh();
  world->set_heights([](float, float) { return 2.0f; });
  EXPECT_TRUE(l->_spots(vec3(0, 2, 0), vec3(0, 2, 10), 0).empty());
  // Facing +z: side = (1, 0, 0)... fwd (0, 1) -> side (fwd.z, -fwd.x) = (1, 0).
  const auto five = l->_spots(vec3(0, 2, 0), vec3(0, 2, 10), 5);
  ASSERT_EQ(five.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // A full row holds five, 1.7 apart and centred on the point: x runs from -3.4 to 3.4.
    EXPECT_NEAR(five[std::size_t(i)].x, (i - 2) * 1.7f, 1e-5);
    EXPECT_NEAR(five[std::size_t(i)].z, 0.0f, 1e-5);
    EXPECT_EQ(five[std::size_t(i)].y, 2.0f);
  }
  const auto seven = l->_spots(vec3(0, 2, 0), vec3(0, 2, 10), 7);
  ASSERT_EQ(seven.size(), 7u);
  // The two left over form a second row, centred on its own number, so they stand at half a
  // spacing on each side, 1.7 behind the first row and away from the point faced.
  EXPECT_NEAR(seven[5].x, -0.85f, 1e-5);
  EXPECT_NEAR(seven[6].x, 0.85f, 1e-5);
  EXPECT_NEAR(seven[5].z, -1.7f, 1e-5);
  EXPECT_NEAR(seven[6].z, -1.7f, 1e-5);
}

TEST_F(LocationsTest, PropTreeAtOnePointIsAlwaysTheSame) {
  auto* a = fresh();
  auto* b = fresh();
  a->_prop_tree(vec2(12.3f, -45.6f));
  b->_prop_tree(vec2(12.3f, -45.6f));
  auto* ma = dynamic_cast<MeshInstance3D*>(a->child(a->child_count() - 1));
  auto* mb = dynamic_cast<MeshInstance3D*>(b->child(b->child_count() - 1));
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->mesh->surfaces[0].positions, mb->mesh->surfaces[0].positions);
  EXPECT_EQ(ma->mesh->surfaces[0].colors, mb->mesh->surfaces[0].colors);
  EXPECT_EQ(ma->transform().basis, mb->transform().basis);
  EXPECT_EQ(ma->position(), world->ground(12.3f, -45.6f));
  // One collision shape for the tree, however many branches its mesh has.
  EXPECT_EQ(a->body()->shape_count(), 1u);
  // 0.7 from the trunk: the tree has taken its ground, so nothing else may be put there.
  EXPECT_FALSE(a->_free_spot(vec2(13.0f, -45.6f), 0.5f));
  // Another point, another tree; a palm is no olive.
  auto* c = fresh();
  c->_prop_tree(vec2(80.0f, 10.0f), false);
  auto* mc = dynamic_cast<MeshInstance3D*>(c->child(c->child_count() - 1));
  EXPECT_NE(mc->mesh->surfaces[0].positions, ma->mesh->surfaces[0].positions);
}

class PickupTest : public LocationsTest {
 protected:
  void SetUp() override {
    LocationsTest::SetUp();
    PhaseContent c;
    c.first_quest = "abrigo";
    c.order = {"abrigo"};
    QuestDef q = quest({{"coletar:madeira", ""}});
    // Three are needed, so the task stays open after one is collected. A pickup that then refuses
    // to be used does so because of its flag and not because the quest is content.
    q.stages[0].tasks[0].count = 3;
    c.quests.set("abrigo", q);
    content(c);
    l = fresh();
    // The group has to be there before the first pickup is added to it.
    l->groups.set("lenha", LocList{});
  }
  TestLocations* l = nullptr;
};

TEST_F(PickupTest, ConditionAndCollectedFlag) {
  const PickupEntry e = l->_pickup("lenha", "lenha_0", EdenProps::stump(), vec3(4, 5, 4), 0.3f, "Pegar lenha",
                                   "need:abrigo:coletar:madeira", "coletar:madeira", "PickUp");
  EXPECT_EQ(e.key, "lenha_0");
  // The flag is "col_" and the key; the directors' searches look for this same name.
  EXPECT_EQ(e.flag, "col_lenha_0");
  EXPECT_EQ(e.node->name(), "P_lenha_0");
  EXPECT_EQ(e.node->global_position(), vec3(4, 5, 4));
  auto* it = dynamic_cast<Interactable*>(e.it.get());
  ASSERT_NE(it, nullptr);
  // The interaction point sits 0.7 above the foot of the node.
  EXPECT_EQ(it->global_position(), vec3(4, 5.7f, 4));
  // The caller's condition and the pickup's own are joined with &, and ! turns the flag round:
  // needed by the quest and not yet collected.
  EXPECT_EQ(it->condition, "need:abrigo:coletar:madeira&!flag:col_lenha_0");
  EXPECT_EQ(it->interact_radius, 2.3f);
  EXPECT_EQ(it->anim, "PickUp");
  EXPECT_EQ(l->nodes.node<Interactable>("lenha_0"), it);
  ASSERT_EQ(l->groups.list("lenha")->size(), 1u);
  EXPECT_EQ(std::any_cast<PickupEntry>(l->groups.list("lenha")->at(0)).key, "lenha_0");

  EXPECT_FALSE(it->can_interact());  // the quest does not need it yet
  game->start_quest("abrigo");
  EXPECT_TRUE(it->can_interact());
  std::vector<std::string> order;
  game->event_emitted.connect([&](std::string ev) {
    // Looks at the flag at the moment of the event. It must already be set, so that a listener
    // counting collected flags includes this one.
    order.push_back(ev + (game->has_flag("col_lenha_0") ? " after the flag" : " before the flag"));
  });
  // Works without a player, so the collecting itself cannot depend on one.
  it->interact(nullptr);
  EXPECT_EQ(order, std::vector<std::string>{"coletar:madeira after the flag"});
  EXPECT_FALSE(it->can_interact());  // collected for good
}

TEST_F(PickupTest, EmptyConditionIsUsable) {
  const PickupEntry e = l->_pickup("lenha", "pedra_1", EdenProps::stump(), vec3(0, 5, 0), 0.0f, "Pegar", "",
                                   "coletar:pedra", "PickUp");
  auto* it = dynamic_cast<Interactable*>(e.it.get());
  ASSERT_NE(it, nullptr);
  // An empty condition becomes "always" before the flag test is joined on. The flag follows the
  // key "pedra_1", not the group it was put into.
  EXPECT_EQ(it->condition, "always&!flag:col_pedra_1");
  EXPECT_TRUE(it->can_interact());
  it->interact(nullptr);
  EXPECT_FALSE(it->can_interact());
}

TEST_F(PickupTest, ScaleVariant) {
  const PickupEntry e = l->_pickup("lenha", "x", EdenProps::stump(), vec3(0, 5, 0), 0.0f, "Pegar", "always", "ev",
                                   "PickUp", 2.2f, 1.5f);
  auto* mi = e.node->find<MeshInstance3D>("Mesh");
  ASSERT_NE(mi, nullptr);
  // The scale goes on the mesh and not on the pickup's root, whose own scale is reset to 1 when a
  // collected pickup is shown again.
  EXPECT_NEAR(glm::length(mi->basis()[1]), 1.5f, 1e-5);
}

// What the directors' raise expects to find: stones hidden but already at their places, the ring
// shown as a mark, and a collider that exists and is off.
TEST_F(LocationsTest, AltarNodesStartUnbuilt) {
  auto* l = fresh();
  Node3D* root = l->_altar("sq_altar", vec3(5, 5, 5), 0.5f);
  EXPECT_EQ(root->name(), "Altar_sq_altar");
  EXPECT_EQ(l->nodes.node<Node3D>("sq_altar_root"), root);
  const auto* stones = l->nodes.get<std::vector<AltarStoneNode>>("sq_altar_stones");
  ASSERT_NE(stones, nullptr);
  const auto ref = EdenProps::altar_stones();
  ASSERT_EQ(stones->size(), ref.size());
  ASSERT_EQ(stones->size(), 7u);
  for (std::size_t i = 0; i < stones->size(); ++i) {
    EXPECT_FALSE((*stones)[i].mesh->is_visible());
    // The home is stored apart from the mesh, since the raise moves the mesh and needs a place to
    // bring it back to.
    EXPECT_EQ((*stones)[i].home, ref[i].pos);
    EXPECT_EQ((*stones)[i].mesh->position(), ref[i].pos);
    EXPECT_EQ((*stones)[i].mesh->parent(), root);
  }
  auto* ring = l->nodes.node<MeshInstance3D>("sq_altar_marca");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->is_visible_in_tree());
  const auto* col = l->nodes.get<ColliderRef>("sq_altar_col");
  ASSERT_NE(col, nullptr);
  // Valid and disabled are two things: the shape is in the body and only has to be switched on.
  EXPECT_TRUE(col->valid());
  EXPECT_FALSE(col->enabled());
}

// The kinds drop parts in turn: the full fire has flame, light and collider, the second has no
// collider, the third only the flame.
TEST_F(LocationsTest, FireKeysByKind) {
  auto* l = fresh();
  const FireNodes full = l->_fire(vec3(0, 5, 0), "fogo");
  EXPECT_EQ(l->nodes.node<MeshInstance3D>("fogo"), full.flame);
  EXPECT_EQ(l->nodes.node<OmniLight3D>("fogo_luz"), full.light);
  EXPECT_EQ(full.flame->position(), vec3(0, 5.05f, 0));
  EXPECT_FALSE(full.flame->cast_shadows);
  EXPECT_TRUE(full.flame->material_override->unshaded);
  EXPECT_NEAR(full.light->range, 9.0f, 1e-6);
  EXPECT_EQ(l->body()->shape_count(), 1u);
  const FireNodes a = l->_fire(vec3(10, 5, 0), "fogo_manre", TestLocations::FireKind::NoCollider);
  EXPECT_NE(a.light, nullptr);
  // Still the one shape of the first fire.
  EXPECT_EQ(l->body()->shape_count(), 1u);
  const FireNodes m = l->_fire(vec3(20, 5, 0), "fogo_madia", TestLocations::FireKind::FlameOnly);
  EXPECT_EQ(m.light, nullptr);
  // The key is left out altogether and not stored with a null in it.
  EXPECT_FALSE(l->nodes.has("fogo_madia_luz"));
  EXPECT_EQ(l->body()->shape_count(), 1u);
}

TEST_F(LocationsTest, AnimalsAndChildInteractables) {
  auto* l = fresh();
  l->groups.set("rebanho", LocList{});
  Animal* a = l->_animal("rebanho", "ovelha", true, vec3(3, 5, 3), "ovelha_1");
  EXPECT_EQ(a->name(), "Animal_ovelha_1");
  // The place it was put at is also its home.
  EXPECT_EQ(a->home, vec3(3, 5, 3));
  EXPECT_EQ(a->wander_radius, 3.0f);
  EXPECT_EQ(item_node<Animal>(l->groups.list("rebanho")->at(0)), a);
  auto* holder = l->add<Node3D>("Carroça");
  holder->set_position(vec3(1, 5, 1));
  // Hung under the holder, so the interaction point goes along when the holder moves.
  Interactable* it = l->_child_it(holder, "carroca", "Empurrar", "always", "empurrou", {"flag:x"});
  EXPECT_EQ(it->parent(), holder);
  // One above the holder at (1, 5, 1), given as a local offset.
  EXPECT_EQ(it->global_position(), vec3(1, 6, 1));
  EXPECT_EQ(it->event, "empurrou");
  EXPECT_EQ(it->fx, std::vector<std::string>{"flag:x"});
  EXPECT_EQ(it->interact_radius, 2.4f);
  EXPECT_EQ(l->nodes.node<Interactable>("carroca"), it);
}

TEST(GlowMaterialTest, NewUnshadedDoubleSidedVertexColourEveryCall) {
  auto a = Locations::glow_material();
  // A material of its own for each call, so changing the glow of one object leaves the others as
  // they are.
  auto b = Locations::glow_material();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->unshaded);
  EXPECT_TRUE(a->use_vertex_color);
  EXPECT_TRUE(a->vertex_color_srgb);
  EXPECT_EQ(a->cull, CullMode::Disabled);
}

}  // namespace
