/*
 * Supplies the shared materials, the placement transforms and the small colour helpers that
 * builders use while filling a MeshKit. Rigid and foliage materials are single shared instances,
 * so a value set on one reaches every holder of that pointer, while a glow request returns a
 * separate material. Transforms take degrees and convert to radians here.
 */
#include "world/props.h"

#include <algorithm>

namespace lum {

std::shared_ptr<Material> Props::rigid_material() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("vertex_color");
    mat->set("wind", 0.0f);
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> Props::foliage_material() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("vertex_color");
    mat->set("wind", 0.1f);
    mat->set("storm", 0.0f);
    // Leaves, fronds and blades are single sheets seen from both sides.
    mat->cull = CullMode::Disabled;
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> Props::glow_material() {
  auto m = std::make_shared<Material>();
  m->unshaded = true;
  m->use_vertex_color = true;
  m->vertex_color_srgb = true;
  m->cull = CullMode::Disabled;
  return m;
}

Transform3D Props::T(const vec3& pos, float rot_y, const vec3& scl) {
  mat3 s(1.0f);
  s[0][0] = scl.x;
  s[1][1] = scl.y;
  s[2][2] = scl.z;
  // The scale stands rightmost and so acts first, along the model's own axes; after the turn it
  // would skew the model.
  return Transform3D(lum::rot_y(deg_to_rad(rot_y)) * s, pos);
}

Transform3D Props::TR(const vec3& pos, const vec3& e, const vec3& scl) {
  mat3 s(1.0f);
  s[0][0] = scl.x;
  s[1][1] = scl.y;
  s[2][2] = scl.z;
  vec3 r(deg_to_rad(e.x), deg_to_rad(e.y), deg_to_rad(e.z));
  return Transform3D(basis_from_euler(r) * s, pos);
}

mat3 Props::along(const vec3& d) {
  float len = glm::length(d);
  if (len <= 0.0f) return mat3(1.0f);
  vec3 n = d / len;
  const vec3 up(0, 1, 0);
  vec3 axis = glm::cross(up, n);
  float s = glm::length(axis);
  float c = glm::dot(up, n);
  // Parallel vectors give a zero cross product, which cannot be normalised as an axis, so the sign
  // of c decides.
  if (s < 1e-6f) {
    // Straight up: no turn. Straight down: half a turn about x.
    return c > 0.0f ? mat3(1.0f) : rot_x(float(PI));
  }
  axis /= s;
  return mat3(glm::rotate(mat4(1.0f), std::atan2(s, c), axis));
}

Color Props::vary(const Color& c, Rng& rng, float amount) {
  float f = 1.0f + float(rng.randf_range(-amount, amount));
  return Color(std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f),
               c.a);
}

// Overwrites the whole kit's alpha, so parts needing other weights must be added afterwards. span
// must not be zero. With y0 1 and span 2, a vertex at height 2 gets 0.5.
void Props::_alpha_by_height(MeshKit& k, float y0, float span) {
  for (std::size_t i = 0; i < k.verts.size(); ++i) {
    k.cols[i].a = std::clamp((k.verts[i].y - y0) / span, 0.0f, 1.0f);
  }
}

}  // namespace lum
