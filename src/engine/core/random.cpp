#include "engine/core/random.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

namespace lum {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// One fixed stream for every generator: the seed alone decides the sequence.
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // odd

uint64_t splitmix64(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

void Rng::seed(uint64_t s) {
  // The reference PCG32 seeding, so the numbers match other PCG32 implementations.
  inc_ = kIncrement;
  state_ = 0;
  next_u32();
  state_ += s;
  next_u32();
}

uint32_t Rng::next_u32() {
  uint64_t old = state_;
  state_ = old * kMultiplier + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() { return next_u32() * (1.0 / 4294967296.0); }

double Rng::randf_range(double a, double b) {
  double t = next_u32() * (1.0 / 4294967295.0);  // [0, 1] inclusive
  double v = a + (b - a) * t;
  // Rounding may step a hair outside; the ends are promised.
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

uint64_t Rng::bounded(uint64_t range) {
  if (range <= (uint64_t{1} << 32)) {
    if (range == (uint64_t{1} << 32)) return next_u32();
    // Reject the low remainder of 2^32 so every residue is equally likely.
    const uint64_t threshold = ((uint64_t{1} << 32) - range) % range;
    for (;;) {
      uint64_t r = next_u32();
      if (r >= threshold) return r % range;
    }
  }
  const uint64_t threshold = (0 - range) % range;  // 2^64 mod range
  for (;;) {
    uint64_t r = (uint64_t{next_u32()} << 32) | next_u32();
    if (r >= threshold) return r % range;
  }
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  // Unsigned arithmetic: b - a + 1 may not fit in int64 (or wraps to 0 for the full range).
  const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1;
  uint64_t off;
  if (span == 0) {
    off = (uint64_t{next_u32()} << 32) | next_u32();
  } else {
    off = bounded(span);
  }
  return static_cast<int64_t>(static_cast<uint64_t>(a) + off);
}

uint64_t random_seed() {
  uint64_t s = 0;
  try {
    std::random_device rd;
    s = (uint64_t{rd()} << 32) ^ rd();
  } catch (...) {
    // No entropy source: the clock alone still differs between runs.
  }
  auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  static std::atomic<uint64_t> counter{0};  // two calls in the same clock tick still differ
  return splitmix64(s ^ splitmix64(now + ++counter));
}

Rng Rng::from_entropy() { return Rng(random_seed()); }

}  // namespace lum
