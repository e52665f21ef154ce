// Noah prop library: the ark's furnishings and its building yard.
#include <cmath>

#include "phases/noe/noe_props.h"
#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using namespace propu;
using P = Props;

namespace {
constexpr float fy = NoeProps::FLOOR_Y;
}

// The seed is fixed, so the same furnishings come out on each build. Positions are in the ark's
// own space, and a side or s of -1 or 1 mirrors an item across the centre line z = 0. The draws
// form one sequence: an extra U or vary call shifts the look of what is drawn after it.
std::shared_ptr<Mesh> NoeProps::ark_interior() {
  Rng rng(91);
  MeshKit k;
  const Color f = darkened(WOOD_LIGHT, 0.1f);
  for (const StallRow& row : STALLS) {
    const float x = row.x, w = row.width, side = float(row.side);
    const float xa = x - w / 2 + 0.1f, xb = x + w / 2 - 0.1f;
    const float zf = side * AISLE;
    for (float h : {fy + 0.55f, fy + 1.05f}) {
      // The front rail is two pieces that leave an opening 1.7 wide round x. With the 0.1 inset at
      // both ends, a row must be wider than 1.9, or the piece lengths fall to zero and below.
      for (vec2 piece : {vec2(xa, x - 0.85f), vec2(x + 0.85f, xb)})
        k.box(P::T(vec3(0.5f * (piece.x + piece.y), h, zf)), vec3(piece.y - piece.x, 0.1f, 0.08f), f);
      // The centre of the side rails follows AISLE and WALL_Z, but their length is a plain 3.15;
      // moving either constant means setting this length again.
      for (float px : {xa, xb})
        k.box(P::T(vec3(px, h, side * (AISLE + WALL_Z - 0.1f) / 2)), vec3(0.08f, 0.1f, 3.15f), f);
    }
    for (float px : {xa, x - 0.85f, x + 0.85f, xb})
      k.box(P::T(vec3(px, fy + 0.65f, zf)), vec3(0.14f, 1.3f, 0.14f), darkened(f, 0.1f));
    k.box(P::T(vec3(x - w / 4, fy + 0.2f, side * 1.8f)), vec3(1.2f, 0.4f, 0.45f), WOOD_DARK);
    // Its top lies at fy + 0.41, just over the trough's fy + 0.40, so the dark filling shows
    // instead of being buried in the wood.
    k.box(P::T(vec3(x - w / 4, fy + 0.36f, side * 1.8f)), vec3(1.0f, 0.1f, 0.3f), darkened(WOOD_DARK, 0.4f));
    for (int i = 0; i < 5; ++i) {
      // Each draw gets its own local because C++ leaves the evaluation order of call arguments
      // open; drawn inside the sphere call, the layout could change with the compiler.
      float hx = U(rng, xa + 0.4f, xb - 0.4f);
      float hz = side * U(rng, AISLE + 1.0f, WALL_Z - 0.5f);
      float yaw = U(rng, 0, 360);
      Color c = P::vary(HAY, rng, 0.08f);
      k.sphere(P::T(vec3(hx, fy + 0.05f, hz), yaw, vec3(1.6f, 0.25f, 1.2f)), 0.5f, 7, 3, c);
    }
  }
  for (int i = 0; i < 6; ++i) {
    float yaw = U(rng, -6, 6);
    Color c = P::vary(HAY, rng, 0.08f);
    // i % 3 gives the column and i / 3 the layer: bale 4 lands at x 8.55, height fy + 0.9, z 3.3.
    // Bales are 0.58 high and layers 0.6 apart.
    k.block(vec3(7.4f + float(i % 3) * 1.15f, fy + 0.3f + float(i / 3) * 0.6f, 3.6f - float(i / 3) * 0.3f),
            vec3(1.05f, 0.58f, 1.6f), c, yaw);
  }
  for (float s : {-1.0f, 1.0f}) {
    // The +z side is split at x -2.3 and 2.3, so gallery, rail and shelf leave the middle free on
    // the side where the ramp comes down.
    std::vector<vec2> pieces = s < 0 ? std::vector<vec2>{{-20.7f, 20.7f}}
                                     : std::vector<vec2>{{-20.7f, -2.3f}, {2.3f, 20.7f}};
    for (vec2 pc : pieces) {
      const float a = pc.x, b = pc.y, m = 0.5f * (a + b);
      k.box(P::T(vec3(m, GALLERY_Y, s * 4.1f)), vec3(b - a, 0.12f, 1.1f), WOOD);
      k.box(P::T(vec3(m, 3.85f, s * 3.58f)), vec3(b - a, 0.08f, 0.08f), f);
      k.box(P::T(vec3(m, SHELF_Y, s * 4.35f)), vec3(b - a, 0.1f, 0.6f), WOOD);
      // For the piece from 2.3 to 20.7 the posts stand at 2.6, 6.8, 11.0, 15.2 and 19.4; the next,
      // 23.6, is past b and ends the loop.
      for (int i = 0; a + 0.3f + 4.2f * float(i) < b; ++i)
        k.box(P::T(vec3(a + 0.3f + 4.2f * float(i), 2.25f, s * 3.58f)), vec3(0.14f, 2.1f, 0.14f), WOOD_DARK);
    }
    for (int i = 0; i < 10; ++i) {
      float x = -18.0f + float(i) * 3.9f;
      // On the +z side this drops i = 4 (x -2.4) and i = 5 (x 1.5), which would hang in the gap
      // left above.
      if (s > 0 && std::abs(x) < 2.6f) continue;
      k.box(P::T(vec3(x, 3.6f, s * 4.15f)), vec3(0.7f, 0.5f, 0.6f), darkened(WOOD_LIGHT, 0.25f));
    }
  }
  {
    const vec3 A(-15, fy, -2.8f), B(-15, 4.9f, -4.2f);
    for (float x : {-15.3f, -14.7f}) _lean(k, vec3(x, A.y, A.z), vec3(x, B.y, B.z), 0.05f, 0.05f, WOOD_DARK);
    for (int i = 0; i < 9; ++i) k.box(P::T(A + (B - A) * ((float(i) + 0.5f) / 9.0f)), vec3(0.6f, 0.05f, 0.06f), WOOD_DARK);
  }
  static constexpr Color rugs[3] = {rgb(0.62f, 0.22f, 0.18f), rgb(0.3f, 0.38f, 0.55f), rgb(0.72f, 0.58f, 0.3f)};
  for (int i = 0; i < 4; ++i) {
    vec3 p(-19.2f + float(i % 2) * 2.6f, fy + 0.03f, i < 2 ? -2.6f : 2.6f);
    k.box(P::T(p), vec3(2.1f, 0.05f, 1.4f), rugs[i % 3]);
    k.box(P::T(vec3(p.x, fy + 0.1f, p.z)), vec3(0.8f, 0.12f, 1.8f), rgb(0.66f, 0.52f, 0.36f));
  }
  k.box(P::T(vec3(-14, fy + 0.35f, 1.6f)), vec3(1.6f, 0.08f, 1.0f), WOOD);
  for (float x : {-14.7f, -13.3f})
    for (float z : {1.2f, 2.0f}) k.box(P::T(vec3(x, fy + 0.16f, z)), vec3(0.08f, 0.32f, 0.08f), WOOD_DARK);
  for (int i = 0; i < 5; ++i) P::amphora(k, P::T(vec3(-20.3f, fy, -3.5f + float(i) * 0.7f), U(rng, 0, 360), vec3(0.9f)));
  for (float s : {-1.0f, 1.0f})
    for (float y : {fy + 0.9f, fy + 1.9f}) k.box(P::T(vec3(16, y, s * 4.25f)), vec3(9.0f, 0.08f, 0.7f), WOOD);
  for (int i = 0; i < 4; ++i) {
    vec3 p(19.8f, fy, -2.4f + float(i) * 1.6f);
    k.cylinder(P::T(p), 0.42f, 0.42f, 1.1f, 10, WOOD_DARK);
    k.cylinder(P::T(p + vec3(0, 0.25f, 0)), 0.44f, 0.44f, 0.08f, 10, rgb(0.3f, 0.3f, 0.32f), false);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_storage_full() {
  Rng rng(93);
  MeshKit k;
  for (float s : {-1.0f, 1.0f}) {
    for (int i = 0; i < 7; ++i) {
      const float x = 12.2f + float(i) * 1.2f, z = s * 4.25f;
      // fy + 0.94 is the top of the lower store shelf from ark_interior (centre fy + 0.9, 0.08
      // thick) and z its middle line, so shelves and baskets must move together.
      _fruit_basket(k, P::T(vec3(x, fy + 0.94f, z)), rng);
      k.sphere(P::T(vec3(x, fy + 2.1f, z), U(rng, 0, 360), vec3(0.9f, 0.7f, 0.9f)), 0.3f, 6, 4, rgb(0.8f, 0.7f, 0.52f));
    }
  }
  for (int i = 0; i < 10; ++i) {
    float x = U(rng, 12.5f, 18.5f);
    float z = U(rng, -2.4f, 2.4f);
    float yaw = U(rng, 0, 360);
    Color c = P::vary(rgb(0.82f, 0.72f, 0.54f), rng, 0.08f);
    k.sphere(P::T(vec3(x, fy + 0.28f, z), yaw, vec3(1.0f, 0.8f, 1.0f)), 0.34f, 7, 4, c);
  }
  for (int i = 0; i < 5; ++i) {
    const vec3 foot(13.0f + float(i) * 1.3f, fy, 3.1f);
    for (int j = 0; j < 5; ++j) {
      float a = float(j) * kTau / 5.0f;
      // Stalks stand 72 degrees apart, with feet 0.12 from the centre and tops 0.05, so the sheaf
      // narrows towards its head.
      _lean(k, foot + vec3(0.12f * std::cos(a), 0, 0.12f * std::sin(a)),
            foot + vec3(0.05f * std::cos(a), 1.2f, 0.05f * std::sin(a)), 0.03f, 0.02f, CommonProps::WHEAT_STEM, 4);
    }
    k.sphere(P::T(foot + vec3(0, 1.25f, 0), 0, vec3(1, 1.6f, 1)), 0.16f, 6, 4, CommonProps::WHEAT);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_birds() {
  Rng rng(95);
  MeshKit k;
  static constexpr Color colours[6] = {rgb(0.98f, 0.98f, 0.96f), rgb(0.1f, 0.1f, 0.12f), rgb(0.85f, 0.35f, 0.2f),
                                       rgb(0.3f, 0.5f, 0.8f),    rgb(0.9f, 0.78f, 0.3f), rgb(0.55f, 0.45f, 0.35f)};
  for (float s : {-1.0f, 1.0f}) {
    for (int i = 0; i < 14; ++i) {
      // The jitter is drawn before the test below, so a skipped bird still uses up one number. On
      // the +z side i = 6 (about -1.7) and i = 7 (about 1.1) are skipped whatever the jitter.
      float x = -18.5f + float(i) * 2.8f + U(rng, -0.4f, 0.4f);
      if (s > 0 && std::abs(x) < 2.6f) continue;
      // 0.06 and 0.05 are half the thickness of the gallery and shelf boards in ark_interior,
      // which puts the birds on the boards' upper faces.
      const vec3 place(x, i % 2 == 0 ? GALLERY_Y + 0.06f : SHELF_Y + 0.05f, s * 4.2f);
      const Color c = colours[rng.next_u32() % 6];
      const float yaw = U(rng, 0, 360);
      k.sphere(P::T(place + vec3(0, 0.12f, 0), yaw, vec3(0.7f, 0.7f, 1.2f)), 0.13f, 6, 4, c);
      k.sphere(P::T(place + vec3(0, 0.25f, 0), yaw), 0.08f, 5, 3, c);
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_lamps(const std::vector<float>& xs) {
  MeshKit k;
  for (float x : xs) {
    k.box(P::T(vec3(x, WALL_TOP - 0.7f, 0)), vec3(0.02f, 1.4f, 0.02f), rgb(0.25f, 0.22f, 0.2f));
    lathe_two_sided(k, P::T(vec3(x, WALL_TOP - 1.4f, 0)), {{0, -0.1f}, {0.18f, -0.05f}, {0.2f, 0.06f}, {0.08f, 0.1f}},
                    8, CLAY, darkened(CLAY, 0.3f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_scaffold() {
  MeshKit k;
  const Color pole = rgb(0.55f, 0.42f, 0.28f);
  const float z = HALF_W + 1.2f;
  for (float s : {-1.0f, 1.0f}) {
    for (int i = 0; i <= 8; ++i) {
      float x = -21.0f + float(i) * 5.25f;
      if (s > 0 && std::abs(x) < 2.0f) continue;
      k.cylinder(P::T(vec3(x, -0.6f, s * z)), 0.08f, 0.07f, 8.0f, 5, pole);
    }
    for (float h : {2.6f, 5.0f}) {
      k.box(P::T(vec3(0, h, s * 5.6f)), vec3(42.4f, 0.08f, 0.8f), WOOD_LIGHT);
      k.box(P::T(vec3(0, h + 1.0f, s * z)), vec3(42.4f, 0.07f, 0.07f), pole);
    }
    for (int i = 0; i < 4; ++i) {
      // A brace crosses one bay and the next starts two bays on: -21 to -15.75, then -10.5 to
      // -5.25.
      float x = -21.0f + float(i) * 10.5f;
      _lean(k, vec3(x, -0.5f, s * z), vec3(x + 5.25f, 5.0f, s * z), 0.05f, 0.05f, pole, 4);
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_piles() {
  Rng rng(17);
  MeshKit k;
  for (float mx : {5.5f, 10.0f})
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 4 - r; ++i) {
        // Rows of 4, 3 and 2 logs are centred on z 11.5: the lowest runs from 10.75 to 12.25 and
        // the next from 11.0 to 12.0, so a log lies over the gap between two below.
        float z = 11.5f + (float(i) - float(3 - r) / 2.0f) * 0.5f;
        float y = -0.5f + 0.24f + 0.42f * float(r);
        k.cylinder(P::TR(vec3(mx - 1.8f, y, z), vec3(0, 0, -90)), 0.24f, 0.22f, 3.6f, 7, P::vary(WOOD, rng, 0.08f));
      }
  for (int i = 0; i < 5; ++i) _tar_pot(k, P::T(vec3(-5.0f - float(i % 3) * 0.9f, -0.5f, 11.0f + float(i / 3) * 0.9f)));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_stakes() {
  MeshKit k;
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 8; ++i) k.cylinder(P::T(vec3(-21.0f + float(i) * 6.0f, -0.9f, s * 4.8f)), 0.06f, 0.04f, 1.0f, 5, WOOD_DARK);
  const Color string = rgb(0.85f, 0.8f, 0.68f);
  for (float s : {-1.0f, 1.0f}) {
    k.box(P::T(vec3(0, -0.15f, s * 4.8f)), vec3(42, 0.02f, 0.02f), string);
    k.box(P::T(vec3(s * 21.0f, -0.15f, 0)), vec3(0.02f, 0.02f, 9.6f), string);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_blocks() {
  Rng rng(12);
  MeshKit k;
  for (int i = 0; i < 7; ++i)
    for (float z : {-2.8f, 2.8f}) {
      float x = -18.0f + float(i) * 6.0f;
      k.box(P::T(vec3(x, -0.35f, z)), vec3(1.0f, 0.7f, 1.4f), P::vary(WOOD_DARK, rng, 0.08f));
      // The lower block spans -1.35 to -0.65 and the upper one -0.7 to 0; the overlap of 0.05
      // leaves no seam, and the stack ends at y 0.
      k.box(P::T(vec3(x, -1.0f, z)), vec3(1.3f, 0.7f, 1.0f), darkened(P::vary(WOOD_DARK, rng, 0.08f), 0.1f));
    }
  return k.build(_mat());
}

}  // namespace lum
