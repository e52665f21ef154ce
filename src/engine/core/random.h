#pragma once
// Seeded random numbers that come out the same on every machine and compiler.
// PCG32 (64-bit state, 32-bit output); every conversion to reals and ranges is
// our own arithmetic, never the standard library's distributions, whose output
// differs between library implementations.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace lum {

class Rng {
 public:
  explicit Rng(uint64_t seed) { this->seed(seed); }

  // A generator seeded from the operating system's entropy and the clock.
  static Rng from_entropy();

  void seed(uint64_t s);

  uint32_t next_u32();
  // Uniform in [0, 1): one draw.
  double randf();
  // Uniform in [a, b], both ends reachable: one draw. Order of a and b does not matter.
  double randf_range(double a, double b);
  // Uniform whole number in [a, b] (swapped when a > b), without modulo bias.
  // Usually one draw; rejected draws are retried.
  int64_t randi_range(int64_t a, int64_t b);

  // Element at index next_u32() % size: exactly one draw, also for one element.
  // The container must not be empty.
  template <class C>
  auto& pick(C& c) {
    return c[static_cast<std::size_t>(next_u32() % static_cast<uint64_t>(std::size(c)))];
  }
  template <class C>
  const auto& pick(const C& c) {
    return c[static_cast<std::size_t>(next_u32() % static_cast<uint64_t>(std::size(c)))];
  }

  // Fisher-Yates, from the back: one randi_range per element after the first.
  template <class C>
  void shuffle(C& c) {
    const std::size_t n = std::size(c);
    for (std::size_t i = n; i > 1; --i) {
      auto j = static_cast<std::size_t>(randi_range(0, static_cast<int64_t>(i - 1)));
      using std::swap;
      swap(c[i - 1], c[j]);
    }
  }

 private:
  uint64_t bounded(uint64_t range);  // uniform in [0, range), range > 0
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

// A seed that differs from run to run (random_device mixed with the clock).
uint64_t random_seed();

}  // namespace lum
