// The shared terrain shapes: the ring band, pond distance, hills, the rim, a channel's
// cross-section, a pond's bowl and the cut that fades out across the band.

#include <gtest/gtest.h>

#include <cmath>

#include "world/terrain_shapes.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

// A plain land of height 5 with the shape helpers opened.
class Shapes : public test::PlainWorld {
 public:
  // A new world's heights are all zero, so the grid is filled first; the carving tests count on 5
  // as the untouched height.
  Shapes() { fill(); }
  using World::_carve_inside;
  using World::_carve_pond;
  using World::_channel;
  using World::_rim_mountains;
};

// The angle is in radians, turning from +x toward +z.
vec2 at_radius(float r, float angle) { return r * vec2(std::cos(angle), std::sin(angle)); }

TEST(TerrainShapes, RingBandIsRoundFromItsInnerToItsOuterRadius) {
  // On the diagonal too: a square measure would leave (160, 160) inside the band's start.
  struct Case {
    vec2 p;
    float want;
  };
  // At 45 degrees, radius 232 is about (164, 164): a measure by the larger coordinate would read
  // 164 and give 0 instead of 1.
  const float diag = 0.25f * float(PI);
  for (const Case& c : {Case{{0, 0}, 0.0f}, Case{{198, 0}, 0.0f}, Case{at_radius(198.0f, diag), 0.0f},
                        Case{at_radius(215.0f, diag), 0.5f}, Case{{0, -215}, 0.5f}, Case{at_radius(232.0f, diag), 1.0f},
                        Case{{299, 299}, 1.0f}})
    EXPECT_NEAR(RIM_WATER_FADE.at(c.p.x, c.p.y), c.want, 1e-4f) << c.p.x << "," << c.p.y;
}

TEST(TerrainShapes, PondDistanceIsZeroAtTheCentreAndOneOnTheWobblyShore) {
  const Pond pond{{10, -20}, {8, 4}, 0.0f, 0.08f};
  // The third value shifts the waves along the shore and leaves the ellipse where it is: (18, -20)
  // stays 8 / 8 = 1 out and only gains the wobble, 1.08. A turned ellipse would put it near 8 / 4
  // = 2.
  const Pond turned{{10, -20}, {8, 4}, 0.5f * float(PI), 0.08f};
  struct Case {
    const Pond& pond;
    vec2 p;
    float want;
  };
  // Offsets are divided by the radius of their axis: (14, -20) gives 4 / 8 = 0.5. The wobble then
  // scales the result, so (10, -16) gives 4 / 4 * (1 - 0.08) = 0.92.
  for (const Case& c : {Case{pond, {10, -20}, 0.0f}, Case{pond, {18, -20}, 1.0f}, Case{pond, {2, -20}, 1.0f},
                        Case{pond, {14, -20}, 0.5f},
                        // Three waves round the shore: in at a quarter turn, out at three quarters.
                        Case{pond, {10, -16}, 0.92f}, Case{pond, {10, -24}, 1.08f}, Case{turned, {18, -20}, 1.08f}})
    EXPECT_NEAR(pond_distance(c.p.x, c.p.y, c.pond), c.want, 1e-5f) << c.p.x << "," << c.p.y;
}

TEST(TerrainShapes, HillsAddUpAndStopAtTheirCut) {
  const std::vector<HillBump> hills = {{{0, 0}, 10, 5}, {{10, 0}, 10, 3}, {{200, 0}, 10, 2}};
  struct Case {
    vec2 p;
    float want;
  };
  // Just inside the cut the third hill still stands 2 * exp(-6), about 0.005, far above the
  // tolerance, so a missing cut would fail the case just outside.
  const float cut = std::sqrt(6.0f) * 10.0f;  // d^2 = 6 r^2
  // At (5, 0) the first two hills are both 5 from their centres and add up to (5 + 3) * exp(-25 /
  // 100).
  for (const Case& c : {Case{{200, 0}, 2.0f}, Case{{210, 0}, 2.0f / float(std::exp(1.0))},
                        Case{{5, 0}, 8.0f * std::exp(-0.25f)}, Case{{200.0f + cut + 0.01f, 0}, 0.0f},
                        Case{{100, 0}, 0.0f}})
    EXPECT_NEAR(hills_at(c.p, hills), c.want, 1e-5f) << c.p.x;
  EXPECT_GT(hills_at({200.0f + cut - 0.05f, 0}, hills), 0.0f);
}

TEST(TerrainShapes, RimRisesFromItsStartToItsFullHeight) {
  const Shapes w;
  const RimShape rim{100.0f, 200.0f, 50.0f, 10.0f};
  struct Case {
    float e, lo, hi;
  };
  // Halfway up, at 150, the bounds are a quarter of 50 and that plus half of 10: 12.5 to 17.5.
  // From 200 on they stay at 50 to 60.
  for (const Case& c :
       {Case{0, 0, 0}, Case{100, 0, 0}, Case{150, 12.5f, 17.5f}, Case{200, 50, 60}, Case{280, 50, 60}}) {
    const float h = w._rim_mountains(37.0f, -12.0f, c.e, rim);
    EXPECT_GE(h, c.lo - 1e-4f) << c.e;
    EXPECT_LE(h, c.hi + 1e-4f) << c.e;
  }
}

TEST(TerrainShapes, ChannelFallsFromTheBankToTheBed) {
  const Shapes w;
  const Channel ch{.reach = 20.0f, .bank_edge = 8.0f, .bed_edge = 3.0f, .bank = 1.0f, .bed = -2.0f, .bed_noise = 0.1f};
  // Land at the reach itself or farther out comes back exactly, hence the strict comparison.
  EXPECT_EQ(w._channel(4, 7, 10.0f, 20.0f, ch), 10.0f);
  EXPECT_EQ(w._channel(4, 7, 10.0f, 35.0f, ch), 10.0f);
  // The tight tolerance also shows that the bed's noise does not touch the bank edge.
  EXPECT_NEAR(w._channel(4, 7, 10.0f, 8.0f, ch), 1.0f, 1e-5f);
  const float mid_bank = w._channel(4, 7, 10.0f, 14.0f, ch);
  EXPECT_GT(mid_bank, 1.0f);
  EXPECT_LT(mid_bank, 10.0f);
  for (float d : {0.0f, 3.0f}) EXPECT_NEAR(w._channel(4, 7, 10.0f, d, ch), -2.0f, 0.1001f) << d;
  // A noisy bank: the bank height moves by at most its noise.
  Channel noisy = ch;
  noisy.bank_noise = 0.2f;
  EXPECT_NEAR(w._channel(4, 7, 10.0f, 8.0f, noisy), 1.0f, 0.2001f);
}

TEST(TerrainShapes, PondBowlSinksTheMiddleAndLeavesTheLandAround) {
  Shapes w;
  const Pond pond{{20, 30}, {6, 4}, 0.3f};
  w._carve_pond(pond, {1.2f, 0.25f, -2.3f, 0.4f});
  EXPECT_NEAR(w.h(20, 30), -2.3f, 0.4001f);
  // Halfway to the shore, 3 / 6, the ground must be below the highest noisy shore, 1.2 + 0.25 =
  // 1.45.
  EXPECT_LT(w.h(23, 30), 1.5f) << "inside the shore line the ground is below the shore";
  for (vec2 p : {vec2(41, 30), vec2(20, 47), vec2(-10, 30)}) {
    // This guards the exact check below: a point closer in could be lowered by the bowl's outer
    // slope.
    ASSERT_GE(pond_distance(p.x, p.y, pond), 3.4f);
    EXPECT_EQ(w.h(int(p.x), int(p.y)), 5.0f) << p.x << "," << p.y;
  }
}

TEST(TerrainShapes, CutInsideTheBandFadesOutAcrossIt) {
  Shapes w;
  w._carve_inside(RIM_WATER_FADE, [](float, float, float) { return 1.0f; });
  struct Case {
    int x, z;
    float want;
  };
  // The band's value blends from the cut back to the land: at 215 it is 0.5, so 1 + (5 - 1) * 0.5
  // = 3.
  for (const Case& c :
       {Case{0, 0, 1.0f}, Case{198, 0, 1.0f}, Case{0, 215, 3.0f}, Case{232, 0, 5.0f}, Case{250, 250, 5.0f}})
    EXPECT_NEAR(w.h(c.x, c.z), c.want, 1e-5f) << c.x << "," << c.z;
}

}  // namespace
}  // namespace lum
