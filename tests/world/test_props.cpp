/*
 * Checks the helpers the prop models are built from: placements, colour changes, random variation,
 * sway weights, shared materials and collision boxes. Transforms are tested by sending a point
 * through them and comparing where it lands. The random helpers are tested by advancing a twin
 * generator of the same seed, since the number of draws is part of their contract. The rigid and
 * foliage materials are single shared objects, so a setting changed in one test stays in force for
 * whatever uses it next.
 */
#include "world/props.h"

#include <gtest/gtest.h>

#include "world/kit_checks.h"

namespace lum {
namespace {

void expect_vec(const vec3& a, const vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct XfCase {
  const char* name;
  Transform3D xf;
  vec3 local;
  vec3 expected;
};

void PrintTo(const XfCase& c, std::ostream* os) { *os << c.name; }

class PropsTransforms : public ::testing::TestWithParam<XfCase> {};

TEST_P(PropsTransforms, MapsPoint) { expect_vec(GetParam().xf.xform(GetParam().local), GetParam().expected); }

// In T_scale_before_turn, (1, 0, 1) is scaled to (2, 0, 3); the quarter turn then sends x to -z
// and z to x, giving (3, 0, -2). TR_y45_z90 fixes the order of the angles: turning about y first
// would leave +y where it is and end at (-1, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, PropsTransforms,
    ::testing::Values(XfCase{"T_translation", Props::T({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
                      XfCase{"T_90_x_to_minus_z", Props::T({0, 0, 0}, 90), {1, 0, 0}, {0, 0, -1}},
                      XfCase{"T_90_z_to_x", Props::T({0, 0, 0}, 90), {0, 0, 1}, {1, 0, 0}},
                      XfCase{"T_scale_before_turn", Props::T({0, 0, 0}, 90, {2, 1, 3}), {1, 0, 1}, {3, 0, -2}},
                      XfCase{"TR_x90_y_to_z", Props::TR({0, 0, 0}, {90, 0, 0}), {0, 1, 0}, {0, 0, 1}},
                      XfCase{"TR_zm90_y_to_x", Props::TR({0, 0, 0}, {0, 0, -90}), {0, 1, 0}, {1, 0, 0}},
                      XfCase{"TR_z90_y_to_minus_x", Props::TR({0, 0, 0}, {0, 0, 90}), {0, 1, 0}, {-1, 0, 0}},
                      // +y laid onto -x, then turned 45 about the vertical.
                      XfCase{"TR_y45_z90",
                             Props::TR({0, 0, 0}, {0, 45, 90}),
                             {0, 1, 0},
                             {-0.70710678f, 0, 0.70710678f}},
                      XfCase{"TR_origin", Props::TR({1, 2, 3}, {0, 0, 0}, {2, 2, 2}), {1, 0, 0}, {3, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Props, AlongTurnsUpOntoDirection) {
  // The direction need not have unit length: (0, 0, 2) gives the same turn as (0, 0, 1).
  expect_vec(Props::along({0, 1, 0}) * vec3(0, 1, 0), {0, 1, 0});
  expect_vec(Props::along({0, 0, 2}) * vec3(0, 1, 0), {0, 0, 1});
  // Straight down is the special case, because its cross product with up is zero and supplies no
  // axis to turn about.
  expect_vec(Props::along({0, -1, 0}) * vec3(0, 1, 0), {0, -1, 0});
  vec3 d = glm::normalize(vec3(1, 1, 0.5f));
  expect_vec(Props::along(d) * vec3(0, 1, 0), d);
  // Upright: no turn at all.
  EXPECT_EQ(Props::along({0, 3, 0}), mat3(1.0f));
}

TEST(Props, PickOfOneStillDrawsOnce) {
  Rng a(9), b(9);
  const std::vector<int> one{42};
  EXPECT_EQ(Props::pick(a, one), 42);
  // Skipping one draw on the twin and then comparing the next values proves that exactly one was
  // used. Skipping the draw for a single choice would shift every later value from the same
  // generator.
  b.next_u32();
  EXPECT_EQ(a.next_u32(), b.next_u32());
}

TEST(Props, VaryWithZeroAmountClampsAndDrawsOnce) {
  Rng a(4), b(4);
  // With no variation only the clamp shows: 1.5 becomes 1 and -0.2 becomes 0, while alpha stays at
  // 0.3.
  Color c = Props::vary(Color(1.5f, 0.5f, -0.2f, 0.3f), a, 0.0f);
  EXPECT_EQ(c, Color(1.0f, 0.5f, 0.0f, 0.3f));
  b.next_u32();
  EXPECT_EQ(a.next_u32(), b.next_u32());
}

TEST(Props, VaryKeepsHueAndAlphaWithinAmount) {
  Rng rng(11);
  const Color base(0.4f, 0.2f, 0.1f, 0.5f);
  for (int i = 0; i < 50; ++i) {
    Color c = Props::vary(base, rng, 0.1f);
    // The factor is recovered from red, and green and blue must share it; separate factors would
    // shift the hue. The base is dark enough that the clamp never interferes, as 0.4 * 1.1 is
    // 0.44.
    float f = c.r / base.r;
    EXPECT_GE(f, 0.9f - 1e-5f);
    EXPECT_LE(f, 1.1f + 1e-5f);
    EXPECT_NEAR(c.g, base.g * f, 1e-5f);
    EXPECT_NEAR(c.b, base.b * f, 1e-5f);
    EXPECT_EQ(c.a, 0.5f);
  }
}

TEST(Props, AlphaByHeightRewritesExistingVerticesOnly) {
  MeshKit k;
  // The weight is (y - 1) / 2 clamped to 0..1, so the heights 0.5, 2 and 3.5 give 0, 0.5 and 1.
  for (float y : {0.5f, 2.0f, 3.5f}) k._v({0, y, 0}, {0, 1, 0}, Color(0.2f, 0.3f, 0.4f, 0.9f));
  Props::_alpha_by_height(k, 1.0f, 2.0f);
  // Added after the pass, this vertex keeps its own alpha, so the call must follow the geometry it
  // is meant to weight.
  k._v({0, 2, 0}, {0, 1, 0}, Color(0, 0, 0, 0.7f));
  EXPECT_FLOAT_EQ(k.cols[0].a, 0.0f);
  EXPECT_FLOAT_EQ(k.cols[1].a, 0.5f);
  EXPECT_FLOAT_EQ(k.cols[2].a, 1.0f);
  EXPECT_FLOAT_EQ(k.cols[3].a, 0.7f);
  EXPECT_FLOAT_EQ(k.cols[1].g, 0.3f);
}

TEST(Props, ColourOperations) {
  const Color c(0.5f, 0.2f, 1.0f, 0.4f);
  // Darkening scales the colour towards 0 and lightening moves it towards 1 (0.2 becomes 0.2 + 0.8
  // * 0.5 = 0.6), both leaving alpha alone. Mixing blends alpha too, from 0.4 to 0.7.
  EXPECT_EQ(darkened(c, 0.5f), Color(0.25f, 0.1f, 0.5f, 0.4f));
  Color l = lightened(c, 0.5f);
  EXPECT_FLOAT_EQ(l.r, 0.75f);
  EXPECT_FLOAT_EQ(l.g, 0.6f);
  EXPECT_FLOAT_EQ(l.a, 0.4f);
  Color m = mixed(c, Color(1, 1, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(m.r, 0.75f);
  EXPECT_FLOAT_EQ(m.a, 0.7f);
}

TEST(Props, MaterialsAreSharedInstances) {
  auto r = Props::rigid_material();
  auto f = Props::foliage_material();
  EXPECT_EQ(r, Props::rigid_material());
  EXPECT_EQ(f, Props::foliage_material());
  EXPECT_NE(r, f);
  EXPECT_EQ(r->shader, "vertex_color");
  EXPECT_EQ(f->shader, "vertex_color");
  // The fallback of -1 differs from the expected values, so a parameter that was never set would
  // fail here.
  EXPECT_EQ(r->get_or("wind", -1.0f), 0.0f);
  EXPECT_EQ(f->get_or("wind", -1.0f), 0.1f);
  EXPECT_EQ(r->get("storm"), nullptr);
  // Foliage sheets are seen from both sides.
  EXPECT_EQ(f->cull, CullMode::Disabled);
  EXPECT_EQ(r->cull, CullMode::Back);
  // One setting reaches every plant drawn with it.
  Props::foliage_material()->set("storm", 0.6f);
  EXPECT_EQ(f->get_or("storm", 0.0f), 0.6f);
  // Puts the shared material back to calm, or later tests in the same process would see the storm.
  Props::foliage_material()->set("storm", 0.0f);
}

TEST(Props, GlowMaterialIsFreshUnshadedDoubleSided) {
  auto a = Props::glow_material();
  auto b = Props::glow_material();
  // A fresh object per call lets a caller change one glow without affecting the others.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->unshaded);
  EXPECT_TRUE(a->use_vertex_color);
  EXPECT_TRUE(a->vertex_color_srgb);
  EXPECT_EQ(a->cull, CullMode::Disabled);
}

TEST(Props, ColliderBoxTiltLowersFrontEnd) {
  ColliderBox flat{{0, 1, 0}, {1, 1, 2}};
  expect_vec(flat.local().xform({0, 0, 1}), {0, 1, 1});
  // Tilted by 30 degrees about its centre, the box has its +z end at about 1 - 2 * sin(30) = 0 and
  // its -z end at about 2.
  ColliderBox tilted{{0, 1, 0}, {1, 0.2f, 4}, 0.0f, 30.0f};
  vec3 front = tilted.local().xform({0, 0, 2});
  vec3 back = tilted.local().xform({0, 0, -2});
  EXPECT_LT(front.y, 1.0f);
  EXPECT_GT(back.y, 1.0f);
  ColliderBox other = tilted;
  // The placement must not depend on this field, so the same point has to land in the same spot.
  other.unused = 5.0f;
  expect_vec(other.local().xform({0, 0, 2}), front);
}

}  // namespace
}  // namespace lum
