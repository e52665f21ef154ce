#pragma once
// Meshes as CPU arrays. Building one needs no GL; the renderer uploads it when it first draws it
// and again whenever its version changes.
//
// Conventions: triangles are wound clockwise as seen from the side their normals face, and that
// winding is the front face. In procedural meshes the colour alpha is a sway weight, not opacity.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_precision.hpp>

#include "engine/core/math.h"
#include "engine/render/serial.h"

namespace lum {

class Material;

struct AABB {
  vec3 min{0.0f};
  vec3 max{0.0f};
  bool valid = false;

  void expand(const vec3& p);
  void merge(const AABB& o);
  vec3 center() const { return (min + max) * 0.5f; }
  vec3 size() const { return max - min; }
  // Bounds of the transformed box.
  AABB transformed(const Transform3D& t) const;
  bool intersects(const AABB& o) const;
  bool contains(const vec3& p) const;
};

enum class PrimitiveType { Triangles, Lines };

struct Surface {
  std::vector<vec3> positions;
  std::vector<vec3> normals;
  std::vector<Color> colors;
  std::vector<vec2> uvs;
  std::vector<glm::u16vec4> joints;  // skinning: bone indices
  std::vector<vec4> weights;         // skinning: bone weights
  std::vector<std::uint32_t> indices;
  PrimitiveType primitive = PrimitiveType::Triangles;
  std::shared_ptr<Material> material;
  std::string name;

  std::size_t vertex_count() const { return positions.size(); }
  std::size_t triangle_count() const {
    return primitive == PrimitiveType::Triangles ? (indices.empty() ? positions.size() : indices.size()) / 3 : 0;
  }
};

class Mesh {
 public:
  std::vector<Surface> surfaces;
  std::string name;

  Surface& add_surface() { return surfaces.emplace_back(); }
  std::size_t triangle_count() const;
  std::size_t vertex_count() const;
  // Bounds over every surface, cached until changed().
  const AABB& aabb() const;
  // Call after editing arrays so that bounds and GPU copies refresh.
  void changed();
  std::uint64_t version() const { return version_; }
  std::uint64_t serial() const { return serial_.value(); }
  // The first surface's material, or null.
  std::shared_ptr<Material> material() const { return surfaces.empty() ? nullptr : surfaces[0].material; }
  void set_material(std::shared_ptr<Material> m) {
    for (auto& s : surfaces) s.material = m;
  }

  mutable std::shared_ptr<void> gpu;  // backend cache

 private:
  mutable AABB aabb_;
  mutable bool aabb_dirty_ = true;
  std::uint64_t version_ = 1;
  Serial serial_;
};

}  // namespace lum
