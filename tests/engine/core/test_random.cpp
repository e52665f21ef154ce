/*
 * Pins the random generator's exact output for a few seeds, then checks what is built on it: real
 * and integer ranges, picking, shuffling and entropy seeding. Except in the last test the seeds
 * are fixed, so the statistical limits give the same result on each run. Several tests run two
 * generators from one seed side by side to compare sequences or count draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/core/random.h"

namespace {

// Hard-coded: these numbers must never change, or every seeded model and world changes with them.
TEST(Rng, GoldenFirstValues) {
  struct Case {
    uint64_t seed;
    std::array<uint32_t, 6> first;
  };
  // The last seed needs more than 32 bits, so cutting seeds to 32 bits would show up here.
  const Case cases[] = {
      {0, {3894649422u, 2055130073u, 2315086854u, 2925816488u, 3443325253u, 1644475139u}},
      {42, {3270867926u, 1795671209u, 1924641435u, 1143034755u, 4121910957u, 1757328946u}},
      {12345678901234ull, {3554780572u, 952451685u, 3364082635u, 1734385668u, 646411144u, 1750022252u}},
  };
  for (const Case& c : cases) {
    lum::Rng rng(c.seed);
    for (uint32_t want : c.first) EXPECT_EQ(rng.next_u32(), want) << "seed " << c.seed;
  }
}

TEST(Rng, ReseedingRestartsTheSequence) {
  lum::Rng a(7);
  std::vector<uint32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(a.next_u32());
  a.seed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next_u32(), first[i]);
  lum::Rng b(8);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += b.next_u32() == first[i];
  // Two unrelated 32-bit draws match about once in four billion, so even one match is unlikely.
  EXPECT_LT(same, 3);
}

TEST(Rng, RealsStayInTheirRanges) {
  lum::Rng rng(3);
  double lo = 1.0, hi = 0.0;
  for (int i = 0; i < 100000; ++i) {
    double v = rng.randf();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    double r = rng.randf_range(-2.5, 4.0);
    ASSERT_GE(r, -2.5);
    // Unlike randf(), the upper end is allowed here.
    ASSERT_LE(r, 4.0);
    double s = rng.randf_range(4.0, -2.5);  // reversed ends
    ASSERT_GE(s, -2.5);
    ASSERT_LE(s, 4.0);
  }
  // With 100,000 draws, about 100 should fall in each outer thousandth.
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
  EXPECT_EQ(rng.randf_range(1.5, 1.5), 1.5);
}

TEST(Rng, IntegerRangesAreInclusiveAndEven) {
  struct Case {
    int64_t a, b;
  };
  // Covers a range across zero, reversed ends, a single value, and 18 values far below zero.
  const Case cases[] = {{0, 5}, {-3, 3}, {5, 0}, {10, 10}, {-1000000007, -999999990}};
  lum::Rng rng(11);
  for (const Case& c : cases) {
    const int64_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    std::vector<int> count(static_cast<size_t>(hi - lo + 1), 0);
    // Scaling by the range size makes 2000 the expected count for each value, whatever the range.
    const int draws = 2000 * static_cast<int>(count.size());
    for (int i = 0; i < draws; ++i) {
      int64_t v = rng.randi_range(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      ++count[static_cast<size_t>(v - lo)];
    }
    for (int n : count) {  // every value reached, none far from 2000
      // The standard deviation is below 45, so 300 either way is more than six deviations.
      EXPECT_GT(n, 1700) << c.a << ".." << c.b;
      EXPECT_LT(n, 2300) << c.a << ".." << c.b;
    }
  }
}

TEST(Rng, ExtremeIntegerRanges) {
  lum::Rng rng(5);
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // This range holds 2^64 values, so a size computed as hi - lo + 1 wraps to 0 in 64 bits and
    // needs its own handling.
    int64_t v = rng.randi_range(kMin, kMax);
    negative |= v < 0;
    positive |= v > 0;
    // At the top of the type, going even one past the upper end would overflow.
    int64_t w = rng.randi_range(kMax - 1, kMax);
    EXPECT_TRUE(w == kMax - 1 || w == kMax);
    int64_t big = rng.randi_range(0, int64_t{1} << 40);  // wider than one draw
    EXPECT_GE(big, 0);
    EXPECT_LE(big, int64_t{1} << 40);
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Rng, PickTakesExactlyOneDraw) {
  const std::vector<int> one = {9};
  const std::array<int, 3> three = {1, 2, 3};
  lum::Rng a(21), b(21);
  EXPECT_EQ(a.pick(one), 9);
  // b skips one draw by hand. The next values agree only if pick() used exactly one, even with a
  // single element to choose from.
  b.next_u32();
  EXPECT_EQ(a.next_u32(), b.next_u32());
  for (int i = 0; i < 50; ++i) {
    uint32_t r = b.next_u32();
    // The index is the draw modulo the size: a draw of 7 gives index 1, the value 2.
    EXPECT_EQ(a.pick(three), three[r % 3]);
  }
}

TEST(Rng, ShuffleIsASeededPermutation) {
  std::vector<int> v(50);
  std::iota(v.begin(), v.end(), 0);
  std::vector<int> a = v, b = v;
  lum::Rng ra(99), rb(99);
  ra.shuffle(a);
  rb.shuffle(b);
  EXPECT_EQ(a, b);
  // The chance of a shuffle leaving all 50 in place is 1 in 50!.
  EXPECT_NE(a, v);
  std::sort(a.begin(), a.end());
  // Sorting back to the start shows that nothing was lost or duplicated.
  EXPECT_EQ(a, v);
}

TEST(Rng, EntropySeedsDiffer) {
  EXPECT_NE(lum::random_seed(), lum::random_seed());
  lum::Rng a = lum::Rng::from_entropy(), b = lum::Rng::from_entropy();
  // Comparing two draws makes a chance match far less likely than with one 32-bit value.
  EXPECT_NE(std::make_pair(a.next_u32(), a.next_u32()), std::make_pair(b.next_u32(), b.next_u32()));
}

}  // namespace
