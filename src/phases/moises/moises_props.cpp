/*
 * Builds the props of Egypt and the wilderness out of simple coloured shapes. Mesh builders fill a
 * local MeshKit and bake it with the shared material from _mat(), while a few helpers add to a
 * caller's kit or return an unbaked one, so that several shapes end up in one mesh. Buildings that
 * block movement come back as a PropBuild, whose collider boxes use the same local space as the
 * mesh, so one transform must place both. Random variation comes from the caller's Rng, whose
 * stream each call advances, or from a fixed seed inside the builder. Nothing is kept between
 * calls.
 */
#include "phases/moises/moises_props.h"

#include <cmath>

#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using propu::ALONG_NEG_X;
using propu::ALONG_X;
using propu::ALONG_Z;
using propu::cbox;
using propu::U;

namespace {

// A four-sided cylinder takes the distance to its corners, while _frustum is given half the width
// of a face. A half width of 2.6 therefore becomes a radius of about 3.68.
constexpr float SQRT2 = 1.4142f;

}  // namespace

std::shared_ptr<Material> MoisesProps::_mat() { return Props::rigid_material(); }

// ---------------------------------------------------------------- Egypt

void MoisesProps::_frustum(MeshKit& k, const vec3& pos, float half0, float half1, float h, const Color& c,
                           float rot) {
  // Four sides put their corners on the axes; the extra 45 degrees turns the faces onto them.
  k.cylinder(Props::T(pos, 45.0f + rot), half0 * SQRT2, half1 * SQRT2, h, 4, c);
}

// The hall lies toward -z and the gateway at z 10, facing +z. Boxes cover the walls, columns and
// pylons only; the platform, roof, lintel, obelisks and flagpoles have none here, so a caller must
// supply whatever footing it needs.
PropBuild MoisesProps::palace() {
  MeshKit k;
  std::vector<ColliderBox> boxes;
  // Platform, its top at 0.1.
  k.block(vec3(0.0f, -0.7f, -1.0f), vec3(24.0f, 1.6f, 22.0f), SANDSTONE_DARK);
  // Hall walls.
  k.block(vec3(0.0f, 3.4f, -9.0f), vec3(20.0f, 6.8f, 1.0f), SANDSTONE);
  // Collider boxes repeat the centre and size of the block they stand for, so a wall that is moved
  // or resized needs both lines changed.
  boxes.push_back(cbox(vec3(0.0f, 3.4f, -9.0f), vec3(20.0f, 6.8f, 1.0f)));
  for (float sx : {-1.0f, 1.0f}) {
    k.block(vec3(9.5f * sx, 3.4f, -3.0f), vec3(1.0f, 6.8f, 12.0f), SANDSTONE);
    boxes.push_back(cbox(vec3(9.5f * sx, 3.4f, -3.0f), vec3(1.0f, 6.8f, 12.0f)));
    // The wall's outer face is at x 10.0 and the band reaches 10.01. That slight step keeps the
    // two surfaces from sharing a plane and flickering.
    k.block(vec3(9.98f * sx, 5.8f, -3.0f), vec3(0.06f, 0.35f, 12.0f), PAINT_BLUE);
    k.block(vec3(9.98f * sx, 5.3f, -3.0f), vec3(0.06f, 0.2f, 12.0f), PAINT_RED);
  }
  // Roof and its front trim.
  k.block(vec3(0.0f, 7.0f, -3.0f), vec3(20.6f, 0.5f, 13.2f), SANDSTONE_DARK);
  k.block(vec3(0.0f, 6.55f, 3.62f), vec3(20.6f, 0.4f, 0.08f), PAINT_BLUE);
  // Colonnade: the front row first.
  for (float z : {3.0f, -2.0f}) {
    for (int i = 0; i < 6; ++i) {
      // Columns stand at x -7.5 to 7.5, 3 apart, with none at 0, so the middle gap lines up with
      // the throne. With boxes 0.9 wide, 2.1 stays free between neighbours.
      const float x = -7.5f + 3.0f * float(i);
      k.cylinder(Props::T(vec3(x, 0.1f, z)), 0.62f, 0.62f, 0.3f, 10, SANDSTONE_DARK);
      // Cylinders grow upward from their given position, so the parts stack: base 0.1 to 0.4,
      // shaft to 5.8, capital to 6.6. The square cap ends at 6.8, slightly inside the roof that
      // starts at 6.75.
      k.cylinder(Props::T(vec3(x, 0.4f, z)), 0.48f, 0.42f, 5.4f, 10, SANDSTONE);
      k.cylinder(Props::T(vec3(x, 5.8f, z)), 0.42f, 0.7f, 0.8f, 10, rgb(0.36f, 0.56f, 0.42f));
      k.block(vec3(x, 6.65f, z), vec3(1.4f, 0.3f, 1.4f), SANDSTONE_DARK);
      boxes.push_back(cbox(vec3(x, 3.0f, z), vec3(0.9f, 6.0f, 0.9f)));
    }
  }
  // Throne: the dais has no box of its own (the places add it).
  k.block(vec3(0.0f, 0.3f, -6.6f), vec3(4.0f, 0.5f, 2.6f), SANDSTONE_DARK);
  // The seat runs from 0.55 to 1.35 and so rests on the dais, whose top is at 0.55. A change in
  // dais height must be carried to the throne parts.
  k.block(vec3(0.0f, 0.95f, -7.0f), vec3(1.3f, 0.8f, 1.0f), GOLD);
  k.block(vec3(0.0f, 1.8f, -7.45f), vec3(1.3f, 1.6f, 0.18f), GOLD);
  for (float sx : {-1.0f, 1.0f}) {
    k.block(vec3(0.6f * sx, 1.45f, -7.0f), vec3(0.14f, 0.4f, 0.9f), darkened(GOLD, 0.1f));
  }
  k.block(vec3(0.0f, 0.56f, -5.2f), vec3(5.0f, 0.04f, 3.0f), PAINT_RED);
  // Gateway.
  for (float sx : {-1.0f, 1.0f}) {
    _frustum(k, vec3(5.2f * sx, -0.3f, 10.0f), 2.6f, 1.9f, 9.0f, SANDSTONE);
    // The pylon's face slopes inward; at the band's height (6.0) it stands at z = 10 + 2.11, so the
    // band sits on that face rather than inside the pylon.
    k.block(vec3(5.2f * sx, 6.0f, 12.11f), vec3(3.4f, 0.6f, 0.1f), PAINT_BLUE);
    k.block(vec3(5.2f * sx, 4.0f, 12.25f), vec3(1.6f, 2.4f, 0.1f), mixed(PAINT_RED, SANDSTONE, 0.4f));
    obelisk_into(k, vec3(9.5f * sx, 0.0f, 13.5f), 0.9f);
  }
  // Upright boxes stand in for the sloping pylons: 4.6 wide, between the 5.2 of the foot and the
  // 3.8 of the top. Their inner sides are at x 2.9, leaving a passage 5.8 wide.
  for (float sx : {-1.0f, 1.0f}) boxes.push_back(cbox(vec3(5.2f * sx, 4.0f, 10.0f), vec3(4.6f, 8.0f, 4.6f)));
  k.block(vec3(0.0f, 7.6f, 10.0f), vec3(6.4f, 1.0f, 3.0f), SANDSTONE_DARK);
  k.block(vec3(0.0f, 7.4f, 11.55f), vec3(5.0f, 0.3f, 0.06f), GOLD);
  // Flagpoles.
  for (float x : {-2.4f, 2.4f}) {
    k.cylinder(Props::T(vec3(x, 0.0f, 12.4f)), 0.07f, 0.06f, 10.0f, 6, ACACIA);
    k.block(vec3(x + 0.35f, 9.3f, 12.4f), vec3(0.7f, 0.9f, 0.03f), PAINT_RED);
  }
  PropBuild pb;
  pb.mesh = k.build(_mat());
  pb.boxes = std::move(boxes);
  return pb;
}

// The scale applies to the offsets and sizes but not to pos, which stays in the kit's own units.
// The gold tip starts at 7.6, where the shaft ends, with the same half width of 0.32. Full height
// is 8.3 * s, or 7.47 at 0.9.
void MoisesProps::obelisk_into(MeshKit& k, const vec3& pos, float s) {
  k.block(pos + vec3(0.0f, 0.3f, 0.0f) * s, vec3(1.6f, 0.6f, 1.6f) * s, SANDSTONE_DARK);
  _frustum(k, pos + vec3(0.0f, 0.6f, 0.0f) * s, 0.5f * s, 0.32f * s, 7.0f * s, rgb(0.8f, 0.56f, 0.44f));
  _frustum(k, pos + vec3(0.0f, 7.6f, 0.0f) * s, 0.32f * s, 0.0f, 0.7f * s, GOLD);
}

std::shared_ptr<Mesh> MoisesProps::pyramid(float size) {
  MeshKit k;
  // The base is sunk 2 below the origin so that uneven ground does not show a gap under it. Size
  // 44 gives a height of 28.16 and an apex at 26.16.
  _frustum(k, vec3(0.0f, -2.0f, 0.0f), size / 2.0f, 0.0f, 0.64f * size, SANDSTONE);
  // The cap starts at 0.58 of size above the base and ends at the stone's own apex, 0.64. The
  // stone there is about 0.047 of size in half width, so the cap's 0.05 keeps the gold just
  // outside it. At size 44 that is 2.2 over 2.06.
  _frustum(k, vec3(0.0f, 0.58f * size - 2.0f, 0.0f), 0.05f * size, 0.0f, 0.06f * size, GOLD);
  return k.build(_mat());
}

// Width, depth, height and wall shade are drawn in that order, so each house takes its own
// proportions from the caller's stream. The door side is +z.
PropBuild MoisesProps::hebrew_house(Rng& rng) {
  const float w = U(rng, 4.0f, 5.0f);
  const float d = U(rng, 3.6f, 4.4f);
  const float h = U(rng, 2.4f, 2.8f);
  const Color wall = Props::vary(lightened(MUD, 0.15f), rng, 0.06f);
  MeshKit k;
  // The walls run from -0.4 to h, with the part below zero buried so that a slope does not open a
  // gap under the house.
  k.block(vec3(0.0f, h / 2.0f - 0.2f, 0.0f), vec3(w, h + 0.4f, d), wall);
  k.block(vec3(0.0f, h + 0.05f, 0.0f), vec3(w + 0.3f, 0.16f, d + 0.3f), Props::WOOD_DARK);
  for (int i = 0; i < 5; ++i) {
    // Five strips are spread from -0.45 to 0.45 of the width. A house 4 wide has them at -1.8,
    // -0.9, 0, 0.9 and 1.8.
    const float x = -0.45f * w + 0.9f * w * float(i) / 4.0f;
    k.block(vec3(x, h + 0.22f, 0.0f), vec3(0.3f, 0.2f, d + 0.2f), darkened(STRAW, 0.1f));
  }
  k.block(vec3(0.0f, 0.95f, d / 2.0f + 0.03f), vec3(1.0f, 1.9f, 0.08f), Props::WOOD_DARK);
  k.block(vec3(0.0f, 2.0f, d / 2.0f + 0.06f), vec3(1.4f, 0.16f, 0.14f), Props::WOOD);
  for (float sx : {-1.0f, 1.0f}) {
    k.block(vec3(0.6f * sx, 1.0f, d / 2.0f + 0.06f), vec3(0.14f, 2.0f, 0.12f), Props::WOOD);
  }
  k.block(vec3(0.3f * w, 0.65f * h, d / 2.0f + 0.03f), vec3(0.5f, 0.4f, 0.06f), rgb(0.2f, 0.14f, 0.1f));
  Props::amphora(k, Props::T(vec3(-0.32f * w, 0.0f, d / 2.0f + 0.4f)));
  PropBuild house;
  house.mesh = k.build(_mat());
  house.boxes.push_back(cbox(vec3(0.0f, h / 2.0f, 0.0f), vec3(w, h + 0.4f, d)));
  // The plane of the front wall is handed out because depth is random. A caller needs it to put
  // something on the door, such as door_mark().
  house.values["door_z"] = d / 2.0f;
  return house;
}

std::shared_ptr<Mesh> MoisesProps::door_mark() {
  MeshKit k;
  for (float sx : {-1.0f, 1.0f}) {
    k.box(Props::T(vec3(0.6f * sx, 1.15f, 0.14f)), vec3(0.1f, 0.9f, 0.02f), BLOOD);
  }
  k.box(Props::T(vec3(0.0f, 2.0f, 0.15f)), vec3(0.9f, 0.08f, 0.02f), BLOOD);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::brick_stack(Rng& rng) {
  MeshKit k;
  for (int l = 0; l < 5; ++l) {
    // Odd layers shift by 0.18, half a brick's length, so the joints do not line up from one layer
    // to the next. Five layers reach a height of about 0.84.
    const float o = (l % 2 == 1) ? 0.18f : 0.0f;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 2; ++j) {
        k.block(vec3(-0.6f + 0.4f * float(i) + o, 0.08f + 0.17f * float(l), -0.2f + 0.42f * float(j)),
                vec3(0.36f, 0.15f, 0.38f), Props::vary(BRICK, rng, 0.08f));
      }
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::drying_bricks(Rng& rng) {
  MeshKit k;
  const Color base = lightened(BRICK, 0.12f);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The pitch of 0.48 by 0.52 less the brick size of 0.38 by 0.42 leaves an even gap of 0.1
      // both ways.
      k.block(vec3(-1.2f + 0.48f * float(i), 0.07f, -0.8f + 0.52f * float(j)), vec3(0.38f, 0.14f, 0.42f),
              Props::vary(base, rng, 0.06f));
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::mud_pit() {
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f, -0.1f, 0.0f)), 1.7f, 1.8f, 0.28f, 12, darkened(BRICK, 0.15f));
  // The outer piece is a full cylinder with its top at 0.18, not a ring, so the mud must end
  // higher, at 0.2, to be seen.
  k.cylinder(Props::T(vec3(0.0f)), 1.45f, 1.45f, 0.2f, 12, darkened(MUD, 0.25f));
  k.cylinder(Props::TR(vec3(1.2f, 0.1f, 0.2f), vec3(0.0f, 0.0f, 70.0f)), 0.04f, 0.03f, 1.4f, 5, Props::WOOD);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::straw_pile(Rng& rng) {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.1f, 0.0f), 0.0f, vec3(1.4f, 0.45f, 1.1f)), 0.5f, 8, 4, STRAW);
  const Color straw = darkened(STRAW, 0.1f);
  for (int i = 0; i < 14; ++i) {
    const float th = U(rng) * float(TAU);
    // The stalks start on an ellipse of 0.45 by 0.4, inside the mound's 0.7 by 0.55, so their feet
    // are hidden. They lean outward and end at 0.5, above the mound's top of about 0.33.
    const vec3 foot(0.45f * std::cos(th), 0.05f, 0.4f * std::sin(th));
    CommonProps::_lean(k, foot, foot + vec3(0.2f * std::cos(th), 0.45f, 0.2f * std::sin(th)), 0.012f, 0.008f, straw,
                     3);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::herbs(Rng& rng) {
  MeshKit k;
  for (int i = 0; i < 7; ++i) {
    const float th = float(i) * float(TAU) / 7.0f;
    const vec3 foot(0.18f * std::cos(th), 0.0f, 0.18f * std::sin(th));
    // Stem angles are fixed and only height and shade vary. The two draws sit in separate
    // statements to keep their order, and heights fall between 0.42 and 0.57.
    const float up = 0.42f + 0.15f * U(rng);
    const Color c = lightened(HERB, 0.15f * U(rng));
    CommonProps::_lean(k, foot, foot + vec3(0.22f * std::cos(th), up, 0.22f * std::sin(th)), 0.03f, 0.01f, c, 3);
  }
  k.sphere(Props::T(vec3(0.0f, 0.1f, 0.0f), 0.0f, vec3(1.0f, 0.6f, 1.0f)), 0.16f, 6, 3, darkened(HERB, 0.1f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::seder_table() {
  MeshKit k;
  k.block(vec3(0.0f, 0.42f, 0.0f), vec3(3.2f, 0.1f, 1.2f), Props::WOOD);
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      k.block(vec3(1.4f * sx, 0.2f, 0.45f * sz), vec3(0.1f, 0.4f, 0.1f), Props::WOOD_DARK);
    }
  }
  // The cloth's top is at 0.49, and the plate, herb bowl and cups are set at that height. If the
  // table is raised, they have to follow.
  k.block(vec3(0.0f, 0.48f, 0.0f), vec3(2.9f, 0.02f, 0.9f), LINEN);
  for (int i = 0; i < 4; ++i) {
    k.cylinder(Props::T(vec3(-1.1f + 0.32f * float(i), 0.5f, -0.2f)), 0.14f, 0.14f, 0.03f, 10, BREAD);
  }
  k.lathe(Props::T(vec3(0.3f, 0.49f, 0.05f)), {{0.0f, 0.0f}, {0.32f, 0.02f}, {0.38f, 0.06f}}, 10, CommonProps::CLAY);
  k.sphere(Props::T(vec3(0.3f, 0.6f, 0.05f), 0.0f, vec3(1.4f, 0.7f, 0.9f)), 0.2f, 8, 4, rgb(0.55f, 0.32f, 0.18f));
  k.append(_herb_bowl(), Props::T(vec3(1.0f, 0.49f, -0.2f)));
  for (int i = 0; i < 3; ++i) {
    k.cylinder(Props::T(vec3(-0.8f + 0.6f * float(i), 0.49f, 0.32f)), 0.05f, 0.06f, 0.12f, 7,
               darkened(CommonProps::CLAY, 0.1f));
  }
  return k.build(_mat());
}

// Returns the kit unbaked so that seder_table() can append it, with a transform, and still produce
// a single mesh.
MeshKit MoisesProps::_herb_bowl() {
  MeshKit k;
  k.lathe(Props::T(vec3(0.0f)), {{0.0f, 0.0f}, {0.14f, 0.02f}, {0.17f, 0.08f}}, 8, CommonProps::CLAY);
  for (int i = 0; i < 5; ++i) {
    const float th = float(i) * float(TAU) / 5.0f;
    k.sphere(Props::T(vec3(0.07f * std::cos(th), 0.09f, 0.07f * std::sin(th))), 0.05f, 5, 3, HERB);
  }
  return k;
}

// ---------------------------------------------------------------- Wilderness and Sinai

std::shared_ptr<Mesh> MoisesProps::trough() {
  MeshKit k;
  k.block(vec3(0.0f, 0.2f, 0.0f), vec3(1.8f, 0.4f, 0.7f), Props::STONE);
  k.block(vec3(0.0f, 0.42f, 0.0f), vec3(1.6f, 0.06f, 0.5f), Props::STONE_DARK);
  return k.build(_mat());
}

// The water is a mesh of its own, so the trough can stand dry or full. Its top at 0.455 lies just
// above the dark inset at 0.45. Both meshes share an origin and need the same transform.
std::shared_ptr<Mesh> MoisesProps::trough_water() {
  MeshKit k;
  k.block(vec3(0.0f, 0.44f, 0.0f), vec3(1.5f, 0.03f, 0.42f), rgb(0.35f, 0.62f, 0.78f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::bush() {
  // The fixed seed gives the same bush on each call and leaves the callers' generators untouched.
  Rng rng(3);
  const Color leaf = rgb(0.36f, 0.4f, 0.22f);
  MeshKit k;
  for (int i = 0; i < 9; ++i) {
    const float th = float(i) * float(TAU) / 9.0f;
    const vec3 tip(0.7f * std::cos(th), 1.1f + 0.4f * U(rng), 0.7f * std::sin(th));
    CommonProps::_lean(k, vec3(0.0f), tip, 0.06f, 0.02f, rgb(0.36f, 0.26f, 0.16f), 4);
    const float yaw = U(rng, 0.0f, 360.0f);
    const Color c = lightened(leaf, 0.15f * U(rng));
    // Each branch ends inside its own clump of leaves, as the clump is centred on the tip. The
    // larger sphere added after the loop fills the hollow between them.
    k.sphere(Props::T(tip, yaw, vec3(1.2f, 0.8f, 1.2f)), 0.32f, 6, 4, c);
  }
  k.sphere(Props::T(vec3(0.0f, 0.8f, 0.0f), 0.0f, vec3(1.4f, 0.9f, 1.4f)), 0.5f, 7, 4, leaf);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::staff() {
  MeshKit k;
  // The origin is 0.9 above the foot, so the staff turns about a point partway up its length. The
  // shaft ends at 1.0, where the bent tip begins.
  k.cylinder(Props::T(vec3(0.0f, -0.9f, 0.0f)), 0.03f, 0.025f, 1.9f, 6, Props::WOOD);
  k.cylinder(Props::TR(vec3(0.0f, 1.0f, 0.0f), vec3(0.0f, 0.0f, -50.0f)), 0.025f, 0.02f, 0.22f, 5, Props::WOOD);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::wood_piece() {
  MeshKit k;
  // Laid along x, the cylinder starts at -0.6 and is 1.2 long, which centres the log on the
  // origin.
  k.cylinder(Props::TR(vec3(-0.6f, 0.1f, 0.0f), ALONG_X), 0.08f, 0.06f, 1.2f, 6, Props::TRUNK);
  k.cylinder(Props::TR(vec3(0.1f, 0.12f, 0.0f), vec3(30.0f, 0.0f, -60.0f)), 0.03f, 0.02f, 0.4f, 4, Props::TRUNK);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::manna(Rng& rng) {
  MeshKit k;
  for (int i = 0; i < 22; ++i) {
    const float th = U(rng) * float(TAU);
    // The distance is drawn without a square root, so the flakes gather toward the middle: about
    // half fall within 0.35, which is a quarter of the area.
    const float r = 0.7f * U(rng);
    const float radius = U(rng, 0.04f, 0.07f);
    k.sphere(Props::T(vec3(r * std::cos(th), 0.03f, r * std::sin(th)), 0.0f, vec3(1.0f, 0.4f, 1.0f)), radius, 5, 3,
             rgb(0.98f, 0.97f, 0.92f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::rock_stream() {
  const Color water = rgb(0.55f, 0.8f, 0.95f);
  MeshKit k;
  // The tilt carries the stream from about y 1.76, z 0.1 at the rock down to y 0.04, z 0.9, which
  // is inside the pool centred at z 1.4.
  k.box(Props::TR(vec3(0.0f, 0.9f, 0.5f), vec3(-25.0f, 0.0f, 0.0f)), vec3(0.35f, 1.9f, 0.08f), water);
  k.cylinder(Props::T(vec3(0.0f, 0.02f, 1.4f)), 1.4f, 1.5f, 0.04f, 12, water);
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::summit_stone() {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.2f, 0.0f), 15.0f, vec3(1.6f, 0.6f, 1.2f)), 0.6f, 8, 4,
           darkened(Props::STONE, 0.05f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::tablets() {
  MeshKit k;
  for (float x : {-0.3f, 0.3f}) {
    k.block(vec3(x, 0.45f, 0.0f), vec3(0.5f, 0.7f, 0.08f), TABLET);
    // The rounded top has its centre on the slab's upper edge, at 0.8, and a radius of half the
    // slab's width. Starting at z -0.04 with a length of 0.08 makes it flush with both faces.
    k.cylinder(Props::TR(vec3(x, 0.8f, -0.04f), ALONG_Z), 0.25f, 0.25f, 0.08f, 10, TABLET);
    for (int i = 0; i < 5; ++i) {
      // The lines span z 0.04 to 0.05, so they sit on the front face and only there.
      k.block(vec3(x, 0.3f + 0.11f * float(i), 0.045f), vec3(0.36f, 0.025f, 0.01f), darkened(TABLET, 0.35f));
    }
  }
  return k.build(_mat());
}

// The fixed seed always gives the same six fragments. Each takes seven draws in a set order, so an
// extra draw would rearrange the pieces after it.
std::shared_ptr<Mesh> MoisesProps::broken_tablets() {
  Rng rng(40);
  MeshKit k;
  for (int i = 0; i < 6; ++i) {
    const float x = U(rng, -0.8f, 0.8f);
    const float z = U(rng, -0.6f, 0.6f);
    const float ex = U(rng, -10.0f, 10.0f);
    const float ey = U(rng, 0.0f, 360.0f);
    const float ez = U(rng, -10.0f, 10.0f);
    const float sx = U(rng, 0.18f, 0.35f);
    const float sz = U(rng, 0.15f, 0.3f);
    k.box(Props::TR(vec3(x, 0.04f, z), vec3(ex, ey, ez)), vec3(sx, 0.07f, sz), TABLET);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::calf_pedestal() {
  MeshKit k;
  k.block(vec3(0.0f, 0.25f, 0.0f), vec3(1.8f, 0.5f, 1.2f), Props::STONE);
  return k.build(_mat());
}

std::shared_ptr<Material> MoisesProps::gold_material() {
  auto m = std::make_shared<Material>();
  m->albedo = GOLD;
  m->metallic = 0.8f;
  m->roughness = 0.3f;
  // With vertex colours off, the gold albedo alone decides the colour, and a mesh wearing this
  // material loses the colours baked into it.
  m->use_vertex_color = false;
  return m;
}

std::shared_ptr<Mesh> MoisesProps::ark() {
  MeshKit k;
  k.block(vec3(0.0f, 0.55f, 0.0f), vec3(1.25f, 0.75f, 0.75f), GOLD);
  k.block(vec3(0.0f, 0.95f, 0.0f), vec3(1.32f, 0.06f, 0.82f), lightened(GOLD, 0.1f));
  k.block(vec3(0.0f, 0.55f, 0.38f), vec3(1.1f, 0.06f, 0.01f), darkened(GOLD, 0.2f));
  for (float z : {-0.43f, 0.43f}) {
    // Each pole starts at x -1.25 and is 2.5 long, so it sticks out equally at both ends. At z
    // 0.43 with radius 0.035 it clears the chest's side, at 0.375, by 0.02.
    k.cylinder(Props::TR(vec3(-1.25f, 0.42f, z), ALONG_X), 0.035f, 0.035f, 2.5f, 6, darkened(GOLD, 0.15f));
  }
  for (float s : {-1.0f, 1.0f}) {
    // The figures stand on the lid's top at 0.98. The sign s mirrors them, and the -s offsets of
    // head and wings turn both toward the middle; t then gives each figure a wing on either side.
    const vec3 b(0.45f * s, 0.98f, 0.0f);
    k.sphere(Props::T(b + vec3(0.0f, 0.18f, 0.0f), 0.0f, vec3(0.7f, 1.0f, 0.6f)), 0.14f, 6, 4, GOLD);
    k.sphere(Props::T(b + vec3(-0.06f * s, 0.36f, 0.0f)), 0.08f, 6, 4, GOLD);
    for (float t : {-1.0f, 1.0f}) {
      k.box(Props::TR(b + vec3(-0.2f * s, 0.42f, 0.14f * t), vec3(25.0f * t, 0.0f, 40.0f * s)),
            vec3(0.42f, 0.05f, 0.22f), lightened(GOLD, 0.15f));
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::meeting_tent() {
  MeshKit k;
  k.append(_tent_kit(3.6f, 2.8f, 2.4f, darkened(LINEN, 0.1f), rgb(0.4f, 0.3f, 0.22f)));
  return k.build(_mat());
}

// A ridge tent along z with side walls 1 high, a back wall at -z and an open front. The height
// must exceed 1, or the roof has no rise. It returns an unbaked kit, so the caller decides what
// else joins the mesh.
MeshKit MoisesProps::_tent_kit(float w, float d, float h, const Color& c, const Color& pole) {
  MeshKit k;
  // Half the width and the rise above the eaves form a right triangle whose long side is the
  // panel. For w 3.6 and h 2.4 that is 1.8 and 1.4, giving a length of 2.28 and an angle of about
  // 37.9 degrees.
  const float slope = std::sqrt((w / 2.0f) * (w / 2.0f) + (h - 1.0f) * (h - 1.0f));
  const float a = rad_to_deg(std::atan2(h - 1.0f, w / 2.0f));
  for (float s : {-1.0f, 1.0f}) {
    // Each panel runs from its eave (x = s*w/2, height 1) up to the ridge.
    k.box(Props::TR(vec3(s * w / 4.0f, (h + 1.0f) / 2.0f, 0.0f), vec3(0.0f, 0.0f, -s * a)),
          vec3(slope, 0.05f, d), c);
  }
  for (float s : {-1.0f, 1.0f}) {
    k.box(Props::T(vec3(s * w / 2.0f, 0.5f, 0.0f)), vec3(0.05f, 1.0f, d), darkened(c, 0.08f));
  }
  // The back wall reaches 0.15 above the ridge and down to the ground, closing the back like the
  // side walls (raised off the ground it would leave a gap 0.45 m high under it).
  k.box(Props::T(vec3(0.0f, (h + 0.15f) / 2.0f, -d / 2.0f)), vec3(w, h + 0.15f, 0.05f), darkened(c, 0.12f));
  for (float z : {-d / 2.0f, d / 2.0f}) {
    k.cylinder(Props::T(vec3(0.0f, 0.0f, z)), 0.05f, 0.05f, h + 0.1f, 5, pole);
  }
  return k;
}

// The court measures 18 along x by 10 along z, centred on the origin, with the entrance at +x.
// From there one meets the altar, the laver and the tent in turn. The colliders follow the
// hangings and not the posts.
PropBuild MoisesProps::tabernacle() {
  MeshKit k;
  std::vector<ColliderBox> boxes;
  // 1. Court posts, side by side; a corner post belongs to both of its sides.
  struct Side {
    vec3 a, b;
    bool front;
  };
  const Side sides[4] = {{vec3(-9.0f, 0.0f, -5.0f), vec3(9.0f, 0.0f, -5.0f), false},
                         {vec3(-9.0f, 0.0f, 5.0f), vec3(9.0f, 0.0f, 5.0f), false},
                         {vec3(-9.0f, 0.0f, -5.0f), vec3(-9.0f, 0.0f, 5.0f), false},
                         {vec3(9.0f, 0.0f, -5.0f), vec3(9.0f, 0.0f, 5.0f), true}};
  const Color post = lightened(ACACIA, 0.1f);
  const Color silver = rgb(0.85f, 0.85f, 0.88f);
  for (const Side& side : sides) {
    for (int i = 0; i <= 10; ++i) {
      const vec3 p = glm::mix(side.a, side.b, float(i) / 10.0f);
      // Front posts fall on whole z from -5 to 5, and those at 1 and 2 on either side are dropped.
      // The 0.01 test keeps the middle post at z 0, and 2.6 is half the width of the screen.
      if (side.front && std::abs(p.z) > 0.01f && std::abs(p.z) < 2.6f) continue;  // the entrance
      k.cylinder(Props::T(p), 0.07f, 0.06f, 2.2f, 6, post);
      k.sphere(Props::T(p + vec3(0.0f, 2.25f, 0.0f)), 0.09f, 5, 3, silver);
    }
  }
  // 2. Hangings of the three closed sides, then the front beside the entrance.
  for (float z : {-5.0f, 5.0f}) {
    k.box(Props::T(vec3(0.0f, 1.1f, z)), vec3(18.0f, 1.8f, 0.03f), LINEN);
    // The cloth hangs from 0.2 to 2.0, but its box reaches the ground and is ten times as thick,
    // so a fast or small mover is less likely to slip past the thin sheet.
    boxes.push_back(cbox(vec3(0.0f, 1.1f, z), vec3(18.0f, 2.2f, 0.3f)));
  }
  k.box(Props::T(vec3(-9.0f, 1.1f, 0.0f)), vec3(0.03f, 1.8f, 10.0f), LINEN);
  boxes.push_back(cbox(vec3(-9.0f, 1.1f, 0.0f), vec3(0.3f, 2.2f, 10.0f)));
  for (float z : {-3.8f, 3.8f}) {
    // Centred at 3.8 and 2.4 wide, each piece covers 2.6 to 5.0, from the edge of the entrance to
    // the corner. This has to agree with the 2.6 of the post test and the 5.2 of the screen.
    k.box(Props::T(vec3(9.0f, 1.1f, z)), vec3(0.03f, 1.8f, 2.4f), LINEN);
    boxes.push_back(cbox(vec3(9.0f, 1.1f, z), vec3(0.3f, 2.2f, 2.4f)));
  }
  // The screen across the entrance has no collider: it can be walked through.
  k.box(Props::T(vec3(9.0f, 1.1f, 0.0f)), vec3(0.02f, 1.8f, 5.2f), rgb(0.3f, 0.34f, 0.66f));
  // 3. The holy tent.
  const vec3 c(-3.6f, 0.0f, 0.0f);
  k.block(c + vec3(0.0f, 1.6f, 0.0f), vec3(6.0f, 3.2f, 3.2f), mixed(ACACIA, GOLD, 0.35f));
  k.block(c + vec3(0.0f, 3.3f, 0.0f), vec3(6.4f, 0.3f, 3.6f), rgb(0.48f, 0.18f, 0.14f));
  k.block(c + vec3(-0.1f, 3.5f, 0.0f), vec3(6.6f, 0.12f, 3.8f), rgb(0.26f, 0.21f, 0.18f));
  k.box(Props::T(c + vec3(3.02f, 1.5f, 0.0f)), vec3(0.04f, 3.0f, 2.6f), rgb(0.36f, 0.3f, 0.64f));
  for (float z : {-1.3f, 1.3f}) {
    k.cylinder(Props::T(c + vec3(3.1f, 0.0f, z)), 0.08f, 0.08f, 3.2f, 6, GOLD);
  }
  // One solid box fills the whole tent, curtain side included, so it is a shape to walk around and
  // has no interior.
  boxes.push_back(cbox(c + vec3(0.0f, 1.6f, 0.0f), vec3(6.0f, 3.2f, 3.2f)));
  // 4. The altar of burnt offering.
  const Color bronze = rgb(0.66f, 0.44f, 0.26f);
  k.block(vec3(4.6f, 0.6f, 0.0f), vec3(1.6f, 1.2f, 1.6f), bronze);
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      // The horns stand on the altar's top at 1.2, at 0.75 from its centre, just inside the 0.8
      // half width, and taper upward.
      k.cylinder(Props::T(vec3(4.6f + 0.75f * sx, 1.2f, 0.75f * sz)), 0.08f, 0.02f, 0.2f, 5, bronze);
    }
  }
  boxes.push_back(cbox(vec3(4.6f, 0.6f, 0.0f), vec3(1.6f, 1.2f, 1.6f)));
  // 5. The laver, without a collider.
  k.lathe(Props::T(vec3(1.6f, 0.0f, 0.0f)), {{0.15f, 0.0f}, {0.12f, 0.6f}, {0.5f, 0.75f}, {0.55f, 0.95f}}, 10,
          rgb(0.72f, 0.5f, 0.3f));
  // The disc's radius of 0.48 is less than the basin's inner line of about 0.53 at that height, so
  // the water does not poke through the side.
  k.cylinder(Props::T(vec3(1.6f, 0.85f, 0.0f)), 0.48f, 0.48f, 0.02f, 10, rgb(0.5f, 0.75f, 0.9f));
  PropBuild pb;
  pb.mesh = k.build(_mat());
  pb.boxes = std::move(boxes);
  return pb;
}

std::shared_ptr<Mesh> MoisesProps::tabernacle_stakes() {
  MeshKit k;
  // These are the corners of the court in tabernacle(), so the marked ground matches the finished
  // building only while both use the same numbers and origin.
  const vec3 corners[4] = {vec3(-9.0f, 0.0f, -5.0f), vec3(9.0f, 0.0f, -5.0f), vec3(-9.0f, 0.0f, 5.0f),
                           vec3(9.0f, 0.0f, 5.0f)};
  for (const vec3& p : corners) k.cylinder(Props::T(p), 0.06f, 0.04f, 0.7f, 5, CommonProps::POLE);
  const vec3 up(0.0f, 0.5f, 0.0f);
  const Color cord = rgb(0.85f, 0.78f, 0.6f);
  // The pairs index corners, and each shares one coordinate: two long sides, then two short ones.
  // A pair such as 1 and 2 would stretch a cord across the diagonal.
  const int runs[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (const auto& r : runs) {
    CommonProps::_lean(k, corners[r[0]] + up, corners[r[1]] + up, 0.012f, 0.012f, cord, 3);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> MoisesProps::offerings() {
  Rng rng(9);
  MeshKit k;
  for (int i = 0; i < 4; ++i) {
    // The poles start at x -0.8 and run toward -x to -2.4, away from the cloths and jars. At 0.25
    // apart with a radius of 0.1 they lie side by side without touching.
    k.cylinder(Props::TR(vec3(-0.8f, 0.12f + 0.001f * float(i), -0.6f + 0.25f * float(i)), ALONG_NEG_X), 0.1f, 0.1f,
               1.6f, 6, ACACIA);
  }
  const Color cloths[3] = {LINEN, rgb(0.36f, 0.3f, 0.64f), rgb(0.62f, 0.18f, 0.2f)};
  for (int i = 0; i < 3; ++i) {
    // Cloths 0.1 thick are stacked 0.12 apart, leaving a thin line of 0.02 between the colours.
    k.block(vec3(0.6f, 0.08f + 0.12f * float(i), 0.0f), vec3(0.9f, 0.1f, 0.7f), cloths[i]);
  }
  Props::amphora(k, Props::T(vec3(0.2f, 0.0f, 0.7f)));
  Props::amphora(k, Props::T(vec3(0.6f, 0.0f, 0.8f)));
  for (int i = 0; i < 6; ++i) {
    const float x = U(rng, -0.3f, 0.3f);
    const float z = U(rng, -0.9f, -0.5f);
    k.sphere(Props::T(vec3(x, 0.06f, z)), 0.07f, 5, 3, GOLD);
  }
  return k.build(_mat());
}

}  // namespace lum
