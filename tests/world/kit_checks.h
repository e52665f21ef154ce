#pragma once
// Checks shared by the procedural-model tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "engine/core/random.h"
#include "world/mesh_kit.h"

namespace lum::test {

// Every stored triangle must be clockwise seen from the side its normals face (or degenerate).
inline int count_counter_clockwise(const MeshKit& k) {
  int bad = 0;
  for (std::size_t t = 0; t + 2 < k.idx.size(); t += 3) {
    auto a = std::size_t(k.idx[t]), b = std::size_t(k.idx[t + 1]), c = std::size_t(k.idx[t + 2]);
    vec3 s = k.norms[a] + k.norms[b] + k.norms[c];
    if (glm::dot(glm::cross(k.verts[b] - k.verts[a], k.verts[c] - k.verts[a]), s) > 1e-9f) ++bad;
  }
  return bad;
}

inline ::testing::AssertionResult kit_is_consistent(const MeshKit& k) {
  if (k.verts.size() != k.norms.size() || k.verts.size() != k.cols.size())
    return ::testing::AssertionFailure() << "array lengths differ";
  if (k.idx.size() % 3 != 0) return ::testing::AssertionFailure() << "index count not a multiple of 3";
  for (auto i : k.idx)
    if (i < 0 || std::size_t(i) >= k.verts.size()) return ::testing::AssertionFailure() << "index out of range " << i;
  return ::testing::AssertionSuccess();
}

}  // namespace lum::test

#include "engine/render/mesh.h"

namespace lum::test {

inline int count_counter_clockwise(const Surface& s) {
  int bad = 0;
  for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) {
    auto a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
    vec3 n = s.normals[a] + s.normals[b] + s.normals[c];
    if (glm::dot(glm::cross(s.positions[b] - s.positions[a], s.positions[c] - s.positions[a]), n) > 1e-9f) ++bad;
  }
  return bad;
}

inline ::testing::AssertionResult mesh_is_sound(const Mesh& m) {
  if (m.surfaces.size() != 1) return ::testing::AssertionFailure() << m.surfaces.size() << " surfaces";
  const Surface& s = m.surfaces[0];
  if (s.positions.size() != s.normals.size() || s.positions.size() != s.colors.size())
    return ::testing::AssertionFailure() << "array lengths differ";
  if (s.indices.empty() || s.indices.size() % 3) return ::testing::AssertionFailure() << "bad index count";
  for (auto i : s.indices)
    if (i >= s.positions.size()) return ::testing::AssertionFailure() << "index out of range";
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    const vec3& p = s.positions[i];
    const vec3& n = s.normals[i];
    if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(n.x + n.y + n.z))
      return ::testing::AssertionFailure() << "non-finite vertex " << i;
  }
  if (int bad = count_counter_clockwise(s)) return ::testing::AssertionFailure() << bad << " triangles wound wrongly";
  return ::testing::AssertionSuccess();
}

// Equal arrays; the materials are not compared (an angel gets a material of its own each time).
inline bool same_geometry(const Mesh& a, const Mesh& b) {
  if (a.surfaces.size() != b.surfaces.size()) return false;
  for (std::size_t i = 0; i < a.surfaces.size(); ++i) {
    const Surface &x = a.surfaces[i], &y = b.surfaces[i];
    if (x.positions != y.positions || x.normals != y.normals || x.colors != y.colors || x.indices != y.indices)
      return false;
  }
  return true;
}

inline bool same_arrays(const Mesh& a, const Mesh& b) {
  if (!same_geometry(a, b)) return false;
  for (std::size_t i = 0; i < a.surfaces.size(); ++i)
    if (a.surfaces[i].material != b.surfaces[i].material) return false;
  return true;
}

// Every vertex at or below height y has sway weight 0: the foot stays put while the rest moves.
inline ::testing::AssertionResult still_up_to(const Mesh& m, float y) {
  const Surface& s = m.surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i)
    if (s.positions[i].y <= y && s.colors[i].a != 0.0f)
      return ::testing::AssertionFailure() << "vertex " << i << " at height " << s.positions[i].y << " sways with "
                                           << s.colors[i].a;
  return ::testing::AssertionSuccess();
}

// One builder of a prop library, called with a generator, and the material its mesh must carry.
struct MeshCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>(Rng&)> build;
  std::shared_ptr<Material> mat;
};
inline void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

// Sound, the same arrays from two generators of one seed, and the case's material.
inline void expect_sound_repeatable(const MeshCase& c, std::uint64_t seed) {
  Rng a(seed), b(seed);
  auto m1 = c.build(a), m2 = c.build(b);
  EXPECT_TRUE(mesh_is_sound(*m1));
  EXPECT_TRUE(same_arrays(*m1, *m2));
  EXPECT_EQ(m1->material(), c.mat);
}

// How many 32-bit draws `rng` is ahead of a fresh generator of the same seed (up to `limit`).
inline int draws_since(std::uint64_t seed, Rng rng, int limit = 10000) {
  Rng ref(seed);
  Rng probe = rng;
  std::uint32_t next = probe.next_u32();
  for (int n = 0; n <= limit; ++n) {
    Rng r = ref;
    if (r.next_u32() == next) return n;
    ref.next_u32();
  }
  return -1;
}

inline AABB bounds(const Mesh& m) { return m.aabb(); }

}  // namespace lum::test
