// Shared prop library: boat, jars, amphora, basket, tables, canopy and market stall.
#include <array>
#include <cmath>

#include "world/prop_util.h"
#include "world/props.h"

namespace lum {

using namespace propu;

// Half the hull's width at station t, from -1 to 1 along its length. Amidships it is BOAT_WIDTH +
// 0.02 and at either end only the 0.02 is left. The max keeps pow from a negative base, which
// would give NaN for a t slightly outside the range.
float Props::_boat_half(float t) { return BOAT_WIDTH * std::pow(std::max(1.0f - t * t, 0.0f), 0.55f) + 0.02f; }
float Props::_boat_lift(float t) { return 0.25f * t * t; }

// Hull, floor, ribs and thwarts take their widths and heights from _boat_half and _boat_lift, so a
// change to those two curves carries them along. The mast, ropes, oars and end posts stand at
// fixed places and must be moved by hand.
std::shared_ptr<Mesh> Props::boat(const Color& stripe) {
  MeshKit k;
  // Cross-section from one gunwale under the keel to the other: x is a share of the half width, y
  // the height. The first and last points must stay the gunwales, because the cap strips below
  // pick them by index.
  static constexpr std::array<vec2, 9> prof = {vec2(-1, 1),    vec2(-0.97f, 0.72f), vec2(-0.92f, 0.45f),
                                               vec2(-0.5f, 0.05f), vec2(0, 0),        vec2(0.5f, 0.05f),
                                               vec2(0.92f, 0.45f), vec2(0.97f, 0.72f), vec2(1, 1)};
  // P must match the size of prof, as vertices are found by base + s * P + j. S is tied to the 7
  // in station_t: s = 0, 7, 14 give t = -1, 0, 1.
  constexpr int S = 15, P = 9;
  auto station_t = [](int s) { return float(s) / 7.0f - 1.0f; };
  const Color inner_top = rgb(0.62f, 0.45f, 0.29f);
  const Color inner_bottom = darkened(darkened(inner_top, 0.25f), 0.07f);
  const Color hull_bottom = darkened(WOOD_DARK, 0.06f);
  // Outer and inner skins, one vertex per station and profile point.
  const int outer = int(k.verts.size());
  for (int s = 0; s < S; ++s) {
    float t = station_t(s), half = _boat_half(t), lift = _boat_lift(t);
    for (const vec2& p : prof) {
      // The keel takes the full end lift and the gunwale 70% of it: at t = 1 the keel rises to
      // 0.25 and the gunwale to 1.175.
      vec3 v(p.x * half, p.y + lift * (1.0f - 0.3f * p.y), 3.75f * t);
      vec3 n = glm::normalize(vec3(0.9f * p.x, -0.9f * (1.0f - p.y) + 0.05f, 0.3f * t));
      Color c = p.y >= 1.0f ? stripe : (p.y > 0.3f ? WOOD : hull_bottom);
      k._v(v, n, c);
    }
  }
  const int inner = int(k.verts.size());
  for (int s = 0; s < S; ++s) {
    float t = station_t(s), half = _boat_half(t), lift = _boat_lift(t);
    for (const vec2& p : prof) {
      float oy = p.y + lift * (1.0f - 0.3f * p.y);
      // The inner skin is 0.07 narrower on each side. At the ends the half width is only 0.02, so
      // without the 0.01 floor it would go negative and the two sides would cross.
      vec3 v(p.x * std::max(half - 0.07f, 0.01f), oy + 0.6f * 0.07f, 3.68f * t);
      vec3 n = -glm::normalize(vec3(0.9f * p.x, -0.9f * (1.0f - p.y) + 0.05f, 0.3f * t));
      k._v(v, n, p.y > 0.3f ? inner_top : inner_bottom);
    }
  }
  // Both skins use the same triangle order, so only the negated normals make the inner one face
  // inward.
  for (int base : {outer, inner}) {
    for (int s = 0; s + 1 < S; ++s) {
      for (int j = 0; j + 1 < P; ++j) {
        int a = base + s * P + j, b = a + 1, c = a + P, d = c + 1;
        k._tri(a, b, c);
        k._tri(b, d, c);
      }
    }
  }
  const Color cap = darkened(stripe, 0.25f);
  const vec3 raise(0, 0.03f, 0);
  // Joins the outer and inner gunwales with a strip on each side. The corners are copied out of
  // k.verts first, so they stay valid if the kit grows while the quad is added.
  for (int j : {0, P - 1}) {
    for (int s = 0; s + 1 < S; ++s) {
      auto o0 = std::size_t(outer + s * P + j), o1 = o0 + P;
      auto i0 = std::size_t(inner + s * P + j), i1 = i0 + P;
      vec3 q0 = k.verts[o0] + raise, q1 = k.verts[i0] + raise, q2 = k.verts[i1] + raise, q3 = k.verts[o1] + raise;
      k.quad(Transform3D(), q0, q1, q2, q3, vec3(0, 1, 0), cap);
    }
  }
  // Floorboards between the stations within |t| <= 0.93.
  const Color underlay = darkened(WOOD_DARK, 0.3f);
  // The limit drops only the first and last spans: the stations next to the ends lie at |t| =
  // 0.857, which leaves 12 of the 14 spans floored.
  for (int s = 0; s + 1 < S; ++s) {
    float t0 = station_t(s), t1 = station_t(s + 1);
    if (std::abs(t0) > 0.93f || std::abs(t1) > 0.93f) continue;
    float w0 = 0.93f * _boat_half(t0) - 0.07f, w1 = 0.93f * _boat_half(t1) - 0.07f;
    float y0 = BOAT_FLOOR + 0.87f * _boat_lift(t0), y1 = BOAT_FLOOR + 0.87f * _boat_lift(t1);
    float z0 = 3.75f * t0, z1 = 3.75f * t1;
    // A dark sheet 0.02 below the boards, which shows through the gaps between them.
    k.quad(Transform3D(), {-w0, y0 - 0.02f, z0}, {w0, y0 - 0.02f, z0}, {w1, y1 - 0.02f, z1}, {-w1, y1 - 0.02f, z1},
           {0, 1, 0}, underlay);
    for (int i = 0; i < 5; ++i) {
      // The 1.03 in f1 leaves a gap after each board: the first runs from -1 to -0.63 of the half
      // width and the second starts at -0.6.
      float f0 = 2.0f * float(i) / 5.0f - 1.0f, f1 = 2.0f * float(i + 1) / 5.0f - 1.03f;
      Color c = lightened(WOOD, 0.18f + 0.05f * float((i + s) % 3));
      k.quad(Transform3D(), {f0 * w0, y0, z0}, {f1 * w0, y0, z0}, {f1 * w1, y1, z1}, {f0 * w1, y1, z1}, {0, 1, 0}, c);
    }
  }
  // Fittings.
  for (float t : {-0.62f, -0.31f, 0.0f, 0.31f, 0.62f}) {
    for (float sd : {-1.0f, 1.0f}) {
      vec3 c(sd * (0.965f * _boat_half(t) - 0.1f), BOAT_FLOOR + 0.22f + _boat_lift(t), 3.75f * t);
      k.box(TR(c, vec3(0, 0, -6.0f * sd)), vec3(0.06f, 0.44f, 0.09f), WOOD_DARK);
    }
  }
  // Dividing z by 3.75 undoes the station scaling, so each thwart gets the hull width at its own
  // place.
  for (float z : {-1.8f, 0.2f, 2.0f}) {
    float t = z / 3.75f;
    k.block(vec3(0, BOAT_THWART - 0.04f + 0.8f * _boat_lift(t), z),
            vec3(2.0f * (0.97f * _boat_half(t) - 0.07f), 0.08f, 0.36f), WOOD);
  }
  k.block(vec3(0, BOAT_FLOOR + 0.3f, -3.05f), vec3(0.9f, 0.07f, 0.8f), WOOD);
  k.cylinder(TR(vec3(0, 0.9f, 3.73f), vec3(-18, 0, 0)), 0.07f, 0.05f, 0.75f, 6, darkened(stripe, 0.2f));
  k.cylinder(TR(vec3(0, 0.95f, -3.7f), vec3(22, 0, 0)), 0.07f, 0.05f, 0.6f, 6, WOOD_DARK);
  k.cylinder(T(vec3(0, BOAT_FLOOR, 0.2f)), 0.09f, 0.06f, 5.0f, 8, WOOD_DARK);
  // A roll of -90 degrees lays the cylinder from +y along +x. Starting at -1.6 with length 3.2 it
  // ends at 1.6, centred on the mast; the rolled sail below it is centred the same way.
  k.cylinder(TR(vec3(-1.6f, 4.75f, 0.2f), vec3(0, 0, -90)), 0.05f, 0.05f, 3.2f, 5, WOOD_DARK);
  k.cylinder(TR(vec3(-1.45f, 4.6f, 0.2f), vec3(0, 0, -90)), 0.14f, 0.12f, 2.9f, 7, rgb(0.93f, 0.89f, 0.78f));
  for (float x : {-1.05f, -0.3f, 0.45f, 1.2f})
    k.cylinder(TR(vec3(x, 4.6f, 0.2f), vec3(0, 0, -90)), 0.155f, 0.155f, 0.06f, 7, rgb(0.62f, 0.52f, 0.38f));
  const Color rope = rgb(0.72f, 0.62f, 0.45f);
  const vec3 mast_top(0, 5.3f, 0.2f);
  for (vec3 a : {vec3(0, 1.05f, 3.5f), vec3(0, 1.05f, -3.4f), vec3(0.95f, 1.0f, 0.2f), vec3(-0.95f, 1.0f, 0.2f)}) {
    vec3 d = mast_top - a;
    k.cylinder(along_from(a, d), 0.015f, 0.015f, glm::length(d), 4, rope, false);
  }
  const Color oar = lightened(WOOD, 0.1f);
  // The oar shaft is laid along +z from -2.3 to 0.3. The blade spans 0.175 to 0.725, so the two
  // overlap and no gap shows.
  for (float x : {-0.85f, 0.85f}) {
    k.cylinder(TR(vec3(x, BOAT_THWART + 0.03f, -2.3f), vec3(90, 0, 0)), 0.035f, 0.035f, 2.6f, 5, oar);
    k.box(T(vec3(x, BOAT_THWART + 0.03f, -2.3f + 2.75f)), vec3(0.2f, 0.03f, 0.55f), oar);
  }
  k.cylinder(T(vec3(0.3f, BOAT_FLOOR + 0.37f, -3.0f)), 0.2f, 0.2f, 0.1f, 10, rope);
  amphora(k, T(vec3(-0.3f, BOAT_FLOOR, -2.4f), 0, vec3(0.8f)));
  return k.build(rigid_material());
}

// The profile lists radius and height. It climbs the outside to the lip at 1.2, then steps in and
// down to 1.0, which gives the mouth a visible thickness.
std::shared_ptr<Mesh> Props::jar_mesh() {
  MeshKit k;
  k.lathe(Transform3D(),
          {{0, 0}, {0.3f, 0}, {0.37f, 0.22f}, {0.42f, 0.55f}, {0.38f, 0.92f}, {0.28f, 1.08f}, {0.31f, 1.16f},
           {0.31f, 1.2f}, {0.24f, 1.2f}, {0.24f, 1.0f}},
          12, JAR_STONE);
  const float ys[3] = {0.3f, 0.58f, 0.86f};
  for (int i = 0; i < 3; ++i) {
    // The middle band gets radius 0.415 and the outer two 0.395, following the belly of the jar.
    float r = 0.415f - 0.02f * float(std::abs(i - 1));
    k.cylinder(T(vec3(0, ys[i], 0)), r, r, 0.03f, 12, darkened(JAR_STONE, 0.1f), false);
  }
  return k.build(rigid_material());
}

// Adds to the caller's kit under xf instead of building a mesh, so a jar can be part of a larger
// prop; boat and market_stall use it this way.
void Props::amphora(MeshKit& k, const Transform3D& xf, const Color& c) {
  k.lathe(xf,
          {{0, 0}, {0.12f, 0}, {0.2f, 0.12f}, {0.22f, 0.3f}, {0.17f, 0.5f}, {0.09f, 0.6f}, {0.1f, 0.68f}, {0, 0.68f}}, 8,
          c);
}

// The profile comes back to the axis at height 0.16, which closes the basket with an inner floor.
// Contents therefore sit above that height. The two flags are independent, and with both set the
// fish lie on top of the heap.
void Props::basket(MeshKit& k, const Transform3D& xf, bool full, bool fish) {
  k.lathe(xf,
          {{0, 0}, {0.24f, 0}, {0.31f, 0.12f}, {0.35f, 0.27f}, {0.37f, 0.3f}, {0.33f, 0.3f}, {0.3f, 0.16f}, {0, 0.16f}},
          10, rgb(0.7f, 0.52f, 0.3f));
  if (full) {
    for (int i = 0; i < 5; ++i) {
      float a = 72.0f * float(i);
      k.sphere(xf * T(vec3(0.14f * cosd(a), 0.26f, 0.14f * sind(a)), 0, vec3(1, 0.55f, 1)), 0.11f, 7, 4,
               rgb(0.86f, 0.63f, 0.34f));
    }
    k.sphere(xf * T(vec3(0, 0.33f, 0), 0, vec3(1, 0.55f, 1)), 0.11f, 7, 4, rgb(0.9f, 0.68f, 0.38f));
  }
  if (fish) {
    const std::pair<vec3, float> fishes[2] = {{vec3(-0.05f, 0.34f, 0), 20.0f}, {vec3(0.07f, 0.34f, 0), 160.0f}};
    for (const auto& [p, yaw] : fishes) {
      // Body and tail share the frame f, so the tail stays at the back of its fish whatever the
      // yaw.
      Transform3D f = xf * T(p, yaw);
      k.sphere(f * T(vec3(0), 0, vec3(0.35f, 0.28f, 1.0f)), 0.18f, 6, 4, rgb(0.7f, 0.75f, 0.8f));
      k.box(f * T(vec3(0, 0, -0.2f)), vec3(0.02f, 0.1f, 0.1f), rgb(0.6f, 0.65f, 0.7f));
    }
  }
}

void Props::table_piece(MeshKit& k, const Transform3D& xf, const Color& c) {
  k.box(xf * T(vec3(0, 0.8f, 0)), vec3(1.2f, 0.08f, 0.7f), lightened(c, 0.1f));
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.28f, 0.28f}) k.box(xf * T(vec3(x, 0.4f, z)), vec3(0.08f, 0.8f, 0.08f), c);
}

// The same rng state and length give the same table, as long as the order of draws is kept. The
// number of draws depends on the settings: each plate takes one and each grape setting ten more.
std::shared_ptr<Mesh> Props::long_table(Rng& rng, float length) {
  MeshKit k;
  const float L = length;
  k.block(vec3(0, 0.72f, 0), vec3(L, 0.1f, 1.1f), lightened(WOOD, 0.08f));
  for (float sx : {-1.0f, 1.0f})
    for (float z : {-0.45f, 0.45f}) k.block(vec3(sx * 0.45f * L, 0.36f, z), vec3(0.1f, 0.72f, 0.1f), WOOD_DARK);
  k.block(vec3(0, 0.775f, 0), vec3(L - 0.2f, 0.01f, 0.5f), FABRICS[4]);
  const int n = whole_steps(L, 0.7);
  for (int i = 0; i < n; ++i) {
    // Spreads the settings from -0.42 L to 0.42 L. The max avoids a division by zero when there is
    // just one, which then sits at the -0.42 L end.
    float x = -0.42f * L + 0.84f * L * float(i) / float(std::max(n - 1, 1));
    k.cylinder(T(vec3(x, 0.78f, U(rng, -0.2f, 0.2f))), 0.16f, 0.18f, 0.04f, 8, lightened(TERRACOTTA, 0.2f));
    switch (i % 3) {
      case 0:
        for (int g = 0; g < 5; ++g) {
          // Each draw has its own statement because C++ doesn't fix the order in which arguments
          // are evaluated; inside one call the two offsets could swap between compilers.
          float ox = U(rng, -0.07f, 0.07f);
          float oz = U(rng, -0.07f, 0.07f);
          k.sphere(T(vec3(x + ox, 0.86f + 0.02f * float(g), oz)), 0.045f, 5, 3, rgb(0.45f, 0.2f, 0.45f));
        }
        break;
      case 1:
        k.sphere(T(vec3(x, 0.86f, 0), 0, vec3(1.2f, 0.6f, 1.0f)), 0.12f, 7, 4, rgb(0.87f, 0.64f, 0.36f));
        break;
      default:
        k.cylinder(T(vec3(x, 0.8f, 0.3f)), 0.05f, 0.06f, 0.14f, 6, TERRACOTTA);
        break;
    }
  }
  for (float z : {-0.9f, 0.9f}) {
    k.block(vec3(0, 0.4f, z), vec3(L, 0.08f, 0.35f), WOOD);
    for (float sx : {-1.0f, 1.0f}) k.block(vec3(sx * 0.45f * L, 0.2f, z), vec3(0.08f, 0.4f, 0.3f), WOOD_DARK);
  }
  return k.build(rigid_material());
}

std::shared_ptr<Mesh> Props::canopy(float w, float d, float h, const Color& c1, const Color& c2) {
  MeshKit k;
  for (float sx : {-0.5f, 0.5f})
    for (float sz : {-0.5f, 0.5f}) k.cylinder(T(vec3(sx * w, 0, sz * d)), 0.07f, 0.06f, h, 6, WOOD);
  // Six strips side by side in alternating colours, the first in c1. For w = 3 their centres run
  // from -1.25 to 1.25. The extra 0.3 of depth overhangs the posts by 0.15 at front and back.
  for (int i = 0; i < 6; ++i)
    k.block(vec3(-w / 2 + (float(i) + 0.5f) * w / 6, h + 0.02f, 0), vec3(w / 6, 0.05f, d + 0.3f), i % 2 ? c2 : c1);
  return k.build(rigid_material());
}

std::shared_ptr<Mesh> Props::market_stall(Rng& rng) {
  MeshKit k;
  k.block(vec3(0, 0.45f, 0), vec3(2.4f, 0.9f, 1.0f), WOOD);
  k.block(vec3(0, 0.92f, 0), vec3(2.5f, 0.06f, 1.1f), lightened(WOOD, 0.1f));
  // The rear posts are taller to meet the roof, which tilts 12 degrees down toward +z: its middle
  // plane is at about 2.41 over the rear posts and 2.15 over the front ones.
  for (float x : {-1.2f, 1.2f})
    for (float z : {-0.6f, 0.6f}) k.cylinder(T(vec3(x, 0, z)), 0.06f, 0.05f, z < 0 ? 2.4f : 2.1f, 6, WOOD_DARK);
  k.box(TR(vec3(0, 2.28f, 0), vec3(12, 0, 0)), vec3(2.8f, 0.05f, 1.6f), pick(rng, FABRICS));
  static constexpr Color fruits[4] = {rgb(0.95f, 0.55f, 0.15f), rgb(0.75f, 0.12f, 0.15f), rgb(0.45f, 0.22f, 0.42f),
                                      rgb(0.55f, 0.7f, 0.25f)};
  for (float x : {-0.75f, 0.0f, 0.75f}) {
    basket(k, T(vec3(x, 0.95f, 0)));
    // One draw per basket, so its seven fruits share a colour. The 4 must follow the size of
    // fruits.
    const Color c = fruits[rng.next_u32() % 4];
    for (int j = 0; j < 7; ++j) {
      float a = kTau * float(j) / 7.0f;
      k.sphere(T(vec3(x + 0.14f * std::cos(a), j % 2 ? 1.21f : 1.18f, 0.14f * std::sin(a))), 0.07f, 6, 4, c);
    }
  }
  amphora(k, T(vec3(1.5f, 0, 0.5f)));
  amphora(k, T(vec3(1.7f, 0, 0.1f), 40, vec3(0.8f)));
  return k.build(rigid_material());
}

}  // namespace lum
