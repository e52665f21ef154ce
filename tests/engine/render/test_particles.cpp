/*
 * Steps particle emitters by hand at a fixed tick and reads their live counts and multimesh
 * transforms back, so burst timing, steady emission and motion can be checked against plain
 * arithmetic. A last test compares the bounds of text labels at two font sizes.
 */
#include <gtest/gtest.h>

#include "engine/render/label3d.h"
#include "engine/render/particles.h"

using namespace lum;

namespace {

constexpr double DT = 1.0 / 60.0;

// Adding 0.5 before the cast rounds to the nearest step, so a quotient just under a whole number
// loses none: 0.45 s gives 27 steps.
void run(Particles3D& p, double seconds) {
  for (int i = 0; i < int(seconds / DT + 0.5); ++i) p.simulate(DT);
}

}  // namespace

TEST(Particles, OneShotBurstLivesItsLifetimeAndDoesNotRepeat) {
  Particles3D p;
  p.set_amount(20);
  p.one_shot = true;
  p.explosiveness = 1.0f;
  p.lifetime = 0.5f;
  p.simulate(DT);
  EXPECT_EQ(p.alive_count(), 20);
  run(p, 0.45);
  EXPECT_EQ(p.alive_count(), 20);
  // The burst has had 1 + 27 steps (0.47 s) so far; six more bring it to 0.57 s, past the 0.5 s
  // lifetime.
  run(p, 0.1);
  EXPECT_EQ(p.alive_count(), 0);
  EXPECT_FALSE(p.is_emitting());
  run(p, 2.0);
  EXPECT_EQ(p.alive_count(), 0);
  // Switching it on again fires a new burst.
  p.set_emitting(true);
  p.simulate(DT);
  EXPECT_EQ(p.alive_count(), 20);
  EXPECT_EQ(p.multimesh()->drawn_count(), 20u);
}

TEST(Particles, ContinuousEmissionKeepsEverySlotBusyAndStops) {
  Particles3D p;
  p.set_amount(30);
  p.lifetime = 1.0f;
  run(p, 0.5);
  EXPECT_NEAR(p.alive_count(), 15, 1);  // births spread over the lifetime
  run(p, 3.0);
  EXPECT_EQ(p.alive_count(), 30);
  p.set_emitting(false);
  // 1.1 s outlasts the 1 s lifetime, so even a particle born just before the stop is gone.
  run(p, 1.1);
  EXPECT_EQ(p.alive_count(), 0);
}

TEST(Particles, WorldSpaceParticlesStayBehindAMovingEmitterAndFall) {
  Particles3D p;
  p.set_amount(4);
  p.one_shot = true;
  p.explosiveness = 1.0f;
  p.lifetime = 2.0f;
  p.direction = vec3(0, 1, 0);
  p.spread = 0.0f;
  p.initial_velocity_min = p.initial_velocity_max = 5.0f;
  p.gravity = vec3(0, -10, 0);
  p.simulate(DT);
  // The reference is taken after the first step, once the burst exists and before the emitter
  // moves.
  vec3 start = p.multimesh()->transforms[0].origin;
  p.set_position(vec3(100, 0, 0));
  run(p, 1.0);
  vec3 now = p.multimesh()->transforms[0].origin;
  EXPECT_NEAR(now.x, start.x, 1e-3f);  // not carried by the emitter
  // Up at 5 m/s against 10 m/s²: back near the start height after one second.
  EXPECT_NEAR(now.y, start.y, 0.2f);
}

TEST(Particles, EmissionShapesStayInsideTheirVolume) {
  for (EmissionShape shape : {EmissionShape::Box, EmissionShape::Sphere}) {
    Particles3D p;
    p.set_amount(200);
    p.one_shot = true;
    p.explosiveness = 1.0f;
    p.emission_shape = shape;
    p.emission_box_extents = vec3(1, 2, 3);
    p.emission_sphere_radius = 1.5f;
    p.gravity = vec3(0);
    p.simulate(DT);
    ASSERT_EQ(p.alive_count(), 200);
    for (int i = 0; i < 200; ++i) {
      vec3 o = p.multimesh()->transforms[std::size_t(i)].origin;
      if (shape == EmissionShape::Box) {
        EXPECT_LE(std::abs(o.x), 1.0f);
        EXPECT_LE(std::abs(o.y), 2.0f);
        EXPECT_LE(std::abs(o.z), 3.0f);
      } else {
        // The slack covers rounding in the length of a point at the very surface.
        EXPECT_LE(glm::length(o), 1.5f + 1e-4f);
      }
    }
  }
}

TEST(Label3D, SizeFollowsFontAndPixelSize) {
  Label3D a("A", "Jesus");
  a.set_font_size(32.0f);
  a.set_pixel_size(0.01f);
  AABB small = a.local_aabb();
  a.set_font_size(64.0f);
  AABB big = a.local_aabb();
  ASSERT_TRUE(small.valid);
  EXPECT_NEAR(big.size().x / small.size().x, 2.0f, 0.15f);
  EXPECT_NEAR(big.center().x, 0.0f, 0.05f);  // centred on the origin
  Label3D empty("E", "");
  // An empty text may have no mesh at all or one without triangles; both pass.
  EXPECT_EQ(empty.mesh() ? empty.mesh()->triangle_count() : 0u, 0u);
}
