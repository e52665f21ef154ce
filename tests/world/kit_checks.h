#pragma once
// Checks shared by the procedural-model tests.

#include <gtest/gtest.h>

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
