// Noise throughput: the terrain samples several fractal noises for each of its
// 361,201 height samples, so samples per second bound the load time.

#include <benchmark/benchmark.h>

#include "engine/core/noise.h"

namespace {

void BM_NoiseFractal5Octaves(benchmark::State& state) {
  lum::Noise n(1207);
  n.set_octaves(5);
  n.set_frequency(0.0045);
  double x = -300.0, y = -300.0, sum = 0.0;
  for (auto _ : state) {
    sum += n.sample(x, y);
    x += 0.73;
    if (x > 300.0) {
      x = -300.0;
      y += 1.1;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseFractal5Octaves);

void BM_NoiseRidged3Octaves(benchmark::State& state) {
  lum::Noise n(902);
  n.set_fractal(lum::Noise::Fractal::ridged);
  n.set_octaves(3);
  n.set_frequency(0.012);
  double x = -300.0, sum = 0.0;
  for (auto _ : state) {
    sum += n.sample(x, 0.37 * x);
    x = x > 300.0 ? -300.0 : x + 0.73;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseRidged3Octaves);

// The shared 256 x 256 texture every world makes at load (3 octaves, 4D).
void BM_SeamlessTexture256(benchmark::State& state) {
  lum::Noise n;
  n.set_octaves(3);
  n.set_frequency(0.02);
  for (auto _ : state) {
    lum::NoiseImage img = lum::seamless_noise_image(n, 256, 256);
    benchmark::DoNotOptimize(img.data.data());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_SeamlessTexture256)->Unit(benchmark::kMillisecond);

}  // namespace
