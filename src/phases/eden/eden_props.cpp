/*
 * Builds the phase's props as meshes, from boxes, cylinders, spheres, quads and leaning sticks
 * collected in a MeshKit and built once per mesh. Most use the shared rigid material; wheat and
 * the two leafy trees use the foliage one, with vertex alpha as sway weight, and the sword and
 * cherub get none. Nothing is kept between calls: a prop with its own fixed seed comes out the
 * same each time, while one taking an Rng advances the caller's sequence. Random values mostly go
 * into named locals first, because C++ leaves the order of argument evaluation open and a swapped
 * order would change the shape.
 */
#include "phases/eden/eden_props.h"

#include <cmath>

#include "world/prop_util.h"

namespace lum {

using namespace propu;

namespace {
using P = Props;
using E = EdenProps;

// Angle a minus the door's direction (+z, pi/2), wrapped into -pi..pi.
float from_door(float a) {
  // Shifting by pi before the modulo and back after it puts the wrap opposite the door. For a = 0
  // this gives pi/2, then -pi/2: a quarter turn to the door's side.
  float d = std::fmod(a - kPi / 2 + kPi, kTau);
  // fmod keeps the sign of its first operand, so angles below -pi/2 need a full turn added.
  if (d < 0) d += kTau;
  return d - kPi;
}
float yaw(Rng& r) { return U(r, 0, 360); }

// The 4 x 5 grid of the plot's crop rows.
template <class F>
void plot_grid(F&& f) {
  // Rows run from x = -0.58 to 0.59 and plants from z = -0.56 to 0.56, 20 points in all. The x
  // values repeat the ridge positions in tilled(), so change both together or the crops stand in
  // the furrows.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) f(vec3(-0.58f + 0.39f * float(i), 0.0f, -0.56f + 0.28f * float(j)));
}
}  // namespace


std::shared_ptr<Mesh> EdenProps::log_pile() {
  MeshKit k;
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 3 - row; ++i) {
      // Centres each row over the one below: x is -0.24, 0, 0.24 for the three bottom logs, then
      // -0.12, 0.12, then 0.
      float x = (float(i) - float(2 - row) / 2.0f) * 0.24f;
      // A cylinder grows from its origin along its axis, so the log laid along z starts at -0.6 to
      // be centred over its 1.2 length.
      k.cylinder(P::TR(vec3(x, 0.12f + 0.2f * float(row), -0.6f), vec3(90, 0, 0)), 0.1f, 0.1f, 1.2f, 6,
                 lightened(POLE, 0.05f * float(i)));
    }
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::stone_pile() {
  Rng rng(5);
  MeshKit k;
  for (int i = 0; i < 7; ++i) {
    float x = U(rng, -0.4f, 0.4f);
    float z = U(rng, -0.35f, 0.35f);
    float y = yaw(rng);
    Color c = P::vary(P::STONE, rng, 0.1f);
    // The first five stones lie on the ground and the last two rest on top of them.
    k.sphere(P::T(vec3(x, i < 5 ? 0.1f : 0.28f, z), y, vec3(1.2f, 0.8f, 1.0f)), 0.18f, 6, 4, c);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::bedroll() {
  MeshKit k;
  k.box(P::T(vec3(0, 0.05f, 0)), vec3(0.8f, 0.1f, 1.8f), HIDE);
  k.cylinder(P::TR(vec3(-0.4f, 0.14f, 0.75f), vec3(0, 0, -90)), 0.1f, 0.1f, 0.8f, 7, lightened(HIDE, 0.1f));
  return k.build(_mat());
}

// All four parts share one frame, radius and wall height, so they fit only when placed with the
// same transform. The generator colours the base stones alone; the other parts use no random
// values.
HutParts EdenProps::hut_parts() {
  Rng rng(21);
  const float R = HUT_RADIUS, H = HUT_WALL;
  HutParts out;
  {
    MeshKit k;
    for (int i = 0; i < 22; ++i) {
      float t = kTau * float(i) / 22.0f;
      // Leaves the doorway open. The stones are about 0.286 radians apart, so the two at 0.143
      // either side of the door are dropped and the next, at 0.428, just stay. Raising the limit
      // slightly would remove two more.
      if (std::abs(from_door(t)) < 0.42f) continue;
      Color c = P::vary(P::STONE, rng, 0.1f);
      // The yaw follows the stone's angle, so each keeps the same side toward the hut's centre. It
      // is negated because t runs from +x toward +z, against a positive turn about y.
      k.sphere(P::T(vec3(R * std::cos(t), 0.16f, R * std::sin(t)), -rad_to_deg(t), vec3(1.4f, 0.9f, 1.0f)), 0.26f, 6,
               3, c);
    }
    k.cylinder(P::T(vec3(0, -0.02f, 0)), R - 0.1f, R - 0.1f, 0.05f, 16, rgb(0.55f, 0.43f, 0.3f));
    out.base = k.build(_mat());
  }
  {
    MeshKit k;
    for (int i = 0; i < 10; ++i) {
      float t = kPi / 2 + 0.42f + float(i) * kTau / 10.0f;
      k.cylinder(P::T(vec3(R * std::cos(t), 0, R * std::sin(t))), 0.07f, 0.06f, H + 0.25f, 5, POLE);
    }
    for (float s : {-1.0f, 1.0f}) {
      // The two thicker door posts stand at the limits used for the stone ring's gap, 0.42 radians
      // either side of +z.
      float t = kPi / 2 + s * 0.42f;
      k.cylinder(P::T(vec3(R * std::cos(t), 0, R * std::sin(t))), 0.09f, 0.08f, H + 0.3f, 6, darkened(POLE, 0.1f));
    }
    out.posts = k.build(_mat());
  }
  {
    MeshKit k;
    // Four equal bands fill the wall from 0.28, above the base stones' centres, to H: (1.7 - 0.28)
    // / 4 = 0.355 each.
    const float band_h = (H - 0.28f) / 4.0f;
    for (int s = 0; s < 24; ++s) {
      float a0 = deg_to_rad(15.0f * float(s)), a1 = deg_to_rad(15.0f * float(s + 1)), m = 0.5f * (a0 + a1);
      // Tests the middle of a 15 degree panel, so whole panels are dropped. Middles lie 7.5, 22.5
      // and 37.5 degrees from the door; 0.47 radians is about 27 degrees, so four panels go and
      // the opening spans 60 degrees.
      if (std::abs(from_door(m)) < 0.47f) continue;
      vec3 out_dir(std::cos(m), 0, std::sin(m));
      for (int b = 0; b < 4; ++b) {
        float y0 = 0.28f + band_h * float(b), y1 = y0 + band_h;
        Color c = mixed(STRAW_DARK, POLE, (b + s) % 2 == 0 ? 0.35f : 0.55f);
        vec3 p0(R * std::cos(a0), y0, R * std::sin(a0)), p1(R * std::cos(a1), y0, R * std::sin(a1));
        vec3 p2(p1.x, y1, p1.z), p3(p0.x, y1, p0.z);
        k.quad(Transform3D(), p0, p1, p2, p3, out_dir, c);
        // The inner face is the same panel moved 0.05 toward the centre with its normal reversed,
        // so the two faces never share a plane and flicker.
        vec3 in = -0.05f * out_dir;
        k.quad(Transform3D(), p0 + in, p1 + in, p2 + in, p3 + in, -out_dir, darkened(c, 0.3f));
      }
    }
    out.walls = k.build(_mat());
  }
  {
    MeshKit k;
    // Radius and height of the thatch's rings, from eaves to peak. The last radius is 0.05 rather
    // than 0, which keeps the top quads from collapsing into triangles.
    const vec2 rings[4] = {{R + 0.45f, H - 0.05f}, {0.72f * R, H + 0.75f}, {0.38f * R, H + 1.35f}, {0.05f, H + 1.75f}};
    for (int b = 0; b < 3; ++b) {
      const float r0 = rings[b].x, y0 = rings[b].y, r1 = rings[b + 1].x, y1 = rings[b + 1].y;
      for (int s = 0; s < 18; ++s) {
        float a0 = kTau * float(s) / 18.0f, a1 = kTau * float(s + 1) / 18.0f, m = 0.5f * (a0 + a1);
        // Perpendicular to the slope: the rise becomes the outward part and the loss of radius the
        // upward part. The lowest band rises 0.8 while narrowing by 1.094, so its normal points
        // more up than out.
        vec3 n = glm::normalize(vec3(std::cos(m) * (y1 - y0), r0 - r1, std::sin(m) * (y1 - y0)));
        vec3 p0(r0 * std::cos(a0), y0, r0 * std::sin(a0)), p1(r0 * std::cos(a1), y0, r0 * std::sin(a1));
        vec3 p2(r1 * std::cos(a1), y1, r1 * std::sin(a1)), p3(r1 * std::cos(a0), y1, r1 * std::sin(a0));
        k.quad(Transform3D(), p0, p1, p2, p3, n, (s + b) % 2 == 0 ? STRAW : darkened(STRAW, 0.08f));
        vec3 dn(0, -0.06f, 0);
        k.quad(Transform3D(), p0 + dn, p1 + dn, p2 + dn, p3 + dn, -n, darkened(STRAW_DARK, 0.35f));
      }
    }
    for (int i = 0; i < 8; ++i) {
      float t = float(i) * kPi / 4;
      // The rafters run just under the thatch and break through near the peak, meeting at H +
      // 1.95, which is 0.2 above the top ring.
      _lean(k, vec3((R + 0.35f) * std::cos(t), H - 0.1f, (R + 0.35f) * std::sin(t)), vec3(0, H + 1.95f, 0), 0.04f,
            0.03f, darkened(POLE, 0.15f), 4);
    }
    out.roof = k.build(_mat());
  }
  return out;
}

std::shared_ptr<Mesh> EdenProps::hut_details() {
  MeshKit k;
  const float R = HUT_RADIUS, H = HUT_WALL;
  // The hide covers part of the doorway, in the frame of hut_parts(), so it needs the same
  // transform as the hut. Two quads 0.02 apart face out and in, making it visible from both sides.
  k.quad(Transform3D(), {-0.5f, 0.3f, R + 0.02f}, {-0.1f, 0.3f, R + 0.02f}, {-0.1f, H + 0.2f, R + 0.02f},
         {-0.5f, H + 0.2f, R + 0.02f}, {0, 0, 1}, HIDE);
  k.quad(Transform3D(), {-0.5f, 0.3f, R}, {-0.1f, 0.3f, R}, {-0.1f, H + 0.2f, R}, {-0.5f, H + 0.2f, R}, {0, 0, -1},
         darkened(HIDE, 0.2f));
  P::basket(k, P::T(vec3(1.1f, 0, R + 0.5f)));
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::plot_marker() {
  Rng rng(3);
  MeshKit k;
  const vec2 corners[4] = {{-0.85f, -0.85f}, {0.85f, -0.85f}, {0.85f, 0.85f}, {-0.85f, 0.85f}};
  for (int side = 0; side < 4; ++side) {
    vec2 a = corners[side], b = corners[(side + 1) % 4];
    for (int j = 0; j < 4; ++j) {
      // Dividing by 4 stops short of the next corner, which the next side lays itself. The first
      // side puts stones at x = -0.85, -0.425, 0 and 0.425, so the 16 stones have no doubled
      // corner.
      vec2 p = a + (b - a) * (float(j) / 4.0f);
      float y = yaw(rng);
      Color c = P::vary(P::STONE, rng, 0.1f);
      k.sphere(P::T(vec3(p.x, 0.04f, p.y), y, vec3(1.2f, 0.7f, 1.0f)), 0.09f, 5, 3, c);
    }
  }
  k.cylinder(P::T(vec3(0.95f, 0, 0.95f)), 0.04f, 0.03f, 0.8f, 5, POLE);
  k.box(P::T(vec3(0.95f, 0.78f, 0.95f)), vec3(0.14f, 0.05f, 0.14f), rgb(0.85f, 0.35f, 0.25f));
  return k.build(_mat());
}

// Only the colour depends on wet, so the two versions can be swapped in place. The ridges top out
// at 0.13, and sprouts() and wheat() root at 0.12 and 0.1, slightly inside the soil.
std::shared_ptr<Mesh> EdenProps::tilled(bool wet) {
  MeshKit k;
  const Color c = wet ? SOIL_WET : SOIL;
  k.box(P::T(vec3(0, 0.02f, 0)), vec3(1.55f, 0.06f, 1.55f), darkened(c, 0.1f));
  for (int i = 0; i < 4; ++i)
    k.box(P::T(vec3(-0.58f + 0.39f * float(i), 0.08f, 0)), vec3(0.22f, 0.1f, 1.45f), i % 2 ? lightened(c, 0.05f) : c);
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::sprouts() {
  Rng rng(9);
  MeshKit k;
  plot_grid([&](vec3 g) {
    float dx = U(rng, -0.04f, 0.04f);
    float dz = U(rng, -0.04f, 0.04f);
    vec3 p = g + vec3(dx, 0.12f, dz);
    for (int l = 0; l < 3; ++l) {
      // Spaces the three blades a third of a turn apart, each with its own random shift.
      float t = float(l) * kTau / 3.0f + U(rng);
      Color c = lightened(SPROUT, U(rng, 0.0f, 0.1f));
      _lean(k, p, p + vec3(0.07f * std::cos(t), 0.22f, 0.07f * std::sin(t)), 0.018f, 0.004f, c, 3);
    }
  });
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::wheat() {
  Rng rng(12);
  MeshKit k;
  plot_grid([&](vec3 g) {
    vec3 p = g + vec3(0, 0.1f, 0);
    for (int s = 0; s < 3; ++s) {
      float fx = U(rng, -0.08f, 0.08f);
      float fz = U(rng, -0.08f, 0.08f);
      vec3 foot = p + vec3(fx, 0, fz);
      float h = U(rng, 0.85f, 1.1f);
      float tx = U(rng, -0.08f, 0.08f);
      float tz = U(rng, -0.08f, 0.08f);
      vec3 tip = foot + vec3(tx, h, tz);
      _lean(k, foot, tip, 0.012f, 0.008f, WHEAT_STEM, 3);
      float y = yaw(rng);
      Color c = lightened(WHEAT, U(rng, 0.0f, 0.1f));
      k.sphere(P::T(tip + vec3(0, 0.08f, 0), y, vec3(0.6f, 1.9f, 0.6f)), 0.05f, 5, 3, c);
    }
  });
  // Writes sway weights by height over what the kit already holds, so it must come after the last
  // stalk and before build(). The range runs from the stalks' feet at 0.1 to the tallest possible
  // stalk tip, 0.1 + 1.1 = 1.2.
  P::_alpha_by_height(k, 0.1f, 1.2f);
  return k.build(P::foliage_material());
}

std::shared_ptr<Mesh> EdenProps::sheaf() {
  MeshKit k;
  for (int i = 0; i < 12; ++i) {
    float t = float(i) * kTau / 12.0f;
    vec3 top(0.2f * std::cos(t), 1.0f, 0.2f * std::sin(t));
    _lean(k, vec3(0.12f * std::cos(t), 0, 0.12f * std::sin(t)), top, 0.02f, 0.015f, WHEAT_STEM, 3);
    k.sphere(P::T(top + vec3(0, 0.08f, 0), 0, vec3(0.7f, 1.8f, 0.7f)), 0.05f, 5, 3, WHEAT);
  }
  k.cylinder(P::T(vec3(0, 0.45f, 0)), 0.14f, 0.14f, 0.08f, 8, darkened(POLE, 0.2f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::hoe() {
  MeshKit k;
  // The origin lies on the shaft, 0.5 above its lower end, so a hoe standing on the ground must be
  // raised by 0.5.
  k.cylinder(P::T(vec3(0, -0.5f, 0)), 0.025f, 0.022f, 1.25f, 5, lightened(POLE, 0.1f));
  k.box(P::TR(vec3(0, 0.72f, 0.1f), vec3(-20, 0, 0)), vec3(0.14f, 0.05f, 0.24f), P::STONE_DARK);
  k.box(P::T(vec3(0, 0.74f, 0)), vec3(0.07f, 0.08f, 0.07f), darkened(POLE, 0.3f));
  return k.build(_mat());
}

// ---------------------------------------------------------------- trees, stones, altar, gate

namespace {
constexpr Color DEAD_WOOD = rgb(0.52f, 0.44f, 0.36f);
constexpr Color CUT_FACE = rgb(0.78f, 0.66f, 0.48f);
constexpr Color STONE_WHITE = rgb(0.8f, 0.76f, 0.68f);
constexpr Color GATE_STONE = rgb(0.86f, 0.82f, 0.74f);
constexpr Color GATE_GOLD = rgb(0.92f, 0.8f, 0.52f);
}  // namespace

// Each call draws from the caller's generator, and the number of draws varies with the branch
// count. Adding or moving a draw here reshapes this tree and whatever is drawn after it.
std::shared_ptr<Mesh> EdenProps::dry_tree(Rng& rng) {
  MeshKit k;
  const Color W = darkened(DEAD_WOOD, U(rng) * 0.1f);
  const float h = U(rng, 2.6f, 3.4f);
  float ex = U(rng, -0.25f, 0.25f);
  float ez = U(rng, -0.25f, 0.25f);
  const vec3 e = glm::normalize(vec3(ex, 1, ez));
  _lean(k, vec3(0, -0.3f, 0), e * h, 0.24f, 0.1f, W, 6);
  const int branches = I(rng, 3, 4);
  for (int j = 0; j < branches; ++j) {
    // Directions are quarter turns plus a random shift, even with three branches, so such a tree
    // keeps a barer side.
    float t = float(j) * kTau / 4.0f + U(rng);
    // Branches start well up the leaning trunk, between 45 and 85 percent of h, and inside the
    // wood so no gap shows.
    vec3 start = e * (h * U(rng, 0.45f, 0.85f));
    vec3 dir = glm::normalize(vec3(std::cos(t), U(rng, 0.5f, 1.2f), std::sin(t)));
    vec3 tip = start + dir * U(rng, 0.8f, 1.4f);
    _lean(k, start, tip, 0.07f, 0.02f, W, 4);
    _lean(k, tip, tip + vec3(0.4f * std::cos(t + 0.8f), 0.35f, 0.4f * std::sin(t + 0.8f)), 0.025f, 0.01f, W, 3);
  }
  for (int r = 0; r < 3; ++r) {
    float t = float(r) * kTau / 3.0f + 0.5f;
    _lean(k, vec3(0, 0.05f, 0), vec3(0.45f * std::cos(t), -0.1f, 0.45f * std::sin(t)), 0.1f, 0.04f, darkened(W, 0.1f),
          4);
  }
  return k.build(_mat());
}

// Uses no generator, so one mesh can serve many trees. Its foot is about as wide as the trunk of
// dry_tree(), 0.26 against 0.24.
std::shared_ptr<Mesh> EdenProps::stump() {
  MeshKit k;
  k.cylinder(P::T(vec3(0, -0.2f, 0)), 0.26f, 0.22f, 0.5f, 7, DEAD_WOOD, true, CUT_FACE);
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::loose_stone(Rng& rng) {
  MeshKit k;
  const Color S = P::vary(STONE_WHITE, rng, 0.08f);
  // yaw(rng) can stay inline here because each statement makes just that one draw, so evaluation
  // order cannot matter.
  k.sphere(P::T(vec3(0, 0.2f, 0), yaw(rng), vec3(1.3f, 0.8f, 1.0f)), 0.34f, 7, 4, S);
  k.sphere(P::T(vec3(0.32f, 0.1f, 0.12f), yaw(rng), vec3(1.0f, 0.7f, 1.0f)), 0.18f, 6, 3, darkened(S, 0.08f));
  k.sphere(P::T(vec3(-0.25f, 0.08f, -0.15f), yaw(rng), vec3(1.0f, 0.7f, 1.0f)), 0.14f, 5, 3, lightened(S, 0.05f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> EdenProps::sacred_stone(Rng& rng) {
  MeshKit k;
  k.sphere(P::T(vec3(0, 0.16f, 0), yaw(rng), vec3(1.25f, 0.75f, 1.0f)), 0.25f, 8, 5, SACRED, false);
  return k.build(_mat());
}

PropBuild EdenProps::eden_gate(float gate) {
  MeshKit k;
  PropBuild out;
  for (float s : {-1.0f, 1.0f}) {
    // gate is the clear width between the pillar shafts: half of it plus half a shaft's 1.4 width.
    // For 4.0 the centres are at -2.7 and 2.7 and the inner faces at -2 and 2. The wider foot
    // blocks narrow the visible gap to 3.7.
    float x = s * (gate / 2 + 0.7f);
    k.box(P::T(vec3(x, 3.2f, 0)), vec3(1.4f, 6.4f, 1.6f), GATE_STONE);
    k.box(P::T(vec3(x, 6.55f, 0)), vec3(1.7f, 0.3f, 1.9f), GATE_GOLD);
    k.box(P::T(vec3(x, 0.25f, 0)), vec3(1.7f, 0.5f, 1.9f), darkened(GATE_STONE, 0.1f));
    // The boxes list repeats the shafts' centres and sizes and leaves out the opening and the
    // lintel, so a change to the shaft must be made in both places.
    out.boxes.push_back({vec3(x, 3.2f, 0), vec3(1.4f, 6.4f, 1.6f)});
  }
  k.box(P::T(vec3(0, 7.0f, 0)), vec3(gate + 3.2f, 0.8f, 1.7f), GATE_STONE);
  k.box(P::T(vec3(0, 7.5f, 0)), vec3(gate + 3.6f, 0.25f, 1.9f), GATE_GOLD);
  out.mesh = k.build(_mat());
  return out;
}

std::shared_ptr<Mesh> EdenProps::flaming_sword() {
  MeshKit k;
  k.box(P::T(vec3(0, 1.05f, 0)), vec3(0.16f, 2.1f, 0.04f), rgb(1.0f, 0.62f, 0.2f));
  // The pale core is narrower than the blade but 0.02 thicker, so it stands out on both faces
  // instead of being buried.
  k.box(P::T(vec3(0, 1.05f, 0)), vec3(0.07f, 2.1f, 0.06f), rgb(1.0f, 0.92f, 0.6f));
  k.box(P::T(vec3(0, -0.02f, 0)), vec3(0.6f, 0.08f, 0.1f), rgb(1.0f, 0.8f, 0.4f));
  k.box(P::T(vec3(0, -0.3f, 0)), vec3(0.07f, 0.5f, 0.07f), rgb(0.9f, 0.6f, 0.3f));
  return k.build();
}

std::shared_ptr<Mesh> EdenProps::cherub() {
  MeshKit k;
  const Color C = rgb(1.0f, 0.95f, 0.8f);
  k.cylinder(Transform3D(), 0.45f, 0.2f, 1.9f, 8, C);
  k.sphere(P::T(vec3(0, 2.15f, 0)), 0.26f, 8, 5, lightened(C, 0.1f));
  const vec3 across = glm::normalize(vec3(0, 0.3f, 1));
  for (float s : {-1.0f, 1.0f})
    for (int t = 0; t < 2; ++t) {
      vec3 B(0.2f * s, 1.5f + 0.35f * float(t), -0.1f);
      // The wing rooted lower rises further: the first goes from 1.5 to 2.4, the second from 1.85
      // to 2.15, so the pair crosses and fans out. The raised midpoint bends each into an arch.
      vec3 Pt = B + vec3(1.4f * s, 0.9f - 0.6f * float(t), -0.3f);
      vec3 mid = 0.5f * (B + Pt) + vec3(0, 0.25f, 0);
      k.ribbon({B, mid, Pt}, {0.28f, 0.35f, 0.05f}, across, darkened(C, 0.05f * float(t)));
    }
  return k.build();
}

std::shared_ptr<Mesh> EdenProps::tree_of_life() {
  Rng rng(33);
  MeshKit k;
  const Color K = rgb(0.5f, 0.38f, 0.26f);
  k.cylinder(P::T(vec3(0, -0.3f, 0)), 0.8f, 0.5f, 3.8f, 9, K);
  for (int b = 0; b < 5; ++b) {
    float t = float(b) * kTau / 5.0f;
    _lean(k, vec3(0, 3.2f, 0), vec3(2.4f * std::cos(t), 5.2f, 2.4f * std::sin(t)), 0.3f, 0.14f, K, 6);
    _lean(k, vec3(0.5f * std::cos(t), 0.1f, 0.5f * std::sin(t)), vec3(1.5f * std::cos(t), -0.3f, 1.5f * std::sin(t)),
          0.35f, 0.1f, darkened(K, 0.1f), 5);
  }
  // Wood sways with height, reaching the leaves' weight at the branch tips.
  sway_ramp(k, 0, 0.0f, 5.2f, 0.6f);
  // The crown is added after the sway ramp, so its fixed alpha of 0.6 is not overwritten. That
  // equals the ramp's end value, which keeps leaves and branch tips moving together.
  for (int i = 0; i < 14; ++i) {
    float t = U(rng) * kTau;
    float r = U(rng, 0.5f, 3.0f);
    float h = U(rng, 5.0f, 7.2f);
    Color c = with_alpha(mixed(rgb(0.3f, 0.62f, 0.26f), rgb(0.42f, 0.74f, 0.3f), U(rng)), 0.6f);
    float y = yaw(rng);
    float radius = U(rng, 1.2f, 1.8f);
    k.sphere(P::T(vec3(r * std::cos(t), h, r * std::sin(t)), y, vec3(1.3f, 0.8f, 1.2f)), radius, 7, 4, c);
  }
  for (int i = 0; i < 26; ++i) {
    float t = U(rng) * kTau;
    float d = U(rng, 1.0f, 3.6f);
    float h = U(rng, 4.6f, 6.4f);
    // The fruits carry the leaves' alpha of 0.6 too; another value would let them drift against
    // the crown.
    k.sphere(P::T(vec3(d * std::cos(t), h, d * std::sin(t))), 0.16f, 6, 4, Color(1.0f, 0.86f, 0.45f, 0.6f));
  }
  return k.build(P::foliage_material());
}

std::shared_ptr<Mesh> EdenProps::garden_tree(Rng& rng) {
  MeshKit k;
  static constexpr Color fruits[3] = {rgb(0.9f, 0.25f, 0.2f), rgb(0.98f, 0.7f, 0.2f), rgb(0.6f, 0.3f, 0.7f)};
  const float h = U(rng, 1.8f, 2.6f);
  k.cylinder(P::T(vec3(0, -0.3f, 0)), 0.26f, 0.18f, h + 0.3f, 7, rgb(0.48f, 0.36f, 0.25f));
  sway_ramp(k, 0, 0.0f, h, 0.7f);
  // Picked once, before the loops, so a tree bears a single fruit colour. Its alpha of 0.7 matches
  // the leaves and the ramp's value at the trunk top.
  const Color F = with_alpha(P::pick(rng, fruits), 0.7f);
  for (int i = 0; i < 5; ++i) {
    float x = U(rng, -0.9f, 0.9f);
    float y = h + U(rng, 0.2f, 1.3f);
    float z = U(rng, -0.9f, 0.9f);
    Color c = with_alpha(mixed(rgb(0.28f, 0.6f, 0.25f), rgb(0.4f, 0.72f, 0.3f), U(rng)), 0.7f);
    float yw = yaw(rng);
    float radius = U(rng, 0.9f, 1.3f);
    k.sphere(P::T(vec3(x, y, z), yw), radius, 7, 4, c);
  }
  for (int i = 0; i < 10; ++i) {
    float t = U(rng) * kTau;
    float y = h + U(rng, 0.3f, 1.4f);
    k.sphere(P::T(vec3(1.2f * std::cos(t), y, 1.2f * std::sin(t))), 0.11f, 5, 3, F);
  }
  return k.build(P::foliage_material());
}

}  // namespace lum
