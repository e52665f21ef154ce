// Shared prop library: rocks, trees, bushes, reeds, grass, flowers, sheep and dove.
#include <algorithm>

#include "world/prop_util.h"
#include "world/props.h"

namespace lum {

using namespace propu;

// Two unit spheres scaled by size, so size works as radii and not as full extents. The large one
// is centred at 0.35 of the height and reaches 0.65 size.y below the ground, which hides its
// underside on uneven terrain.
std::shared_ptr<Mesh> Props::big_rock(Rng& rng, const vec3& size, const Color& c) {
  MeshKit k;
  k.sphere(T(vec3(0, 0.35f * size.y, 0), U(rng, 0, 360), size), 1.0f, 7, 5, c);
  k.sphere(T(vec3(0.5f * size.x, 0.15f * size.y, 0.2f * size.z), U(rng, 0, 360), size * 0.55f), 1.0f, 6, 4,
           darkened(c, 0.08f));
  return k.build(rigid_material());
}

// The random values are drawn into named variables one at a time, which fixes their order; moving
// or adding a draw changes every tree grown from the same seed.
std::shared_ptr<Mesh> Props::olive_tree(Rng& rng) {
  MeshKit k;
  const float H = U(rng, 1.4f, 2.0f);
  const float lx = U(rng, -0.3f, 0.3f);
  const float lz = U(rng, -0.3f, 0.3f);
  const vec3 lean(lx, 0, lz);
  const Color bark = darkened(TRUNK, U(rng) * 0.1f);
  // The trunk starts 0.3 below the ground and is 0.3 longer to make up for it, so it ends exactly
  // at top, where the branches begin.
  k.cylinder(T(vec3(0, -0.3f, 0), U(rng, 0, 360)), 0.32f, 0.22f, 0.6f * H + 0.3f, 7, bark);
  const vec3 top(0, 0.6f * H, 0);
  const int count = I(rng, 2, 3);
  std::vector<vec3> tips;
  for (int b = 0; b < count; ++b) {
    // The jitter of at most 0.8 radians is smaller than the slice between branches (2.09 for
    // three), so they keep their order around the trunk.
    float a = kTau * float(b) / float(count) + 0.8f * U(rng);
    vec3 d = glm::normalize(vec3(0.6f * std::cos(a), 1.0f, 0.6f * std::sin(a)) + lean);
    float len = U(rng, 1.0f, 1.5f);
    k.cylinder(along_from(top, d), 0.18f, 0.1f, len, 6, bark);
    tips.push_back(top + d * len);
  }
  for (const vec3& tip : tips) {
    const int masses = I(rng, 2, 3);
    for (int m = 0; m < masses; ++m) {
      float ox = U(rng, -0.7f, 0.7f);
      float oy = U(rng, 0.0f, 0.6f);
      float oz = U(rng, -0.7f, 0.7f);
      float r = U(rng, 0.9f, 1.3f);
      Color c = pick(rng, OLIVE_LEAF);
      float ang = U(rng, 0, 360);
      k.sphere(T(tip + vec3(ox, oy, oz), ang, vec3(1.2f, 0.72f, 1.1f)), r, 7, 4, c);
    }
  }
  // Done after the last part is added, since it works on the whole kit and later vertices would
  // miss it.
  _alpha_by_height(k, 0.5f * H, 2.0f);
  return k.build(foliage_material());
}

std::shared_ptr<Mesh> Props::palm_tree(Rng& rng) {
  MeshKit k;
  const float height = U(rng, 6.0f, 8.5f);
  const float bx = U(rng, -1.5f, 1.5f);
  const float bz = U(rng, -1.5f, 1.5f);
  const vec3 bend(bx, 0, bz);
  vec3 start(0, -0.3f, 0);
  for (int s = 0; s < 9; ++s) {
    float t = float(s) / 9.0f;
    float e = t + 1.0f / 9.0f;
    // The bend grows with the square of the height share, so the trunk leaves the ground nearly
    // upright: a third of the way up it has moved by a ninth of the bend.
    vec3 end = vec3(0, -0.3f + height * e, 0) + bend * (e * e);
    vec3 seg = end - start;
    float r0 = 0.3f - 0.12f * t;
    // Alpha is the sway weight here. It rises from 0 at the foot to about 0.27 in the last
    // segment, while fronds get 1.
    Color c = (s % 2 == 0) ? Color(0.55f, 0.42f, 0.28f, 0.3f * t) : Color(0.48f, 0.36f, 0.24f, 0.3f * t);
    // The extra 0.05 of length pushes each segment into the next and covers the crack where the
    // direction changes.
    k.cylinder(along_from(start, seg), r0, 0.92f * r0, glm::length(seg) + 0.05f, 7, c);
    start = end;
  }
  const vec3 crown = start;
  const int fronds = I(rng, 8, 10);
  for (int l = 0; l < fronds; ++l) {
    float a = kTau * float(l) / float(fronds) + 0.3f * U(rng);
    vec3 o(std::cos(a), 0, std::sin(a));
    vec3 side(-o.z, 0, o.x);
    float len = U(rng, 2.6f, 3.4f);
    Color c = with_alpha(mixed(rgb(0.36f, 0.62f, 0.26f), rgb(0.48f, 0.7f, 0.3f), U(rng)), 1.0f);
    std::vector<vec3> pts;
    std::vector<float> widths;
    for (int i = 0; i <= 5; ++i) {
      float u = 0.2f * float(i);
      // The frond arches, then droops: relative to the crown it is at 0, about 0.54 up at u = 0.4
      // and about 0.87 down at the tip. The sine in the widths narrows it to 0.03 at both ends.
      pts.push_back(crown + o * len * u + vec3(0, 0.9f * std::sin(0.8f * kPi * u) - 1.4f * u * u, 0));
      widths.push_back(0.42f * std::sin(kPi * u) + 0.03f);
    }
    k.ribbon(pts, widths, side, c);
  }
  for (int i = 0; i < 5; ++i) {
    float a = deg_to_rad(72.0f * float(i));
    k.sphere(T(crown + vec3(0.25f * std::cos(a), -0.3f, 0.25f * std::sin(a))), 0.14f, 6, 4,
             Color(0.85f, 0.5f, 0.18f, 0.5f));
  }
  return k.build(foliage_material());
}

std::shared_ptr<Mesh> Props::cypress(Rng& rng) {
  MeshKit k;
  const float h = U(rng, 5.5f, 8.0f);
  // The trunk is the still foot of the tree (weight 0), so that the crown sways over it.
  k.cylinder(T(vec3(0, -0.3f, 0)), 0.18f, 0.14f, 1.0f, 6, with_alpha(TRUNK, 0.0f));
  const Color green = mixed(rgb(0.22f, 0.44f, 0.24f), rgb(0.28f, 0.5f, 0.26f), U(rng));
  // The crown spans 0.4 to h + 0.4, so it swallows the top 0.3 of the trunk. The second, lighter
  // mass near the tip has twice the sway weight.
  k.sphere(T(vec3(0, h / 2 + 0.4f, 0), U(rng, 0, 360), vec3(0.9f, h / 2, 0.9f)), 1.0f, 8, 6, with_alpha(green, 0.4f));
  k.sphere(T(vec3(0, 0.85f * h, 0), 0, vec3(0.55f, 0.22f * h, 0.55f)), 1.0f, 7, 4,
           lightened(with_alpha(green, 0.8f), 0.05f));
  return k.build(foliage_material());
}

std::shared_ptr<Mesh> Props::bush(Rng& rng, bool dry) {
  MeshKit k;
  const Color base = dry ? rgb(0.58f, 0.55f, 0.32f) : rgb(0.33f, 0.53f, 0.24f);
  const int blobs = I(rng, 2, 4);
  for (int i = 0; i < blobs; ++i) {
    Color c = with_alpha(vary(base, rng, 0.12f), 0.5f);
    float r = U(rng, 0.45f, 0.8f);
    float x = U(rng, -0.5f, 0.5f);
    float z = U(rng, -0.5f, 0.5f);
    float ang = U(rng, 0, 360);
    // The centre is at 0.6 r and the half height is 0.8 r, so each blob sinks 0.2 r into the
    // ground and doesn't hover on a slope.
    k.sphere(T(vec3(x, 0.6f * r, z), ang, vec3(1.1f, 0.8f, 1.0f)), r, 6, 4, c);
  }
  return k.build(foliage_material());
}

std::shared_ptr<Mesh> Props::dead_tree(Rng& rng) {
  MeshKit k;
  const Color c = rgb(0.55f, 0.48f, 0.4f);
  k.cylinder(T(vec3(0, -0.3f, 0)), 0.22f, 0.12f, 2.6f, 6, c);
  // The branches leave the trunk at 1.4, 1.75 and 2.1, below its top at 2.3, so each one starts
  // inside the wood.
  for (int b = 0; b < 3; ++b) {
    float a = kTau * float(b) / 3.0f + U(rng);
    vec3 d = glm::normalize(vec3(std::cos(a), 1.2f, std::sin(a)));
    k.cylinder(along_from(vec3(0, 1.4f + 0.35f * float(b), 0), d), 0.08f, 0.02f, 1.2f, 5, c);
  }
  return k.build(rigid_material());
}

std::shared_ptr<Mesh> Props::reeds(Rng& rng) {
  MeshKit k;
  for (int i = 0; i < 9; ++i) {
    float fx = U(rng, -0.6f, 0.6f);
    float fz = U(rng, -0.6f, 0.6f);
    vec3 foot(fx, -0.2f, fz);
    float h = U(rng, 1.2f, 2.2f);
    Color c = mixed(rgb(0.52f, 0.62f, 0.3f), rgb(0.72f, 0.68f, 0.4f), U(rng));
    float tx = U(rng, -8, 8);
    float tz = U(rng, -8, 8);
    k.cylinder(TR(foot, vec3(tx, 0, tz)), 0.03f, 0.01f, h, 4, c, false);
    if (U(rng) < 0.4f) k.cylinder(T(foot + vec3(0, 0.8f * h, 0)), 0.05f, 0.05f, 0.25f, 5, rgb(0.45f, 0.3f, 0.2f));
  }
  // Replaces the alpha of every vertex with a sway weight: 0 at or below the ground, 0.6 at 1 m
  // and full from about 1.67 m. It has to follow the last cylinder.
  for (std::size_t v = 0; v < k.verts.size(); ++v) k.cols[v].a = std::clamp(0.6f * k.verts[v].y, 0.0f, 1.0f);
  return k.build(foliage_material());
}

// The fixed seed makes each call return the same clump. The surface is filled directly, without a
// MeshKit, and no material is set, so the caller must supply one.
std::shared_ptr<Mesh> Props::grass_clump_mesh() {
  Rng rng(5);
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  const vec3 up(0, 1, 0);
  for (int b = 0; b < 7; ++b) {
    float a = kTau * U(rng);
    float r = U(rng, 0.0f, 0.28f);
    vec3 foot(r * std::cos(a), 0, r * std::sin(a));
    float f = kTau * U(rng);
    vec3 side(std::cos(f), 0, std::sin(f));
    vec3 fwd(-std::sin(f), 0, std::cos(f));
    float height = U(rng, 0.32f, 0.62f);
    float w = U(rng, 0.045f, 0.07f);
    float lean = U(rng, 0.05f, 0.22f);
    const auto first = std::uint32_t(s.positions.size());
    vec3 n = glm::normalize(up - 0.3f * fwd);
    for (int row = 0; row < 4; ++row) {
      float u = float(row) / 3.0f;
      // The lean grows with u squared, so a blade stands straight at its foot and curves over at
      // the tip, where 15% of its width is left.
      vec3 c = foot + vec3(0, height * u, 0) + fwd * lean * u * u;
      float hw = w * (1.0f - 0.85f * u);
      for (float sgn : {-1.0f, 1.0f}) {
        s.positions.push_back(c + side * hw * sgn);
        s.normals.push_back(n);
        // Red carries the height along the blade, 0 at the foot and 1 at the tip. Unlike the other
        // plants here, alpha stays 1.
        s.colors.push_back(Color(u, 0, 0, 1));
      }
    }
    for (std::uint32_t row = 0; row < 3; ++row) {
      std::uint32_t i = first + 2 * row;
      s.indices.insert(s.indices.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
    }
  }
  // Called once the arrays are complete, because they were written without the mesh being told.
  mesh->changed();
  return mesh;
}

std::shared_ptr<Mesh> Props::flower_mesh(const Color& petal) {
  MeshKit k;
  k.cylinder(Transform3D(), 0.012f, 0.01f, 0.3f, 4, rgb(0.35f, 0.55f, 0.22f), false);
  for (int i = 0; i < 5; ++i) {
    float a = 72.0f * float(i);
    // Turning by -a points the long axis of each petal away from the centre.
    k.sphere(T(vec3(0.05f * cosd(a), 0.31f, 0.05f * sind(a)), -a, vec3(1.0f, 0.35f, 0.6f)), 0.05f, 5, 3,
             with_alpha(petal, 1.0f));
  }
  // Strongly red petals get a dark heart and the others a yellow one: red 0.9 with green 0.2 is
  // dark, red 0.9 with green 0.8 is yellow.
  const bool dark = petal.r > 0.7f && petal.g < 0.4f;
  k.sphere(T(vec3(0, 0.325f, 0)), 0.025f, 5, 3, dark ? rgb(0.2f, 0.15f, 0.1f) : rgb(0.95f, 0.8f, 0.2f));
  // Overwrites the alpha set above with a sway weight that reaches 1 at a height of a third, so
  // the petals at 0.31 get about 0.93.
  for (std::size_t v = 0; v < k.verts.size(); ++v) k.cols[v].a = std::clamp(3.0f * k.verts[v].y, 0.0f, 1.0f);
  return k.build(foliage_material());
}

std::shared_ptr<Mesh> Props::sheep_mesh(const Color& wool) {
  MeshKit k;
  const Color face = rgb(0.22f, 0.19f, 0.17f);
  k.sphere(T(vec3(0, 0.62f, 0), 0, vec3(0.9f, 0.72f, 1.25f)), 0.42f, 8, 5, wool);
  k.sphere(T(vec3(0, 0.82f, 0.12f), 0, vec3(0.8f, 0.6f, 0.9f)), 0.33f, 7, 4, lightened(wool, 0.03f));
  k.sphere(T(vec3(0, 0.8f, 0.55f), 0, vec3(0.75f, 0.85f, 1.1f)), 0.19f, 7, 4, face);
  k.sphere(T(vec3(0, 0.92f, 0.5f)), 0.13f, 6, 4, wool);
  // Both ears rolled with the outer end up, as on the animal sheep.
  k.box(TR(vec3(0.17f, 0.86f, 0.52f), vec3(0, 0, 30)), vec3(0.16f, 0.05f, 0.09f), face);
  k.box(TR(vec3(-0.17f, 0.86f, 0.52f), vec3(0, 0, -30)), vec3(0.16f, 0.05f, 0.09f), face);
  // The legs are 0.42 tall while the belly hangs to about 0.32, so their tops are buried in the
  // wool.
  for (float x : {-0.18f, 0.18f})
    for (float z : {-0.28f, 0.28f}) k.cylinder(T(vec3(x, 0, z)), 0.05f, 0.055f, 0.42f, 5, face);
  return k.build(rigid_material());
}

std::shared_ptr<Mesh> Props::dove_body() {
  MeshKit k;
  const Color white = rgb(0.99f, 0.99f, 0.97f);
  k.sphere(T(vec3(0), 0, vec3(0.7f, 0.7f, 1.3f)), 0.2f, 7, 5, white);
  k.sphere(T(vec3(0, 0.1f, 0.24f)), 0.11f, 6, 4, white);
  k.cylinder(TR(vec3(0, 0.08f, 0.33f), vec3(90, 0, 0)), 0.03f, 0.0f, 0.08f, 4, rgb(0.95f, 0.65f, 0.3f));
  k.box(T(vec3(0, 0.02f, -0.3f)), vec3(0.22f, 0.03f, 0.2f), white);
  return k.build(rigid_material());
}

// The wing spans 0.03 to 0.53 from the origin, toward +x for side 1 and -x for side -1. With the
// root near the origin, a plain rotation of the node flaps it. It is separate from dove_body for
// that reason.
std::shared_ptr<Mesh> Props::dove_wing(int side) {
  MeshKit k;
  k.box(T(vec3(0.28f * float(side), 0, 0)), vec3(0.5f, 0.03f, 0.26f), rgb(0.97f, 0.97f, 0.95f));
  return k.build(rigid_material());
}

}  // namespace lum
