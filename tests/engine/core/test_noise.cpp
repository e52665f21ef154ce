/*
 * Checks the noise generator by its properties instead of stored values: output range,
 * repeatability per seed, smoothness, finite results for extreme input, and images that wrap at
 * their edges. Most tests get a configured generator from make() and sample it directly; the last
 * two pass it to seamless_noise_image() and inspect the pixels. Random sample points come from a
 * seeded Rng, so a test does not depend on the time or machine state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/random.h"

namespace {

using Fractal = lum::Noise::Fractal;

// Callers spell out only what they vary. The range and determinism tests rely on the default
// frequency.
lum::Noise make(uint64_t seed, Fractal f, int octaves, double freq = 0.02) {
  lum::Noise n(seed);
  n.set_fractal(f);
  n.set_octaves(octaves);
  n.set_frequency(freq);
  return n;
}

TEST(Noise, BoundedAndUsesTheRange) {
  struct Case {
    Fractal f;
    int octaves;
  };
  // The fbm cases differ only in octave count: adding octaves must neither push the sum past 1 nor
  // flatten it.
  const Case cases[] = {{Fractal::none, 1}, {Fractal::fbm, 3}, {Fractal::fbm, 5}, {Fractal::ridged, 3}};
  lum::Rng rng(1);
  for (const Case& c : cases) {
    lum::Noise n = make(1207, c.f, c.octaves);
    // Each starts at the opposite end of the range, so in-range samples pull them to the true
    // extremes.
    double lo = 1.0, hi = -1.0;
    for (int i = 0; i < 20000; ++i) {
      double v = n.sample(rng.randf_range(-300, 300), rng.randf_range(-300, 300));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      // The four-coordinate overload is checked for bounds only; its values do not count towards
      // the spread below. C++ leaves the order in which these arguments are drawn open, so the
      // points may differ between compilers, but the bounds hold for any point.
      double w = n.sample(rng.randf_range(-50, 50), rng.randf_range(-50, 50), rng.randf_range(-50, 50),
                          rng.randf_range(-50, 50));
      ASSERT_GE(w, -1.0);
      ASSERT_LE(w, 1.0);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    // Not squashed into a narrow band.
    EXPECT_GT(hi - lo, 0.8) << static_cast<int>(c.f) << " " << c.octaves;
  }
}

TEST(Noise, SingleOctaveReachesNearItsPeak) {
  lum::Noise n(5);
  double peak = 0.0;
  // The grid covers 0 to 19.95 on both axes, 160,000 points, enough to come close to a peak.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) peak = std::max(peak, std::abs(n.simplex2(x * 0.05, y * 0.05)));
  EXPECT_GT(peak, 0.85);
  EXPECT_LE(peak, 1.0);
}

TEST(Noise, DeterministicPerSeedAndSeedsDiffer) {
  lum::Noise a = make(33, Fractal::fbm, 2), b = make(33, Fractal::fbm, 2), c = make(34, Fractal::fbm, 2);
  double diff = 0.0;
  for (int i = 0; i < 200; ++i) {
    double x = i * 3.7 - 300, y = i * 1.3 + 10;
    EXPECT_EQ(a.sample(x, y), b.sample(x, y));
    diff += std::abs(a.sample(x, y) - c.sample(x, y));
  }
  EXPECT_GT(diff / 200, 0.05);
  // Reseeding a generator gives back the first field.
  c.set_seed(33);
  EXPECT_EQ(a.sample(12.5, -7.25), c.sample(12.5, -7.25));
}

TEST(Noise, ContinuousBetweenNeighbours) {
  lum::Noise n = make(902, Fractal::ridged, 3, 0.012);
  double worst = 0.0;
  for (int i = 0; i < 5000; ++i) {
    double x = i * 0.13 - 300, y = std::sin(i * 0.01) * 200;
    // Ridged noise may have sharp creases, where the slope jumps, but the value itself must not
    // jump between points 0.01 apart.
    worst = std::max(worst, std::abs(n.sample(x, y) - n.sample(x + 0.01, y)));
  }
  EXPECT_LT(worst, 0.02);
}

TEST(Noise, FarCoordinatesAndJunkInputStaySane) {
  lum::Noise n(1);
  const double inf = std::numeric_limits<double>::infinity();
  // C++ does not define converting a double to an integer type it does not fit, so huge values,
  // infinities and NaN cannot simply be cast to a lattice cell.
  for (double v : {1e12, -1e12, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    double s = n.sample(v, 3.0);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_LE(std::abs(s), 1.0);
  }
}

// Differences across the wrap seam should look like differences between interior neighbours.
TEST(SeamlessNoise, OppositeEdgesJoin) {
  lum::Noise n = make(0, Fractal::fbm, 3, 0.02);
  // Unequal sides expose swapped axes.
  const int w = 96, h = 64;
  lum::NoiseImage img = lum::seamless_noise_image(n, w, h);
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);
  ASSERT_EQ(img.data.size(), static_cast<size_t>(w * h));

  double interior_x = 0.0, seam_x = 0.0, interior_y = 0.0, seam_y = 0.0;
  for (int y = 0; y < h; ++y) {
    // Stopping at w - 1 leaves the wrap pair, columns 95 and 0, out of the interior figure; it is
    // measured on its own below.
    for (int x = 0; x + 1 < w; ++x) interior_x = std::max(interior_x, double(std::abs(img.at(x + 1, y) - img.at(x, y))));
    seam_x = std::max(seam_x, double(std::abs(img.at(0, y) - img.at(w - 1, y))));
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y + 1 < h; ++y) interior_y = std::max(interior_y, double(std::abs(img.at(x, y + 1) - img.at(x, y))));
    seam_y = std::max(seam_y, double(std::abs(img.at(x, 0) - img.at(x, h - 1))));
  }
  EXPECT_GT(interior_x, 0.0);
  // The 10% slack allows for chance: the seam maximum comes from 64 pairs, the interior one from
  // 95 * 64 = 6080.
  EXPECT_LE(seam_x, interior_x * 1.1);
  EXPECT_LE(seam_y, interior_y * 1.1);
  // And the first column is not simply a copy of the last.
  EXPECT_GT(seam_x, 0.0);
}

TEST(SeamlessNoise, NormalisedSpansZeroToOne) {
  lum::Noise n = make(4, Fractal::fbm, 4, 0.012);
  lum::NoiseImage img = lum::seamless_noise_image(n, 64, 64, true);
  auto [lo, hi] = std::minmax_element(img.data.begin(), img.data.end());
  EXPECT_FLOAT_EQ(*lo, 0.0f);
  EXPECT_FLOAT_EQ(*hi, 1.0f);
  lum::NoiseImage raw = lum::seamless_noise_image(n, 64, 64, false);
  auto [rlo, rhi] = std::minmax_element(raw.data.begin(), raw.data.end());
  // Without normalising, the values stay strictly inside 0 to 1, so the exact ends above come from
  // the stretch.
  EXPECT_GT(*rlo, 0.0f);
  EXPECT_LT(*rhi, 1.0f);
  std::vector<uint8_t> bytes = img.to_bytes();
  ASSERT_EQ(bytes.size(), img.data.size());
  EXPECT_EQ(*std::min_element(bytes.begin(), bytes.end()), 0);
  EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), 255);
  // Same noise, same image.
  EXPECT_EQ(lum::seamless_noise_image(n, 64, 64).data, img.data);
  // A zero side gives an empty image.
  EXPECT_TRUE(lum::seamless_noise_image(n, 0, 10).data.empty());
}

}  // namespace
