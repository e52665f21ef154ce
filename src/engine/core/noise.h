#pragma once
// Coherent noise: seeded simplex noise in 2D (and 4D for seamless textures),
// with fractal sums and a ridged variant. Values lie in [-1, 1].

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

class Noise {
 public:
  enum class Fractal { none, fbm, ridged };

  explicit Noise(uint64_t seed = 0);

  // The seed shuffles the gradient table; the same seed gives the same field everywhere.
  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  void set_frequency(double f) { frequency_ = f; }
  double frequency() const { return frequency_; }
  void set_octaves(int n) { octaves_ = n < 1 ? 1 : (n > 16 ? 16 : n); }
  int octaves() const { return octaves_; }
  void set_lacunarity(double l) { lacunarity_ = l; }
  double lacunarity() const { return lacunarity_; }
  void set_gain(double g) { gain_ = g; }
  double gain() const { return gain_; }
  void set_fractal(Fractal f) { fractal_ = f; }
  Fractal fractal() const { return fractal_; }

  // The configured noise (frequency, fractal) at a point, in [-1, 1].
  double sample(double x, double y) const;
  double sample(double x, double y, double z, double w) const;

  // One octave of plain simplex noise at unit frequency, in [-1, 1].
  double simplex2(double x, double y) const;
  double simplex4(double x, double y, double z, double w) const;

 private:
  template <class F>
  double fractal_sum(F&& octave) const;

  uint64_t seed_ = 0;
  double frequency_ = 0.01;
  int octaves_ = 5;
  double lacunarity_ = 2.0;
  double gain_ = 0.5;
  Fractal fractal_ = Fractal::fbm;
  std::array<uint8_t, 512> perm_{};
};

// A W x H grid of noise values, row-major (index y * width + x).
struct NoiseImage {
  int width = 0;
  int height = 0;
  std::vector<float> data;

  float at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
  // Values in [0, 1] as 0 ... 255, rounded.
  std::vector<uint8_t> to_bytes() const;
};

// A texture that tiles in both directions: the plane is wrapped onto two circles
// of 4D noise, so the left edge continues the right one and the top the bottom.
// The noise's frequency is per pixel. Values lie in [0, 1]: with normalize the
// image's own minimum and maximum are stretched to 0 and 1, else v * 0.5 + 0.5.
// Sizes below 1 give an empty image.
NoiseImage seamless_noise_image(const Noise& noise, int width, int height, bool normalize = true);

}  // namespace lum
