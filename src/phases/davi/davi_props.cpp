/*
 * Assembles scenery from simple solids: a builder fills a local MeshKit with blocks, boxes,
 * spheres and cylinders and bakes it into one mesh with the material from _mat, or passes the job
 * to a shared Props or CommonProps builder. Solid structures return a PropBuild, whose collider
 * boxes are written by hand beside the mesh and must be changed together with it. The class keeps
 * no state and caches nothing itself. Where shapes vary, the generator is seeded inside the
 * method, so a result does not depend on what was built before it.
 */
#include "phases/davi/davi_props.h"

#include <algorithm>
#include <cmath>

#include "phases/moises/moises_props.h"
#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using propu::ALONG_X;
using propu::cbox;
using propu::U;

// Used by the builders that bake their own MeshKit. Those that delegate, such as kid_goat or
// army_tent, take whatever material the shared builder picks.
std::shared_ptr<Material> DaviProps::_mat() { return Props::rigid_material(); }

// ---------------------------------------------------------------- harp and stones

std::shared_ptr<Mesh> DaviProps::harp() {
  MeshKit k;
  k.block(vec3(0.0f, 0.08f, 0.0f), vec3(0.42f, 0.16f, 0.12f), darkened(HARP_WOOD, 0.1f));
  for (float sx : {-1.0f, 1.0f}) {
    // Both arms lean outward, their tops apart.
    k.box(Props::TR(vec3(0.17f * sx, 0.42f, 0.0f), vec3(0.0f, 0.0f, -8.0f * sx)), vec3(0.05f, 0.62f, 0.06f),
          HARP_WOOD);
  }
  k.box(Props::TR(vec3(0.0f, 0.74f, 0.0f), vec3(0.0f, 0.0f, 6.0f)), vec3(0.5f, 0.05f, 0.06f),
        lightened(HARP_WOOD, 0.08f));
  // Strings run from x = -0.12 to 0.12. The 0.12 * x term lengthens them toward the raised end of
  // the tilted bar, from about 0.546 to 0.574.
  for (int i = 0; i < 6; ++i) {
    const float x = -0.12f + 0.048f * float(i);
    k.box(Props::T(vec3(x, 0.45f, 0.0f)), vec3(0.008f, 0.56f + 0.12f * x, 0.008f), STRING);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::harp_stone() {
  MeshKit k;
  // Half the height is 0.5 * 0.5 = 0.25 around a centre at 0.15, so the lowest 0.10 lies below the
  // origin and the stone looks bedded in the ground.
  k.sphere(Props::T(vec3(0.0f, 0.15f, 0.0f), 20.0f, vec3(1.4f, 0.5f, 1.1f)), 0.5f, 8, 4, Props::STONE);
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::smooth_stone() {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.07f, 0.0f), 0.0f, vec3(1.3f, 0.6f, 1.0f)), 0.14f, 8, 5, rgb(0.78f, 0.76f, 0.72f));
  k.sphere(Props::T(vec3(0.3f, 0.05f, 0.18f), 40.0f, vec3(1.2f, 0.55f, 1.0f)), 0.1f, 7, 4, rgb(0.64f, 0.62f, 0.58f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::flying_stone() {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f)), 0.09f, 6, 4, rgb(0.8f, 0.78f, 0.74f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::sling() {
  const Color leather = rgb(0.46f, 0.3f, 0.18f);
  MeshKit k;
  // The cord is centred half its length down, which puts its upper end exactly at the origin.
  k.box(Props::T(vec3(0.0f, -0.25f, 0.0f)), vec3(0.02f, 0.5f, 0.02f), leather);
  k.sphere(Props::T(vec3(0.0f, -0.52f, 0.0f), 0.0f, vec3(1.0f, 0.6f, 1.0f)), 0.06f, 6, 4, darkened(leather, 0.15f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::oil_horn() {
  MeshKit k;
  k.cylinder(Props::TR(vec3(0.0f, 0.1f, 0.0f), vec3(0.0f, 0.0f, 20.0f)), 0.07f, 0.025f, 0.36f, 7,
             rgb(0.9f, 0.84f, 0.7f));
  return k.build(_mat());
}

// ---------------------------------------------------------------- throne

void DaviProps::_canopy_kit(MeshKit& k, float w, float d, float h) {
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      // Cylinders grow from their transform's origin, so a post placed at y = 0 ends at h, just
      // inside the roof strips.
      k.cylinder(Props::T(vec3(sx * w / 2.0f, 0.0f, sz * d / 2.0f)), 0.08f, 0.07f, h, 6, CEDAR);
    }
  }
  // Six strips share the width without gaps: for w = 4 each is 0.667 wide, with centres from
  // -1.667 to 1.667. In depth the roof overhangs the post centres by 0.15 at each end.
  for (int i = 0; i < 6; ++i) {
    const float x = -w / 2.0f + w * (float(i) + 0.5f) / 6.0f;
    k.block(vec3(x, h + 0.02f, 0.0f), vec3(w / 6.0f, 0.05f, d + 0.3f), i % 2 == 0 ? ROYAL : rgb(0.9f, 0.8f, 0.56f));
  }
}

PropBuild DaviProps::throne() {
  MeshKit k;
  k.block(vec3(0.0f, 0.15f, 0.0f), vec3(3.2f, 0.3f, 2.6f), Props::STONE);
  k.block(vec3(0.0f, 0.55f, -0.4f), vec3(1.0f, 0.5f, 0.8f), CEDAR);
  k.block(vec3(0.0f, 1.25f, -0.78f), vec3(1.0f, 1.4f, 0.12f), CEDAR);
  k.block(vec3(0.0f, 0.82f, -0.4f), vec3(0.9f, 0.06f, 0.7f), ROYAL);
  for (float x : {-0.5f, 0.5f}) k.block(vec3(x, 0.95f, -0.4f), vec3(0.1f, 0.3f, 0.8f), darkened(CEDAR, 0.1f));
  k.block(vec3(0.0f, 1.98f, -0.78f), vec3(1.1f, 0.08f, 0.16f), MoisesProps::GOLD);
  // The canopy is larger than the dais: its posts stand at x = ±2.0, z = ±1.7 while the dais ends
  // at ±1.6 and ±1.3. They therefore start at ground level, not on the dais.
  _canopy_kit(k, 4.0f, 3.4f, 3.2f);
  PropBuild pb;
  pb.mesh = k.build(_mat());
  // The canopy has no box, so its posts do not block movement. The second box merges seat and back
  // into one volume from the ground to y = 1.6.
  pb.boxes = {cbox(vec3(0.0f, 0.15f, 0.0f), vec3(3.2f, 0.3f, 2.6f)),
              cbox(vec3(0.0f, 0.8f, -0.5f), vec3(1.0f, 1.6f, 1.0f))};
  return pb;
}

// ---------------------------------------------------------------- gifts and food

std::shared_ptr<Mesh> DaviProps::bread_basket() {
  MeshKit k;
  Props::basket(k, Props::T(vec3(0.0f)));
  const vec3 loaf(1.2f, 0.55f, 0.9f);
  // Five loaves sit 72 degrees apart on a ring of radius 0.13; the sixth goes on top in the
  // middle.
  for (int i = 0; i < 5; ++i) {
    const float a = float(TAU) * float(i) / 5.0f;
    k.sphere(Props::T(vec3(0.13f * std::cos(a), 0.26f, 0.13f * std::sin(a)), 0.0f, loaf), 0.11f, 7, 4, BREAD);
  }
  k.sphere(Props::T(vec3(0.0f, 0.33f, 0.0f), 0.0f, loaf), 0.11f, 7, 4, lightened(BREAD, 0.05f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::kid_goat() { return Props::sheep_mesh(rgb(0.42f, 0.3f, 0.2f)); }

std::shared_ptr<Mesh> DaviProps::bread_pile() {
  MeshKit k;
  k.block(vec3(0.0f, 0.35f, 0.0f), vec3(1.6f, 0.7f, 0.9f), Props::WOOD);
  // Each loaf is 0.264 long but they are spaced 0.24 apart, so neighbours overlap into one
  // continuous row.
  for (int i = 0; i < 6; ++i) {
    k.sphere(Props::T(vec3(-0.6f + 0.24f * float(i), 0.78f, -0.15f), 0.0f, vec3(1.2f, 0.55f, 1.0f)), 0.11f, 7, 4,
             BREAD);
  }
  for (int i = 0; i < 5; ++i) {
    k.cylinder(Props::T(vec3(-0.5f + 0.25f * float(i), 0.73f, 0.22f)), 0.1f, 0.1f, 0.06f, 8, rgb(0.42f, 0.2f, 0.3f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::royal_table() {
  Rng rng(9);
  return Props::long_table(rng, 3.6f);
}

// ---------------------------------------------------------------- camp

std::shared_ptr<Mesh> DaviProps::army_tent(const Color& c) { return CommonProps::tent(c); }

std::shared_ptr<Mesh> DaviProps::banner(const Color& c) {
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f)), 0.04f, 0.035f, 3.2f, 5, Props::WOOD_DARK);
  // The cloth spans x = 0.02 to 0.62, so its inner edge sinks into the pole instead of floating
  // beside it.
  k.box(Props::T(vec3(0.32f, 2.75f, 0.0f)), vec3(0.6f, 0.7f, 0.02f), c);
  return k.build(_mat());
}

// ---------------------------------------------------------------- cave and waterfall

PropBuild DaviProps::cave() {
  // Only the mouth boulders read h. The shell and linings repeat 3.4 as literals, so a new height
  // has to be entered there too.
  const float h = 3.4f;
  // Every random value below comes from this one sequence. Adding, removing or reordering a draw
  // changes all the boulders after it.
  Rng rng(24);
  MeshKit k;
  std::vector<ColliderBox> boxes;
  // 1. The shell, each block also a collider.
  const Color shell = darkened(CAVE_ROCK, 0.05f);
  // Centre and size of each block. The side walls' inner faces are at x = ±4.0, the back wall's at
  // z = -4.5 and the roof's underside at y = 3.4; no block closes the +z side.
  const std::pair<vec3, vec3> walls[4] = {
      {vec3(-4.6f, 1.7f, 0.0f), vec3(1.2f, 3.4f, 10.2f)},
      {vec3(4.6f, 1.7f, 0.0f), vec3(1.2f, 3.4f, 10.2f)},
      {vec3(0.0f, 1.7f, -5.1f), vec3(10.4f, 3.4f, 1.2f)},
      {vec3(0.0f, 3.9f, 0.0f), vec3(10.4f, 1.0f, 10.2f)},
  };
  for (const auto& [c, s] : walls) {
    k.block(c, s, shell);
    boxes.push_back(cbox(c, s));
  }
  // 2. Floor and inner linings.
  k.block(vec3(0.0f, -0.1f, 0.15f), vec3(10.4f, 0.44f, 10.5f), lightened(CAVE_DARK, 0.25f));
  // Linings are 0.04 thick and lie flush against the shell's inner faces, giving the inside a
  // darker colour than the rock. They need no colliders, since the shell is right behind them.
  k.block(vec3(0.0f, 3.38f, 0.0f), vec3(8.0f, 0.04f, 9.0f), CAVE_DARK);
  for (float sx : {-1.0f, 1.0f}) {
    k.block(vec3(3.98f * sx, 1.7f, 0.0f), vec3(0.04f, 3.4f, 9.0f), lightened(CAVE_DARK, 0.1f));
  }
  k.block(vec3(0.0f, 1.7f, -4.48f), vec3(8.0f, 3.4f, 0.04f), lightened(CAVE_DARK, 0.05f));
  // 3. Boulders: unit spheres scaled per axis, each with a drawn yaw.
  auto boulder = [&](const vec3& p, const vec3& scale, const Color& c, float yaw) {
    k.sphere(Props::T(p, yaw, scale), 1.0f, 7, 4, c);
  };
  // The draws go into named locals because C++ leaves the evaluation order of function arguments
  // open. Calling U three times inside vec3(...) could swap the axes between compilers.
  auto scale3 = [&](float x0, float x1, float y0, float y1, float z0, float z1) {
    const float sx = U(rng, x0, x1);
    const float sy = U(rng, y0, y1);
    const float sz = U(rng, z0, z1);
    return vec3(sx, sy, sz);
  };
  for (int i = 0; i < 16; ++i) {
    const float a = U(rng, -0.95f * float(PI), 0.95f * float(PI));
    const float y = U(rng, 0.4f, 4.0f);
    // Angle 0 is the middle of the back wall and angles near ±PI face the mouth. The centres lie
    // within or near the walls, so these boulders bulge into the chamber; like all boulders here
    // they have no collider.
    const vec3 p(4.96f * std::sin(a), y, -4.95f * std::cos(a));
    // The cut falls at roughly 145 degrees either side of the back. Dropped boulders are not
    // replaced, so 16 is an upper limit.
    if (p.z > 4.05f) continue;  // in front of the mouth: dropped, no further draws
    const float yaw = U(rng, 0.0f, 360.0f);
    const vec3 s = scale3(1.4f, 2.4f, 1.0f, 1.8f, 1.4f, 2.2f);
    boulder(p, s, Props::vary(CAVE_ROCK, rng, 0.06f), yaw);
  }
  // With a half height of 1.0 around y = 4.4, these reach down to 3.4, level with the roof's
  // underside, and stay out of the room.
  for (int i = 0; i < 6; ++i) {
    const float x = U(rng, -4.0f, 4.0f);
    const float z = U(rng, -4.5f, 2.7f);
    const float yaw = U(rng, 0.0f, 360.0f);
    boulder(vec3(x, 4.4f, z), vec3(2.2f, 1.0f, 2.0f), Props::vary(CAVE_ROCK, rng, 0.06f), yaw);
  }
  for (int i = 0; i < 14; ++i) {
    const float z = U(rng, -5.4f, 3.78f);
    // The nearest centre, 6.2, less the largest half width, 2.2, gives 4.0: the outer boulders
    // hide the side walls without passing their inner faces.
    const float dist = U(rng, 6.2f, 7.6f);
    const float y = U(rng, 0.6f, 4.2f);
    const float x = (i % 2 == 0) ? -dist : dist;
    const float yaw = U(rng, 0.0f, 360.0f);
    const vec3 s = scale3(1.6f, 2.2f, 1.6f, 2.6f, 1.6f, 2.2f);
    boulder(vec3(x, y, z), s, Props::vary(CAVE_ROCK, rng, 0.07f), yaw);
  }
  for (int i = 0; i < 7; ++i) {
    const float x = U(rng, -5.6f, 5.6f);
    // The lowest possible point is 5.0 - 1.5 = 3.5, still above the ceiling.
    const float y = U(rng, 5.0f, 5.8f);
    const float z = U(rng, -4.95f, 1.8f);
    const float yaw = U(rng, 0.0f, 360.0f);
    const vec3 s = scale3(2.6f, 3.6f, 1.0f, 1.5f, 2.4f, 3.2f);
    boulder(vec3(x, y, z), s, Props::vary(CAVE_ROCK, rng, 0.07f), yaw);
  }
  // One boulder covers the front end of each side wall, reaching from below the floor to about y =
  // 3.64.
  for (float sx : {-1.0f, 1.0f}) {
    const float yaw = U(rng, 0.0f, 360.0f);
    boulder(vec3(4.7f * sx, 1.53f, 4.8f), vec3(1.5f, 0.62f * h, 1.3f),
            Props::vary(darkened(CAVE_ROCK, 0.06f), rng, 0.05f), yaw);
  }
  // A row over the mouth, at x = -4 to 4 in steps of 2. It hangs down to y = 2.9, half a unit
  // below the ceiling, and hides the roof's front edge.
  for (int i = 0; i < 5; ++i) {
    const float yaw = U(rng, 0.0f, 360.0f);
    boulder(vec3(-4.0f + 2.0f * float(i), 3.65f, 4.75f), vec3(1.4f, 0.75f, 0.9f),
            Props::vary(darkened(CAVE_ROCK, 0.1f), rng, 0.05f), yaw);
  }
  PropBuild pb;
  pb.mesh = k.build(_mat());
  pb.boxes = std::move(boxes);
  return pb;
}

std::shared_ptr<Mesh> DaviProps::waterfall(float height) {
  MeshKit k;
  k.box(Props::T(vec3(0.0f, height / 2.0f, 0.0f)), vec3(0.8f, height, 0.08f), WATER);
  // The lighter band's front is at z = 0.08 and the wide sheet's at 0.04, so the two faces do not
  // flicker against each other.
  k.box(Props::T(vec3(0.0f, height / 2.0f, 0.05f)), vec3(0.4f, height, 0.06f), lightened(WATER, 0.25f));
  k.sphere(Props::T(vec3(0.0f, height, -0.4f), 0.0f, vec3(1.6f, 0.8f, 1.0f)), 0.9f, 7, 4, CAVE_ROCK);
  return k.build(_mat());
}

// ---------------------------------------------------------------- city walls

PropBuild DaviProps::wall_segment(float length, float height) {
  // A negative length would turn the wall's faces inside out; it is no wall at all.
  length = std::max(length, 0.0f);
  MeshKit k;
  k.block(vec3(0.0f, height / 2.0f, 0.0f), vec3(length, height, 1.2f), WALL_STONE);
  // A wall shorter than one merlon slot has none (and no slot width to divide by).
  const int n = length >= 1.2f ? propu::whole_steps(length, 1.2) : 0;
  if (n > 0) {
    // Slots are stretched to fill the length exactly. With length 6 and n = 5 a slot is 1.2 and
    // merlons stand at x = -2.4, 0 and 2.4; an odd n puts one at both ends, an even n leaves a gap
    // at the +x end.
    const float slot = length / float(n);
    for (int i = 0; i < n; i += 2) {
      k.block(vec3(-length / 2.0f + (float(i) + 0.5f) * slot, height + 0.3f, 0.0f), vec3(slot, 0.6f, 1.2f),
              darkened(WALL_STONE, 0.06f));
    }
  }
  // Joint lines go on the +z face only, one per 2 units of length. Their heights cycle through
  // 0.3, 1.4 and 2.5 whatever the wall's height.
  const int lines = length >= 2.0f ? propu::whole_steps(length, 2.0) : 0;
  for (int i = 0; i < lines; ++i) {
    k.block(vec3(-length / 2.0f + 1.0f + 2.0f * float(i), 0.3f + 1.1f * float(i % 3), 0.61f),
            vec3(1.8f, 0.04f, 0.02f), darkened(WALL_STONE, 0.15f));
  }
  PropBuild pb;
  pb.mesh = k.build(_mat());
  // The box stops at the wall's top; the merlons are outside it.
  pb.boxes = {cbox(vec3(0.0f, height / 2.0f, 0.0f), vec3(length, height, 1.2f))};
  return pb;
}

PropBuild DaviProps::tower(float size, float height) {
  MeshKit k;
  k.block(vec3(0.0f, height / 2.0f, 0.0f), vec3(size, height, size), darkened(WALL_STONE, 0.03f));
  // Offset 0.38 plus half of 0.24 makes 0.5, so the corner blocks stay flush with the tower's
  // sides at any size.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      k.block(vec3(0.38f * size * sx, height + 0.3f, 0.38f * size * sz), vec3(0.24f * size, 0.6f, 0.24f * size),
              darkened(WALL_STONE, 0.08f));
    }
  }
  PropBuild pb;
  pb.mesh = k.build(_mat());
  pb.boxes = {cbox(vec3(0.0f, height / 2.0f, 0.0f), vec3(size, height, size))};
  return pb;
}

// ---------------------------------------------------------------- the Ark

std::shared_ptr<Mesh> DaviProps::ark_shelter() {
  return Props::canopy(3.4f, 2.6f, 2.4f, rgb(0.62f, 0.5f, 0.36f), rgb(0.84f, 0.74f, 0.54f));
}

std::shared_ptr<Mesh> DaviProps::ark_poles() {
  MeshKit k;
  for (float z : {-0.43f, 0.43f}) {
    // Starting at x = -1.9 with length 3.8, each pole ends at 1.9 and the pair is centred on the
    // origin.
    k.cylinder(Props::TR(vec3(-1.9f, 0.42f, z), ALONG_X), 0.035f, 0.035f, 3.8f, 6,
               darkened(MoisesProps::GOLD, 0.15f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> DaviProps::ezel_stone() {
  Rng rng(20);
  return Props::big_rock(rng, vec3(1.6f, 1.4f, 1.3f));
}

}  // namespace lum
