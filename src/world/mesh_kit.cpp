/*
 * Collects coloured triangles from simple shapes and turns them into a mesh. The shapes place
 * their points through the given transform, store them with _v and join them with _tri, which
 * settles the winding from the normals. Positions, normals and colours are parallel lists that
 * share one index, so they have to grow together. append merges another kit into this one, and
 * build copies the lists into a surface, leaving the kit free for more shapes.
 */
#include "world/mesh_kit.h"

#include <cmath>

namespace lum {

namespace {
constexpr float kTau = float(TAU);
constexpr float kPi = float(PI);

// A zero vector stays zero where a plain division would give NaN.
vec3 safe_normalize(const vec3& v) {
  float l = glm::length(v);
  return l > 0.0f ? v / l : vec3(0.0f);
}
}  // namespace

int MeshKit::_v(const vec3& p, const vec3& n, const Color& c) {
  verts.push_back(p);
  norms.push_back(n);
  cols.push_back(c);
  return int(verts.size()) - 1;
}

void MeshKit::_tri(int i0, int i1, int i2) {
  const vec3& a = verts[std::size_t(i0)];
  const vec3& b = verts[std::size_t(i1)];
  const vec3& c = verts[std::size_t(i2)];
  vec3 s = norms[std::size_t(i0)] + norms[std::size_t(i1)] + norms[std::size_t(i2)];
  // A positive dot product means the corners run counter-clockwise seen from the side the normals
  // point to, so two are swapped to make fronts clockwise. For (0,0,0), (1,0,0), (0,1,0) with
  // normals +z the cross product is (0,0,1), the dot 3, and the order becomes i0, i2, i1. Callers
  // may pass any order, but their normals have to point outward.
  if (glm::dot(glm::cross(b - a, c - a), s) > 0.0f) {
    idx.insert(idx.end(), {i0, i2, i1});
  } else {
    idx.insert(idx.end(), {i0, i1, i2});
  }
}

// The inverse transpose keeps normals square to the surface under uneven scale: with scale
// (2,1,1), the normal (1,1,0) becomes (0.5,1,0). The basis has to be invertible, so no axis may be
// scaled to zero.
mat3 MeshKit::_nb(const Transform3D& xf) { return glm::transpose(glm::inverse(xf.basis)); }

// The corners have to go round the outline, since the quad is split along p0 to p2.
void MeshKit::quad(const Transform3D& xf, const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3,
                   const vec3& n, const Color& c) {
  vec3 nn = safe_normalize(_nb(xf) * n);
  int a = _v(xf.xform(p0), nn, c);
  int b = _v(xf.xform(p1), nn, c);
  int d = _v(xf.xform(p2), nn, c);
  int e = _v(xf.xform(p3), nn, c);
  _tri(a, b, d);
  _tri(a, d, e);
}

void MeshKit::box(const Transform3D& xf, const vec3& size, const Color& c) {
  const vec3 h = size * 0.5f;
  struct Face {
    vec3 n, u, w;
  };
  static const Face faces[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    // cn is the face's centre, cu and cw its half-edges. For size (2,4,6) the +x face gets the
    // corners (1, ±2, ±3). Faces share no vertices, which keeps the edges hard.
    vec3 cn = f.n * h, cu = f.u * h, cw = f.w * h;
    quad(xf, cn - cu - cw, cn + cu - cw, cn + cu + cw, cn - cu + cw, f.n, c);
  }
}

void MeshKit::block(const vec3& centre, const vec3& size, const Color& c, float rot_y, const Transform3D& base) {
  // rot_y is in degrees, and the parameter hides the function of that name, hence the lum::
  // prefix.
  Transform3D t(lum::rot_y(deg_to_rad(rot_y)), centre);
  box(base * t, size, c);
}

void MeshKit::_disc(const Transform3D& xf, float r, float y, int segs, const vec3& n, const Color& c) {
  // The pointed end of a cone needs no cap.
  if (r <= 0.001f) return;
  vec3 nn = safe_normalize(_nb(xf) * n);
  int centre = _v(xf.xform(vec3(0, y, 0)), nn, c);
  int first = int(verts.size());
  for (int s = 0; s <= segs; ++s) {
    float a = kTau * float(s) / float(segs);
    _v(xf.xform(vec3(r * std::cos(a), y, r * std::sin(a))), nn, c);
  }
  for (int s = 0; s < segs; ++s) _tri(centre, first + s, first + s + 1);
}

void MeshKit::cylinder(const Transform3D& xf, float r0, float r1, float height, int segs, const Color& c, bool caps,
                       const Color& c_cap) {
  if (segs < 1) return;  // no sides to divide the circle into
  const mat3 nb = _nb(xf);
  // How far the side normal tilts up: the loss of radius per unit of height. With r0 = 0.5, r1 = 0
  // and height 1 it is 0.5. The floor on height avoids a division by zero.
  const float slope = (r0 - r1) / std::max(height, 0.0001f);
  const int first = int(verts.size());
  // The first column is repeated at the full turn, so s + 1 needs no wrapping. Each column stores
  // bottom then top, which is why the next column's bottom is b0 + 2.
  for (int s = 0; s <= segs; ++s) {
    float a = kTau * float(s) / float(segs);
    vec3 d(std::cos(a), 0.0f, std::sin(a));
    vec3 n = safe_normalize(nb * vec3(d.x, slope, d.z));
    _v(xf.xform(d * r0), n, c);
    _v(xf.xform(d * r1 + vec3(0, height, 0)), n, c);
  }
  for (int s = 0; s < segs; ++s) {
    int b0 = first + 2 * s, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    _tri(b0, b1, t0);
    _tri(b1, t1, t0);
  }
  if (caps) {
    // A negative red is the signal for caps in the side colour.
    Color cc = c_cap.r < 0.0f ? c : c_cap;
    _disc(xf, r1, height, segs, vec3(0, 1, 0), cc);
    if (r0 > 0.001f) _disc(xf, r0, 0.0f, segs, vec3(0, -1, 0), cc);
  }
}

void MeshKit::sphere(const Transform3D& xf, float radius, int segs, int rings, const Color& c, bool flat) {
  if (segs < 1 || rings < 1) return;
  const mat3 nb = _nb(xf);
  auto P = [&](int r, int s) {
    float phi = kPi * float(r) / float(rings);
    float th = kTau * float(s) / float(segs);
    return vec3(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segs; ++s) {
      vec3 p00 = P(r, s), p01 = P(r, s + 1), p10 = P(r + 1, s), p11 = P(r + 1, s + 1);
      int i00, i01, i10, i11;
      if (flat) {
        // The sum of the four corners points out through the middle of the cell, giving it one
        // shared normal; the smooth case uses each corner's own direction.
        vec3 n = safe_normalize(nb * (p00 + p01 + p10 + p11));
        i00 = _v(xf.xform(p00 * radius), n, c);
        i01 = _v(xf.xform(p01 * radius), n, c);
        i10 = _v(xf.xform(p10 * radius), n, c);
        i11 = _v(xf.xform(p11 * radius), n, c);
      } else {
        i00 = _v(xf.xform(p00 * radius), safe_normalize(nb * p00), c);
        i01 = _v(xf.xform(p01 * radius), safe_normalize(nb * p01), c);
        i10 = _v(xf.xform(p10 * radius), safe_normalize(nb * p10), c);
        i11 = _v(xf.xform(p11 * radius), safe_normalize(nb * p11), c);
      }
      // At the poles two corners of a cell coincide, so the triangle using both is left out. Three
      // rings give 1, 2 and 1 triangles per segment.
      if (r > 0) _tri(i00, i01, i10);
      if (r < rings - 1) _tri(i01, i11, i10);
    }
  }
}

// Each profile point is (radius, height). List them from bottom to top on an outer wall: the
// direction (0,1) gives the normal (1,0), outward. Reversed, the normals and with them the winding
// face inward.
void MeshKit::lathe(const Transform3D& xf, const std::vector<vec2>& profile, int segs, const Color& c) {
  if (segs < 1 || profile.empty()) return;
  const mat3 nb = _nb(xf);
  const int last = int(profile.size()) - 1;
  const int first = int(verts.size());
  const int ring = segs + 1;
  for (int k = 0; k <= last; ++k) {
    vec2 p = profile[std::size_t(k)];
    // The slope at a point is taken between its two neighbours, which smooths the shading; at the
    // ends the point itself stands in for the missing one.
    vec2 t = profile[std::size_t(std::min(k + 1, last))] - profile[std::size_t(std::max(k - 1, 0))];
    float tl = glm::length(t);
    t = tl > 0.0f ? t / tl : vec2(0.0f);
    vec2 m(t.y, -t.x);
    for (int s = 0; s <= segs; ++s) {
      float a = kTau * float(s) / float(segs);
      vec3 d(std::cos(a), 0.0f, std::sin(a));
      _v(xf.xform(d * p.x + vec3(0, p.y, 0)), safe_normalize(nb * (d * m.x + vec3(0, m.y, 0))), c);
    }
  }
  for (int k = 0; k < last; ++k) {
    for (int s = 0; s < segs; ++s) {
      int a = first + k * ring + s, b = a + 1, an = a + ring, bn = an + 1;
      _tri(a, b, an);
      _tri(b, bn, an);
    }
  }
}

void MeshKit::ribbon(const std::vector<vec3>& points, const std::vector<float>& widths, const vec3& side,
                     const Color& c) {
  // Surplus points or widths are ignored. Widths are measured to each side of the line, so with a
  // unit side a width of 0.5 gives a ribbon 1 across.
  const std::size_t n = std::min(points.size(), widths.size());
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const vec3& p = points[k];
    const vec3& q = points[k + 1];
    vec3 nn = safe_normalize(glm::cross(q - p, side));
    // The normal is turned to the upper side, so the ribbon faces up whichever way the points run.
    if (nn.y < 0.0f) nn = -nn;
    int a = _v(p - side * widths[k], nn, c);
    int b = _v(p + side * widths[k], nn, c);
    int d = _v(q + side * widths[k + 1], nn, c);
    int e = _v(q - side * widths[k + 1], nn, c);
    _tri(a, b, d);
    _tri(a, d, e);
  }
}

void MeshKit::append(const MeshKit& other, const Transform3D& xf) {
  // Taken before any vertex is added: it is the shift that makes the other kit's indices fit this
  // list.
  const int base = int(verts.size());
  const mat3 nb = _nb(xf);
  verts.reserve(verts.size() + other.verts.size());
  for (std::size_t i = 0; i < other.verts.size(); ++i) {
    verts.push_back(xf.xform(other.verts[i]));
    norms.push_back(safe_normalize(nb * other.norms[i]));
    cols.push_back(other.cols[i]);
  }
  // A mirror turns clockwise into counter-clockwise: swap two corners so fronts stay outward.
  const bool mirrored = glm::determinant(xf.basis) < 0.0f;
  for (std::size_t t = 0; t + 2 < other.idx.size(); t += 3) {
    int a = other.idx[t] + base, b = other.idx[t + 1] + base, c = other.idx[t + 2] + base;
    if (mirrored) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
  }
}

std::shared_ptr<Mesh> MeshKit::build(std::shared_ptr<Material> material) const {
  auto mesh = std::make_shared<Mesh>();
  // An empty kit gives a mesh without surfaces, not a null pointer.
  if (verts.empty()) return mesh;
  Surface& s = mesh->add_surface();
  s.positions = verts;
  s.normals = norms;
  s.colors = cols;
  s.indices.assign(idx.begin(), idx.end());
  if (material) s.material = std::move(material);
  // Called once the surface is filled, so that the mesh is told of the finished data.
  mesh->changed();
  return mesh;
}

}  // namespace lum
