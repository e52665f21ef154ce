#include "engine/core/math.h"

namespace lum {

mat3 rot_x(float a) {
  float c = std::cos(a), s = std::sin(a);
  // glm is column-major: columns are the images of the axes.
  return mat3(vec3(1, 0, 0), vec3(0, c, s), vec3(0, -s, c));
}
mat3 rot_y(float a) {
  float c = std::cos(a), s = std::sin(a);
  return mat3(vec3(c, 0, -s), vec3(0, 1, 0), vec3(s, 0, c));
}
mat3 rot_z(float a) {
  float c = std::cos(a), s = std::sin(a);
  return mat3(vec3(c, s, 0), vec3(-s, c, 0), vec3(0, 0, 1));
}

mat3 basis_from_euler(const vec3& e) { return rot_y(e.y) * rot_x(e.x) * rot_z(e.z); }

vec3 euler_from_basis(const mat3& b) {
  // With R = Ry Rx Rz: row 1, column 2 of R is -sin(x) (glm indexes [column][row]).
  float m12 = b[2][1];
  float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  float y, z;
  if (std::abs(m12) < 0.9999f) {
    y = std::atan2(b[2][0], b[2][2]);
    z = std::atan2(b[0][1], b[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-b[0][2], b[0][0]);
    z = 0.0f;
  }
  return {x, y, z};
}

Transform3D Transform3D::looking_at(const vec3& eye, const vec3& target, const vec3& up) {
  // -z looks at the target, as cameras do.
  vec3 f = target - eye;
  if (glm::dot(f, f) < 1e-12f) return {mat3(1.0f), eye};
  f = glm::normalize(f);
  vec3 u = up;
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = vec3(0, 0, 1);
  vec3 x = glm::normalize(glm::cross(u, -f));
  vec3 y = glm::cross(-f, x);
  return {mat3(x, y, -f), eye};
}

}  // namespace lum
