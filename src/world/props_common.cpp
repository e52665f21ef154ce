/*
 * Builds camp models: a tent and its packed bundle, a fruit basket, a campfire with its flame, and
 * a set of altar stones. The mesh builders fill a local MeshKit and turn it into a mesh, while the
 * two helpers write into a kit the caller owns. Campfire and altar seed their own generators with
 * constants, so repeated calls repeat the same shapes and colours.
 */
#include "world/props_common.h"

#include <algorithm>
#include <cmath>

#include "world/prop_util.h"

namespace lum {

using namespace propu;
using P = Props;

// A kit cylinder grows along local +y from its origin, so turning +y onto the direction and moving
// the origin to a puts radius r0 at a and r1 at b.
void CommonProps::_lean(MeshKit& k, const vec3& a, const vec3& b, float r0, float r1, const Color& c, int segs) {
  const vec3 d = b - a;
  const float L = glm::length(d);
  if (L <= 1e-6f) return;  // no direction to lay it along
  const vec3 u = d / L;
  const vec3 axis = glm::cross(vec3(0, 1, 0), u);
  mat3 basis(1.0f);
  if (glm::length(axis) > 0.0001f) {
    // Rounding can push u.y slightly past 1, where acos returns NaN, hence the clamp.
    basis = mat3(glm::rotate(mat4(1.0f), std::acos(std::clamp(u.y, -1.0f, 1.0f)), glm::normalize(axis)));
  } else if (u.y < 0.0f) {
    basis = rot_x(kPi);  // straight down
  }
  k.cylinder(Transform3D(basis, a), r0, r1, L, segs, c);
}

std::shared_ptr<Mesh> CommonProps::tent(const Color& c) {
  MeshKit k;
  const float hw = 1.8f, h = 2.2f, hd = 1.9f;
  // The panels' slope: atan2(2.2, 1.8) is 50.7 degrees, and a panel 2.84 long then spans from the
  // ground at x 1.8 to the ridge.
  const float roll = rad_to_deg(std::atan2(h, hw));
  for (float s : {-1.0f, 1.0f}) {
    // Each panel rolled toward its own side so both meet at the ridge: the right one mirrors the left.
    k.box(P::TR(vec3(s * hw / 2, h / 2, 0), vec3(0, 0, -s * roll)), vec3(std::sqrt(hw * hw + h * h), 0.05f, 3.8f),
          s < 0 ? c : darkened(c, 0.08f));
  }
  // Two front flaps leave an entrance 1.26 wide at the ground, narrowing to the apex. A triangle
  // faces one way, so each flap gets a darker copy 0.02 further in, facing the interior. The back
  // wall is doubled likewise.
  for (float s : {-1.0f, 1.0f}) {
    vec3 a(s * hw, 0, hd), b(s * 0.63f, 0, hd), apex(0, h, hd);
    tri(k, a, b, apex, vec3(0, 0, 1), darkened(c, 0.12f));
    vec3 in(0, 0, -0.02f);
    tri(k, a + in, b + in, apex + in, vec3(0, 0, -1), darkened(c, 0.3f));
  }
  tri(k, vec3(hw, 0, -hd), vec3(-hw, 0, -hd), vec3(0, h, -hd), vec3(0, 0, -1), darkened(c, 0.1f));
  tri(k, vec3(hw, 0, -hd + 0.02f), vec3(-hw, 0, -hd + 0.02f), vec3(0, h, -hd + 0.02f), vec3(0, 0, 1), darkened(c, 0.3f));
  for (float z : {-2.0f, 2.0f}) k.cylinder(P::T(vec3(0, 0, z)), 0.05f, 0.04f, 2.45f, 5, POLE);
  k.box(P::T(vec3(0, 0.02f, 0)), vec3(3.24f, 0.03f, 3.61f), rgb(0.55f, 0.42f, 0.3f));
  return k.build(_mat());
}

void CommonProps::_fruit_basket(MeshKit& k, const Transform3D& xf, Rng& rng) {
  static constexpr Color fruits[4] = {rgb(0.85f, 0.25f, 0.18f), rgb(0.95f, 0.6f, 0.15f), rgb(0.5f, 0.25f, 0.45f),
                                      rgb(0.6f, 0.72f, 0.25f)};
  lathe_two_sided(k, xf, {{0, 0}, {0.24f, 0.02f}, {0.3f, 0.22f}, {0.32f, 0.26f}}, 9, STRAW_DARK,
                  darkened(STRAW_DARK, 0.25f));
  for (int i = 0; i < 7; ++i) {
    // The first fruit sits in the middle, slightly higher; the other six take places 1 to 6 of a
    // seven-place ring, so place 0 stays empty.
    vec3 p = i == 0 ? vec3(0, 0.28f, 0)
                    : vec3(0.13f * std::cos(kTau * float(i) / 7.0f), 0.24f, 0.13f * std::sin(kTau * float(i) / 7.0f));
    k.sphere(xf * P::T(p), 0.08f, 6, 4, fruits[rng.next_u32() % 4]);
  }
}

std::shared_ptr<Mesh> CommonProps::tent_bundle() {
  MeshKit k;
  // Rolls of radius 0.18 lie 0.36 apart, so neighbours just touch; the middle one has the other
  // colour.
  for (int i = 0; i < 3; ++i) {
    k.cylinder(Props::TR(vec3(0.0f, 0.18f + 0.02f * float(i), 0.36f * float(i - 1)), ALONG_NEG_X), 0.18f, 0.18f,
               1.5f, 8, i == 1 ? GOAT_HAIR_B : GOAT_HAIR);
  }
  // The straps start a few millimetres past the rolls' ends, so their discs do not share the
  // rolls' end plane and flicker through them.
  for (float z : {-0.3f, 0.3f}) {
    k.cylinder(Props::TR(vec3(0.005f, 0.2f, z), ALONG_NEG_X), 0.2f, 0.2f, 0.06f, 8, LEATHER);
  }
  for (int i = 0; i < 4; ++i) {
    k.cylinder(Props::TR(vec3(0.1f * (float(i) - 1.5f), 0.45f, 0.0f), vec3(90.0f, 0.0f, 8.0f)), 0.03f, 0.03f, 1.9f,
               4, CommonProps::POLE);
  }
  return k.build(_mat());
}

// ---------------------------------------------------------------- fire and altar stones

namespace {
float yaw(Rng& r) { return U(r, 0, 360); }
}  // namespace

std::shared_ptr<Mesh> CommonProps::campfire() {
  Rng rng(11);
  MeshKit k;
  for (int i = 0; i < 9; ++i) {
    float t = kTau * float(i) / 9.0f;
    // Turn first, then colour: separate statements keep this order of draws, on which the fixed
    // look depends.
    float y = yaw(rng);
    Color c = P::vary(P::STONE_DARK, rng, 0.1f);
    k.sphere(P::T(vec3(0.55f * std::cos(t), 0.06f, 0.55f * std::sin(t)), y, vec3(1.2f, 0.8f, 1.0f)), 0.16f, 6, 3, c);
  }
  // Four sticks a quarter turn apart lean from radius 0.45 to 0.05, nearly meeting at height 0.42.
  for (int i = 0; i < 4; ++i) {
    float t = float(i) * kPi / 2 + 0.4f;
    _lean(k, vec3(0.45f * std::cos(t), 0.02f, 0.45f * std::sin(t)), vec3(0.05f * std::cos(t), 0.42f, 0.05f * std::sin(t)),
          0.06f, 0.04f, darkened(POLE, 0.2f), 5);
  }
  k.cylinder(Transform3D(), 0.35f, 0.3f, 0.04f, 8, rgb(0.18f, 0.14f, 0.12f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> CommonProps::flame() {
  MeshKit k;
  k.cylinder(Transform3D(), 0.26f, 0.0f, 0.75f, 6, rgb(1.0f, 0.55f, 0.15f), false);
  k.cylinder(P::T(vec3(0), 30), 0.15f, 0.0f, 0.5f, 6, rgb(1.0f, 0.85f, 0.35f), false);
  // Built with a null material, unlike the other meshes here, so choosing one is left to the
  // caller.
  return k.build();
}

std::vector<AltarStone> CommonProps::altar_stones() {
  // Listed from the ground up: four base stones, two above them from 0.44, then the top slab. The
  // result keeps this order.
  static const struct {
    vec3 pos, size;
  } table[7] = {
      {{-0.42f, 0.22f, -0.3f}, {0.8f, 0.44f, 0.62f}}, {{0.42f, 0.22f, -0.3f}, {0.8f, 0.44f, 0.62f}},
      {{-0.42f, 0.22f, 0.32f}, {0.8f, 0.44f, 0.62f}}, {{0.42f, 0.22f, 0.32f}, {0.8f, 0.44f, 0.62f}},
      {{-0.22f, 0.64f, 0.0f}, {0.7f, 0.4f, 1.1f}},    {{0.36f, 0.64f, 0.0f}, {0.5f, 0.4f, 1.1f}},
      {{0.05f, 0.95f, 0.0f}, {1.35f, 0.18f, 1.05f}},
  };
  Rng rng(77);
  std::vector<AltarStone> out;
  for (const auto& t : table) {
    MeshKit k;
    float y = U(rng, -4, 4);
    Color c = P::vary(darkened(SACRED, 0.08f), rng, 0.05f);
    // The stone is built around its own centre and its position handed over separately, so stones
    // can be placed or moved one by one.
    k.box(P::T(vec3(0), y), t.size, c);
    // Centred on the stone's top face, so half of this sheet's 0.02 thickness rises above it.
    k.box(P::T(vec3(0, t.size.y / 2, 0)), vec3(0.92f * t.size.x, 0.02f, 0.92f * t.size.z), SACRED);
    out.push_back({k.build(_mat()), t.pos});
  }
  return out;
}

}  // namespace lum
