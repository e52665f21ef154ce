#pragma once
// Small helpers shared by the prop libraries' sources (not part of any library's interface).

#include <cmath>

#include "engine/core/random.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum::propu {

inline float U(Rng& r, float a, float b) { return float(r.randf_range(a, b)); }
inline float U(Rng& r) { return float(r.randf()); }
inline int I(Rng& r, int a, int b) { return int(r.randi_range(a, b)); }
inline float cosd(float deg) { return std::cos(deg_to_rad(deg)); }
inline float sind(float deg) { return std::sin(deg_to_rad(deg)); }
constexpr float kTau = float(TAU);
constexpr float kPi = float(PI);

// Whole part of x / step, immune to the last-bit error of the division (3.4 / 0.34 is 10).
inline int whole_steps(double x, double step) { return int(std::floor(x / step + 1e-5)); }
// Ceiling of x / step, likewise: a height that is an exact multiple gets no extra step.
inline int ceil_steps(double x, double step) { return int(std::ceil(x / step - 1e-5)); }

// A cylinder whose local +y runs from `from` along `dir` (smallest turn); length as given.
inline Transform3D along_from(const vec3& from, const vec3& dir) { return Transform3D(Props::along(dir), from); }

// Sets the alpha of vertices [first, end) to a.
inline void set_alpha(MeshKit& k, std::size_t first, float a) {
  for (std::size_t i = first; i < k.cols.size(); ++i) k.cols[i].a = a;
}

}  // namespace lum::propu
