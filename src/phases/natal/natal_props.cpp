/*
 * Builds the nativity's props out of simple solids: a function fills a MeshKit with coloured
 * boxes, cylinders, spheres or lathed profiles and returns the mesh joined to a material. Most
 * take the shared rigid material through _mat, while the star, the beam and the angel have ones
 * suited to things that shine. Shapes are modelled around a local origin, and the caller turns and
 * places them. The fountain and the Temple also return collider boxes written by hand beside the
 * drawn shapes, so a change to one has to be carried over to the other.
 */
#include "phases/natal/natal_props.h"

#include <cmath>

#include "world/mesh_kit.h"
#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using propu::ALONG_Z;
using propu::cbox;
using propu::U;

std::shared_ptr<Material> NatalProps::_mat() { return Props::rigid_material(); }

// ---------------------------------------------------------------- stable and house

std::shared_ptr<Mesh> NatalProps::manger() {
  MeshKit k;
  for (float sx : {-1.0f, 1.0f}) {
    for (float z : {-0.62f, 0.62f}) {
      // Offset and tilt are both multiplied by sx, which mirrors the legs: their feet spread
      // outward and their tops lean in under the trough.
      k.box(Props::TR(vec3(0.2f * sx, 0.3f, z), vec3(0.0f, 0.0f, 14.0f * sx)), vec3(0.08f, 0.66f, 0.08f),
            darkened(WOOD, 0.1f));
    }
  }
  for (float sx : {-1.0f, 1.0f}) {
    // The sides tilt the other way from the legs, so the trough widens toward the top.
    k.box(Props::TR(vec3(0.3f * sx, 0.68f, 0.0f), vec3(0.0f, 0.0f, -22.0f * sx)), vec3(0.04f, 0.34f, 1.5f), WOOD);
  }
  k.block(vec3(0.0f, 0.54f, 0.0f), vec3(0.36f, 0.05f, 1.5f), darkened(WOOD, 0.05f));
  for (float z : {-0.74f, 0.74f}) k.block(vec3(0.0f, 0.66f, z), vec3(0.64f, 0.3f, 0.05f), lightened(WOOD, 0.05f));
  // A fixed seed, so the manger has the same straw whenever it is built.
  Rng rng(5);
  for (int i = 0; i < 9; ++i) {
    // The draws are named one by one to fix their order, and vary() takes from the same generator
    // after them. The tufts are squashed to about 0.04 in half height, so they read as a bed and
    // not as balls.
    const float x = U(rng, -0.16f, 0.16f);
    const float z = U(rng, -0.6f, 0.6f);
    const float yaw = U(rng, 0.0f, 360.0f);
    const Color c = Props::vary(STRAW, rng, 0.08f);
    k.sphere(Props::T(vec3(x, 0.72f, z), yaw, vec3(1.6f, 0.35f, 1.2f)), 0.12f, 6, 3, c);
  }
  return k.build(_mat());
}

// Lies along z with the head toward +z, centred near the origin so that it can be set straight
// onto the manger's straw.
std::shared_ptr<Mesh> NatalProps::baby() {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.08f, -0.04f), 0.0f, vec3(0.75f, 0.6f, 1.5f)), 0.13f, 8, 5, CLOTH);
  for (int i = 0; i < 3; ++i) {
    // The swaddling bands follow the body's bulge: radius 0.085, 0.1 and 0.085 for i = 0, 1 and 2.
    const float r = 0.1f - 0.015f * float(std::abs(i - 1));
    k.cylinder(Props::TR(vec3(0.0f, 0.08f, -0.16f + 0.1f * float(i)), ALONG_Z), r, r, 0.025f, 8,
               rgb(0.86f, 0.8f, 0.66f));
  }
  k.sphere(Props::T(vec3(0.0f, 0.1f, 0.17f)), 0.075f, 7, 5, SKIN);
  // The hood is a little larger than the head and shifted up and back, so the face stays uncovered
  // in front.
  k.sphere(Props::T(vec3(0.0f, 0.13f, 0.15f), 0.0f, vec3(1.1f, 0.7f, 1.0f)), 0.078f, 7, 4, darkened(CLOTH, 0.04f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::cradle() {
  MeshKit k;
  k.block(vec3(0.0f, 0.32f, 0.0f), vec3(0.5f, 0.06f, 0.9f), lightened(WOOD, 0.1f));
  for (float sx : {-1.0f, 1.0f}) k.block(vec3(0.25f * sx, 0.44f, 0.0f), vec3(0.04f, 0.24f, 0.9f), WOOD);
  for (float z : {-0.45f, 0.45f}) {
    k.block(vec3(0.0f, 0.46f, z), vec3(0.54f, 0.3f, 0.04f), darkened(WOOD, 0.05f));
    // The foot bars rest on the ground and the legs reach down to them, so the cradle stands
    // rather than hovering 0.11 m above the floor.
    k.box(Props::T(vec3(0.0f, 0.03f, z)), vec3(0.7f, 0.06f, 0.06f), darkened(WOOD, 0.15f));
    for (float x : {-0.2f, 0.2f}) k.block(vec3(x, 0.19f, z), vec3(0.04f, 0.26f, 0.04f), darkened(WOOD, 0.1f));
  }
  // The bedding spans 0.345 to 0.395 and the bottom board ends at 0.35. The small overlap keeps
  // the two from meeting in one plane.
  k.block(vec3(0.0f, 0.37f, 0.0f), vec3(0.44f, 0.05f, 0.8f), darkened(CLOTH, 0.05f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::oil_lamp() {
  MeshKit k;
  // cylinder() grows from its transform's origin, not around it, so this stand runs from the
  // ground to 0.5 and the bowl belongs just above that.
  k.cylinder(Props::T(vec3(0.0f)), 0.32f, 0.3f, 0.5f, 8, Props::STONE_DARK);
  k.sphere(Props::T(vec3(0.0f, 0.55f, 0.0f), 0.0f, vec3(1.0f, 0.45f, 1.3f)), 0.09f, 8, 4, CLAY);
  // The spout points along +z from 0.1 to 0.18. The cave scene places its flame by these numbers,
  // so moving the spout means moving the flame.
  k.cylinder(Props::TR(vec3(0.0f, 0.56f, 0.1f), ALONG_Z), 0.025f, 0.02f, 0.08f, 6, darkened(CLAY, 0.1f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::sleeping_mat() {
  MeshKit k;
  k.block(vec3(0.0f, 0.04f, 0.0f), vec3(0.9f, 0.08f, 2.0f), rgb(0.78f, 0.66f, 0.44f));
  k.sphere(Props::T(vec3(0.0f, 0.12f, -0.8f), 0.0f, vec3(1.6f, 0.5f, 0.8f)), 0.2f, 7, 4, darkened(CLOTH, 0.06f));
  // The blanket is 0.04 wider than the mat, so it hangs over both edges, and its tilt of 2 degrees
  // keeps it from lying parallel to the mat's top.
  k.box(Props::TR(vec3(0.0f, 0.1f, 0.25f), vec3(2.0f, 0.0f, 0.0f)), vec3(0.94f, 0.05f, 1.2f), rgb(0.56f, 0.3f, 0.24f));
  return k.build(_mat());
}

// ---------------------------------------------------------------- loads

std::shared_ptr<Mesh> NatalProps::straw() {
  MeshKit k;
  // The bale rests on the ground, as its axis is one radius up, and runs from z = 0 to 0.8: the
  // origin is at one end, so turning it swings the bale around that end.
  k.cylinder(Props::TR(vec3(0.0f, 0.2f, 0.0f), ALONG_Z), 0.2f, 0.2f, 0.8f, 8, STRAW);
  // The band starts a few millimetres out so its end disc does not share the bale's plane (the
  // two discs would flicker through each other).
  k.cylinder(Props::TR(vec3(0.0f, 0.2f, -0.005f), ALONG_Z), 0.21f, 0.21f, 0.06f, 8, darkened(STRAW, 0.25f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::firewood() {
  MeshKit k;
  // i % 3 picks the column and i / 3 the layer. The last log (i = 4) is in column 1 of layer 1: x
  // = 0, y = 0.21, fanned by 36 degrees.
  for (int i = 0; i < 5; ++i) {
    // Laid along +z, then fanned by 9 degrees a log: three below, two above.
    k.cylinder(Props::TR(vec3(-0.16f + 0.16f * float(i % 3), 0.08f + 0.13f * float(i / 3), 0.0f),
                         vec3(90.0f, 9.0f * float(i), 0.0f)),
               0.06f, 0.06f, 0.9f, 6, lightened(Props::TRUNK, 0.04f * float(i)));
  }
  // Out of the first log's end plane, like the bale's band.
  k.cylinder(Props::TR(vec3(0.0f, 0.12f, -0.005f), ALONG_Z), 0.2f, 0.2f, 0.05f, 8, rgb(0.56f, 0.42f, 0.26f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::planks() {
  MeshKit k;
  // The planks are 0.06 thick and rise by 0.07, so their faces never share a plane. They are
  // turned by -6, 0 and 6 degrees to look loosely stacked.
  for (int i = 0; i < 3; ++i) {
    k.block(vec3(0.0f, 0.04f + 0.07f * float(i), 0.0f), vec3(0.28f, 0.06f, 1.5f),
            lightened(Props::WOOD, 0.12f + 0.03f * float(i)), 6.0f * float(i - 1));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::folded_cloak() {
  MeshKit k;
  k.block(vec3(0.0f, 0.06f, 0.0f), vec3(0.5f, 0.12f, 0.4f), rgb(0.56f, 0.42f, 0.26f));
  // Smaller than the lower fold by 0.04 each way, which leaves a rim of 0.02 showing all round.
  k.block(vec3(0.0f, 0.14f, 0.0f), vec3(0.46f, 0.04f, 0.36f), rgb(0.62f, 0.48f, 0.3f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::toolbox() {
  MeshKit k;
  k.block(vec3(0.0f, 0.12f, 0.0f), vec3(0.6f, 0.24f, 0.3f), Props::WOOD);
  // The post starts at the box's top, 0.24, and ends at 0.48, where the crossbar of the handle
  // sits.
  k.box(Props::T(vec3(0.0f, 0.36f, 0.0f)), vec3(0.04f, 0.24f, 0.04f), Props::WOOD_DARK);
  k.block(vec3(0.0f, 0.46f, 0.0f), vec3(0.5f, 0.04f, 0.04f), Props::WOOD_DARK);
  // The metal tool reaches from 0.23 to 0.37, so its lower end is sunk 0.01 into the box.
  k.block(vec3(0.1f, 0.3f, 0.06f), vec3(0.05f, 0.14f, 0.05f), rgb(0.5f, 0.5f, 0.54f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NatalProps::bundle() { return CommonProps::tent_bundle(); }

// ---------------------------------------------------------------- signs in the sky

std::shared_ptr<Mesh> NatalProps::star() {
  const Color core = rgb(1.0f, 0.98f, 0.86f);
  const Color ray = rgb(1.0f, 0.9f, 0.6f);
  MeshKit k;
  // Each ray is one triangle from a base of width 2w at the centre out to its tip.
  auto add_ray = [&](const vec3& tip, float w, const Color& c) {
    // side is at right angles to the ray within the xy plane. For the tip (0, 3.2, 0) and w = 0.32
    // it is (-0.32, 0, 0). A tip at the centre would have no direction to normalize.
    const vec3 side = w * glm::normalize(vec3(-tip.y, tip.x, 0.0f));
    // Giving the tip twice closes the quad into a triangle.
    k.quad(Transform3D(), side, tip, tip, -side, vec3(0.0f, 0.0f, 1.0f), c);
  };
  // The upright rays differ in length, 3.2 above and 2.2 below, so the star is not symmetric about
  // its centre.
  add_ray(vec3(0.0f, 3.2f, 0.0f), 0.32f, ray);
  add_ray(vec3(0.0f, -2.2f, 0.0f), 0.32f, ray);
  add_ray(vec3(2.0f, 0.0f, 0.0f), 0.3f, ray);
  add_ray(vec3(-2.0f, 0.0f, 0.0f), 0.3f, ray);
  for (int i = 0; i < 4; ++i) {
    // Four short rays of length 1 on the diagonals, at 45, 135, 225 and 315 degrees.
    const float a = float(PI) / 4.0f + float(i) * float(PI) / 2.0f;
    add_ray(vec3(std::cos(a), std::sin(a), 0.0f), 0.18f, darkened(ray, 0.05f));
  }
  // The core is flattened to a fifth of its depth, and its radius of 0.45 covers the places where
  // the rays' bases cross.
  k.sphere(Props::T(vec3(0.0f), 0.0f, vec3(1.0f, 1.0f, 0.2f)), 0.45f, 10, 6, core);
  return k.build(star_material());
}

std::shared_ptr<Material> NatalProps::star_material() {
  // Created on the first call and shared afterwards: a change made through the returned pointer
  // would show on every star.
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->unshaded = true;
    mat->use_vertex_color = true;
    mat->vertex_color_srgb = true;
    // With culling off the flat rays show whichever way their triangles wind; the billboard
    // setting turns the star's xy plane to the camera.
    mat->cull = CullMode::Disabled;
    mat->billboard = true;
    mat->depth_test = true;
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> NatalProps::_beam_material() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->unshaded = true;
    mat->use_vertex_color = true;
    // Additive light can only brighten what lies behind it. Without depth writes the beam does not
    // hide transparent things drawn after it, and with culling off its far side shows through as
    // well.
    mat->blend = BlendMode::Additive;
    mat->cull = CullMode::Disabled;
    mat->depth_write = false;
    return mat;
  }();
  return m;
}

std::shared_ptr<Mesh> NatalProps::beam(float height) {
  MeshKit k;
  // Starting at -height puts the narrow top at the origin, so the beam hangs from wherever it is
  // placed: with height 40 it reaches from y = -40, radius 2.2, up to 0, radius 0.25. The low
  // alpha of 0.16 keeps it faint.
  k.cylinder(Props::T(vec3(0.0f, -height, 0.0f)), 2.2f, 0.25f, height, 10, Color(1.0f, 0.92f, 0.65f, 0.16f), false);
  return k.build(_beam_material());
}

// Stands on its origin in a robe 1.45 high. The wings lie on the -z side and the arms on the +z
// side, so the front is +z before the caller turns it.
std::shared_ptr<Mesh> NatalProps::angel() {
  const Color robe = rgb(1.0f, 0.98f, 0.92f);
  const Color wing = rgb(0.96f, 0.95f, 1.0f);
  const Color gold = rgb(1.0f, 0.86f, 0.45f);
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f)), 0.42f, 0.2f, 1.45f, 10, robe);
  k.sphere(Props::T(vec3(0.0f, 1.48f, 0.0f), 0.0f, vec3(1.0f, 1.2f, 0.85f)), 0.22f, 8, 5, darkened(robe, 0.03f));
  k.sphere(Props::T(vec3(0.0f, 1.82f, 0.0f)), 0.17f, 8, 6, rgb(1.0f, 0.88f, 0.76f));
  // The hair is as wide as the head's ball but sits higher and slightly back, leaving the face
  // clear toward +z.
  k.sphere(Props::T(vec3(0.0f, 1.9f, -0.04f), 0.0f, vec3(1.05f, 0.9f, 1.05f)), 0.17f, 8, 5, rgb(1.0f, 0.86f, 0.52f));
  k.cylinder(Props::T(vec3(0.0f, 2.1f, 0.0f)), 0.2f, 0.2f, 0.03f, 12, gold, false);
  // sx mirrors wings and arms: it flips the x offset together with the turns about y and z, while
  // the turn about x stays equal on both sides.
  for (float sx : {-1.0f, 1.0f}) {
    k.sphere(Props::TR(vec3(0.42f * sx, 1.38f, -0.2f), vec3(0.0f, -25.0f * sx, -28.0f * sx), vec3(0.6f, 2.2f, 0.16f)),
             0.4f, 8, 5, wing);
    k.sphere(Props::TR(vec3(0.6f * sx, 1.05f, -0.26f), vec3(0.0f, -25.0f * sx, -12.0f * sx), vec3(0.45f, 1.6f, 0.12f)),
             0.4f, 7, 4, darkened(wing, 0.03f));
    k.box(Props::TR(vec3(0.2f * sx, 1.3f, 0.12f), vec3(-30.0f, 0.0f, 20.0f * sx)), vec3(0.1f, 0.42f, 0.1f), robe);
  }
  // The glowing material stands in place of _mat() here, as the choir appears against a night sky.
  return k.build(Props::glow_material());
}

// ---------------------------------------------------------------- gifts

std::shared_ptr<Mesh> NatalProps::gift(int i) {
  MeshKit k;
  // The index selects gold, incense or myrrh, in the order the magi are listed. Any other value
  // adds no shape at all.
  switch (i) {
    case 0:
      k.block(vec3(0.0f, 0.12f, 0.0f), vec3(0.42f, 0.24f, 0.3f), rgb(0.46f, 0.26f, 0.16f));
      k.block(vec3(0.0f, 0.28f, 0.0f), vec3(0.44f, 0.08f, 0.32f), GOLD);
      for (float sx : {-1.0f, 1.0f}) k.block(vec3(0.16f * sx, 0.14f, 0.16f), vec3(0.05f, 0.26f, 0.02f), GOLD);
      for (int j = 0; j < 4; ++j) {
        // The coins' centres lie at 0.34 and the lid ends at 0.32, so they stick out like a heap
        // on top.
        k.sphere(Props::T(vec3(-0.12f + 0.08f * float(j), 0.34f, 0.0f)), 0.04f, 5, 3, lightened(GOLD, 0.15f));
      }
      break;
    case 1:
      // The profile is a list of radius and height pairs from the bottom up. Starting and ending
      // at radius 0 closes the vessel below and above.
      k.lathe(Props::T(vec3(0.0f)),
              {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.06f, 0.1f}, {0.15f, 0.2f}, {0.14f, 0.3f}, {0.0f, 0.32f}}, 10, BRONZE);
      k.sphere(Props::T(vec3(0.0f, 0.36f, 0.0f)), 0.05f, 6, 3, GOLD);
      break;
    case 2:
      k.lathe(Props::T(vec3(0.0f)),
              {{0.0f, 0.0f},
               {0.09f, 0.0f},
               {0.12f, 0.12f},
               {0.1f, 0.26f},
               {0.04f, 0.32f},
               {0.05f, 0.38f},
               {0.0f, 0.38f}},
              10, rgb(0.94f, 0.92f, 0.86f));
      // Sits on the jar's rim at 0.38 and has the rim's radius of 0.05.
      k.cylinder(Props::T(vec3(0.0f, 0.38f, 0.0f)), 0.05f, 0.05f, 0.04f, 8, GOLD);
      break;
    default:
      break;
  }
  return k.build(_mat());
}

// ---------------------------------------------------------------- town

std::shared_ptr<Mesh> NatalProps::dove_stall() {
  MeshKit k;
  // The counter's top is at 0.74, the height from which the cages below are built; change both
  // together.
  k.block(vec3(0.0f, 0.7f, 0.0f), vec3(2.2f, 0.08f, 0.9f), Props::WOOD);
  for (float sx : {-1.0f, 1.0f}) {
    for (float z : {-0.38f, 0.38f}) k.block(vec3(1.0f * sx, 0.35f, z), vec3(0.08f, 0.7f, 0.08f), Props::WOOD_DARK);
  }
  const Color wicker = rgb(0.72f, 0.58f, 0.36f);
  for (int i = 0; i < 3; ++i) {
    const vec3 o(-0.7f + 0.7f * float(i), 0.74f, 0.0f);
    k.cylinder(Props::T(o), 0.28f, 0.28f, 0.04f, 10, wicker);
    k.cylinder(Props::T(o + vec3(0.0f, 0.5f, 0.0f)), 0.28f, 0.06f, 0.12f, 10, wicker);
    // Eight bars, 45 degrees apart. Their radius of 0.27 keeps them just inside the floor and the
    // lid, both 0.28 wide.
    for (int b = 0; b < 8; ++b) {
      const float a = float(TAU) * float(b) / 8.0f;
      k.box(Props::T(o + vec3(0.27f * std::cos(a), 0.26f, 0.27f * std::sin(a))), vec3(0.02f, 0.5f, 0.02f),
            darkened(wicker, 0.1f));
    }
    // Two doves to a cage, body and head apiece, side by side and looking toward +z.
    for (float sx : {-1.0f, 1.0f}) {
      k.sphere(Props::T(o + vec3(0.09f * sx, 0.12f, 0.0f), 0.0f, vec3(0.8f, 0.8f, 1.3f)), 0.07f, 6, 4,
               rgb(0.82f, 0.78f, 0.74f));
      k.sphere(Props::T(o + vec3(0.09f * sx, 0.2f, 0.07f)), 0.04f, 5, 3, rgb(0.78f, 0.74f, 0.7f));
    }
  }
  return k.build(_mat());
}

PropBuild NatalProps::fountain() {
  MeshKit k;
  k.block(vec3(0.0f, 0.3f, 0.0f), vec3(2.4f, 0.6f, 1.4f), Props::STONE);
  // The water's surface stands a centimetre above the basin's rim: level with it, the two would
  // flicker through each other.
  k.block(vec3(0.0f, 0.59f, 0.0f), vec3(2.0f, 0.04f, 1.0f), rgb(0.4f, 0.62f, 0.74f));
  k.block(vec3(0.0f, 1.1f, -0.8f), vec3(2.6f, 2.2f, 0.4f), mixed(Props::STONE_DARK, Props::STONE, 0.5f));
  k.cylinder(Props::TR(vec3(0.0f, 1.3f, -0.55f), ALONG_Z), 0.05f, 0.05f, 0.3f, 6, BRONZE);
  // The falling water runs from the spout's height of 1.3 down to the basin's rim at 0.6.
  k.box(Props::T(vec3(0.0f, 0.95f, -0.42f)), vec3(0.05f, 0.7f, 0.05f), rgb(0.6f, 0.8f, 0.92f));
  PropBuild pb;
  pb.mesh = k.build(_mat());
  // The first box is larger than the drawn basin, 0.8 high instead of 0.6 and wider all round,
  // which holds walkers a little away from it. The second matches the back wall.
  pb.boxes = {cbox(vec3(0.0f, 0.4f, -0.1f), vec3(2.6f, 0.8f, 1.8f)), cbox(vec3(0.0f, 1.1f, -0.8f), vec3(2.6f, 2.2f, 0.4f))};
  return pb;
}

std::shared_ptr<Mesh> NatalProps::stone_bench() {
  MeshKit k;
  k.block(vec3(0.0f, 0.38f, 0.0f), vec3(1.6f, 0.12f, 0.5f), Props::STONE);
  for (float x : {-0.6f, 0.6f}) k.block(vec3(x, 0.16f, 0.0f), vec3(0.2f, 0.32f, 0.4f), Props::STONE_DARK);
  return k.build(_mat());
}

// ---------------------------------------------------------------- the Temple

PropBuild NatalProps::temple() {
  MeshKit k;
  // 1. Podium and court floor.
  // The podium's drawn top sits a centimetre under the court floor's, so the two tops do not
  // flicker through each other; its collider keeps the full height.
  k.block(vec3(0.0f, -1.005f, 0.0f), vec3(24.6f, 3.99f, 28.6f), TEMPLE_DARK);
  // The floor's top is at y = 1.0, the level from which columns, walls, sanctuary, altar and laver
  // are built up. The front is +z.
  k.block(vec3(0.0f, 0.95f, 0.0f), vec3(24.0f, 0.1f, 28.0f), darkened(TEMPLE_STONE, 0.04f));
  // 2. Front steps, all reaching down to -1.2.
  for (int s = 0; s < 4; ++s) {
    // y is the top of the step: 0.75, 0.5, 0.25 and 0. Centre and height are derived from it, so
    // for y = 0.5 the block is 1.7 high around -0.35 and spans -1.2 to 0.5. The depth of 0.62
    // against a spacing of 0.6 lets neighbours overlap.
    const float y = 0.75f - 0.25f * float(s);
    k.block(vec3(0.0f, y / 2.0f - 0.6f, 14.6f + 0.6f * float(s)), vec3(9.0f, y + 1.2f, 0.62f),
            lightened(TEMPLE_DARK, 0.04f * float(s)));
  }
  // 3. Colonnades, outer walls and portico roofs.
  for (float sx : {-1.0f, 1.0f}) {
    // Seven columns a side, from z = -12 to 12. Their parts stack without gaps: base 1.0 to 1.3,
    // shaft to 5.9, capital to 6.2, where the roof begins.
    for (int i = 0; i < 7; ++i) {
      const float x = 10.7f * sx;
      const float z = -12.0f + 4.0f * float(i);
      k.cylinder(Props::T(vec3(x, 1.0f, z)), 0.42f, 0.42f, 0.3f, 10, TEMPLE_DARK);
      k.cylinder(Props::T(vec3(x, 1.3f, z)), 0.32f, 0.3f, 4.6f, 10, TEMPLE_STONE);
      k.block(vec3(x, 6.05f, z), vec3(0.9f, 0.3f, 0.9f), TEMPLE_DARK);
    }
    k.block(vec3(11.8f * sx, 3.6f, 0.0f), vec3(0.5f, 5.2f, 28.0f), darkened(TEMPLE_STONE, 0.06f));
    k.block(vec3(11.2f * sx, 6.4f, 0.0f), vec3(2.0f, 0.4f, 28.2f), TEMPLE_STONE);
    k.block(vec3(11.2f * sx, 6.66f, 0.0f), vec3(2.1f, 0.14f, 28.3f), darkened(GOLD, 0.15f));
  }
  // 4. The sanctuary.
  k.block(vec3(0.0f, 7.0f, -9.0f), vec3(8.0f, 12.0f, 9.0f), TEMPLE_STONE);
  k.block(vec3(0.0f, 13.15f, -9.0f), vec3(8.4f, 0.3f, 9.4f), GOLD);
  // The facade is wider and taller than the sanctuary behind it, rising from the floor to 16.0,
  // and its back meets the sanctuary's front at z = -4.5.
  k.block(vec3(0.0f, 8.5f, -4.1f), vec3(11.0f, 15.0f, 0.8f), lightened(TEMPLE_STONE, 0.03f));
  k.block(vec3(0.0f, 16.1f, -4.1f), vec3(11.4f, 0.3f, 1.0f), GOLD);
  for (int j = 0; j < 9; ++j) k.block(vec3(-5.0f + 1.25f * float(j), 16.45f, -4.1f), vec3(0.3f, 0.4f, 0.3f), GOLD);
  // The veil's face is at z = -3.65 and the facade's at -3.7, so it stands 0.05 proud of the wall
  // and stays visible.
  k.block(vec3(0.0f, 4.6f, -3.68f), vec3(3.2f, 7.2f, 0.06f), VEIL);
  k.block(vec3(0.0f, 8.4f, -3.64f), vec3(3.8f, 0.4f, 0.1f), GOLD);
  for (float sx : {-1.0f, 1.0f}) {
    k.cylinder(Props::T(vec3(2.4f * sx, 1.0f, -3.2f)), 0.36f, 0.34f, 7.2f, 10, BRONZE);
    k.sphere(Props::T(vec3(2.4f * sx, 8.4f, -3.2f)), 0.5f, 8, 5, lightened(BRONZE, 0.1f));
  }
  for (int st = 0; st < 3; ++st) {
    k.block(vec3(0.0f, 1.1f + 0.2f * float(st), -2.2f - 0.4f * float(st)), vec3(6.0f, 0.2f, 0.4f),
            darkened(TEMPLE_STONE, 0.02f * float(st)));
  }
  // 5. The altar of burnt offering with its ramp descending toward +z.
  k.block(vec3(0.0f, 1.9f, 2.0f), vec3(3.4f, 1.8f, 3.4f), Props::STONE);
  // Lies on the altar's top at 2.8 and is smaller than it, leaving a stone border where the four
  // horns stand.
  k.block(vec3(0.0f, 2.84f, 2.0f), vec3(3.0f, 0.08f, 3.0f), rgb(0.36f, 0.3f, 0.26f));
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      k.block(vec3(1.5f * sx, 2.95f, 2.0f + 1.5f * sz), vec3(0.32f, 0.3f, 0.32f), lightened(Props::STONE, 0.05f));
    }
  }
  // The slope of 1.8 in height over 2.6 in length gives about 34.7 degrees; 57.3 turns radians
  // into degrees. A positive turn about x lowers the +z end.
  const float alpha = std::atan2(1.8f, 2.6f) * 57.3f;
  k.box(Props::TR(vec3(0.0f, 1.6f, 4.9f), vec3(alpha, 0.0f, 0.0f)), vec3(1.4f, 0.16f, 3.1f),
        darkened(Props::STONE, 0.05f));
  // 6. The laver.
  k.cylinder(Props::T(vec3(-5.0f, 1.0f, 2.0f)), 0.5f, 0.4f, 0.6f, 10, darkened(BRONZE, 0.1f));
  // The basin widens from 0.9 to 1.3 and rests on the pedestal, which ends at 1.6.
  k.cylinder(Props::T(vec3(-5.0f, 1.6f, 2.0f)), 0.9f, 1.3f, 0.7f, 12, BRONZE);
  // Just above the basin's closed top (at 2.3), not in its plane.
  k.cylinder(Props::T(vec3(-5.0f, 2.29f, 2.0f)), 1.15f, 1.15f, 0.02f, 12, rgb(0.45f, 0.66f, 0.78f));

  PropBuild t;
  t.mesh = k.build(_mat());
  // Named measures for code that places things in the court. They repeat numbers used above, the
  // floor's height and half sizes and the centres of altar and sanctuary, and do not follow by
  // themselves when the blocks are moved.
  t.values = {{"top", 1.0f}, {"half_x", 12.0f}, {"half_z", 14.0f}, {"altar_z", 2.0f}, {"sanctuary_z", -9.0f}};
  t.points["half"] = vec3(12.0f, 0.0f, 14.0f);
  t.boxes.push_back(cbox(vec3(0.0f, -1.0f, 0.0f), vec3(24.6f, 4.0f, 28.6f)));
  // The ramp over the steps, lowest at its +z end: from the court's edge at 1.0 down to the ground.
  const float ramp_len = std::sqrt(2.6f * 2.6f + 1.0f);
  const float ramp_tilt = rad_to_deg(std::atan2(1.0f, 2.6f));
  // The centre lies below the slope by half the box's thickness: the walking surface starts near y
  // = 1.0 at z = 14.3, the podium's edge, and ends near 0 at z = 16.9. Walkers glide over the
  // drawn steps, which have no boxes of their own.
  t.boxes.push_back(cbox(vec3(0.0f, 0.38f, 15.6f), vec3(9.0f, 0.24f, ramp_len), ramp_tilt));
  for (float sx : {-1.0f, 1.0f}) {
    for (int i = 0; i < 7; ++i) {
      // Square boxes of 0.7 stand in for the round columns, at the same positions as in the
      // drawing loop.
      t.boxes.push_back(cbox(vec3(10.7f * sx, 3.5f, -12.0f + 4.0f * float(i)), vec3(0.7f, 5.0f, 0.7f)));
    }
    t.boxes.push_back(cbox(vec3(11.8f * sx, 3.6f, 0.0f), vec3(0.5f, 5.2f, 28.0f)));
  }
  // One box serves sanctuary and facade together. From z = -13.6 to -3.6 it also takes in the
  // veil, so nobody can walk through it.
  t.boxes.push_back(cbox(vec3(0.0f, 7.0f, -8.6f), vec3(11.0f, 12.0f, 10.0f)));
  t.boxes.push_back(cbox(vec3(0.0f, 1.9f, 2.0f), vec3(3.4f, 1.8f, 3.4f)));
  t.boxes.push_back(cbox(vec3(-5.0f, 1.65f, 2.0f), vec3(2.4f, 1.3f, 2.4f)));
  return t;
}

}  // namespace lum
