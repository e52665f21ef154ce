// Draw distance: bands by size and level, shadows of small objects, what is left alone.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "systems/draw_distance.h"

namespace lum {
namespace {

// A mesh whose bounding box has the given diagonal (a cube).
std::shared_ptr<Mesh> cube_of_diagonal(float d) {
  // A cube of side a has the diagonal a * sqrt(3), so the side is d / sqrt(3). The three corners
  // below already reach from -a/2 to a/2 on all three axes, which gives the box the full diagonal
  // d with a single triangle.
  const float a = d / std::sqrt(3.0f);
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  s.positions = {vec3(-a / 2), vec3(a / 2), vec3(a / 2, -a / 2, a / 2)};
  s.indices = {0, 1, 2};
  return m;
}

// The tree owns the nodes, so the tests keep plain pointers. dd stays null until start(), which
// lets a test set up objects before the system first sees them.
struct Scene {
  SceneTree tree;
  Node* main = tree.set_scene(std::make_unique<Node>("Main"));
  DrawDistance* dd = nullptr;

  MeshInstance3D* add(float diagonal, Node* parent = nullptr) {
    return (parent ? parent : main)->add<MeshInstance3D>("Prop", cube_of_diagonal(diagonal));
  }
  void start() { dd = main->add<DrawDistance>(); }
};

// The lowest level takes 0.7 of the middle one's distance (45 gives 31.5, 420 gives 294). Sizes
// over 60 and the level "alta" give 0, the value an object without a limit holds.
TEST(DrawDistance, BandsAreInclusiveAndScaledByLevel) {
  struct Case {
    float size;
    float baixa, media;
  };
  // 0.8 and 60.0 sit exactly on a band's upper edge and still belong to it, while 0.81 and 60.5
  // fall just past.
  for (Case c : {Case{0.3f, 31.5f, 45}, Case{0.8f, 31.5f, 45}, Case{0.81f, 66.5f, 95}, Case{2.5f, 66.5f, 95},
                 Case{8.0f, 133, 190}, Case{60.0f, 294, 420}, Case{60.5f, 0, 0}, Case{850.0f, 0, 0}}) {
    EXPECT_NEAR(DrawDistance::distance_for(c.size, "baixa"), c.baixa, 1e-4) << c.size;
    EXPECT_NEAR(DrawDistance::distance_for(c.size, "media"), c.media, 1e-4) << c.size;
    EXPECT_EQ(DrawDistance::distance_for(c.size, "alta"), 0.0f) << c.size;
  }
}

TEST(DrawDistance, SmallObjectsLoseShadowsBelowAlta) {
  Scene s;
  auto* cup = s.add(0.3f);
  auto* shy = s.add(0.3f);
  // Turned off before the system starts, so this is the setting that "alta" must give back.
  shy->cast_shadows = false;
  auto* crate = s.add(1.5f);
  s.start();
  s.dd->apply_quality("baixa");
  EXPECT_NEAR(cup->visibility_range_end, 31.5f, 1e-4);
  EXPECT_FALSE(cup->cast_shadows);
  EXPECT_NEAR(crate->visibility_range_end, 66.5f, 1e-4);
  EXPECT_TRUE(crate->cast_shadows);
  // Going from one reduced level to another must not take the switched-off shadow for the cup's
  // own setting, or "alta" could not turn it on again.
  s.dd->apply_quality("media");
  EXPECT_NEAR(cup->visibility_range_end, 45.0f, 1e-4);
  EXPECT_FALSE(cup->cast_shadows);
  s.dd->apply_quality("alta");
  EXPECT_EQ(cup->visibility_range_end, 0.0f);
  EXPECT_TRUE(cup->cast_shadows);
  EXPECT_FALSE(shy->cast_shadows);  // its own setting again
  s.dd->apply_quality("ultra");     // ignored
  EXPECT_EQ(s.dd->level(), "alta");
}

TEST(DrawDistance, LeavesAloneWhatHasItsOwnLimitOrIsAlwaysVisible) {
  Scene s;
  auto* plant = s.add(1.0f);
  // At 1.0 m the plant would get 66.5 if its own limit were not respected.
  plant->visibility_range_end = 140.0f;
  auto* landmark = s.main->add<Node3D>("Marker");
  landmark->add_to_group("sempre_visivel");
  auto* inner = landmark->add<Node3D>("Inner");
  // The group is on the grandparent, so the exemption has to reach down through more than one
  // level. By size alone the star would get 31.5 and lose its shadow.
  auto* star = s.add(0.5f, inner);
  auto* ground = s.add(700.0f);
  s.start();
  s.dd->apply_quality("baixa");
  EXPECT_EQ(plant->visibility_range_end, 140.0f);
  EXPECT_EQ(star->visibility_range_end, 0.0f);
  EXPECT_TRUE(star->cast_shadows);
  EXPECT_EQ(ground->visibility_range_end, 0.0f);  // a terrain chunk or the water plane
  // A negative size means the object was never measured.
  EXPECT_LT(s.dd->measured_size(plant), 0.0f);
}

TEST(DrawDistance, ParticleEmittersKeepTheirOwnSettings) {
  Scene s;
  auto* rain = s.main->add<Particles3D>("Rain");
  // The diagonal is 0.4 * sqrt(3), about 0.69, under the first band's 0.8.
  rain->visibility_aabb = AABB{vec3(-0.2f), vec3(0.2f), true};  // small enough for the first band
  rain->cast_shadows = true;
  s.start();
  s.dd->apply_quality("baixa");
  // Added after the level was applied, so this emitter meets the end-of-frame handling instead of
  // the full scan.
  auto* sparks = s.main->add<Particles3D>("Sparks");
  s.tree.step_fixed();
  EXPECT_EQ(rain->visibility_range_end, 0.0f);
  EXPECT_TRUE(rain->cast_shadows);
  EXPECT_EQ(sparks->visibility_range_end, 0.0f);
  EXPECT_LT(s.dd->measured_size(rain), 0.0f);
}

TEST(DrawDistance, MeasuresWithTheGlobalScaleOnceAndKeepsTheMeasure) {
  Scene s;
  auto* holder = s.main->add<Node3D>("Holder");
  holder->set_scale(2.0f);
  auto* prop = s.add(0.5f, holder);  // 1.0 m in the world: second band
  s.start();
  s.dd->apply_quality("media");
  EXPECT_NEAR(s.dd->measured_size(prop), 1.0f, 1e-5);
  EXPECT_EQ(prop->visibility_range_end, 95.0f);
  // Measured again, the prop would be 0.25 m and get 31.5. The kept 1.0 m gives 66.5.
  holder->set_scale(0.5f);
  s.dd->apply_quality("baixa");
  EXPECT_NEAR(prop->visibility_range_end, 66.5f, 1e-4);
}

TEST(DrawDistance, EmptyMeshesWaitForALaterScan) {
  Scene s;
  auto* later = s.main->add<MeshInstance3D>("Later");
  s.start();
  s.dd->apply_quality("media");
  EXPECT_EQ(later->visibility_range_end, 0.0f);
  later->mesh = cube_of_diagonal(5.0f);
  // The level is the same as before, yet the call must scan again. An empty mesh may not be
  // recorded as measured, or its later size of 5.0 would never count.
  s.dd->apply_quality("media");
  EXPECT_EQ(later->visibility_range_end, 190.0f);
}

TEST(DrawDistance, ObjectsAddedLaterAreHandledAtTheEndOfTheFrame) {
  Scene s;
  s.start();
  s.dd->apply_quality("baixa");
  auto* prop = s.main->add<MeshInstance3D>("Raised");
  EXPECT_EQ(prop->visibility_range_end, 0.0f);
  prop->mesh = cube_of_diagonal(0.6f);  // set up after entering, within the frame
  s.tree.step_fixed();
  EXPECT_NEAR(prop->visibility_range_end, 31.5f, 1e-4);
  EXPECT_FALSE(prop->cast_shadows);

  // Removed again before the frame ends: nothing happens to it.
  auto* gone = s.main->add<MeshInstance3D>("Gone", cube_of_diagonal(0.6f));
  // kept holds the removed node alive, so its range can still be read after the frame. Had it been
  // handled, a 0.6 m object would show 31.5.
  auto kept = s.main->remove_child(gone);
  s.tree.step_fixed();
  EXPECT_EQ(static_cast<MeshInstance3D*>(kept.get())->visibility_range_end, 0.0f);
}

}  // namespace
}  // namespace lum
