// The four-legged animal figures (cached per species and sex) and the birds.
#include "world/animal_meshes.h"

#include <algorithm>

#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using P = Props;

namespace {

// Ellipsoid of radius r scaled by s, centred at p.
void ell(MeshKit& k, float r, const vec3& s, const vec3& p, int n, int m, const Color& c, float yaw = 0.0f) {
  // The half-axes are r times s: the elephant's body, r = 1 with s.y = 0.95 at height 1.6, spans
  // 0.65 to 2.55.
  k.sphere(P::T(p, yaw, s), r, n, m, c);
}
void sph(MeshKit& k, float r, const vec3& p, int n, int m, const Color& c) { k.sphere(P::T(p), r, n, m, c); }
// p is the centre of the base, not of the cylinder: it rises h from there, with r0 at the bottom
// and r1 at the top.
void cyl(MeshKit& k, const vec3& p, float r0, float r1, float h, int n, const Color& c) {
  k.cylinder(P::T(p), r0, r1, h, n, c);
}
void strut(MeshKit& k, const vec3& a, const vec3& b, float r0, float r1, int n, const Color& c) {
  CommonProps::_lean(k, a, b, r0, r1, c, n);
}
// Four legs at (+-x, 0, +-z).
void legs(MeshKit& k, float x, float z, float r0, float r1, float h, int n, const Color& c) {
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) cyl(k, vec3(sx * x, 0, sz * z), r0, r1, h, n, c);
}
// The brightest channel; the bird meshes compare it with 0.5 to tell light plumage from dark.
float value(const Color& c) { return std::max({c.r, c.g, c.b}); }

}  // namespace

// A mirrored pair of dark spheres. The caller picks y, z and dx to lie at the surface of its own
// head shape, so moving a head means moving its eyes.
void AnimalMeshes::_eyes(MeshKit& k, float y, float z, float dx, float r) {
  for (float s : {-1.0f, 1.0f}) sph(k, r, vec3(s * dx, y, z), 5, 3, rgb(0.06f, 0.05f, 0.05f));
}

// Like the other figures, this is a set of closed shapes pushed into one another, not a joined
// skin. Parts have to overlap or gaps would show.
void AnimalMeshes::_elephant(MeshKit& k, bool tusks) {
  const Color g = rgb(0.56f, 0.54f, 0.53f);
  ell(k, 1.0f, {1.0f, 0.95f, 1.45f}, {0, 1.6f, 0}, 10, 7, g);
  ell(k, 0.62f, {0.9f, 1.0f, 0.9f}, {0, 2.0f, 1.45f}, 8, 6, lightened(g, 0.03f));
  // The trunk is two struts that share the point (0, 0.95, 2.28) and the radius 0.15 there; change
  // both together or the bend shows a step.
  strut(k, {0, 1.75f, 1.95f}, {0, 0.95f, 2.28f}, 0.21f, 0.15f, 7, g);
  strut(k, {0, 0.95f, 2.28f}, {0, 0.3f, 2.22f}, 0.15f, 0.1f, 7, g);
  // Ears turned so that the front edge points outward.
  for (float s : {-1.0f, 1.0f}) k.box(P::T(vec3(s * 0.62f, 2.0f, 1.2f), s * 25.0f), vec3(0.07f, 0.95f, 0.85f), darkened(g, 0.08f));
  if (tusks)
    for (float s : {-1.0f, 1.0f}) strut(k, {s * 0.24f, 1.55f, 1.9f}, {s * 0.3f, 1.25f, 2.5f}, 0.07f, 0.03f, 6, IVORY);
  // The legs end at 1.15, while the belly above them is at about 1.0 there, so their tops are
  // hidden in the body.
  legs(k, 0.55f, 0.8f, 0.31f, 0.29f, 1.15f, 8, darkened(g, 0.05f));
  _eyes(k, 2.1f, 1.93f, 0.33f, 0.05f);
  strut(k, {0, 1.8f, -1.4f}, {0, 1.0f, -1.62f}, 0.05f, 0.03f, 4, g);
}

void AnimalMeshes::_camel(MeshKit& k) {
  const Color c = rgb(0.78f, 0.62f, 0.42f);
  ell(k, 0.62f, {0.75f, 0.72f, 1.35f}, {0, 1.55f, 0}, 9, 6, c);
  // The hump's centre is level with the top of the back (1.55 + 0.62 * 0.72, about 2.0), so its
  // upper half shows, about 0.38 high.
  ell(k, 0.42f, {0.8f, 0.9f, 1.1f}, {0, 2.0f, -0.05f}, 8, 5, darkened(c, 0.04f));
  strut(k, {0, 1.65f, 0.7f}, {0, 2.25f, 1.12f}, 0.2f, 0.14f, 6, c);
  ell(k, 0.2f, {0.75f, 0.8f, 1.7f}, {0, 2.33f, 1.32f}, 7, 4, lightened(c, 0.04f));
  for (float s : {-1.0f, 1.0f}) sph(k, 0.05f, {s * 0.1f, 2.5f, 1.2f}, 4, 3, darkened(c, 0.1f));
  legs(k, 0.28f, 0.55f, 0.09f, 0.1f, 1.25f, 6, darkened(c, 0.06f));
  // Knees, at the same x and z as the legs and about half their height. Their radius of 0.11 is
  // just over the leg's, so they show as a slight swelling; they have to move with the legs.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) sph(k, 0.11f, {sx * 0.28f, 0.62f, sz * 0.55f}, 5, 3, darkened(c, 0.08f));
  _eyes(k, 2.4f, 1.4f, 0.12f);
  strut(k, {0, 1.6f, -0.8f}, {0, 1.1f, -0.95f}, 0.04f, 0.03f, 4, darkened(c, 0.2f));
}

void AnimalMeshes::_ox(MeshKit& k, bool female) {
  const Color c = female ? rgb(0.62f, 0.45f, 0.3f) : rgb(0.42f, 0.28f, 0.18f);
  ell(k, 0.55f, {0.9f, 0.85f, 1.6f}, {0, 1.0f, 0}, 9, 6, c);
  ell(k, 0.3f, {0.85f, 0.9f, 1.15f}, {0, 1.08f, 0.98f}, 7, 5, c);
  ell(k, 0.17f, {1.0f, 0.8f, 0.8f}, {0, 0.98f, 1.25f}, 6, 4, rgb(0.8f, 0.68f, 0.58f));
  // Pale patches, placed by hand on both sides without mirroring. Each is mostly sunk in the body:
  // the first reaches x = 0.5 where the hide is at about 0.48, so a thin cap shows.
  if (female)
    for (vec3 p : {vec3(0.35f, 1.05f, 0.2f), vec3(-0.3f, 1.15f, -0.35f), vec3(0.2f, 1.2f, -0.55f)})
      ell(k, 0.25f, {0.6f, 0.8f, 1.0f}, p, 6, 4, rgb(0.95f, 0.93f, 0.88f));
  for (float s : {-1.0f, 1.0f}) {
    // Horns start from the same root for both sexes. The cow's go 0.22 out and 0.14 up, the bull's
    // 0.41 out and 0.22 up.
    vec3 tip = female ? vec3(s * 0.36f, 1.44f, 1.02f) : vec3(s * 0.55f, 1.52f, 1.02f);
    strut(k, {s * 0.14f, 1.3f, 1.02f}, tip, 0.05f, 0.015f, 5, darkened(IVORY, 0.1f));
    // Rolled about z with the outer end up.
    k.box(P::TR(vec3(s * 0.3f, 1.16f, 0.92f), vec3(0, 0, s * 30.0f)), vec3(0.18f, 0.05f, 0.1f), darkened(c, 0.1f));
  }
  legs(k, 0.3f, 0.6f, 0.1f, 0.11f, 0.65f, 6, darkened(c, 0.1f));
  _eyes(k, 1.18f, 1.22f, 0.16f);
  strut(k, {0, 1.2f, -0.85f}, {0, 0.55f, -0.95f}, 0.04f, 0.03f, 4, darkened(c, 0.15f));
}

void AnimalMeshes::_sheep(MeshKit& k, bool horns) {
  // The horns flag also picks the fleece colour: slightly darker with horns.
  const Color w = horns ? rgb(0.94f, 0.91f, 0.84f) : rgb(0.98f, 0.96f, 0.91f);
  const Color f = rgb(0.22f, 0.19f, 0.17f);
  ell(k, 0.42f, {0.9f, 0.72f, 1.25f}, {0, 0.62f, 0}, 8, 5, w);
  ell(k, 0.33f, {0.8f, 0.6f, 0.9f}, {0, 0.82f, 0.12f}, 7, 4, lightened(w, 0.03f));
  ell(k, 0.19f, {0.75f, 0.85f, 1.1f}, {0, 0.8f, 0.55f}, 7, 4, f);
  sph(k, 0.13f, {0, 0.92f, 0.5f}, 6, 4, w);
  for (float s : {-1.0f, 1.0f}) {
    k.box(P::TR(vec3(s * 0.17f, 0.86f, 0.52f), vec3(0, 0, s * 30.0f)), vec3(0.16f, 0.05f, 0.09f), f);
    if (horns) ell(k, 0.1f, {0.6f, 1.0f, 1.0f}, {s * 0.16f, 0.93f, 0.47f}, 6, 4, rgb(0.7f, 0.62f, 0.5f));
  }
  legs(k, 0.18f, 0.28f, 0.05f, 0.055f, 0.42f, 5, f);
}

void AnimalMeshes::_lion(MeshKit& k, bool mane) {
  const Color c = rgb(0.84f, 0.64f, 0.35f);
  ell(k, 0.4f, {0.85f, 0.85f, 1.6f}, {0, 0.78f, 0}, 8, 6, c);
  // The mane's front is at z = 0.6 + 0.42 * 0.8, about 0.94, and the head's at 0.72 + 0.25 = 0.97.
  // The face therefore comes through while the mane rings it; a deeper mane would swallow the
  // eyes.
  if (mane) ell(k, 0.42f, {1.0f, 1.0f, 0.8f}, {0, 0.98f, 0.6f}, 8, 6, rgb(0.52f, 0.32f, 0.15f));
  sph(k, 0.25f, {0, 0.98f, 0.72f}, 7, 5, c);
  sph(k, 0.12f, {0, 0.9f, 0.93f}, 6, 4, lightened(c, 0.15f));
  sph(k, 0.04f, {0, 0.93f, 1.04f}, 4, 3, rgb(0.2f, 0.12f, 0.1f));
  for (float s : {-1.0f, 1.0f}) sph(k, 0.07f, {s * 0.16f, 1.2f, 0.68f}, 5, 3, darkened(c, 0.1f));
  legs(k, 0.2f, 0.45f, 0.09f, 0.1f, 0.55f, 6, darkened(c, 0.05f));
  _eyes(k, 1.03f, 0.93f, 0.1f);
  strut(k, {0, 0.85f, -0.6f}, {0, 0.55f, -1.15f}, 0.04f, 0.03f, 4, c);
  sph(k, 0.07f, {0, 0.53f, -1.18f}, 5, 3, rgb(0.4f, 0.25f, 0.12f));
}

void AnimalMeshes::_deer(MeshKit& k, bool antlers) {
  const Color c = rgb(0.62f, 0.43f, 0.27f);
  ell(k, 0.38f, {0.8f, 0.85f, 1.5f}, {0, 1.0f, 0}, 8, 6, c);
  strut(k, {0, 1.12f, 0.42f}, {0, 1.5f, 0.68f}, 0.12f, 0.09f, 6, c);
  ell(k, 0.14f, {0.8f, 0.85f, 1.5f}, {0, 1.58f, 0.8f}, 6, 4, lightened(c, 0.04f));
  sph(k, 0.04f, {0, 1.52f, 0.98f}, 4, 3, rgb(0.12f, 0.1f, 0.1f));
  sph(k, 0.07f, {0, 1.05f, -0.55f}, 5, 3, rgb(0.96f, 0.94f, 0.9f));
  // Ears with their tops leaning outward.
  for (float s : {-1.0f, 1.0f}) k.box(P::TR(vec3(s * 0.12f, 1.7f, 0.72f), vec3(0, 0, -s * 35.0f)), vec3(0.06f, 0.16f, 0.08f), c);
  legs(k, 0.17f, 0.4f, 0.05f, 0.06f, 0.82f, 5, darkened(c, 0.1f));
  if (antlers) {
    const Color a = rgb(0.82f, 0.74f, 0.6f);
    for (float s : {-1.0f, 1.0f}) {
      const vec3 root(s * 0.07f, 1.7f, 0.76f), top(s * 0.32f, 2.25f, 0.62f);
      strut(k, root, top, 0.03f, 0.02f, 4, a);
      // Branch points at 35% and 70% of the main beam, worked out from its ends so that the tines
      // stay attached if root or top moves. Their heights come to about 1.89 and 2.09.
      vec3 p1 = root + (top - root) * 0.35f, p2 = root + (top - root) * 0.7f;
      strut(k, p1, p1 + vec3(s * 0.02f, 0.2f, 0.2f), 0.02f, 0.012f, 4, a);
      strut(k, p2, p2 + vec3(s * 0.14f, 0.16f, 0.12f), 0.02f, 0.012f, 4, a);
    }
  } else {
    // The seed is fixed and x is drawn before z; changing either gives another pattern of spots.
    Rng rng(8);
    for (int i = 0; i < 6; ++i) {
      float x = float(rng.randf_range(-0.22, 0.22));
      float z = float(rng.randf_range(-0.35, 0.35));
      sph(k, 0.035f, {x, 1.22f, z}, 4, 3, rgb(0.95f, 0.92f, 0.85f));
    }
  }
  _eyes(k, 1.63f, 0.9f, 0.08f, 0.025f);
}

void AnimalMeshes::_donkey(MeshKit& k, bool saddle) {
  const Color c = rgb(0.52f, 0.48f, 0.46f), l = rgb(0.86f, 0.84f, 0.8f), d = rgb(0.26f, 0.22f, 0.2f);
  ell(k, 0.4f, {0.8f, 0.8f, 1.45f}, {0, 0.95f, 0}, 8, 6, c);
  strut(k, {0, 1.05f, 0.45f}, {0, 1.38f, 0.72f}, 0.15f, 0.11f, 6, c);
  ell(k, 0.17f, {0.7f, 0.75f, 1.45f}, {0, 1.42f, 0.86f}, 7, 4, lightened(c, 0.04f), -10.0f);
  ell(k, 0.1f, {0.9f, 0.8f, 1.0f}, {0, 1.36f, 1.06f}, 6, 4, l);
  k.box(P::T(vec3(0, 1.32f, 0.42f)), vec3(0.05f, 0.3f, 0.42f), d);
  for (float s : {-1.0f, 1.0f}) strut(k, {s * 0.07f, 1.54f, 0.82f}, {s * 0.14f, 1.92f, 0.74f}, 0.05f, 0.03f, 4, c);
  legs(k, 0.18f, 0.42f, 0.05f, 0.06f, 0.78f, 5, darkened(c, 0.08f));
  // Hooves: a second set of legs in the same places, 0.1 high and 0.065 in radius, sheathing the
  // ends of the 0.05 legs. Keep x and z equal in both calls.
  legs(k, 0.18f, 0.42f, 0.065f, 0.065f, 0.1f, 5, d);
  _eyes(k, 1.5f, 0.98f, 0.1f, 0.028f);
  strut(k, {0, 1.0f, -0.56f}, {0, 0.55f, -0.68f}, 0.03f, 0.02f, 4, c);
  sph(k, 0.05f, {0, 0.52f, -0.69f}, 4, 3, d);
  if (saddle) {
    // The two layers overlap in height: the blanket spans 1.26 to 1.34 and the smaller pad 1.31 to
    // 1.37, so the pad stands 0.03 proud and its faces do not coincide with the blanket's.
    k.box(P::T(vec3(0, 1.3f, -0.02f)), vec3(0.86f, 0.08f, 0.8f), rgb(0.3f, 0.42f, 0.66f));
    k.box(P::T(vec3(0, 1.34f, -0.02f)), vec3(0.7f, 0.06f, 0.6f), rgb(0.86f, 0.74f, 0.5f));
  }
}

std::map<std::string, std::shared_ptr<Mesh>>& AnimalMeshes::_animal_cache() {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  return cache;
}

// Sex is shown by features, by size or by both: a female elephant loses the tusks and shrinks to
// 0.9, while the ewe only loses the horns. For the donkey, female is what turns the saddle on.
std::shared_ptr<Mesh> AnimalMeshes::animal(const std::string& species, bool female) {
  const std::string key = species + (female ? "_f" : "_m");
  auto& cache = _animal_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  MeshKit fig;
  float scale = 1.0f;
  if (species == "elefante") {
    _elephant(fig, !female);
    if (female) scale = 0.9f;
  } else if (species == "camelo") {
    _camel(fig);
    if (female) scale = 0.93f;
  } else if (species == "boi") {
    _ox(fig, female);
  } else if (species == "ovelha") {
    _sheep(fig, !female);
  } else if (species == "leao") {
    _lion(fig, !female);
    if (female) scale = 0.92f;
  } else if (species == "cervo") {
    _deer(fig, !female);
    if (female) scale = 0.92f;
  } else if (species == "jumento") {
    _donkey(fig, female);
  }
  // A species that matched no branch leaves fig empty; its mesh then has no surface and is cached
  // like the others.
  MeshKit k;
  // The scale is about the origin, where y = 0 is the ground, so a smaller female still stands on
  // it: the elephant's legs go from 1.15 to 1.035 high.
  k.append(fig, P::T(vec3(0), 0, vec3(scale)));
  auto mesh = k.build(_mat());
  cache.emplace(key, mesh);
  return mesh;
}

// Unlike animal(), the bird functions keep no cache: each call builds a new mesh, so a caller
// drawing many birds of one colour should hold on to the result.
std::shared_ptr<Mesh> AnimalMeshes::bird_body(const Color& c) {
  MeshKit k;
  ell(k, 0.2f, {0.7f, 0.7f, 1.3f}, vec3(0), 7, 5, c);
  sph(k, 0.11f, {0, 0.1f, 0.24f}, 6, 4, c);
  const Color beak = value(c) > 0.5f ? rgb(0.95f, 0.65f, 0.3f) : rgb(0.15f, 0.14f, 0.14f);
  // Turned 90 degrees about x, the cylinder's upward axis points along +z. The zero end radius
  // makes it a cone with its tip at z = 0.33 + 0.09 = 0.42.
  k.cylinder(P::TR(vec3(0, 0.08f, 0.33f), vec3(90, 0, 0)), 0.03f, 0.0f, 0.09f, 4, beak);
  k.box(P::T(vec3(0, 0.02f, -0.3f)), vec3(0.22f, 0.03f, 0.22f), c);
  return k.build(_mat());
}

std::shared_ptr<Mesh> AnimalMeshes::bird_wing(float side, const Color& c) {
  MeshKit k;
  // side is -1 or 1. The box runs from 0.03 to 0.53 out from the origin, so turning the mesh about
  // z swings the wing from its inner end. The small shade change sets it off from a body of the
  // same colour.
  k.box(P::T(vec3(side * 0.28f, 0, 0)), vec3(0.5f, 0.03f, 0.26f), value(c) > 0.5f ? darkened(c, 0.05f) : lightened(c, 0.05f));
  return k.build(_mat());
}

}  // namespace lum
