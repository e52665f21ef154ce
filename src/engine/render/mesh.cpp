/*
 * Grows axis-aligned boxes from points and caches the bounds of meshes and their instances. A box
 * that is not valid counts as empty: merging it adds nothing, and it intersects and contains
 * nothing. Bounds are computed on first request and then reused until marked stale, so edited
 * positions show up only after changed().
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/render/visual.h"

namespace lum {

void AABB::expand(const vec3& p) {
  if (!valid) {
    min = max = p;
    valid = true;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void AABB::merge(const AABB& o) {
  if (!o.valid) return;
  expand(o.min);
  expand(o.max);
}

AABB AABB::transformed(const Transform3D& t) const {
  if (!valid) return {};
  // Arvo's method: the box of the transformed corners.
  vec3 c = t.xform(center());
  vec3 h = size() * 0.5f;
  vec3 e(0.0f);
  for (int i = 0; i < 3; ++i) {
    // Absolute values pick, for each axis, the corner that reaches furthest. Half extents (1, 2,
    // 3) turned 90 degrees about z give (2, 1, 3).
    for (int j = 0; j < 3; ++j) e[i] += std::abs(t.basis[j][i]) * h[j];
  }
  return {c - e, c + e, true};
}

bool AABB::intersects(const AABB& o) const {
  if (!valid || !o.valid) return false;
  // Boxes that merely touch count as intersecting.
  return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
         max.z >= o.min.z;
}

bool AABB::contains(const vec3& p) const {
  return valid && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

std::size_t Mesh::triangle_count() const {
  std::size_t n = 0;
  for (const auto& s : surfaces) n += s.triangle_count();
  return n;
}

std::size_t Mesh::vertex_count() const {
  std::size_t n = 0;
  for (const auto& s : surfaces) n += s.vertex_count();
  return n;
}

const AABB& Mesh::aabb() const {
  if (aabb_dirty_) {
    aabb_ = {};
    for (const auto& s : surfaces) {
      for (const vec3& p : s.positions) aabb_.expand(p);
    }
    aabb_dirty_ = false;
  }
  return aabb_;
}

void Mesh::changed() {
  ++version_;
  aabb_dirty_ = true;
}

AABB MultiMesh::aabb() const {
  if (aabb_dirty_) {
    aabb_ = {};
    if (mesh) {
      const AABB& m = mesh->aabb();
      // Merges transformed boxes, not vertices, so rotated instances may get looser bounds.
      for (std::size_t i = 0; i < drawn_count(); ++i) aabb_.merge(m.transformed(transforms[i]));
    }
    aabb_dirty_ = false;
  }
  return aabb_;
}

}  // namespace lum
