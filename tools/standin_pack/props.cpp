// Stand-in prop models, sized for the scales their callers use (rocks x3.5-7, water lilies
// x2.5-4, most props x3-5). Each stands on its origin, +y up.

#include <cmath>
#include <cstdint>

#include "pack.h"

namespace pack {

namespace {

// Takes column then row, while Palette::colors is indexed row first: C(3, 1) reads colors[1][3].
Cell C(int c, int r) { return {c, r}; }

Palette prop_palette() {
  const float v[3][8][3] = {
      {{0.62f, 0.6f, 0.56f}, {0.52f, 0.5f, 0.47f}, {0.42f, 0.41f, 0.4f}, {0.42f, 0.5f, 0.3f},
       {0.32f, 0.56f, 0.26f}, {0.22f, 0.42f, 0.2f}, {0.95f, 0.62f, 0.76f}, {0.98f, 0.85f, 0.35f}},
      {{0.74f, 0.57f, 0.36f}, {0.6f, 0.43f, 0.26f}, {0.42f, 0.3f, 0.18f}, {0.36f, 0.35f, 0.37f},
       {0.32f, 0.56f, 0.74f}, {0.84f, 0.74f, 0.54f}, {0.68f, 0.57f, 0.38f}, {0.7f, 0.6f, 0.4f}},
      {{0.92f, 0.86f, 0.72f}, {0.68f, 0.3f, 0.22f}, {0.76f, 0.69f, 0.56f}, {0.86f, 0.72f, 0.5f},
       {0.46f, 0.34f, 0.22f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  Palette p;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLS; ++c) p.colors[r][c] = Color(v[r][c][0], v[r][c][1], v[r][c][2], 1.0f);
  return p;
}

std::uint32_t hash3(vec3 p, std::uint32_t seed) {
  auto q = [](float v) { return std::uint32_t(std::int32_t(std::lround(v * 4096.0f))); };
  std::uint32_t h = seed * 0x9E3779B9u;
  for (std::uint32_t k : {q(p.x), q(p.y), q(p.z)}) {
    h ^= k + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  return h;
}

// Displaces flat-shaded vertices from index `from` on by a deterministic amount per position
// (shared corners move together), then refreshes the face normals.
void jitter(Geometry& g, std::size_t from, vec3 amount, std::uint32_t seed) {
  for (std::size_t i = from; i < g.positions.size(); ++i) {
    vec3 p = g.positions[i];
    std::uint32_t h = hash3(p, seed);
    // Each axis takes its own ten bits of the hash, mapped to -0.5..0.5; the factor 2 below turns
    // that into a shift of at most amount either way.
    vec3 d(float(h & 1023u) / 1023.0f - 0.5f, float((h >> 10) & 1023u) / 1023.0f - 0.5f,
           float((h >> 20) & 1023u) / 1023.0f - 0.5f);
    g.positions[i] = p + d * 2.0f * amount;
  }
  // Faces are read as consecutive vertex triples, ignoring indices, so the geometry must come from
  // flat pieces. This needs its own pass after every corner has moved.
  for (std::size_t i = from; i + 2 < g.positions.size(); i += 3) {
    vec3 n = glm::cross(g.positions[i + 1] - g.positions[i], g.positions[i + 2] - g.positions[i]);
    float l = glm::length(n);
    n = l > 0 ? n / l : vec3(0, 1, 0);
    g.normals[i] = g.normals[i + 1] = g.normals[i + 2] = n;
  }
}

// The stones sink a little into the ground: kind 0 starts at 0.1 - 0.13 = -0.03 before jitter. Any
// kind outside 0 to 3 gives the mossy one. The blobs must be flat because jitter runs on them.
Geometry rock(int kind) {
  Geometry g;
  switch (kind) {
    case 0:  // lumpy boulder
      g.blob(at({0, 0.1f, 0}, {0.17f, 0.13f, 0.15f}), 2.2f, 9, 6, C(1, 0), 0, true);
      jitter(g, 0, vec3(0.025f), 11);
      break;
    case 1:  // flat slab
      g.blob(at({0, 0.05f, 0}, {0.2f, 0.07f, 0.16f}, {0, 0.3f, 0.05f}), 2.6f, 8, 5, C(0, 0), 0, true);
      jitter(g, 0, vec3(0.025f, 0.015f, 0.025f), 12);
      break;
    case 2: {  // tall standing stone with a smaller one at its foot
      g.blob(at({0, 0.15f, 0}, {0.1f, 0.18f, 0.09f}, {0.08f, 0, 0.1f}), 2.4f, 7, 6, C(2, 0), 0, true);
      g.blob(at({0.12f, 0.04f, 0.06f}, {0.07f, 0.05f, 0.06f}), 2.2f, 7, 4, C(1, 0), 0, true);
      jitter(g, 0, vec3(0.02f), 13);
      break;
    }
    case 3:  // two lumps side by side
      g.blob(at({-0.06f, 0.08f, 0}, {0.13f, 0.11f, 0.12f}), 2.2f, 8, 5, C(1, 0), 0, true);
      g.blob(at({0.1f, 0.06f, 0.04f}, {0.1f, 0.08f, 0.09f}), 2.2f, 8, 5, C(0, 0), 0, true);
      jitter(g, 0, vec3(0.02f), 14);
      break;
    default: {  // round boulder with moss on top
      g.blob(at({0, 0.11f, 0}, {0.16f, 0.14f, 0.16f}), 2.0f, 10, 7, C(2, 0), 0, true);
      std::size_t moss = g.positions.size();
      // The boulder tops out at 0.25 and this cap at 0.26, so only a thin layer shows above the
      // stone.
      g.blob(at({0, 0.2f, 0}, {0.12f, 0.06f, 0.12f}), 2.0f, 8, 4, C(3, 0), 0, true);
      jitter(g, 0, vec3(0.018f), 15);
      (void)moss;
      break;
    }
  }
  return g;
}

// Draws 14 wedges from notch_yaw + 0.5 to 0.2 radians short of a full turn, which leaves a notch
// of 0.7 radians. Only the top and the outer rim are built, not the underside or the notch walls.
void pad(Geometry& g, vec3 c, float r, float notch_yaw) {
  const int n = 14;
  for (int i = 0; i < n; ++i) {
    float a0 = notch_yaw + 0.5f + (float(lum::TAU) - 0.7f) * float(i) / float(n);
    float a1 = notch_yaw + 0.5f + (float(lum::TAU) - 0.7f) * float(i + 1) / float(n);
    vec3 p0 = c + vec3(std::sin(a0) * r, 0.008f, std::cos(a0) * r);
    vec3 p1 = c + vec3(std::sin(a1) * r, 0.008f, std::cos(a1) * r);
    vec3 top = c + vec3(0, 0.01f, 0);
    // Counter-clockwise seen from above (the angle grows clockwise there), rim facing out.
    g.tri(top, p0, p1, C(4, 0), 0);
    vec3 q0 = p0 - vec3(0, 0.008f, 0), q1 = p1 - vec3(0, 0.008f, 0);
    g.quad(p0, q0, q1, p1, C(5, 0), 0);
  }
}

Geometry lily(bool flower) {
  Geometry g;
  pad(g, {0, 0, 0}, 0.13f, 0.0f);
  pad(g, {0.13f, 0, 0.1f}, 0.075f, 2.2f);
  if (flower) {
    for (int i = 0; i < 7; ++i) {
      float a = float(lum::TAU) * float(i) / 7.0f;
      // The rotation order pitches the petal before yawing it by a, so its long z axis points away
      // from the centre and the -0.5 lifts the outer tip.
      g.blob(at({std::sin(a) * 0.035f, 0.03f, std::cos(a) * 0.035f}, {0.018f, 0.012f, 0.04f}, {-0.5f, a, 0}), 2.2f, 6, 4,
             C(6, 0), 0, true);
    }
    g.blob(at({0, 0.035f, 0}, {0.02f, 0.015f, 0.02f}), 2.0f, 6, 4, C(7, 0), 0);
  }
  return g;
}

Geometry bucket(bool water) {
  Geometry g;
  g.tube(at({0, 0.05f, 0}, {1, 0.05f, 1}), 0.048f, 0.058f, 2.0f, 12, C(1, 1), 0, true);
  for (float y : {0.02f, 0.08f}) {
    float r = 0.048f + (0.058f - 0.048f) * y / 0.1f + 0.003f;
    g.tube(at({0, y, 0}, {1, 0.006f, 1}), r, r, 2.0f, 12, C(3, 1), 0, true);
  }
  // The bucket is a solid tube, so its contents are a disc that rises to 0.102, just above the
  // body's own cap at 0.1. The water flag only changes its colour.
  g.tube(at({0, 0.1005f, 0}, {1, 0.0015f, 1}), 0.052f, 0.052f, 2.0f, 12, water ? C(4, 1) : C(2, 1), 0, true);
  // Handle: an arc of short bars over the top.
  const int k = 7;
  for (int i = 0; i < k; ++i) {
    float a0 = float(lum::PI) * float(i) / k, a1 = float(lum::PI) * float(i + 1) / k;
    vec3 p0(std::cos(a0) * 0.058f, 0.1f + std::sin(a0) * 0.06f, 0), p1(std::cos(a1) * 0.058f, 0.1f + std::sin(a1) * 0.06f, 0);
    g.tube(between(p0, p1, 1.0f), 0.004f, 0.004f, 2.0f, 5, C(3, 1), 0, true);
  }
  return g;
}

Geometry barrel() {
  Geometry g;
  g.tube(at({0, 0.065f, 0}, {1, 0.065f, 1}), 0.088f, 0.104f, 2.0f, 14, C(1, 1), 0, true);
  g.tube(at({0, 0.195f, 0}, {1, 0.065f, 1}), 0.104f, 0.088f, 2.0f, 14, C(1, 1), 0, true);
  for (float y : {0.03f, 0.13f, 0.23f}) {
    // Follows the two body halves, which meet at y = 0.13 with radius 0.104, then adds 0.004 to
    // stand proud: the lower hoop gets about 0.0917 + 0.004 = 0.0957.
    float r = (y < 0.13f ? 0.088f + 0.016f * y / 0.13f : (y > 0.13f ? 0.104f - 0.016f * (y - 0.13f) / 0.13f : 0.104f)) + 0.004f;
    g.tube(at({0, y, 0}, {1, 0.007f, 1}), r, r, 2.0f, 14, C(3, 1), 0, true);
  }
  g.tube(at({0, 0.2605f, 0}, {1, 0.0015f, 1}), 0.08f, 0.08f, 2.0f, 14, C(2, 1), 0, true);
  return g;
}

Geometry crate() {
  Geometry g;
  const float h = 0.1f;
  g.box(at({0, h, 0}, {h * 0.96f, h * 0.96f, h * 0.96f}), C(0, 1), 0);
  // Dark frame along the twelve edges.
  const float t = 0.012f;
  for (float a : {-1.0f, 1.0f})
    for (float b : {-1.0f, 1.0f}) {
      g.box(at({a * h, h, b * h}, {t, h + t, t}), C(2, 1), 0);
      g.box(at({0, h + a * h, b * h}, {h + t, t, t}), C(2, 1), 0);
      g.box(at({a * h, h + b * h, 0}, {t, t, h + t}), C(2, 1), 0);
    }
  // Diagonal braces on two faces.
  for (float s : {-1.0f, 1.0f}) {
    Transform3D d = between({-h * 0.9f, h * 0.15f, s * h}, {h * 0.9f, h * 1.85f, s * h}, 1.0f);
    // For this slanted brace, between puts basis[0] through the crate face and basis[2] across the
    // bar within it. Scaling these two sets its half depth and half width and leaves the length in
    // basis[1].
    d.basis[0] *= 0.012f;
    d.basis[2] *= 0.006f;
    g.box(d, C(1, 1), 0);
  }
  return g;
}

Geometry sack() {
  Geometry g;
  g.blob(at({0, 0.07f, 0}, {0.09f, 0.075f, 0.08f}), 2.3f, 12, 8, C(5, 1), 0, true);
  // Runs before the neck and tie are added, since jitter moves everything from its start index to
  // the end.
  jitter(g, 0, vec3(0.006f), 21);
  g.tube(at({0, 0.15f, 0}, {1, 0.018f, 1}), 0.04f, 0.028f, 2.0f, 8, C(6, 1), 0, true);
  g.tube(at({0, 0.145f, 0}, {1, 0.006f, 1}), 0.042f, 0.042f, 2.0f, 8, C(7, 1), 0, true);
  g.blob(at({0, 0.175f, 0}, {0.035f, 0.02f, 0.035f}), 2.0f, 8, 4, C(6, 1), 0, true);
  return g;
}

Geometry ladder() {
  Geometry g;
  const float top = 0.62f, lean = 0.06f;
  for (float x : {-0.07f, 0.07f}) {
    Transform3D r = between({x, 0, lean}, {x, top, -lean}, 1.0f);
    // The rails are steep enough for between to use the x axis as reference, so basis[0] runs
    // front to back and basis[2] sideways, unlike the crate braces.
    r.basis[0] *= 0.012f;
    r.basis[2] *= 0.018f;
    g.box(r, C(1, 1), 0);
  }
  for (int i = 0; i < 6; ++i) {
    float y = 0.07f + float(i) * 0.1f;
    // Puts the rung on the leaning rail line, which goes from +lean at the ground to -lean at top:
    // y = 0.07 gives about 0.046.
    float z = lean - 2 * lean * y / top;
    g.tube(between({-0.075f, y, z}, {0.075f, y, z}, 1.0f), 0.008f, 0.008f, 2.0f, 6, C(0, 1), 0, true);
  }
  return g;
}

Geometry lumber() {
  Geometry g;
  // Three layers of planks, crossing, and two logs alongside.
  for (int layer = 0; layer < 3; ++layer)
    for (int i = 0; i < 4 - layer; ++i) {
      // Centres the layer whatever its plank count, which falls 4, 3, 2: the lowest starts at -1.5
      // * 0.052 = -0.078, the next at -0.052.
      float x = (float(i) - float(3 - layer) * 0.5f) * 0.052f;
      float y = 0.012f + float(layer) * 0.024f;
      g.box(at({x, y, 0}, {0.024f, 0.011f, 0.2f}), C(0, 1), 0);
      g.box(at({x, y, 0.201f}, {0.022f, 0.009f, 0.002f}), C(3, 2), 0);
      g.box(at({x, y, -0.201f}, {0.022f, 0.009f, 0.002f}), C(3, 2), 0);
    }
  for (float x : {0.15f, 0.2f}) {
    g.tube(between({x, 0.022f, -0.19f}, {x, 0.022f, 0.19f}, 1.0f), 0.022f, 0.022f, 2.0f, 8, C(4, 2), 0, true);
    g.tube(between({x, 0.022f, 0.19f}, {x, 0.022f, 0.192f}, 1.0f), 0.018f, 0.018f, 2.0f, 8, C(3, 2), 0, true);
  }
  return g;
}

// write_gltf leaves the material single-sided, so a cloth sheet needs a second triangle with
// reversed winding and opposite normal to show from inside.
void two_sided_tri(Geometry& g, vec3 a, vec3 b, vec3 c, Cell cell) {
  g.tri(a, b, c, cell, 0);
  g.tri(a, c, b, cell, 0);
}

Geometry tent() {
  Geometry g;
  const float L = 0.36f, W = 0.36f, H = 0.45f;
  vec3 rf(0, H, L), rb(0, H, -L);
  for (float s : {-1.0f, 1.0f}) {
    vec3 gf(s * W, 0, L + 0.02f), gb(s * W, 0, -L - 0.02f);
    two_sided_tri(g, rf, gf, gb, C(0, 2));
    two_sided_tri(g, rf, gb, rb, C(0, 2));
    // A coloured stripe along the bottom edge.
    vec3 sf = glm::mix(gf, rf, 0.18f) + vec3(s * 0.002f, 0, 0), sb = glm::mix(gb, rb, 0.18f) + vec3(s * 0.002f, 0, 0);
    // The stripe is shifted 0.002 outwards so that it does not lie in the plane of the cloth,
    // where the two would flicker.
    vec3 lf = gf + vec3(s * 0.002f, 0, 0), lb = gb + vec3(s * 0.002f, 0, 0);
    two_sided_tri(g, lf, sf, sb, C(1, 2));
    two_sided_tri(g, lf, sb, lb, C(1, 2));
  }
  // Back wall closed; front with a dark doorway.
  two_sided_tri(g, rb, {-W, 0, -L}, {W, 0, -L}, C(2, 2));
  two_sided_tri(g, rf, {-W, 0, L}, {W, 0, L}, C(2, 2));
  two_sided_tri(g, rf + vec3(0, -0.12f, 0.003f), {-0.11f, 0, L + 0.003f}, {0.11f, 0, L + 0.003f}, C(2, 1));
  // Poles and ridge.
  for (float z : {L + 0.03f, -L - 0.03f}) g.tube(between({0, 0, z}, {0, H + 0.05f, z}, 1.0f), 0.008f, 0.008f, 2.0f, 6, C(2, 1), 0, true);
  g.tube(between(rb + vec3(0, 0.005f, -0.03f), rf + vec3(0, 0.005f, 0.03f), 1.0f), 0.007f, 0.007f, 2.0f, 6, C(2, 1), 0, true);
  return g;
}

// With no joints and skinned set to false, write_gltf emits neither skin nor joint attributes, so
// the joint number 0 given to every piece is never written.
File single(Geometry g, const std::string& name) {
  File f;
  f.palette = prop_palette();
  f.meshes.push_back({name, std::move(g), false});
  return f;
}

}  // namespace

// Each key doubles as mesh node name and, in main, as file name. rock_single_A to rock_single_E
// are rock kinds 0 to 4, the last through the default case.
std::map<std::string, File> props() {
  std::map<std::string, File> out;
  const char* letters = "ABCDE";
  for (int i = 0; i < 5; ++i) {
    std::string n = std::string("rock_single_") + letters[i];
    out[n] = single(rock(i), n);
  }
  out["waterlily_A"] = single(lily(false), "waterlily_A");
  out["waterlily_B"] = single(lily(true), "waterlily_B");
  out["bucket_water"] = single(bucket(true), "bucket_water");
  out["bucket_empty"] = single(bucket(false), "bucket_empty");
  out["barrel"] = single(barrel(), "barrel");
  out["crate_A_big"] = single(crate(), "crate_A_big");
  out["sack"] = single(sack(), "sack");
  out["ladder"] = single(ladder(), "ladder");
  out["resource_lumber"] = single(lumber(), "resource_lumber");
  out["tent"] = single(tent(), "tent");
  return out;
}

}  // namespace pack
