#pragma once
// Colour and box checks shared by the phases' prop library tests.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum::test {

using MeshPtr = std::shared_ptr<Mesh>;

inline bool same_colour(const Color& a, const Color& b, float eps = 1e-4f) {
  return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

inline int count_colour(const Mesh& m, const Color& c) {
  int n = 0;
  for (const auto& s : m.surfaces)
    for (const auto& col : s.colors) n += same_colour(col, c) ? 1 : 0;
  return n;
}

// Bounds of the vertices of one colour that also pass `keep`.
inline AABB colour_bounds_where(const Mesh& m, const Color& c, const std::function<bool(const vec3&)>& keep) {
  AABB b;
  for (const auto& s : m.surfaces)
    for (std::size_t i = 0; i < s.positions.size(); ++i)
      if (same_colour(s.colors[i], c) && keep(s.positions[i])) b.expand(s.positions[i]);
  return b;
}

// Bounds of the vertices of one colour.
inline AABB colour_bounds(const Mesh& m, const Color& c) {
  return colour_bounds_where(m, c, [](const vec3&) { return true; });
}

inline AABB kit_bounds(const MeshKit& k) {
  AABB b;
  for (const vec3& p : k.verts) b.expand(p);
  return b;
}

inline void expect_vec(const vec3& a, const vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

inline void expect_box(const ColliderBox& b, const vec3& centre, const vec3& size, float tilt = 0.0f) {
  expect_vec(b.centre, centre);
  expect_vec(b.size, size);
  EXPECT_EQ(b.unused, 0.0f);
  EXPECT_NEAR(b.tilt_deg, tilt, 1e-3f);
}

}  // namespace lum::test
