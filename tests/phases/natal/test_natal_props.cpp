// The Nativity prop library: the temple's court and boxes, the signs, beams, gifts and fountain.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/natal/natal_props.h"
#include "phases/prop_checks.h"
#include "world/kit_checks.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// The court floor keeps the height the places stand people on; the podium's collider keeps its top.
TEST(NatalProps, TempleCourtStaysAtTop) {
  const PropBuild t = NatalProps::temple();
  // Away from the sanctuary's steps, which share the floor's colour.
  auto floor = [](const vec3& p) { return std::abs(p.x) > 3.5f; };
  // The filter keeps points with |x| above 3.5. Of those painted in the darkened stone colour, the
  // highest must match the "top" value.
  EXPECT_NEAR(colour_bounds_where(*t.mesh, darkened(NatalProps::TEMPLE_STONE, 0.04f), floor).max.y, t.value("top"),
              1e-4f);
  // Centre plus half the height is the podium collider's top face: with the centre at -1 and a
  // height of 4 it comes to -1 + 2 = 1.
  EXPECT_NEAR(t.boxes[0].centre.y + t.boxes[0].size.y / 2.0f, 1.0f, 1e-4f);
}

// --------------------------------------------------------------------- Nativity

TEST(NatalProps, SignsShareTheirMaterialsAngelsDoNot) {
  // Pointers are compared, not contents: two calls must hand out one and the same material object.
  // Beams share theirs even when their lengths differ.
  EXPECT_EQ(NatalProps::star()->material(), NatalProps::star()->material());
  EXPECT_EQ(NatalProps::beam(26.0f)->material(), NatalProps::beam(10.0f)->material());
  // Each angel owns its material, so a change made to one angel's does not show on another.
  EXPECT_NE(NatalProps::angel()->material(), NatalProps::angel()->material());
  auto star = NatalProps::star_material();
  EXPECT_TRUE(star->unshaded && star->billboard && star->use_vertex_color && star->vertex_color_srgb);
  EXPECT_EQ(star->cull, CullMode::Disabled);
  auto beam = NatalProps::beam(26.0f)->material();
  EXPECT_TRUE(beam->unshaded && beam->use_vertex_color);
  EXPECT_EQ(beam->cull, CullMode::Disabled);
}

TEST(NatalProps, BeamWidensDownward) {
  const AABB b = NatalProps::beam(26.0f)->aabb();
  // A beam hangs from its origin and the argument is its length, so 26 spans y from 0 down to -26.
  EXPECT_NEAR(b.min.y, -26.0f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.0f, 1e-4f);
  EXPECT_NEAR(b.max.x, 2.2f, 1e-4f);
  MeshPtr m = NatalProps::beam(26.0f);
  for (const Color& c : m->surfaces[0].colors) EXPECT_FLOAT_EQ(c.a, 0.16f);
}

TEST(NatalProps, GiftOutsideTheThreeIsEmpty) {
  // An index past either end gives a mesh without surfaces, not a null pointer: callers may
  // dereference the result.
  EXPECT_TRUE(NatalProps::gift(3)->surfaces.empty());
  EXPECT_TRUE(NatalProps::gift(-1)->surfaces.empty());
}

TEST(NatalProps, CradleStandsOnTheGround) { EXPECT_NEAR(NatalProps::cradle()->aabb().min.y, 0.0f, 1e-4f); }

TEST(NatalProps, FountainBoxes) {
  const PropBuild f = NatalProps::fountain();
  // ASSERT ends the test on a wrong count, so the indexing below cannot run past the end.
  ASSERT_EQ(f.boxes.size(), 2u);
  // Both boxes start on the ground and share the back face z = -1.0: here -0.1 - 0.9, in the next
  // one -0.8 - 0.2.
  expect_box(f.boxes[0], {0, 0.4f, -0.1f}, {2.6f, 0.8f, 1.8f});
  expect_box(f.boxes[1], {0, 1.1f, -0.8f}, {2.6f, 2.2f, 0.4f});
}

TEST(NatalProps, TempleBoxesAndValues) {
  const PropBuild t = NatalProps::temple();
  // The order of the boxes is fixed: podium, ramp, eight for each side, then three on the court,
  // so 2 + 16 + 3 = 21.
  ASSERT_EQ(t.boxes.size(), 21u);
  expect_box(t.boxes[0], {0, -1, 0}, {24.6f, 4, 28.6f});
  // The ramp climbs 1.0 over a run of 2.6, so its length is the hypotenuse, about 2.79, and its
  // tilt about 21 degrees.
  const float len = std::sqrt(2.6f * 2.6f + 1.0f);
  expect_box(t.boxes[1], {0, 0.38f, 15.6f}, {9, 0.24f, len}, rad_to_deg(std::atan2(1.0f, 2.6f)));
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 7; ++i) {
      // Side 1 with i = 3 reads box 2 + 8 + 3 = 13, at x 10.7 and z 0. Its underside, 3.5 - 2.5,
      // rests on the court at 1.0.
      expect_box(t.boxes[std::size_t(2 + side * 8 + i)], {10.7f * sx, 3.5f, -12.0f + 4.0f * float(i)},
                 {0.7f, 5, 0.7f});
    }
    expect_box(t.boxes[std::size_t(2 + side * 8 + 7)], {11.8f * sx, 3.6f, 0}, {0.5f, 5.2f, 28});
  }
  expect_box(t.boxes[18], {0, 7, -8.6f}, {11, 12, 10});
  expect_box(t.boxes[19], {0, 1.9f, 2}, {3.4f, 1.8f, 3.4f});
  expect_box(t.boxes[20], {-5, 1.65f, 2}, {2.4f, 1.3f, 2.4f});
  EXPECT_FLOAT_EQ(t.value("top"), 1.0f);
  EXPECT_FLOAT_EQ(t.value("half_x"), 12.0f);
  EXPECT_FLOAT_EQ(t.value("half_z"), 14.0f);
  EXPECT_FLOAT_EQ(t.value("altar_z"), 2.0f);
  EXPECT_FLOAT_EQ(t.value("sanctuary_z"), -9.0f);
  expect_vec(t.point("half"), {12, 0, 14});
}

// The ramp's top runs from the court's edge at height 1.0 down to the ground past the lowest step.
TEST(NatalProps, TempleRampClimbsOntoTheCourt) {
  const ColliderBox ramp = NatalProps::temple().boxes[1];
  const Transform3D xf = ramp.local();
  // The corners are taken in the box's own frame, so the transform adds the tilt: here y comes to
  // about 0.99 and z to about 14.34, inside both tolerances.
  const vec3 back_top = xf.xform(vec3(0.0f, ramp.size.y / 2.0f, -ramp.size.z / 2.0f));
  const vec3 front_top = xf.xform(vec3(0.0f, ramp.size.y / 2.0f, ramp.size.z / 2.0f));
  EXPECT_NEAR(back_top.y, 1.0f, 0.01f);
  EXPECT_NEAR(back_top.z, 14.3f, 0.06f);
  EXPECT_NEAR(front_top.y, 0.0f, 0.01f);
  EXPECT_GT(front_top.z, 16.4f + 0.31f);
}

}  // namespace
}  // namespace lum
