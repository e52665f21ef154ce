#pragma once
// Maths shared by the whole game: glm types, an affine transform, and the blends the game uses.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace lum {

using glm::mat3;
using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using Color = glm::vec4;  // RGBA, 0..1

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

inline float deg_to_rad(float d) { return d * float(PI / 180.0); }
inline float rad_to_deg(float r) { return r * float(180.0 / PI); }

template <class T, class F>
inline T lerp(const T& a, const T& b, F t) {
  return a + (b - a) * t;
}
inline float smoothstep(float e0, float e1, float x) {
  float s = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return s * s * (3.0f - 2.0f * s);
}
inline double fposmod(double x, double m) {
  double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}
// Modulo whose result is never negative (a negative index wraps from the end).
inline long long posmod(long long x, long long m) {
  long long r = x % m;
  return r < 0 ? r + m : r;
}

// Rotation about one axis, right-handed, angle in radians.
mat3 rot_x(float a);
mat3 rot_y(float a);
mat3 rot_z(float a);
// Basis from Euler angles applied z, then x, then y (R = Ry * Rx * Rz).
mat3 basis_from_euler(const vec3& e);
// Inverse of basis_from_euler for an orthonormal basis.
vec3 euler_from_basis(const mat3& b);

struct Transform3D {
  mat3 basis{1.0f};
  vec3 origin{0.0f};

  Transform3D() = default;
  Transform3D(const mat3& b, const vec3& o) : basis(b), origin(o) {}

  vec3 xform(const vec3& p) const { return basis * p + origin; }
  vec3 xform_dir(const vec3& d) const { return basis * d; }
  Transform3D operator*(const Transform3D& o) const { return {basis * o.basis, basis * o.origin + origin}; }
  Transform3D affine_inverse() const {
    mat3 inv = glm::inverse(basis);
    return {inv, inv * -origin};
  }
  mat4 to_mat4() const {
    mat4 m(basis);
    m[3] = vec4(origin, 1.0f);
    return m;
  }
  static Transform3D from_mat4(const mat4& m) { return {mat3(m), vec3(m[3])}; }
  static Transform3D looking_at(const vec3& eye, const vec3& target, const vec3& up = vec3(0, 1, 0));
};

}  // namespace lum
