/*
 * Builds the life layer's models by adding simple shapes to a MeshKit around a local origin, with
 * y = 0 as the ground, and leaves the quail's shapes to AnimalMeshes. Where a model looks
 * irregular, a local generator with a fixed seed gives the same result at every call. Only crop()
 * keeps its meshes and hands out shared ones; the other kit-built models are made anew per call.
 * Plot and crop are separate meshes in the same local frame, so their measurements must agree.
 */
#include "vida/vida_props.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "world/animal_meshes.h"
#include "world/mesh_kit.h"
#include "world/prop_util.h"
#include "world/props.h"
#include "world/props_common.h"

namespace lum {

using propu::ALONG_X;
using propu::ALONG_Z;
using propu::U;

namespace {

struct CropLook {
  Color color;  // ripe grain or fruit
  Color leaf;
};

// The two colour fields of each row of the life layer's crop table.
const CropLook* crop_look(const std::string& id) {
  // The map never changes after it is made, so the pointer returned into it stays valid for the
  // rest of the program.
  static const std::map<std::string, CropLook> looks{
      {"trigo", {rgb(0.93f, 0.78f, 0.36f), rgb(0.52f, 0.7f, 0.3f)}},
      {"cevada", {rgb(0.86f, 0.8f, 0.5f), rgb(0.58f, 0.72f, 0.36f)}},
      {"lentilha", {rgb(0.78f, 0.52f, 0.3f), rgb(0.4f, 0.62f, 0.28f)}},
      {"videira", {rgb(0.45f, 0.2f, 0.45f), rgb(0.38f, 0.6f, 0.26f)}},
      {"figueira", {rgb(0.42f, 0.3f, 0.42f), rgb(0.3f, 0.54f, 0.24f)}},
  };
  auto it = looks.find(id);
  return it == looks.end() ? nullptr : &it->second;
}

void crop_tree(MeshKit& k, bool vine, int stage, float g, bool ripe, const CropLook& look) {
  // With g from 0.2 to 1, a vine's trunk grows from 0.54 to 1.1 and a fig's from 0.62 to 1.5.
  const float th = vine ? 0.4f + g * 0.7f : 0.4f + g * 1.1f;
  k.cylinder(Props::T(vec3(0.0f)), 0.07f + 0.06f * g, 0.05f, th, 6, darkened(Props::TRUNK, 0.1f));
  if (vine) {
    for (float sx : {-1.0f, 1.0f}) k.block(vec3(0.85f * sx, 0.6f, 0.0f), vec3(0.08f, 1.2f, 0.08f), Props::WOOD);
    k.block(vec3(0.0f, 1.15f, 0.0f), vec3(1.8f, 0.06f, 0.06f), Props::WOOD);
  }
  // Two crowns at stage 0, six at stage 4. The divisor below relies on the stage never being
  // negative, which crop() ensures.
  const int count = 2 + stage;
  for (int i = 0; i < count; ++i) {
    const float a = float(TAU) * float(i) / float(count);
    const float r = 0.25f + 0.45f * g;
    // The ring of crowns is squashed to 0.6 along z, and the sine staggers their heights without
    // any random draw.
    const vec3 p(r * std::cos(a), th + 0.15f * std::sin(1.7f * float(i)), 0.6f * r * std::sin(a));
    const float crown = 0.18f + 0.22f * g;
    k.sphere(Props::T(p, 40.0f * float(i), vec3(1.2f, 0.8f, 1.0f)), crown, 6, 4,
             i % 2 == 0 ? look.leaf : lightened(look.leaf, 0.15f));
    if (ripe) {
      // The fruit hangs from the crown's underside (0.8 of its radius down, flattened): 0.22 down
      // would sit wholly inside a ripe crown, and a ripe tree would show no fruit.
      const float drop = 0.8f * crown + 0.04f;
      for (int j = 0; j < 3; ++j) {
        k.sphere(Props::T(p + vec3(0.12f * float(j - 1), -drop, 0.12f)), 0.075f, 5, 4, look.color);
      }
    }
  }
}

void crop_field(MeshKit& k, bool lentil, int stage, float g, bool ripe, const CropLook& look) {
  // Each plant takes four draws whatever the crop, stage or ripeness, so a plant keeps its place
  // and relative height when the next stage's mesh replaces this one. A draw made inside one of
  // the branches below would shift all the plants after it.
  Rng rng(41);
  // From stage 0 to ripe, lentils go from 0.21 to 0.57 and grain from 0.27 to 0.87, before each
  // plant's own factor of 0.85 to 1.1.
  const float h = lentil ? 0.12f + g * 0.45f : 0.12f + g * 0.75f;
  const Color stem = ripe ? darkened(look.color, 0.15f) : look.leaf;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 4; ++i) {
      // The 0.525 step is half of PLOT_HALF, which sets the plants on plot()'s four ridges: row 0
      // is at -0.79 and the first ridge at -0.7875. If PLOT_HALF changes, these numbers must
      // follow.
      const float x = -0.79f + 0.525f * float(r) + U(rng, -0.06f, 0.06f);
      const float z = -0.75f + 0.5f * float(i) + U(rng, -0.08f, 0.08f);
      const float hh = h * U(rng, 0.85f, 1.1f);
      const float turn = U(rng, 0.0f, 360.0f);
      k.cylinder(Props::T(vec3(x, 0.1f, z), turn), 0.035f, 0.02f, hh, 4, stem);
      if (lentil) {
        k.sphere(Props::T(vec3(x, 0.1f + hh, z)), 0.07f + 0.06f * g, 5, 3,
                 ripe ? mixed(look.leaf, look.color, 0.5f) : look.leaf);
        // Extra spheres in the ripe colour, set beside the stem just below the top, mark a ripe
        // lentil.
        if (ripe) k.sphere(Props::T(vec3(x + 0.06f, 0.1f + 0.8f * hh, z)), 0.04f, 4, 3, look.color);
      } else if (stage >= 2) {
        // Grain has no ear at stages 0 and 1, a green one at 2 and 3, and one in the ripe colour
        // at 4.
        k.cylinder(Props::T(vec3(x, 0.1f + hh, z)), 0.05f, 0.015f, 0.18f, 4,
                   ripe ? look.color : lightened(look.leaf, 0.1f));
      }
    }
  }
}

}  // namespace

std::shared_ptr<Material> VidaProps::_mat() { return Props::rigid_material(); }

std::shared_ptr<Mesh> VidaProps::plot(const std::string& state) {
  const float h = PLOT_HALF;
  MeshKit k;
  for (float sz : {-1.0f, 1.0f}) {
    // A cylinder starts at the given point and runs its full length from there, so each rail
    // begins at -1.13 and, being 2.26 long, ends at 1.13, where the side rails stand.
    k.cylinder(Props::TR(vec3(-h - 0.08f, 0.08f, sz * (h + 0.08f)), ALONG_X), 0.09f, 0.09f, 2.0f * h + 0.16f, 6,
               Props::WOOD);
  }
  for (float sx : {-1.0f, 1.0f}) {
    k.cylinder(Props::TR(vec3(sx * (h + 0.08f), 0.08f, -h - 0.08f), ALONG_Z), 0.09f, 0.09f, 2.0f * h + 0.16f, 6,
               Props::WOOD_DARK);
  }
  const bool empty = state == "vazio";
  const Color soil = empty ? SOIL : (state == "molhado" ? SOIL_WET : SOIL_TILLED);
  k.block(vec3(0.0f, 0.03f, 0.0f), vec3(2.0f * h, 0.12f, 2.0f * h), soil);
  if (!empty) {
    for (int i = 0; i < 4; ++i) {
      // Each ridge spans y 0.06 to 0.14 and the bed's top is at 0.09, so the ridges are sunk in it
      // with no gap. Crop stems start at 0.1, inside the ridge.
      k.block(vec3(-h + (float(i) + 0.5f) * h / 2.0f, 0.1f, 0.0f), vec3(0.22f, 0.08f, 1.9f * h),
              lightened(soil, 0.08f));
    }
  } else {
    Rng rng(3);
    for (int i = 0; i < 6; ++i) {
      // The draws go into named locals because C++ does not fix the order in which a call's
      // arguments are evaluated; drawn inside the call, x and z could swap between compilers.
      const float x = U(rng, -0.8f, 0.8f);
      const float z = U(rng, -0.8f, 0.8f);
      k.sphere(Props::T(vec3(x, 0.1f, z)), 0.08f, 5, 3, rgb(0.52f, 0.62f, 0.32f));
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::crop(const std::string& crop_id, int stage) {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  // Growth past ripe (or a stage below 0) shows the nearest stage: a negative stage would give
  // negative radii and a crown count below zero, and the cache stays at five meshes a crop.
  stage = std::clamp(stage, 0, 4);
  char key[96];
  // An overlong id is cut to fit, which cannot produce a false hit: only the short ids of the crop
  // table ever enter the cache.
  std::snprintf(key, sizeof key, "%s_%d", crop_id.c_str(), stage);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const CropLook* look = crop_look(crop_id);
  // An id outside the crop table gets an empty mesh, and is not remembered.
  if (!look) return std::make_shared<Mesh>();
  // Growth runs 0.2, 0.4, 0.6, 0.8, 1.0, so even stage 0 shows a small plant.
  const float g = float(stage + 1) / 5.0f;
  const bool ripe = stage >= 4;
  MeshKit k;
  if (crop_id == "videira" || crop_id == "figueira") {
    crop_tree(k, crop_id == "videira", stage, g, ripe, *look);
  } else {
    crop_field(k, crop_id == "lentilha", stage, g, ripe, *look);
  }
  auto mesh = k.build(Props::foliage_material());
  // The cache holds its own reference, so the mesh lives on after its users are gone. It is shared
  // by every plot with this crop and stage, so a change made to it would show on all of them.
  cache.emplace(key, mesh);
  return mesh;
}

std::shared_ptr<Mesh> VidaProps::fence() {
  MeshKit k;
  for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) {
    // The posts go 0.2 into the ground, which hides their feet on uneven terrain, and reach 1.05
    // above it.
    k.cylinder(Props::T(vec3(x, -0.2f, 0.0f)), 0.07f, 0.06f, 1.25f, 6, Props::WOOD_DARK);
  }
  for (float y : {0.45f, 0.85f}) k.block(vec3(0.0f, y, 0.0f), vec3(3.1f, 0.09f, 0.06f), Props::WOOD);
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::oven() {
  const Color clay = rgb(0.74f, 0.52f, 0.34f);
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f, -0.2f, 0.0f)), 0.95f, 0.9f, 0.55f, 10, Props::STONE_DARK);
  k.sphere(Props::T(vec3(0.0f, 0.35f, 0.0f), 0.0f, vec3(1.0f, 0.85f, 1.0f)), 0.8f, 10, 6, clay, false);
  // The dark mouth marks +z as the front. Its face at z 0.78 lies close to the dome's surface; set
  // further back, it would vanish into the clay.
  k.block(vec3(0.0f, 0.55f, 0.72f), vec3(0.5f, 0.42f, 0.12f), rgb(0.12f, 0.08f, 0.06f));
  // The dome's surface is at about y 0.99 here, so a chimney starting at 0.95 leaves no gap.
  k.cylinder(Props::T(vec3(0.2f, 0.95f, -0.2f)), 0.1f, 0.08f, 0.35f, 6, darkened(clay, 0.1f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::altar() {
  Rng rng(77);
  MeshKit k;
  for (int l = 0; l < 3; ++l) {
    // Courses of 7, 5 and 3 stones at radii 0.55, 0.39 and 0.23 make a narrowing heap, each course
    // turned 0.4 rad so that the joints do not line up.
    const int count = 7 - 2 * l;
    const float r = 0.55f - 0.16f * float(l);
    const float y = 0.12f + 0.24f * float(l);
    for (int i = 0; i < count; ++i) {
      const float a = float(TAU) * float(i) / float(count) + 0.4f * float(l);
      const float turn = U(rng, 0.0f, 360.0f);
      const Color c = Props::vary(Props::STONE, rng, 0.1f);
      k.sphere(Props::T(vec3(r * std::cos(a), y, r * std::sin(a)), turn, vec3(1.2f, 0.8f, 1.0f)), 0.22f, 6, 4, c);
    }
  }
  // The slab's underside, at 0.72, is below the top stones' crests at about 0.78, so it rests in
  // them rather than floating.
  k.block(vec3(0.0f, 0.78f, 0.0f), vec3(0.9f, 0.12f, 0.7f), Props::JAR_STONE);
  return k.build(_mat());
}

VidaProps::MudHouse VidaProps::mud_house() {
  const Color wall = rgb(0.78f, 0.6f, 0.42f);
  MeshKit k;
  k.block(vec3(0.0f, -0.3f, 0.0f), vec3(4.3f, 0.7f, 3.9f), Props::STONE_DARK);
  // These boxes are both drawn and returned as colliders, in the mesh's local frame, so the two
  // cannot drift apart. The front pair ends at x -0.6 and 0.6, which leaves a doorway 1.2 wide;
  // the floor and roof get no box.
  const std::vector<WallBox> walls{
      {vec3(0.0f, 1.2f, -1.65f), vec3(4.0f, 2.4f, 0.3f)},  {vec3(-1.85f, 1.2f, 0.0f), vec3(0.3f, 2.4f, 3.6f)},
      {vec3(1.85f, 1.2f, 0.0f), vec3(0.3f, 2.4f, 3.6f)},   {vec3(-1.3f, 1.2f, 1.65f), vec3(1.4f, 2.4f, 0.3f)},
      {vec3(1.3f, 1.2f, 1.65f), vec3(1.4f, 2.4f, 0.3f)},
  };
  for (const WallBox& w : walls) k.block(w.centre, w.size, wall);
  // The lintel over the doorway has no collider, so the doorway stays walkable.
  k.block(vec3(0.0f, 2.15f, 1.65f), vec3(1.2f, 0.5f, 0.3f), wall);
  // The beams run from x -2.2 to 2.2, so their ends stick out 0.2 beyond the walls.
  for (float z : {-1.8f, -0.9f, 0.0f, 0.9f, 1.8f}) {
    k.cylinder(Props::TR(vec3(-2.2f, 2.45f, z), ALONG_X), 0.07f, 0.07f, 4.4f, 5, Props::WOOD_DARK);
  }
  k.block(vec3(0.0f, 2.65f, 0.0f), vec3(4.6f, 0.3f, 4.2f), CommonProps::STRAW);
  k.block(vec3(0.0f, 2.85f, 0.0f), vec3(4.2f, 0.15f, 3.8f), CommonProps::STRAW_DARK);
  MudHouse house;
  house.mesh = k.build(_mat());
  house.boxes = walls;
  return house;
}

std::shared_ptr<Mesh> VidaProps::merchant_stall() {
  MeshKit k;
  k.block(vec3(0.0f, 0.45f, 0.0f), vec3(2.6f, 0.9f, 1.0f), Props::WOOD);
  k.block(vec3(0.0f, 0.92f, 0.0f), vec3(2.7f, 0.06f, 1.1f), lightened(Props::WOOD, 0.1f));
  for (float sx : {-1.0f, 1.0f}) {
    for (float z : {-0.6f, 0.6f}) {
      // The back posts are taller to match the awning's 12 degree tilt: from 2.28 at the centre it
      // is at about 2.41 over the back posts and 2.15 over the front ones.
      k.cylinder(Props::T(vec3(1.3f * sx, 0.0f, z)), 0.06f, 0.05f, z < 0.0f ? 2.4f : 2.1f, 6, Props::WOOD_DARK);
    }
  }
  // The strips are 0.56 apart and 0.56 wide, so they meet edge to edge from -1.68 to 1.68.
  const float strips[6] = {-1.4f, -0.84f, -0.28f, 0.28f, 0.84f, 1.4f};
  for (int i = 0; i < 6; ++i) {
    // Tilted so that the awning falls toward +z and rests on the posts.
    k.box(Props::TR(vec3(strips[i], 2.28f, 0.0f), vec3(12.0f, 0.0f, 0.0f)), vec3(0.56f, 0.05f, 1.6f),
          Props::FABRICS[i % 2 == 0 ? 1 : 4]);
  }
  const float baskets[4] = {-0.95f, -0.32f, 0.31f, 0.94f};
  // The same values as the ripe colours of trigo, lentilha, cevada and videira in crop_look(),
  // written out again: a change there has to be repeated here.
  const Color heaps[4] = {rgb(0.93f, 0.78f, 0.36f), rgb(0.78f, 0.52f, 0.3f), rgb(0.86f, 0.8f, 0.5f),
                          rgb(0.45f, 0.2f, 0.45f)};
  for (int i = 0; i < 4; ++i) {
    Props::basket(k, Props::T(vec3(baskets[i], 0.95f, 0.0f)));
    k.cylinder(Props::T(vec3(baskets[i], 1.05f, 0.0f)), 0.2f, 0.17f, 0.08f, 8, heaps[i]);
  }
  k.cylinder(Props::TR(vec3(1.45f, 0.0f, 0.75f), vec3(-12.0f, 0.0f, 8.0f)), 0.03f, 0.03f, 1.4f, 4, Props::WOOD_DARK);
  k.block(vec3(1.5f, 1.38f, 0.62f), vec3(0.3f, 0.05f, 0.12f), Props::STONE_DARK, 10.0f);
  Props::amphora(k, Props::T(vec3(-1.6f, 0.0f, 0.5f)), Props::TERRACOTTA);
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::quail_body() { return AnimalMeshes::bird_body(QUAIL); }

std::shared_ptr<Mesh> VidaProps::quail_wing(float side) { return AnimalMeshes::bird_wing(side, darkened(QUAIL, 0.1f)); }

std::shared_ptr<Mesh> VidaProps::fishing_post() {
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f, -0.3f, 0.0f)), 0.07f, 0.06f, 1.6f, 6, Props::WOOD_DARK);
  // 70 degrees from the vertical toward +x: rising gently outward over the water.
  k.cylinder(Props::TR(vec3(0.0f, 1.2f, 0.0f), vec3(0.0f, 0.0f, -70.0f)), 0.04f, 0.03f, 0.9f, 5, Props::WOOD);
  // Each panel lies 0.03 further out and 0.12 lower than the last and is narrower, which gives the
  // net its taper. The net hangs on the +x side, so the caller has to turn that side to the water.
  for (int i = 0; i < 4; ++i) {
    k.box(Props::TR(vec3(0.55f + 0.03f * float(i), 0.75f - 0.12f * float(i), 0.0f), vec3(0.0f, 0.0f, 8.0f)),
          vec3(0.04f, 0.5f, 0.45f - 0.05f * float(i)), rgb(0.82f, 0.76f, 0.62f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::ripple_ring() {
  MeshKit k;
  for (float r : {0.6f, 1.1f}) {
    for (int s = 0; s < 16; ++s) {
      // At s = 4 the dash sits on +z, and a yaw of -90 degrees turns its long x side to +z too. A
      // yaw of +a would mirror the dashes and break the radial pattern.
      const float a = float(TAU) * float(s) / 16.0f;
      // Turned by -a so each dash's long side points away from the centre.
      k.block(vec3(r * std::cos(a), 0.0f, r * std::sin(a)), vec3(0.22f, 0.02f, 0.06f), rgb(0.85f, 0.93f, 1.0f),
              -rad_to_deg(a));
    }
  }
  return k.build();
}

std::shared_ptr<Mesh> VidaProps::stump() {
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f, -0.1f, 0.0f)), 0.26f, 0.22f, 0.4f, 7, rgb(0.55f, 0.48f, 0.4f));
  // The pale cut face is a thin disc on the trunk's top at 0.3, slightly narrower than the trunk
  // so that a rim of bark shows.
  k.cylinder(Props::T(vec3(0.0f, 0.3f, 0.0f)), 0.2f, 0.2f, 0.01f, 7, rgb(0.8f, 0.68f, 0.48f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> VidaProps::pebbles() {
  Rng rng(8);
  MeshKit k;
  for (int i = 0; i < 3; ++i) {
    const float x = U(rng, -0.3f, 0.3f);
    const float z = U(rng, -0.3f, 0.3f);
    k.sphere(Props::T(vec3(x, 0.04f, z)), 0.07f, 5, 3, Props::STONE_DARK);
  }
  return k.build(_mat());
}

}  // namespace lum
