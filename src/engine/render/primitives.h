#pragma once
// Built-in meshes, built on the CPU. Centred on the origin, wound clockwise seen from outside,
// with normals, uvs and white vertex colours (alpha 1), and one surface with no material.

#include <memory>

#include "engine/render/mesh.h"

namespace lum {

std::shared_ptr<Mesh> make_box_mesh(const vec3& size = vec3(1.0f));
std::shared_ptr<Mesh> make_sphere_mesh(float radius = 0.5f, int segments = 24, int rings = 12);
// Along +y, from -height/2 to +height/2; caps at both ends.
std::shared_ptr<Mesh> make_cylinder_mesh(float bottom_radius = 0.5f, float top_radius = 0.5f, float height = 1.0f,
                                         int sides = 16, bool caps = true);
// Facing +z (a billboard card).
std::shared_ptr<Mesh> make_quad_mesh(const vec2& size = vec2(1.0f));
// Facing +y, `subdivisions` extra cuts along each side.
std::shared_ptr<Mesh> make_plane_mesh(const vec2& size = vec2(2.0f), int subdivisions = 0);
// Lying in the xz plane around +y.
std::shared_ptr<Mesh> make_torus_mesh(float inner_radius = 0.5f, float outer_radius = 1.0f, int rings = 32,
                                      int ring_segments = 12);

// Appends a triangle wound clockwise as seen from the side its vertices' normals face.
void add_triangle_cw(Surface& s, std::uint32_t a, std::uint32_t b, std::uint32_t c);

}  // namespace lum
