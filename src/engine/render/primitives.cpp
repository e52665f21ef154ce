/*
 * Builds simple shapes as indexed triangle lists. Each maker clamps its segment counts where it
 * takes any, appends vertices through vert(), joins them with add_triangle_cw(), and passes the
 * mesh through finish(). The makers need not care in which order they name a triangle's corners,
 * since the winding is settled from the normals; these must therefore be in place before any
 * triangle is added. Where normals or uvs must break, at edges and seams, vertices are duplicated
 * rather than shared.
 */
#include "engine/render/primitives.h"

#include <cmath>

namespace lum {

namespace {

// Appends to all four arrays at once, so that one index addresses the same vertex in each, and
// returns that index.
std::uint32_t vert(Surface& s, const vec3& p, const vec3& n, const vec2& uv) {
  s.positions.push_back(p);
  s.normals.push_back(n);
  s.uvs.push_back(uv);
  s.colors.emplace_back(1.0f);
  return std::uint32_t(s.positions.size() - 1);
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->changed();
  return m;
}

}  // namespace

void add_triangle_cw(Surface& s, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const vec3& pa = s.positions[a];
  // The sum is not normalised because only the sign of the dot product below matters.
  vec3 n = s.normals[a] + s.normals[b] + s.normals[c];
  vec3 cr = glm::cross(s.positions[b] - pa, s.positions[c] - pa);
  // Counter-clockwise seen from the normal's side has cross · n > 0: flip it.
  if (glm::dot(cr, n) > 0.0f) std::swap(b, c);
  // For normals along +z, the corners (0,0), (1,0), (0,1) give a cross product along +z, so b and
  // c have been swapped here. A triangle of no area gives 0 and keeps its order.
  s.indices.insert(s.indices.end(), {a, b, c});
}

std::shared_ptr<Mesh> make_box_mesh(const vec3& size) {
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      // Each face gets four vertices of its own, 24 in all, so that its normal stays flat right up
      // to the edges.
      vec3 n(0.0f);
      n[axis] = float(sign);
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::uint32_t base = 0;
      for (int k = 0; k < 4; ++k) {
        // k walks round the face: (-,-), (+,-), (+,+), (-,+). The two triangles below split it
        // along the diagonal from corner 0 to corner 2, which relies on this order.
        float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
        vec3 p(0.0f);
        p[axis] = h[axis] * float(sign);
        p[u] = h[u] * su;
        p[v] = h[v] * sv;
        std::uint32_t i = vert(s, p, n, vec2(su * 0.5f + 0.5f, sv * 0.5f + 0.5f));
        if (k == 0) base = i;
      }
      add_triangle_cw(s, base, base + 1, base + 2);
      add_triangle_cw(s, base, base + 2, base + 3);
    }
  }
  return finish(m, "box");
}

std::shared_ptr<Mesh> make_sphere_mesh(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / float(rings);
    float phi = v * float(PI);
    // The last column repeats the first in position but has u = 1, so the texture does not run
    // backwards across the seam.
    for (int g = 0; g <= segments; ++g) {
      float u = float(g) / float(segments);
      float th = u * float(TAU);
      vec3 n(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
      vert(s, n * radius, n, vec2(u, v));
    }
  }
  auto idx = [&](int r, int g) { return std::uint32_t(r * (segments + 1) + g); };
  for (int r = 0; r < rings; ++r) {
    for (int g = 0; g < segments; ++g) {
      // In the top row both upper corners lie on the pole, so this triangle would have no area;
      // the next line leaves out its counterpart at the bottom. 24 segments and 12 rings give 2 *
      // 24 * 11 = 528 triangles.
      if (r > 0) add_triangle_cw(s, idx(r, g), idx(r, g + 1), idx(r + 1, g));
      if (r < rings - 1) add_triangle_cw(s, idx(r, g + 1), idx(r + 1, g + 1), idx(r + 1, g));
    }
  }
  return finish(m, "sphere");
}

std::shared_ptr<Mesh> make_cylinder_mesh(float rb, float rt, float height, int sides, bool caps) {
  sides = std::max(3, sides);
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  float hh = height * 0.5f;
  // Side normals lean with the taper.
  float slope = (rb - rt) / std::max(height, 1e-6f);
  for (int g = 0; g <= sides; ++g) {
    float u = float(g) / float(sides), th = u * float(TAU);
    vec3 dir(std::sin(th), 0.0f, std::cos(th));
    // A cone with a bottom radius of 0.5, a top radius of 0 and a height of 1 has slope 0.5, so
    // its normals tilt upwards; equal radii leave them horizontal.
    vec3 n = glm::normalize(dir + vec3(0, slope, 0));
    vert(s, dir * rb + vec3(0, -hh, 0), n, vec2(u, 1));
    vert(s, dir * rt + vec3(0, hh, 0), n, vec2(u, 0));
  }
  for (int g = 0; g < sides; ++g) {
    // Vertices were added in pairs, bottom then top: a and b are this side's pair, c and d the
    // next one's.
    std::uint32_t a = std::uint32_t(2 * g), b = a + 1, c = a + 2, d = a + 3;
    add_triangle_cw(s, a, c, b);
    add_triangle_cw(s, b, c, d);
  }
  if (caps) {
    for (int end = 0; end < 2; ++end) {
      float y = end ? hh : -hh, r = end ? rt : rb;
      // An end that narrows to a point has no disc to close.
      if (r <= 0.0f) continue;
      vec3 n(0, end ? 1.0f : -1.0f, 0);
      // The caps repeat the rim with vertical normals, since sharing the side's vertices would
      // shade the edge as if it were round.
      std::uint32_t c = vert(s, vec3(0, y, 0), n, vec2(0.5f));
      std::uint32_t first = std::uint32_t(s.positions.size());
      for (int g = 0; g <= sides; ++g) {
        float th = float(g) / float(sides) * float(TAU);
        vert(s, vec3(std::sin(th) * r, y, std::cos(th) * r), n, vec2(0.5f + 0.5f * std::sin(th), 0.5f + 0.5f * std::cos(th)));
      }
      for (int g = 0; g < sides; ++g) add_triangle_cw(s, c, first + std::uint32_t(g), first + std::uint32_t(g + 1));
    }
  }
  return finish(m, "cylinder");
}

std::shared_ptr<Mesh> make_quad_mesh(const vec2& size) {
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  vec2 h = size * 0.5f;
  vec3 n(0, 0, 1);
  // v runs downwards: the bottom corners have v = 1 and the top ones 0.
  std::uint32_t a = vert(s, vec3(-h.x, -h.y, 0), n, vec2(0, 1));
  std::uint32_t b = vert(s, vec3(h.x, -h.y, 0), n, vec2(1, 1));
  std::uint32_t c = vert(s, vec3(h.x, h.y, 0), n, vec2(1, 0));
  std::uint32_t d = vert(s, vec3(-h.x, h.y, 0), n, vec2(0, 0));
  add_triangle_cw(s, a, b, c);
  add_triangle_cw(s, a, c, d);
  return finish(m, "quad");
}

std::shared_ptr<Mesh> make_plane_mesh(const vec2& size, int subdivisions) {
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  // The number of cells along a side: one subdivision gives 2 cells, hence 9 vertices and 8
  // triangles. The second component of size runs along z.
  int n = std::max(0, subdivisions) + 1;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      float u = float(i) / float(n), v = float(j) / float(n);
      vert(s, vec3((u - 0.5f) * size.x, 0, (v - 0.5f) * size.y), vec3(0, 1, 0), vec2(u, v));
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      std::uint32_t a = std::uint32_t(j * (n + 1) + i), b = a + 1, c = a + std::uint32_t(n + 1), d = c + 1;
      add_triangle_cw(s, a, b, c);
      add_triangle_cw(s, b, d, c);
    }
  }
  return finish(m, "plane");
}

std::shared_ptr<Mesh> make_torus_mesh(float inner_radius, float outer_radius, int rings, int ring_segments) {
  rings = std::max(3, rings);
  ring_segments = std::max(3, ring_segments);
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  // R is the distance from the axis to the middle of the tube and r the tube's own radius: 0.5 and
  // 1.0 give 0.75 and 0.25.
  float R = (inner_radius + outer_radius) * 0.5f, r = (outer_radius - inner_radius) * 0.5f;
  for (int i = 0; i <= rings; ++i) {
    float u = float(i) / float(rings), th = u * float(TAU);
    vec3 dir(std::sin(th), 0, std::cos(th));
    for (int j = 0; j <= ring_segments; ++j) {
      float v = float(j) / float(ring_segments), ph = v * float(TAU);
      // dir is a horizontal unit vector, so this mix with the y axis has unit length without
      // normalising.
      vec3 n = dir * std::cos(ph) + vec3(0, std::sin(ph), 0);
      vert(s, dir * R + n * r, n, vec2(u, v));
    }
  }
  auto idx = [&](int i, int j) { return std::uint32_t(i * (ring_segments + 1) + j); };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < ring_segments; ++j) {
      add_triangle_cw(s, idx(i, j), idx(i + 1, j), idx(i, j + 1));
      add_triangle_cw(s, idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1));
    }
  }
  return finish(m, "torus");
}

}  // namespace lum
