#include "engine/core/noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/random.h"

namespace lum {

namespace {

// Twelve unit gradients, evenly around the circle.
constexpr double kS = 0.8660254037844386;  // sin 60°
constexpr double kGrad2[12][2] = {{1.0, 0.0}, {kS, 0.5},   {0.5, kS},   {0.0, 1.0},   {-0.5, kS},  {-kS, 0.5},
                                  {-1.0, 0.0}, {-kS, -0.5}, {-0.5, -kS}, {0.0, -1.0}, {0.5, -kS}, {kS, -0.5}};

// The 32 edge midpoints of the 4D hypercube.
constexpr std::array<std::array<int8_t, 4>, 32> kGrad4 = {{
    {0, 1, 1, 1},   {0, 1, 1, -1},   {0, 1, -1, 1},   {0, 1, -1, -1},   {0, -1, 1, 1},  {0, -1, 1, -1},
    {0, -1, -1, 1}, {0, -1, -1, -1}, {1, 0, 1, 1},    {1, 0, 1, -1},    {1, 0, -1, 1},  {1, 0, -1, -1},
    {-1, 0, 1, 1},  {-1, 0, 1, -1},  {-1, 0, -1, 1},  {-1, 0, -1, -1},  {1, 1, 0, 1},   {1, 1, 0, -1},
    {1, -1, 0, 1},  {1, -1, 0, -1},  {-1, 1, 0, 1},   {-1, 1, 0, -1},   {-1, -1, 0, 1}, {-1, -1, 0, -1},
    {1, 1, 1, 0},   {1, 1, -1, 0},   {1, -1, 1, 0},   {1, -1, -1, 0},   {-1, 1, 1, 0},  {-1, 1, -1, 0},
    {-1, -1, 1, 0}, {-1, -1, -1, 0},
}};

// Measured peaks of the raw sums over many seeds, so the results span about [-1, 1];
// the final clamp catches the rare point beyond the measured peak.
constexpr double kScale2 = 101.65;
constexpr double kScale4 = 62.77;

// Offsets between octaves, so the octaves do not all cross zero at the origin.
constexpr double kOctaveShift = 71.37;

inline int fast_floor(double v) {
  int i = static_cast<int>(v);
  return v < i ? i - 1 : i;
}

// Keeps far-away coordinates from overflowing the integer cell index; the
// permutation repeats every 256 cells, so wrapping by a multiple of 256 changes nothing.
inline double wrap(double v) {
  constexpr double period = 256.0 * 65536.0;
  if (!std::isfinite(v)) return 0.0;
  if (v > period || v < -period) v = std::fmod(v, period);
  return v;
}

}  // namespace

Noise::Noise(uint64_t seed) { set_seed(seed); }

void Noise::set_seed(uint64_t seed) {
  seed_ = seed;
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
  Rng rng(seed);
  rng.shuffle(p);
  for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

double Noise::simplex2(double x, double y) const {
  static const double F2 = 0.5 * (std::sqrt(3.0) - 1.0);
  static const double G2 = (3.0 - std::sqrt(3.0)) / 6.0;
  x = wrap(x);
  y = wrap(y);
  const double s = (x + y) * F2;
  const int i = fast_floor(x + s);
  const int j = fast_floor(y + s);
  const double t = (i + j) * G2;
  const double x0 = x - (i - t);
  const double y0 = y - (j - t);
  const int i1 = x0 > y0 ? 1 : 0;
  const int j1 = 1 - i1;
  const double x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
  const double x2 = x0 - 1.0 + 2.0 * G2, y2 = y0 - 1.0 + 2.0 * G2;
  const int ii = i & 255, jj = j & 255;

  auto corner = [&](double dx, double dy, int gi) {
    double tt = 0.5 - dx * dx - dy * dy;
    if (tt <= 0.0) return 0.0;
    tt *= tt;
    const double* g = kGrad2[gi % 12];
    return tt * tt * (g[0] * dx + g[1] * dy);
  };
  const double n = corner(x0, y0, perm_[ii + perm_[jj]]) + corner(x1, y1, perm_[ii + i1 + perm_[jj + j1]]) +
                   corner(x2, y2, perm_[ii + 1 + perm_[jj + 1]]);
  return std::clamp(n * kScale2, -1.0, 1.0);
}

double Noise::simplex4(double x, double y, double z, double w) const {
  static const double F4 = (std::sqrt(5.0) - 1.0) / 4.0;
  static const double G4 = (5.0 - std::sqrt(5.0)) / 20.0;
  x = wrap(x);
  y = wrap(y);
  z = wrap(z);
  w = wrap(w);
  const double s = (x + y + z + w) * F4;
  const int i = fast_floor(x + s), j = fast_floor(y + s), k = fast_floor(z + s), l = fast_floor(w + s);
  const double t = (i + j + k + l) * G4;
  const double d0[4] = {x - (i - t), y - (j - t), z - (k - t), w - (l - t)};

  // Rank the coordinates to find which simplex of the cell holds the point.
  int rank[4] = {0, 0, 0, 0};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      if (d0[a] > d0[b])
        ++rank[a];
      else
        ++rank[b];
    }
  const int ii = i & 255, jj = j & 255, kk = k & 255, ll = l & 255;

  double n = 0.0;
  for (int c = 0; c < 5; ++c) {
    // Corner c steps once along each axis whose rank is at least 4 - c.
    int o[4];
    double d[4];
    for (int a = 0; a < 4; ++a) {
      o[a] = rank[a] >= 4 - c ? 1 : 0;
      d[a] = d0[a] - o[a] + c * G4;
    }
    double tt = 0.5 - d[0] * d[0] - d[1] * d[1] - d[2] * d[2] - d[3] * d[3];
    if (tt <= 0.0) continue;
    const int gi = perm_[ii + o[0] + perm_[jj + o[1] + perm_[kk + o[2] + perm_[ll + o[3]]]]] & 31;
    const auto& g = kGrad4[gi];
    tt *= tt;
    n += tt * tt * (g[0] * d[0] + g[1] * d[1] + g[2] * d[2] + g[3] * d[3]);
  }
  return std::clamp(n * kScale4, -1.0, 1.0);
}

template <class F>
double Noise::fractal_sum(F&& octave) const {
  if (fractal_ == Fractal::none) return octave(0, 1.0);
  double sum = 0.0, amp = 1.0, norm = 0.0, freq = 1.0;
  for (int o = 0; o < octaves_; ++o) {
    double v = octave(o, freq);
    if (fractal_ == Fractal::ridged) v = 1.0 - 2.0 * std::abs(v);
    sum += v * amp;
    norm += amp;
    amp *= gain_;
    freq *= lacunarity_;
  }
  return norm > 0.0 ? std::clamp(sum / norm, -1.0, 1.0) : 0.0;
}

double Noise::sample(double x, double y) const {
  x *= frequency_;
  y *= frequency_;
  return fractal_sum([&](int o, double f) {
    const double shift = o * kOctaveShift;
    return simplex2(x * f + shift, y * f + shift);
  });
}

double Noise::sample(double x, double y, double z, double w) const {
  x *= frequency_;
  y *= frequency_;
  z *= frequency_;
  w *= frequency_;
  return fractal_sum([&](int o, double f) {
    const double shift = o * kOctaveShift;
    return simplex4(x * f + shift, y * f + shift, z * f + shift, w * f + shift);
  });
}

std::vector<uint8_t> NoiseImage::to_bytes() const {
  std::vector<uint8_t> out(data.size());
  for (size_t i = 0; i < data.size(); ++i)
    out[i] = static_cast<uint8_t>(std::lround(std::clamp(data[i], 0.0f, 1.0f) * 255.0f));
  return out;
}

NoiseImage seamless_noise_image(const Noise& noise, int width, int height, bool normalize) {
  NoiseImage img;
  if (width < 1 || height < 1) return img;
  img.width = width;
  img.height = height;
  img.data.resize(static_cast<size_t>(width) * height);
  constexpr double tau = 2.0 * std::numbers::pi;
  // Circles whose circumference is the image size, so one pixel is about one unit of
  // distance and the frequency means the same as in the plane.
  const double rx = width / tau, ry = height / tau;
  std::vector<double> cx(width), sx(width);
  for (int x = 0; x < width; ++x) {
    cx[x] = rx * std::cos(tau * x / width);
    sx[x] = rx * std::sin(tau * x / width);
  }
  float lo = 1.0f, hi = -1.0f;
  for (int y = 0; y < height; ++y) {
    const double cy = ry * std::cos(tau * y / height), sy = ry * std::sin(tau * y / height);
    for (int x = 0; x < width; ++x) {
      auto v = static_cast<float>(noise.sample(cx[x], sx[x], cy, sy));
      img.data[static_cast<size_t>(y) * width + x] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (normalize && hi > lo) {
    const float k = 1.0f / (hi - lo);
    for (float& v : img.data) v = (v - lo) * k;
  } else {
    // A flat image (or no normalising) maps [-1, 1] onto [0, 1].
    for (float& v : img.data) v = std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f);
  }
  return img;
}

}  // namespace lum
