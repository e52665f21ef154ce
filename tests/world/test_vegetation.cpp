// Vegetation: the seeded scatter, its exclusion margins, late discs, the mesh cache and the
// model-pack lookup, distance limits by quality.

#include <gtest/gtest.h>

#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/physics/physics_world.h"

#include <map>

#include "engine/render/primitives.h"
#include "engine/render/render_logic.h"
#include "engine/render/visual.h"
#include "phases/galileia/galileia_world.h"
#include "world/props.h"
#include "world/vegetation.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

using test::GeneratedWorld;
using test::PlainWorld;

std::vector<MultiMeshInstance3D*> instanced(const Vegetation& v) {
  std::vector<MultiMeshInstance3D*> out;
  for (const auto& c : v.children())
    if (auto* m = dynamic_cast<MultiMeshInstance3D*>(c.get()); m && !m->is_queued_for_deletion()) out.push_back(m);
  return out;
}

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool small_plant(const std::string& n) {
  return starts(n, "bush") || starts(n, "drybush") || starts(n, "reeds") || starts(n, "kk_water");
}

// Which scatter stage a node came from, by its name.
enum class Stage { tree, water, grass, flower };
Stage stage_of(const std::string& name) {
  if (starts(name, "Grass_")) return Stage::grass;
  if (starts(name, "Flowers_")) return Stage::flower;
  if (starts(name, "reeds") || starts(name, "kk_water")) return Stage::water;
  return Stage::tree;
}

Vegetation* run_build(SceneTree& tree, World* world, Vegetation* veg, std::vector<test::Report>* reports = nullptr) {
  bool done = false;
  auto task = [](Vegetation* v, World* w, std::vector<test::Report>* out, bool* flag) -> Task<void> {
    co_await v->build(w, [out](float f, const std::string& t) {
      if (out) out->push_back({f, t});
    });
    *flag = true;
  };
  veg->start(task(veg, world, reports, &done));
  for (int i = 0; i < 100 && !done; ++i) tree.step_fixed();
  EXPECT_TRUE(done);
  return veg;
}

class GalileeVegetation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As without the model pack: its props are missing.
    Vegetation::set_prop_loader([](const std::string&) { return std::shared_ptr<Mesh>(); });
    g_ = std::make_unique<GeneratedWorld<GalileiaWorld>>();
    veg_ = g_->tree.current_scene()->add<Vegetation>();
    run_build(g_->tree, g_->world, veg_, &reports_);
  }
  static void TearDownTestSuite() {
    g_.reset();
    Vegetation::set_prop_loader(nullptr);
  }
  static inline std::unique_ptr<GeneratedWorld<GalileiaWorld>> g_;
  static inline Vegetation* veg_ = nullptr;
  static inline std::vector<test::Report> reports_;
};

TEST_F(GalileeVegetation, ScatterIsTheSameForTheSameWorld) {
  auto* again = g_->tree.current_scene()->add<Vegetation>("Again");
  run_build(g_->tree, g_->world, again);
  const auto a = instanced(*veg_), b = instanced(*again);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 100u);
  std::size_t instances = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i]->name(), b[i]->name());
    const auto& ta = a[i]->multimesh->transforms;
    const auto& tb = b[i]->multimesh->transforms;
    ASSERT_EQ(ta.size(), tb.size()) << a[i]->name();
    for (std::size_t k = 0; k < ta.size(); ++k) {
      ASSERT_EQ(ta[k].origin, tb[k].origin);
      ASSERT_EQ(ta[k].basis, tb[k].basis);
    }
    instances += ta.size();
  }
  EXPECT_GT(instances, 10000u);
  EXPECT_EQ(veg_->colliders().size(), again->colliders().size());
  again->queue_free();
  g_->tree.step_fixed();
}

TEST_F(GalileeVegetation, CoversTheLandWithEveryKind) {
  std::map<std::string, std::size_t> count;
  for (auto* n : instanced(*veg_)) {
    const std::string& name = n->name();
    const std::string kind = name.substr(0, name.find_first_of("_0123456789"));
    count[kind] += n->multimesh->transforms.size();
    if (stage_of(name) == Stage::tree) {
      for (const auto& t : n->multimesh->transforms) {
        EXPECT_LE(std::abs(t.origin.x), 285.0f);
        EXPECT_LE(std::abs(t.origin.z), 285.0f);
      }
    }
  }
  for (const char* k : {"olive", "palm", "cypress", "bush", "boulder", "reeds", "Grass", "Flowers"})
    EXPECT_GT(count[k], 0u) << k;
  EXPECT_GT(count["olive"], 200u);
  EXPECT_GT(count["Grass"], 20000u);
  // Without the model pack its rocks and lilies are dropped quietly.
  EXPECT_EQ(count["kk"], 0u);
}

TEST_F(GalileeVegetation, NothingStandsOnAFaceSteeperThanItCanHold) {
  struct Limit {
    const char* kind;
    float least_ny;  // no face steeper than this, whatever the scatter's own numbers say
  };
  const World& w = *g_->world;
  std::map<std::string, std::size_t> on_steep;  // placed where the steep rule applies
  // About 49 degrees for a trunk, 53 for a bush and 54 for a rock half sunk into the slope.
  for (const Limit& l : {Limit{"olive", 0.66f}, Limit{"palm", 0.66f}, Limit{"cypress", 0.66f}, Limit{"dead", 0.66f},
                         Limit{"bush", 0.6f}, Limit{"drybush", 0.6f}, Limit{"boulder", 0.58f}}) {
    std::size_t seen = 0;
    for (auto* n : instanced(*veg_)) {
      const std::string& name = n->name();
      if (name.rfind(std::string(l.kind) + "_", 0) != 0) continue;
      EXPECT_GE(Vegetation::steepest_ground(name), l.least_ny) << name;
      for (const auto& t : n->multimesh->transforms) {
        const float ny = w.get_normal(t.origin.x, t.origin.z).y;
        ++seen;
        if (ny < 0.72f) ++on_steep[l.kind];
        EXPECT_GE(ny, l.least_ny) << name << " at (" << t.origin.x << ", " << t.origin.z << ")";
      }
    }
    EXPECT_GT(seen, 0u) << l.kind;
  }
  // Steep ground still carries its boulders and cypresses, short of the cliffs.
  EXPECT_GT(on_steep["boulder"], 20u);
  EXPECT_GT(on_steep["cypress"], 5u);
  // No trunk or rock is left standing where its plant was not placed.
  for (const PlantCollider& c : veg_->colliders())
    EXPECT_GE(w.get_normal(c.plant.x, c.plant.y).y, 0.58f) << "collider at (" << c.plant.x << ", " << c.plant.y << ")";
}

TEST_F(GalileeVegetation, ReportsItsStages) {
  ASSERT_GE(reports_.size(), 4u);
  EXPECT_EQ(reports_.front().fraction, 0.62f);
  EXPECT_EQ(reports_.front().text, "Plantando oliveiras e palmeiras...");
  EXPECT_EQ(reports_[1].fraction, 0.72f);
  EXPECT_EQ(reports_.back().fraction, 0.86f);
  EXPECT_EQ(reports_.back().text, "Os lírios do campo...");
  for (std::size_t i = 2; i + 1 < reports_.size(); ++i) {
    EXPECT_EQ(reports_[i].text, "Semeando a relva...");
    EXPECT_GT(reports_[i].fraction, reports_[i - 1].fraction);
    EXPECT_LT(reports_[i].fraction, 0.86f);
  }
}

TEST_F(GalileeVegetation, GroupsAreRangedByKind) {
  for (auto* n : instanced(*veg_)) {
    const std::string& name = n->name();
    if (starts(name, "Grass_")) {
      EXPECT_EQ(n->visibility_range_end, 75.0f);
      EXPECT_EQ(n->visibility_range_end_margin, 8.0f);
      EXPECT_FALSE(n->cast_shadows);
      EXPECT_EQ(n->multimesh->custom_data.size(), n->multimesh->transforms.size());
    } else if (starts(name, "Flowers_")) {
      EXPECT_EQ(n->visibility_range_end, 70.0f);
      EXPECT_FALSE(n->cast_shadows);
    } else if (small_plant(name)) {
      EXPECT_EQ(n->visibility_range_end, 140.0f) << name;
      EXPECT_FALSE(n->cast_shadows);
    } else {
      EXPECT_EQ(n->visibility_range_end, 330.0f) << name;
      EXPECT_EQ(n->visibility_range_end_margin, 10.0f);
      EXPECT_TRUE(n->cast_shadows);
    }
  }
  EXPECT_NE(veg_->find_child("olive_0_1_1", false), nullptr);
}

TEST_F(GalileeVegetation, ClosedPlantsCullBackFacesAndStillSwayWithTheStorm) {
  const auto closed = veg_->closed_foliage_material();
  EXPECT_EQ(closed->cull, CullMode::Back);
  EXPECT_EQ(Props::foliage_material()->cull, CullMode::Disabled);  // fronds and stems are sheets
  EXPECT_EQ(closed->get_or("wind", 0.0f), Props::foliage_material()->get_or("wind", -1.0f));
  std::size_t with = 0;
  for (auto* n : instanced(*veg_)) {
    const std::string& name = n->name();
    const bool is_closed = starts(name, "olive") || starts(name, "cypress") || starts(name, "bush") || starts(name, "drybush");
    EXPECT_EQ(n->material_override == closed, is_closed) << name;
    with += is_closed;
  }
  EXPECT_GT(with, 10u);
  veg_->set_storm(0.7f);
  EXPECT_EQ(closed->get_or("storm", 0.0f), 0.7f);
  veg_->set_storm(0.0f);
}

TEST(Vegetation, GrassThinsTowardTheEndOfItsRangeBelowTheTopLevel) {
  GeneratedWorld<PlainWorld> g;
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  auto* cam = g.tree.current_scene()->add<Camera3D>("Camera");
  cam->set_position(vec3(15, 7, 15));  // the middle of cell (10, 10)
  cam->make_current();
  auto* near = static_cast<PlantBatch*>(veg->find_child("Grass_10_10", false));
  auto* far = static_cast<PlantBatch*>(veg->find_child("Grass_11_10", false));
  auto* beyond = static_cast<PlantBatch*>(veg->find_child("Grass_13_10", false));
  ASSERT_TRUE(near && far && beyond);
  g.tree.step_fixed();
  EXPECT_EQ(far->group->visible_count, -1);  // at the top level nothing thins
  veg->apply_quality("baixa");
  g.tree.step_fixed();
  EXPECT_EQ(near->group->visible_count, -1);
  const int n = int(far->group->instance_count());
  EXPECT_GT(far->group->visible_count, 0);
  EXPECT_LT(far->group->visible_count, n);
  // Past the range a cell keeps a fifth, so the edge stays soft when it comes back.
  EXPECT_EQ(beyond->group->visible_count,
            int(std::ceil(0.25f * float(beyond->group->instance_count()))));
  veg->apply_quality("alta");
  EXPECT_EQ(far->group->visible_count, -1);
  EXPECT_EQ(beyond->group->visible_count, -1);
}

// A camera at the origin looking along -z; a plant well to its right, out of view, whose shadow
// falls into the view only when the sun stands to the right; one far ahead, beyond the shadow
// distance, that is drawn without shadows.
// A group's distance limit at one level does not depend on the level before it: inside the
// margin, a group comes out the same whether the last level's end was nearer or farther.
TEST(PlantBatch, ALevelsRangeIsTheSameWhateverTheLevelBeforeIt) {
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = make_box_mesh(vec3(1.0f));
  mm->transforms.push_back(Transform3D(mat3(1.0f), vec3(0.0f)));
  SceneTree tree;
  Node* root = tree.set_scene(std::make_unique<Node3D>("Root"));
  auto* batch = root->add<PlantBatch>("olive_0_0_0", mm);
  batch->visibility_range_end_margin = 10.0f;
  auto hidden_after = [&](float before, float now, float distance) {
    batch->visibility_range_end = before;
    batch->follow_range(distance);
    batch->follow_range(distance);
    batch->visibility_range_end = now;
    return batch->follow_range(distance);
  };
  for (float distance : {30.0f, 36.0f, 44.0f, 52.0f}) {
    for (float now : {40.0f, 50.0f}) {
      const bool fresh = hidden_after(now, now, distance);
      for (float before : {20.0f, 45.0f, 80.0f})
        EXPECT_EQ(hidden_after(before, now, distance), fresh) << "at " << distance << " m, end " << now << " after " << before;
    }
  }
}

TEST(PlantBatch, DrawsWhatTheViewOrItsShadowReaches) {
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = make_box_mesh(vec3(1.0f, 4.0f, 1.0f));
  for (vec3 p : {vec3(0, 0, -20), vec3(0, 0, 20), vec3(40, 0, -20), vec3(0, 0, -150)})
    mm->transforms.push_back(Transform3D(mat3(1.0f), p));
  SceneTree tree;
  Node* root = tree.set_scene(std::make_unique<Node3D>("Root"));
  auto* cam = root->add<Camera3D>("Camera");
  cam->fov = 62.0f;
  cam->far = 900.0f;
  auto* batch = root->add<PlantBatch>("olive_0_0_0", mm);
  const AABB whole = batch->local_aabb();
  const Frustum frustum = Frustum::from_matrix(cam->projection(2.4f) * cam->view());
  const vec3 right_sun = -glm::normalize(vec3(1.0f, 0.3f, 0.0f)), left_sun = -glm::normalize(vec3(-1.0f, 0.3f, 0.0f));
  struct Case {
    const char* what;
    bool casts;
    vec3 fall;  // the way shadows fall; zero: no shadows
    float reach;
    std::size_t drawn, far;
  };
  const Case cases[] = {
      {"no sun", true, vec3(0.0f), 0.0f, 2, 0},
      {"sun to the right", true, right_sun, 0.0f, 3, 1},
      {"sun to the left", true, left_sun, 0.0f, 2, 1},
      {"sun to the right, casting nothing", false, right_sun, 0.0f, 2, 0},
      {"light not known", true, vec3(0.0f), 40.0f, 4, 0},
  };
  for (const Case& c : cases) {
    batch->cast_shadows = c.casts;
    PlantBatch::View v;
    v.frustum = &frustum;
    v.shadow_dir = c.fall;
    v.shadow_distance = 80.0f;
    v.reach = c.reach;
    batch->cull(v);
    EXPECT_EQ(batch->drawn_count(), c.drawn) << c.what;
    EXPECT_EQ(batch->drawn_far(), c.far) << c.what;
    EXPECT_EQ(batch->multimesh->transforms[0].origin, vec3(0, 0, -20)) << c.what;  // scatter order kept
    EXPECT_EQ(batch->group->transforms.size(), 4u);
    // The bounds stay the whole group's, so the distance limit still sees the group as one.
    EXPECT_EQ(batch->local_aabb().min, whole.min);
    EXPECT_EQ(batch->local_aabb().max, whole.max);
  }
  auto* far = dynamic_cast<MultiMeshInstance3D*>(batch->find_child("Far", false));
  ASSERT_TRUE(far);
  EXPECT_FALSE(far->cast_shadows);
  EXPECT_EQ(far->local_aabb().max, whole.max);
  // The far part hides and comes back with the group, margin and all.
  batch->visibility_range_end = 100.0f;
  batch->visibility_range_end_margin = 10.0f;
  for (auto [d, hidden] : {std::pair{99.0f, false}, {101.0f, true}, {95.0f, true}, {89.0f, false}}) {
    EXPECT_EQ(batch->follow_range(d), hidden) << d;
    EXPECT_EQ(far->is_visible(), !hidden) << d;
  }
  batch->uncull();
  EXPECT_EQ(batch->drawn_count(), 4u);
  EXPECT_EQ(batch->drawn_far(), 0u);
  EXPECT_EQ(batch->multimesh, batch->group);
}

TEST(Vegetation, GroupsDrawOnlyWhatReachesTheViewOnceThereIsACamera) {
  GeneratedWorld<PlainWorld> g;
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  auto* ahead = static_cast<PlantBatch*>(veg->find_child("Grass_10_9", false));   // z -30 .. 0
  auto* behind = static_cast<PlantBatch*>(veg->find_child("Grass_10_11", false));  // z 30 .. 60
  ASSERT_TRUE(ahead && behind);
  const std::size_t n_behind = behind->group->transforms.size();
  g.tree.step_fixed();
  EXPECT_EQ(behind->drawn_count(), n_behind);  // no camera: everything
  auto* cam = g.tree.current_scene()->add<Camera3D>("Camera");
  cam->set_position(vec3(15, 7, 15));  // looking along -z
  cam->make_current();
  g.tree.step_fixed();
  EXPECT_EQ(ahead->drawn_count(), ahead->group->transforms.size());
  EXPECT_EQ(behind->drawn_count(), 0u);
  EXPECT_EQ(behind->group->transforms.size(), n_behind);
  cam->set_rotation(vec3(0.0f, float(PI), 0.0f));  // turned round
  g.tree.step_fixed();
  EXPECT_EQ(behind->drawn_count(), n_behind);
  EXPECT_EQ(ahead->drawn_count(), 0u);
}

TEST(Vegetation, QualityScalesTheDistancesAndLaterNodesStartScaled) {
  GeneratedWorld<PlainWorld> g;
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  veg->apply_quality("baixa");  // before the scatter: its nodes start scaled
  run_build(g.tree, g.world, veg);
  std::map<Stage, float> seen;
  for (auto* n : instanced(*veg)) {
    const std::string& name = n->name();
    float want = small_plant(name) ? 84.0f : 165.0f;
    if (stage_of(name) == Stage::grass) want = 75.0f * 0.45f;
    if (stage_of(name) == Stage::flower) want = 35.0f;
    EXPECT_NEAR(n->visibility_range_end, want, 1e-4) << name;
    seen[stage_of(name)] = want;
  }
  EXPECT_EQ(seen.size(), 3u);  // trees, grass, flowers on flat ground (no water plants)
  veg->apply_quality("alta");
  for (auto* n : instanced(*veg)) {
    const std::string& name = n->name();
    float want = small_plant(name) ? 140.0f : 330.0f;
    if (stage_of(name) == Stage::grass) want = 75.0f;
    if (stage_of(name) == Stage::flower) want = 70.0f;
    EXPECT_EQ(n->visibility_range_end, want) << name;
  }
  veg->apply_quality("media");
  EXPECT_EQ(veg->multipliers().grass, 0.75f);
  veg->apply_quality("nenhuma");
  EXPECT_EQ(veg->multipliers().grass, 0.75f);
}

// Distance from a disc's centre to the nearest instance of each stage.
std::map<Stage, float> nearest_by_stage(const Vegetation& veg, vec2 c) {
  std::map<Stage, float> near;
  for (auto* n : instanced(veg)) {
    float& d = near.try_emplace(stage_of(n->name()), 1e9f).first->second;
    for (const auto& t : n->multimesh->transforms) d = std::min(d, glm::length(vec2(t.origin.x, t.origin.z) - c));
  }
  return near;
}

TEST(Vegetation, DiscsKeepTheirMarginsPerKind) {
  // Flat ground at 5 m, low ground at 0.3 m for reeds in the west.
  GeneratedWorld<PlainWorld> g([](float x, float) { return x < -150 ? 0.3f : 5.0f; });
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  const vec2 land(-20, -60), marsh(-220, 40);
  const float r = 30.0f;
  veg->add_exclusion(land, r);
  veg->add_exclusion(marsh, r);
  run_build(g.tree, g.world, veg);
  const auto at_land = nearest_by_stage(*veg, land);
  EXPECT_GE(at_land.at(Stage::tree), r + 2.5f);
  EXPECT_LT(at_land.at(Stage::tree), r + 12.0f);
  EXPECT_GE(at_land.at(Stage::grass), r - 0.5f);
  EXPECT_LT(at_land.at(Stage::grass), r + 0.5f);  // grass reaches inside the disc's edge
  EXPECT_GE(at_land.at(Stage::flower), r);
  const auto at_marsh = nearest_by_stage(*veg, marsh);
  EXPECT_GE(at_marsh.at(Stage::water), r + 1.0f);
  EXPECT_LT(at_marsh.at(Stage::water), r + 8.0f);
  for (const PlantCollider& c : veg->colliders()) EXPECT_GE(glm::length(c.plant - land), r + 2.5f);
}

TEST(Vegetation, ALateDiscClearsWhatStandsInside) {
  GeneratedWorld<PlainWorld> g([](float x, float) { return x < -150 ? 0.3f : 5.0f; });
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  const vec2 land(40, 80), marsh(-220, -40);
  const float r = 25.0f;
  auto before = nearest_by_stage(*veg, land);
  ASSERT_LT(before.at(Stage::grass), r);
  ASSERT_LT(before.at(Stage::tree), r);
  const std::size_t colliders = veg->colliders().size();
  std::size_t inside = 0;
  for (const PlantCollider& c : veg->colliders()) inside += glm::length(c.plant - land) < r + 2.5f;
  ASSERT_GT(inside, 0u);
  ASSERT_LT(nearest_by_stage(*veg, marsh).at(Stage::water), r);
  // A trunk well inside the disc stops a ray across it, until the disc clears it.
  const PlantCollider* trunk = nullptr;
  for (const PlantCollider& c : veg->colliders())
    if (c.shape == PlantCollider::Shape::Cylinder && glm::length(c.plant - land) < r - 6.0f) trunk = &c;
  ASSERT_NE(trunk, nullptr);
  const vec3 across_from = trunk->center - vec3(3, 0, 0), across_to = trunk->center + vec3(3, 0, 0);
  PhysicsWorld* pw = PhysicsWorld::of(veg);
  auto hit = pw->ray_cast(across_from, across_to, 1u);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, veg->trunks());
  EXPECT_EQ(veg->trunks()->collision_layer(), 1u);

  veg->add_exclusion(land, r);
  EXPECT_FALSE(pw->ray_cast(across_from, across_to, 1u));
  veg->add_exclusion(marsh, r);
  const auto at_land = nearest_by_stage(*veg, land);
  EXPECT_GE(at_land.at(Stage::tree), r + 2.5f);
  EXPECT_GE(at_land.at(Stage::grass), r - 0.5f);
  EXPECT_LT(at_land.at(Stage::grass), r + 1.0f);  // only what was inside is gone
  EXPECT_GE(at_land.at(Stage::flower), r);
  EXPECT_GE(nearest_by_stage(*veg, marsh).at(Stage::water), r + 1.0f);
  EXPECT_EQ(veg->colliders().size(), colliders - inside);
  for (auto* n : instanced(*veg)) {
    const auto& cd = n->multimesh->custom_data;
    if (!cd.empty()) {
      EXPECT_EQ(cd.size(), n->multimesh->transforms.size());
    }
  }
  // A disc over a whole small group frees its node.
  const std::size_t nodes = instanced(*veg).size();
  veg->add_exclusion(vec2(0, 0), 500.0f);
  EXPECT_TRUE(instanced(*veg).empty());
  EXPECT_TRUE(veg->colliders().empty());
  g.tree.step_fixed();
  EXPECT_GT(nodes, 0u);
  EXPECT_TRUE(veg->crown_colliders().empty());
  EXPECT_TRUE(veg->children().size() == 2u);  // only "TreeTrunks" and "TreeCrowns" remain
}

// What a structure's building clears: the grass and flowers inside, never a tree, a rock or a
// trunk's collider, and nothing scattered later is kept out.
TEST(Vegetation, CrownsHoldOnlyTheCameraOff) {
  // The shape from a mesh's bounds: above the hero's head, inside the leaves; none for a low
  // or broken box.
  AABB cypress;
  cypress.expand(vec3(-0.9f, -0.3f, -0.9f));
  cypress.expand(vec3(0.9f, 8.0f, 0.9f));
  const auto c = crown_shape(cypress, vec3(10, 2, 5), vec3(1.2f));
  ASSERT_TRUE(c);
  EXPECT_GE(c->center.y - c->height / 2, 2.0f + CROWN_FOOT - 1e-4f);
  EXPECT_LE(c->center.y + c->height / 2, 2.0f + 8.0f * 1.2f);
  EXPECT_NEAR(c->radius, 0.7f * 0.9f * 1.2f, 1e-4f);
  EXPECT_FLOAT_EQ(c->center.x, 10.0f);
  AABB bush;
  bush.expand(vec3(-0.8f, 0.0f, -0.8f));
  bush.expand(vec3(0.8f, 1.4f, 0.8f));
  EXPECT_FALSE(crown_shape(bush, vec3(0), vec3(1)));
  EXPECT_FALSE(crown_shape(AABB{}, vec3(0), vec3(1)));
  EXPECT_FALSE(crown_shape(cypress, vec3(0), vec3(std::nanf(""))));

  // In the scatter: every tree with a trunk has a crown that the camera's arm meets and a walk
  // or a click does not.
  GeneratedWorld<PlainWorld> g([](float, float) { return 5.0f; });
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  ASSERT_FALSE(veg->crown_colliders().empty());
  EXPECT_EQ(veg->crowns()->collision_layer(), CAMERA_ONLY_LAYER);
  // Swept toward each crown from just outside it: the camera's arm meets the crown, a walk
  // meets nothing of it (a rock beside a tree may still be there).
  PhysicsWorld* pw = PhysicsWorld::of(veg);
  std::size_t met = 0, walked_through = 0;
  for (const PlantCollider& crown : veg->crown_colliders()) {
    const vec3 from = crown.center + vec3(crown.radius + 0.6f, 0, 0), to = crown.center;
    const auto cam = pw->sphere_sweep(from, to, 0.25f, 1u | CAMERA_ONLY_LAYER);
    met += cam && cam->body == veg->crowns();
    const auto walk = pw->sphere_sweep(from, to, 0.25f, 1u | 4u);
    walked_through += !walk || walk->body != veg->crowns();
  }
  EXPECT_GT(met, veg->crown_colliders().size() * 9 / 10);
  EXPECT_EQ(walked_through, veg->crown_colliders().size());
}

TEST(Vegetation, ClearingGroundCoverLeavesTreesAndTheirColliders) {
  GeneratedWorld<PlainWorld> g([](float, float) { return 5.0f; });
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  const vec2 at(40, 80);
  const float r = 25.0f;
  const auto before = nearest_by_stage(*veg, at);
  ASSERT_LT(before.at(Stage::grass), r);
  ASSERT_LT(before.at(Stage::flower), r);
  ASSERT_LT(before.at(Stage::tree), r);
  const std::size_t colliders = veg->colliders().size(), exclusions = veg->exclusions.size();
  veg->clear_ground_cover(at, r);
  const auto after = nearest_by_stage(*veg, at);
  EXPECT_GE(after.at(Stage::grass), r - 0.5f);
  EXPECT_GE(after.at(Stage::flower), r);
  EXPECT_EQ(after.at(Stage::tree), before.at(Stage::tree));
  EXPECT_EQ(veg->colliders().size(), colliders);
  EXPECT_EQ(veg->exclusions.size(), exclusions);
}

TEST(Vegetation, MissingPackPropIsLookedForOnce) {
  std::map<std::string, int> asked;
  Vegetation::set_prop_loader([&](const std::string& path) -> std::shared_ptr<Mesh> {
    ++asked[path];
    return nullptr;
  });
  Vegetation veg;
  EXPECT_EQ(veg.mesh("kk_rock_single_A"), nullptr);
  EXPECT_EQ(veg.mesh("kk_rock_single_A"), nullptr);
  EXPECT_EQ(asked["assets/kaykit/props/rock_single_A.gltf"], 1);
  EXPECT_EQ(veg.mesh("olive_9"), nullptr);
  EXPECT_EQ(veg.mesh("olive_0"), nullptr);  // not prepared yet
  EXPECT_EQ(asked.size(), 1u);

  // A model that loads is cached and shared.
  auto lily = std::make_shared<Mesh>();
  Vegetation::set_prop_loader([&](const std::string& path) -> std::shared_ptr<Mesh> {
    ++asked[path];
    return path.find("waterlily") != std::string::npos ? lily : nullptr;
  });
  EXPECT_EQ(veg.mesh("kk_waterlily_A"), lily);
  EXPECT_EQ(veg.mesh("kk_waterlily_A"), lily);
  EXPECT_EQ(asked["assets/kaykit/props/waterlily_A.gltf"], 1);
  Vegetation::set_prop_loader(nullptr);
}

TEST(Vegetation, PackPropsAreAskedForOncePerNameDuringTheScatter) {
  std::map<std::string, int> asked;
  auto lily = Props::flower_mesh(rgb(1, 1, 1));
  Vegetation::set_prop_loader([&](const std::string& path) -> std::shared_ptr<Mesh> {
    ++asked[path];
    return path.find("waterlily") != std::string::npos ? lily : nullptr;
  });
  GeneratedWorld<PlainWorld> g([](float x, float) { return x < 0 ? -0.8f : 5.0f; });
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  run_build(g.tree, g.world, veg);
  Vegetation::set_prop_loader(nullptr);
  ASSERT_FALSE(asked.empty());
  for (const auto& [path, n] : asked) EXPECT_EQ(n, 1) << path;
  std::size_t lilies = 0;
  for (auto* n : instanced(*veg)) {
    if (!starts(n->name(), "kk_waterlily")) continue;
    EXPECT_EQ(n->multimesh->mesh, lily);
    EXPECT_FALSE(n->cast_shadows);
    for (const auto& t : n->multimesh->transforms) EXPECT_EQ(t.origin.y, 0.03f);  // floating
    lilies += n->multimesh->transforms.size();
  }
  EXPECT_GT(lilies, 0u);
}

TEST(Vegetation, PackPropsComeFromTheAssetFolders) {
  Vegetation veg;
  const auto rock = veg.mesh("kk_rock_single_C");
  ASSERT_NE(rock, nullptr);  // the stand-in pack of the build
  EXPECT_GT(rock->vertex_count(), 0u);
  EXPECT_EQ(veg.mesh("kk_rock_single_C"), rock);
  EXPECT_EQ(veg.mesh("kk_no_such_prop"), nullptr);
}

TEST(Vegetation, PreparedMeshesAndStorm) {
  Vegetation veg;
  veg._prepare_meshes();
  for (const char* name : {"olive_0", "olive_4", "palm_2", "cypress_1", "bush_2", "drybush_1", "dead_0", "reeds_1",
                           "boulder_2"})
    EXPECT_NE(veg.mesh(name), nullptr) << name;
  EXPECT_EQ(veg.mesh("olive_5"), nullptr);
  const auto before = veg.mesh("olive_3");
  veg._prepare_meshes();
  EXPECT_NE(veg.mesh("olive_3"), before);
  EXPECT_EQ(veg.mesh("olive_3")->vertex_count(), before->vertex_count());  // the same seed, the same tree
  veg.set_storm(0.4f);
  EXPECT_EQ(Props::foliage_material()->get_or("storm", -1.0f), 0.4f);
  veg.set_storm(0.0f);
}

}  // namespace
}  // namespace lum
