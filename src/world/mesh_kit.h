#pragma once
// Procedural mesh builder: every model built by code (props, buildings, animals, hair) is written
// into a kit as primitives under transforms and turned into one vertex-coloured triangle mesh.
//
// Vertices are never shared between primitives. Triangles are stored wound clockwise as seen from
// the side their normals face (the renderer's front face), whatever order callers pass corners in.
// The colour alpha is a sway weight, carried through untouched.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace lum {

class MeshKit {
 public:
  // Cap colour meaning "use the side colour".
  static constexpr Color NO_COLOR{-1.0f, 0.0f, 0.0f, 0.0f};

  std::vector<vec3> verts;
  std::vector<vec3> norms;
  std::vector<Color> cols;
  std::vector<std::int32_t> idx;

  std::size_t vertex_count() const { return verts.size(); }
  std::size_t triangle_count() const { return idx.size() / 3; }

  // One vertex as given (no transform, no normalising); returns its index.
  int _v(const vec3& p, const vec3& n, const Color& c);
  // One triangle, wound so that its front faces the side its vertices' normals point to.
  void _tri(int i0, int i1, int i2);
  // Normal basis of a transform: inverse transpose of its basis.
  static mat3 _nb(const Transform3D& xf);

  void quad(const Transform3D& xf, const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3, const vec3& n,
            const Color& c);
  // Flat-shaded box of full edge lengths `size`, centred on xf's origin.
  void box(const Transform3D& xf, const vec3& size, const Color& c);
  // The box under base × (turn rot_y degrees about +y, then move to centre).
  void block(const vec3& centre, const vec3& size, const Color& c, float rot_y = 0.0f,
             const Transform3D& base = Transform3D());
  // Smooth cone frustum along local +y from xf's origin, with optional end discs.
  void cylinder(const Transform3D& xf, float r0, float r1, float height, int segs, const Color& c, bool caps = true,
                const Color& c_cap = NO_COLOR);
  // Latitude-longitude sphere; flat-shaded per cell or smooth.
  void sphere(const Transform3D& xf, float radius, int segs, int rings, const Color& c, bool flat = true);
  // Open surface of revolution about +y; profile points are (radius, height), bottom to top faces out.
  void lathe(const Transform3D& xf, const std::vector<vec2>& profile, int segs, const Color& c);
  // Flat strip along points, half-widths in units of `side` (used as given); normals never point down.
  void ribbon(const std::vector<vec3>& points, const std::vector<float>& widths, const vec3& side, const Color& c);
  // Copies another kit under xf. A mirroring xf re-winds the copied triangles so faces stay outward.
  void append(const MeshKit& other, const Transform3D& xf = Transform3D());

  // The finished mesh (one surface, or none when the kit is empty). The kit is kept.
  std::shared_ptr<Mesh> build(std::shared_ptr<Material> material = nullptr) const;

 private:
  void _disc(const Transform3D& xf, float r, float y, int segs, const vec3& n, const Color& c);
};

}  // namespace lum
