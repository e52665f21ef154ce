#pragma once
// Small helpers shared by the prop libraries' sources (not part of any library's interface).

#include <algorithm>
#include <cmath>
#include <vector>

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

// Turns (degrees, for Props::TR) that lay a kit cylinder's +y axis along +x, -x and +z.
inline constexpr vec3 ALONG_X{0.0f, 0.0f, -90.0f};
inline constexpr vec3 ALONG_NEG_X{0.0f, 0.0f, 90.0f};
inline constexpr vec3 ALONG_Z{90.0f, 0.0f, 0.0f};

// A collider box tilted about +x by `tilt` degrees.
inline ColliderBox cbox(const vec3& centre, const vec3& size, float tilt = 0.0f) {
  return ColliderBox{centre, size, 0.0f, tilt};
}

// A cylinder whose local +y runs from `from` along `dir` (smallest turn); length as given.
inline Transform3D along_from(const vec3& from, const vec3& dir) { return Transform3D(Props::along(dir), from); }

// Sets the alpha of vertices [first, end) to a.
inline void set_alpha(MeshKit& k, std::size_t first, float a) {
  for (std::size_t i = first; i < k.cols.size(); ++i) k.cols[i].a = a;
}

}  // namespace lum::propu

namespace lum::propu {

// One flat triangle facing n (wound by the kit's rule).
inline void tri(MeshKit& k, const vec3& a, const vec3& b, const vec3& c, const vec3& n, const Color& col) {
  vec3 nn = glm::normalize(n);
  int i0 = k._v(a, nn, col), i1 = k._v(b, nn, col), i2 = k._v(c, nn, col);
  k._tri(i0, i1, i2);
}

// An open surface of revolution that is seen from inside too (pots, bowls, baskets): the profile
// outward, then the same surface again facing in.
inline void lathe_two_sided(MeshKit& k, const Transform3D& xf, std::vector<vec2> profile, int segs, const Color& out,
                            const Color& in) {
  k.lathe(xf, profile, segs, out);
  std::reverse(profile.begin(), profile.end());
  k.lathe(xf, profile, segs, in);
}

// Sway weights of vertices [first, end) rising with height: 0 at y0, `top` from y1 up, so the
// foot of a trunk or stem stays put while its crown moves.
inline void sway_ramp(MeshKit& k, std::size_t first, float y0, float y1, float top) {
  for (std::size_t i = first; i < k.cols.size(); ++i)
    k.cols[i].a = top * std::clamp((k.verts[i].y - y0) / (y1 - y0), 0.0f, 1.0f);
}

}  // namespace lum::propu
