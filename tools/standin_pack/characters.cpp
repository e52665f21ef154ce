// The five stand-in bodies: chunky figures with big heads on one shared 20-joint rig. Every
// piece is rigidly skinned to one joint and takes its colour from one palette cell; the cells
// follow the pack's layout (skin at (0,0), hair and beard at (1,0), the rest garments, leather
// and trim), so the looks' recolouring lands on the parts it means.

#include <cmath>

#include "pack.h"

namespace pack {

namespace {

// These values index the list rig() returns and serve there as parent numbers, so the order here
// and the rows there must agree. clips.cpp keeps the same order in its own enum; a joint added or
// moved has to change in all three places.
enum J {
  ROOT, HIPS, SPINE, CHEST, NECK, HEAD,
  UARM_L, LARM_L, HAND_L, SLOT_L, UARM_R, LARM_R, HAND_R, SLOT_R,
  ULEG_L, LLEG_L, FOOT_L, ULEG_R, LLEG_R, FOOT_R,
};

constexpr float HALF_PI = float(lum::PI / 2);

// Column first, then row, while Palette::colors is indexed row first. C(2, 0), used for the eyes
// and mouth, reads colors[0][2], the near-black (0.1, 0.08, 0.08).
Cell C(int c, int r) { return {c, r}; }

// The table holds 3 rows of 8 colours, so ROWS and COLS may not exceed 3 and 8, or the loops would
// read past its end.
Palette default_palette() {
  const float v[3][8][3] = {
      {{0.86f, 0.64f, 0.48f}, {0.3f, 0.2f, 0.12f}, {0.1f, 0.08f, 0.08f}, {0.85f, 0.8f, 0.7f},
       {0.6f, 0.45f, 0.3f}, {0.45f, 0.3f, 0.18f}, {0.4f, 0.28f, 0.16f}, {0.5f, 0.5f, 0.55f}},
      {{0.8f, 0.72f, 0.55f}, {0.6f, 0.5f, 0.35f}, {0.6f, 0.2f, 0.2f}, {0.85f, 0.7f, 0.3f},
       {0.3f, 0.4f, 0.65f}, {0.35f, 0.35f, 0.38f}, {0.55f, 0.38f, 0.22f}, {0.55f, 0.45f, 0.32f}},
      {{0.7f, 0.6f, 0.4f}, {0.25f, 0.25f, 0.28f}, {0.7f, 0.55f, 0.35f}, {0.36f, 0.24f, 0.15f},
       {0.72f, 0.74f, 0.78f}, {0.65f, 0.55f, 0.4f}, {0.5f, 0.36f, 0.22f}, {0.86f, 0.64f, 0.48f}},
  };
  Palette p;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLS; ++c) p.colors[r][c] = Color(v[r][c][0], v[r][c][1], v[r][c][2], 1.0f);
  return p;
}

// Pieces shared by the bodies.
struct ArmCells {
  // The bodies fill this struct by position, so the order of the fields matters. The mage's fifth
  // value turns on wide_sleeve; the knight passes false, true and a cell to get pauldrons instead.
  Cell upper, lower, hand, cuff;
  bool wide_sleeve = false, pauldron = false;
  Cell pauldron_cell{};
};

// One function builds both arms: s is 1 for the figure's left, at +x, and -1 for its right, which
// mirrors each x and picks that side's joints. The upper piece is centred at y 1.24 and the lower
// one at 1.0, on either side of the elbow joint at 1.1, so bending the elbow carries forearm, cuff
// and hand along.
void arm(Geometry& g, float s, const ArmCells& c) {
  int ua = s > 0 ? UARM_L : UARM_R, la = s > 0 ? LARM_L : LARM_R, h = s > 0 ? HAND_L : HAND_R;
  g.blob(at({s * 0.46f, 1.24f, 0}, {0.125f, 0.17f, 0.13f}), 2.6f, 10, 6, c.upper, ua);
  if (c.pauldron) g.blob(at({s * 0.47f, 1.37f, 0}, {0.19f, 0.12f, 0.18f}), 2.4f, 10, 6, c.pauldron_cell, ua);
  if (c.wide_sleeve) {
    g.tube(at({s * 0.475f, 1.01f, 0}, {1, 0.1f, 1}), 0.16f, 0.12f, 2.2f, 10, c.lower, la);
    // The cuff's radius of 0.165 is just over the sleeve's 0.16 at its open lower end, so the trim
    // stands outside the sleeve and is not buried in it.
    g.tube(at({s * 0.475f, 0.915f, 0}, {1, 0.018f, 1}), 0.165f, 0.165f, 2.2f, 10, c.cuff, la);
  } else {
    g.blob(at({s * 0.475f, 1.0f, 0}, {0.11f, 0.15f, 0.115f}), 2.6f, 10, 6, c.lower, la);
    g.tube(at({s * 0.478f, 0.9f, 0}, {1, 0.03f, 1}), 0.115f, 0.115f, 2.4f, 10, c.cuff, la);
  }
  g.blob(at({s * 0.48f, 0.82f, 0.01f}, {0.095f, 0.095f, 0.1f}), 2.6f, 10, 6, c.hand, h);
}

struct LegCells {
  Cell upper, lower, boot;
  bool tall_boot = false;
};

// Takes s as arm() does. With tall_boot the shin is coloured from the boot cell and the lower cell
// goes unused; the rim at y 0.5 stays with the shin joint, so it follows the boot when the knee
// bends.
void leg(Geometry& g, float s, const LegCells& c) {
  int ul = s > 0 ? ULEG_L : ULEG_R, ll = s > 0 ? LLEG_L : LLEG_R, f = s > 0 ? FOOT_L : FOOT_R;
  g.blob(at({s * 0.19f, 0.7f, 0}, {0.16f, 0.22f, 0.17f}), 2.8f, 10, 6, c.upper, ul);
  g.blob(at({s * 0.19f, 0.34f, 0}, {0.145f, 0.19f, 0.155f}), 2.8f, 10, 6, c.tall_boot ? c.boot : c.lower, ll);
  if (c.tall_boot) g.tube(at({s * 0.19f, 0.5f, 0}, {1, 0.03f, 1}), 0.16f, 0.16f, 2.6f, 10, c.boot, ll);
  g.blob(at({s * 0.19f, 0.08f, 0.05f}, {0.15f, 0.085f, 0.22f}), 3.0f, 10, 6, c.boot, f);
}

enum class HeadKind { Mage, Barbarian, Rogue, Hooded, Knight };

// The skull is rounded on top and the face stands forward, so that the hair shells the
// character loader adds fit over the crown and stop at the brow: the face stays in front of every
// shell from the brows down, and the skull and the head's own hair stay inside them.
constexpr float FACE_Z = 0.045f;  // how far the face stands forward of the old plain skull

// Builds the skull, eyes, ears, nose and, on request, the mouth. FACE_Z moves the features but not
// the ears, which belong to the skull: the nose is centred at 0.46 + 0.045 = 0.505, ahead of the
// skull's front at -0.03 + 0.515 = 0.485.
void face(Geometry& g, bool mouth) {
  g.blob(at({0, 1.82f, -0.03f}, {0.5f, 0.34f, 0.515f}), 2.5f, 16, 10, C(0, 0), HEAD);
  for (float s : {-1.0f, 1.0f}) {
    g.blob(at({s * 0.17f, 1.76f, 0.42f + FACE_Z}, {0.055f, 0.075f, 0.04f}), 2.2f, 8, 5, C(2, 0), HEAD);
    g.blob(at({s * 0.505f, 1.76f, -0.03f}, {0.06f, 0.1f, 0.08f}), 2.2f, 8, 5, C(0, 0), HEAD);
  }
  g.blob(at({0, 1.67f, 0.46f + FACE_Z}, {0.06f, 0.06f, 0.045f}), 2.2f, 8, 5, C(0, 0), HEAD);
  if (mouth) g.blob(at({0, 1.57f, 0.435f + FACE_Z}, {0.09f, 0.018f, 0.02f}), 2.2f, 8, 4, C(2, 0), HEAD);
}

// Each piece is skinned to HEAD, so hair, beard and hood turn with the face as one rigid part. The
// switch has no default: a new kind without a case of its own would yield an empty mesh.
Geometry head(HeadKind k) {
  Geometry g;
  const Cell hair = C(1, 0);
  switch (k) {
    case HeadKind::Mage:  // long hair to the shoulders
      face(g, true);
      g.blob(at({0, 1.94f, -0.08f}, {0.5f, 0.265f, 0.47f}), 2.1f, 14, 8, hair, HEAD);
      g.blob(at({0, 1.62f, -0.3f}, {0.48f, 0.34f, 0.24f}), 2.4f, 12, 7, hair, HEAD);
      for (float s : {-1.0f, 1.0f}) g.blob(at({s * 0.46f, 1.6f, -0.1f}, {0.1f, 0.26f, 0.16f}), 2.4f, 8, 5, hair, HEAD);
      break;
    case HeadKind::Barbarian:  // short hair, full beard and brows
      // No mouth here, because the beard covers that place; a separate strip of hair at y 1.625
      // crosses above it.
      face(g, false);
      g.blob(at({0, 1.94f, -0.07f}, {0.49f, 0.245f, 0.46f}), 2.1f, 14, 8, hair, HEAD);
      g.blob(at({0, 1.52f, 0.27f + FACE_Z}, {0.42f, 0.22f, 0.22f}), 2.4f, 12, 7, hair, HEAD, true);
      g.blob(at({0, 1.625f, 0.45f + FACE_Z}, {0.2f, 0.045f, 0.045f}), 2.4f, 8, 4, hair, HEAD);
      for (float s : {-1.0f, 1.0f}) {
        g.blob(at({s * 0.17f, 1.87f, 0.43f + FACE_Z}, {0.1f, 0.03f, 0.03f}), 2.4f, 8, 4, hair, HEAD);
        g.blob(at({s * 0.42f, 1.62f, 0.12f}, {0.1f, 0.2f, 0.16f}), 2.4f, 8, 5, hair, HEAD, true);
      }
      break;
    case HeadKind::Rogue:  // tousled short hair with a little tail
      face(g, true);
      g.blob(at({0, 1.95f, -0.05f}, {0.5f, 0.255f, 0.47f}), 2.1f, 14, 8, hair, HEAD);
      g.blob(at({0.12f, 2.07f, 0.3f}, {0.3f, 0.1f, 0.16f}), 2.4f, 10, 5, hair, HEAD, true);
      g.blob(at({0, 1.66f, -0.5f}, {0.12f, 0.2f, 0.1f}), 2.4f, 8, 5, hair, HEAD);
      break;
    case HeadKind::Hooded:  // the face looks out of a deep hood
      face(g, true);
      g.blob(at({0, 2.03f, 0.26f}, {0.36f, 0.1f, 0.16f}), 2.4f, 10, 5, hair, HEAD);
      // The hood is wider than the skull, 0.6 against 0.5, but is set back. Its front reaches
      // -0.14 + 0.53 = 0.39, short of the skull's 0.485, so the face stays visible in the opening.
      g.blob(at({0, 1.9f, -0.14f}, {0.6f, 0.5f, 0.53f}), 2.3f, 16, 9, C(1, 1), HEAD);
      g.blob(at({0, 1.46f, -0.1f}, {0.56f, 0.17f, 0.44f}), 2.4f, 14, 6, C(1, 1), HEAD);
      g.blob(at({0, 1.37f, -0.08f}, {0.5f, 0.05f, 0.42f}), 2.6f, 14, 4, C(6, 0), HEAD);
      break;
    case HeadKind::Knight:
      face(g, true);
      g.blob(at({0, 1.95f, -0.07f}, {0.49f, 0.245f, 0.46f}), 2.1f, 14, 8, hair, HEAD);
      break;
  }
  return g;
}

// A cloak hanging from the shoulders, with a collar.
Geometry cape(Cell main, Cell collar, float bottom) {
  Geometry g;
  // Turns the top and bottom edges into a centre and a half height. For the mage's bottom of 0.45
  // that gives mid 0.945 and half 0.495. A bottom above 1.44 would make half negative.
  float top = 1.44f, mid = (top + bottom) * 0.5f, half = (top - bottom) * 0.5f;
  // The small turn about x swings the lower edge backward, about 0.04 for the mage, away from the
  // legs. The whole sheet follows the chest and does not bend at the hips.
  g.blob(at({0, mid, -0.34f}, {0.44f, half, 0.05f}, {0.08f, 0, 0}), 5.0f, 12, 8, main, CHEST);
  g.blob(at({0, 1.42f, -0.12f}, {0.43f, 0.075f, 0.25f}), 2.6f, 12, 5, collar, CHEST);
  return g;
}

// A disc on the outside of the left forearm, facing out.
void disc(Geometry& g, float r, float half_thick, float x, Cell c) {
  // A tube runs along y, so a quarter turn about z points its axis along x and the flat side
  // outward. That is why half_thick is given as the y scale yet ends up as the depth along x.
  g.tube(at({x, 1.0f, 0.04f}, {1, half_thick, 1}, {0, 0, HALF_PI}), r, r, 2.0f, 14, c, LARM_L, true);
}

// A blade (or shaft) as a flat box from a to b.
void slab(Geometry& g, vec3 a, vec3 b, float wx, float wz, Cell c, int j) {
  // Only the two cross axes are scaled, so the box keeps the length from a to b that between()
  // gave it.
  Transform3D t = between(a, b, 1.0f);
  t.basis[0] *= wx;
  t.basis[2] *= wz;
  g.box(t, c, j);
}

}  // namespace

// Positions are in the figure's space, not relative to the parent: the hips stand at 0.95 and the
// spine at 1.08, not 0.13. Each parent is listed before its children, and -1 marks the root. The
// meshes are laid out in this same rest pose, so moving a joint here also moves the point its
// pieces turn about.
std::vector<Joint> rig() {
  return {
      {"root", -1, {0, 0, 0}},         {"hips", ROOT, {0, 0.95f, 0}},     {"spine", HIPS, {0, 1.08f, 0}},
      {"chest", SPINE, {0, 1.22f, 0}}, {"neck", CHEST, {0, 1.4f, 0}},     {"head", NECK, {0, 1.46f, 0}},
      {"upperarm.l", CHEST, {0.44f, 1.36f, 0}}, {"lowerarm.l", UARM_L, {0.47f, 1.1f, 0}},
      {"hand.l", LARM_L, {0.48f, 0.88f, 0}},    {"handslot.l", HAND_L, {0.48f, 0.8f, 0.02f}},
      {"upperarm.r", CHEST, {-0.44f, 1.36f, 0}}, {"lowerarm.r", UARM_R, {-0.47f, 1.1f, 0}},
      {"hand.r", LARM_R, {-0.48f, 0.88f, 0}},    {"handslot.r", HAND_R, {-0.48f, 0.8f, 0.02f}},
      {"upperleg.l", HIPS, {0.19f, 0.88f, 0}},  {"lowerleg.l", ULEG_L, {0.19f, 0.48f, 0}},
      {"foot.l", LLEG_L, {0.19f, 0.12f, 0}},    {"upperleg.r", HIPS, {-0.19f, 0.88f, 0}},
      {"lowerleg.r", ULEG_R, {-0.19f, 0.48f, 0}}, {"foot.r", LLEG_R, {-0.19f, 0.12f, 0}},
  };
}

// Builds one complete body: joints first, since clips() needs them, then palette, clips and
// meshes. The name must be one of the five; anything else falls through to the knight's branch
// while its limb meshes take the name that was given.
File character(const std::string& body) {
  File f;
  f.joints = rig();
  f.palette = default_palette();
  f.clips = clips(f.joints);
  auto add = [&](const std::string& name, Geometry g) { f.meshes.push_back({name, std::move(g), true}); };
  // Both rogues share the prefix, so the hooded one's torso and limbs are named Rogue_Body,
  // Rogue_ArmLeft and so on; their heads have different names.
  const std::string prefix = body == "Rogue_Hooded" ? "Rogue" : body;

  // Each branch fills these five, and they are added together at the end, after the branch's own
  // head, cape and gear.
  Geometry torso, arm_l, arm_r, leg_l, leg_r;
  if (body == "Mage") {
    torso.blob(at({0, 1.2f, 0}, {0.37f, 0.26f, 0.27f}), 2.6f, 14, 8, C(0, 1), CHEST);
    torso.blob(at({0, 1.37f, 0}, {0.41f, 0.085f, 0.3f}), 2.4f, 14, 5, C(4, 0), CHEST);
    // The sash is deeper than the torso, 0.285 against 0.27, so it shows on both front and back.
    // The turn about z lays it diagonally.
    torso.blob(at({0, 1.2f, 0}, {0.075f, 0.33f, 0.285f}, {0, 0, -0.85f}), 3.0f, 8, 6, C(2, 1), CHEST);
    torso.tube(at({0, 1.43f, 0}, {1, 0.05f, 1}), 0.13f, 0.12f, 2.0f, 10, C(7, 2), NECK);
    // The belt follows the hips and covers the seam where the chest piece, which ends near y 0.94,
    // meets the skirt, whose top is at 0.98.
    torso.tube(at({0, 0.98f, 0}, {1, 0.035f, 1}), 0.37f, 0.37f, 2.3f, 14, C(5, 0), HIPS);
    torso.blob(at({0.12f, 0.86f, 0.27f}, {0.05f, 0.12f, 0.03f}), 3.0f, 6, 4, C(5, 0), HIPS);
    // One rigid cone on the hips that does not follow the legs. It widens from 0.36 at the waist
    // to 0.5 at the floor end, and the hem below is a little wider still, at 0.51.
    torso.tube(at({0, 0.66f, 0}, {1, 0.32f, 1}), 0.5f, 0.36f, 2.3f, 14, C(7, 1), HIPS);
    torso.tube(at({0, 0.35f, 0}, {1, 0.025f, 1}), 0.51f, 0.51f, 2.3f, 14, C(2, 2), HIPS);
    ArmCells a{C(3, 0), C(3, 0), C(0, 0), C(4, 0), true};
    arm(arm_l, 1, a);
    arm(arm_r, -1, a);
    LegCells l{C(7, 1), C(7, 1), C(3, 2)};
    leg(leg_l, 1, l);
    leg(leg_r, -1, l);
    add("Mage_Head", head(HeadKind::Mage));
    add("Mage_Cape", cape(C(2, 1), C(2, 2), 0.45f));
    Geometry staff;
    // Modelled where the right hand is at rest, x -0.48, and skinned to HAND_R, so the hand
    // carries it without any attachment step. The other weapons are placed the same way, and the
    // shields likewise on LARM_L.
    staff.tube(between({-0.48f, 0.04f, 0.03f}, {-0.48f, 2.12f, 0.03f}, 1.0f), 0.045f, 0.04f, 2.0f, 7, C(6, 2), HAND_R, true);
    staff.blob(at({-0.48f, 2.2f, 0.03f}, {0.1f, 0.13f, 0.1f}), 2.2f, 8, 6, C(3, 1), HAND_R, true);
    staff.tube(at({-0.48f, 0.97f, 0.03f}, {1, 0.03f, 1}), 0.06f, 0.06f, 2.0f, 7, C(3, 1), HAND_R, true);
    add("2H_Staff", staff);
  } else if (body == "Barbarian") {
    torso.blob(at({0, 1.2f, 0}, {0.41f, 0.27f, 0.28f}), 2.6f, 14, 8, C(0, 1), CHEST);
    torso.blob(at({0, 1.22f, 0}, {0.14f, 0.34f, 0.3f}, {0, 0, -0.7f}), 3.0f, 8, 6, C(2, 1), CHEST);
    torso.blob(at({0, 1.39f, -0.02f}, {0.37f, 0.07f, 0.27f}), 2.4f, 14, 5, C(7, 0), CHEST, true);
    torso.tube(at({0, 1.43f, 0}, {1, 0.05f, 1}), 0.14f, 0.13f, 2.0f, 10, C(7, 2), NECK);
    torso.tube(at({0, 0.98f, 0}, {1, 0.045f, 1}), 0.39f, 0.39f, 2.4f, 14, C(6, 0), HIPS);
    torso.box(at({0, 0.98f, 0.385f}, {0.07f, 0.05f, 0.02f}), C(3, 0), HIPS);
    torso.tube(at({0, 0.8f, 0}, {1, 0.17f, 1}), 0.44f, 0.37f, 2.4f, 14, C(1, 1), HIPS, true);
    // C(7, 2) holds the same default colour as the skin cell C(0, 0) but is a cell of its own, so
    // recolouring one leaves the other as it was.
    ArmCells a{C(3, 0), C(7, 2), C(0, 0), C(6, 0)};
    arm(arm_l, 1, a);
    arm(arm_r, -1, a);
    LegCells l{C(7, 1), C(7, 1), C(3, 2), true};
    leg(leg_l, 1, l);
    leg(leg_r, -1, l);
    add("Barbarian_Head", head(HeadKind::Barbarian));
    add("Barbarian_Cape", cape(C(7, 0), C(2, 1), 0.5f));
    Geometry shield;
    // Two discs make a rimmed shield. The first is wider, 0.38 against 0.35, and its face ends at
    // x 0.625 + 0.03 = 0.655; the second reaches 0.635 + 0.04 = 0.675, so it stands out in front
    // and leaves a ring of the first showing.
    disc(shield, 0.38f, 0.03f, 0.625f, C(1, 2));
    disc(shield, 0.35f, 0.04f, 0.635f, C(6, 1));
    shield.blob(at({0.68f, 1.0f, 0.04f}, {0.05f, 0.1f, 0.1f}), 2.2f, 8, 5, C(4, 2), LARM_L);
    add("Barbarian_Round_Shield", shield);
    Geometry axe;
    slab(axe, {-0.48f, 0.83f, -0.16f}, {-0.48f, 0.97f, 0.62f}, 0.035f, 0.035f, C(6, 1), HAND_R);
    axe.blob(at({-0.48f, 1.0f, 0.55f}, {0.035f, 0.15f, 0.1f}), 3.0f, 8, 5, C(4, 2), HAND_R, true);
    add("1H_Axe", axe);
  } else if (body == "Rogue" || body == "Rogue_Hooded") {
    torso.blob(at({0, 1.2f, 0}, {0.36f, 0.26f, 0.265f}), 2.6f, 14, 8, C(0, 1), CHEST);
    torso.blob(at({0, 1.36f, -0.01f}, {0.42f, 0.1f, 0.31f}), 2.4f, 14, 5, C(1, 1), CHEST);
    torso.blob(at({0.13f, 1.16f, 0.25f}, {0.1f, 0.2f, 0.04f}), 2.6f, 8, 5, C(1, 1), CHEST);
    torso.blob(at({0.13f, 0.97f, 0.255f}, {0.1f, 0.02f, 0.035f}), 2.6f, 8, 4, C(6, 0), CHEST);
    torso.blob(at({0, 1.3f, -0.01f}, {0.4f, 0.035f, 0.3f}), 2.6f, 14, 4, C(6, 0), CHEST);
    torso.tube(at({0, 1.43f, 0}, {1, 0.05f, 1}), 0.13f, 0.12f, 2.0f, 10, C(0, 0), NECK);
    torso.tube(at({0, 0.98f, 0}, {1, 0.035f, 1}), 0.37f, 0.37f, 2.3f, 14, C(5, 0), HIPS);
    if (body == "Rogue_Hooded") {
      // The long robe reaches down to 0.55 - 0.43 = 0.12, where the hem sits; the plain rogue's
      // tunic stops at 0.79 - 0.19 = 0.6 and leaves the boots in view.
      torso.tube(at({0, 0.55f, 0}, {1, 0.43f, 1}), 0.5f, 0.36f, 2.2f, 14, C(5, 2), HIPS);
      torso.tube(at({0, 0.13f, 0}, {1, 0.025f, 1}), 0.505f, 0.505f, 2.2f, 14, C(7, 1), HIPS);
    } else {
      torso.tube(at({0, 0.79f, 0}, {1, 0.19f, 1}), 0.43f, 0.36f, 2.3f, 14, C(5, 2), HIPS);
    }
    ArmCells a{C(3, 0), C(3, 0), C(0, 0), C(5, 0)};
    arm(arm_l, 1, a);
    arm(arm_r, -1, a);
    LegCells l{C(7, 1), C(7, 1), C(3, 2), true};
    leg(leg_l, 1, l);
    leg(leg_r, -1, l);
    if (body == "Rogue_Hooded") add("Rogue_Head_Hooded", head(HeadKind::Hooded));
    else add("Rogue_Head", head(HeadKind::Rogue));
    add("Rogue_Cape", cape(C(1, 1), C(6, 0), 0.62f));
  } else {  // Knight
    torso.blob(at({0, 1.2f, 0}, {0.41f, 0.28f, 0.29f}), 2.4f, 14, 8, C(3, 0), CHEST);
    // Lies just proud of the breastplate: its front is at 0.27 + 0.035 = 0.305 against the torso's
    // 0.29. The belt, with radius 0.4, passes in front of it.
    torso.blob(at({0, 1.05f, 0.27f}, {0.2f, 0.33f, 0.035f}), 4.0f, 8, 6, C(2, 2), CHEST);
    torso.blob(at({0, 1.4f, 0}, {0.3f, 0.05f, 0.22f}), 2.4f, 12, 4, C(3, 1), CHEST);
    torso.tube(at({0, 1.43f, 0}, {1, 0.05f, 1}), 0.14f, 0.13f, 2.0f, 10, C(7, 0), NECK);
    torso.tube(at({0, 0.97f, 0}, {1, 0.045f, 1}), 0.4f, 0.4f, 2.4f, 14, C(4, 1), HIPS);
    torso.tube(at({0, 0.79f, 0}, {1, 0.18f, 1}), 0.45f, 0.38f, 2.4f, 14, C(0, 1), HIPS, true);
    ArmCells a{C(7, 0), C(3, 0), C(7, 0), C(3, 1), false, true, C(3, 0)};
    arm(arm_l, 1, a);
    arm(arm_r, -1, a);
    LegCells l{C(7, 0), C(7, 0), C(7, 0), true};
    leg(leg_l, 1, l);
    leg(leg_r, -1, l);
    for (float s : {-1.0f, 1.0f})
      leg_l.blob(at({s * 0.19f, 0.5f, 0.13f}, {0.1f, 0.07f, 0.06f}), 2.4f, 8, 4, C(3, 1), s > 0 ? LLEG_L : LLEG_R);
    add("Knight_Head", head(HeadKind::Knight));
    add("Knight_Cape", cape(C(2, 2), C(3, 1), 0.5f));
    Geometry helm;
    // Each half size exceeds that of the knight's hair (0.565, 0.37, 0.53 against 0.49, 0.245,
    // 0.46), so the helmet can be worn over the head without the hair coming through. It is a
    // separate mesh, so the head is complete without it.
    helm.blob(at({0, 1.98f, -0.03f}, {0.565f, 0.37f, 0.53f}), 2.3f, 16, 9, C(3, 0), HEAD);
    helm.blob(at({0, 1.86f, -0.03f}, {0.58f, 0.05f, 0.54f}), 2.6f, 16, 4, C(3, 1), HEAD);
    helm.blob(at({0, 2.33f, -0.06f}, {0.06f, 0.11f, 0.42f}), 2.4f, 8, 5, C(4, 1), HEAD, true);
    helm.box(at({0, 1.72f, 0.49f}, {0.035f, 0.13f, 0.02f}), C(3, 0), HEAD);
    add("Knight_Helmet", helm);
    Geometry sword;
    // Grip, guard and blade meet at (-0.48, 0.9, 0.1): the grip ends there, the guard is centred
    // there and the blade starts there. Move that point in all three or the sword comes apart.
    slab(sword, {-0.48f, 0.86f, -0.06f}, {-0.48f, 0.9f, 0.1f}, 0.035f, 0.035f, C(6, 0), HAND_R);
    slab(sword, {-0.6f, 0.9f, 0.1f}, {-0.36f, 0.9f, 0.1f}, 0.04f, 0.035f, C(3, 1), HAND_R);
    slab(sword, {-0.48f, 0.9f, 0.1f}, {-0.48f, 1.2f, 0.8f}, 0.018f, 0.06f, C(4, 2), HAND_R);
    sword.blob(at({-0.48f, 0.85f, -0.09f}, {0.045f, 0.045f, 0.045f}), 2.0f, 6, 4, C(3, 1), HAND_R);
    add("1H_Sword", sword);
    Geometry big;
    slab(big, {-0.48f, 0.7f, 0.02f}, {-0.48f, 0.98f, 0.02f}, 0.035f, 0.035f, C(6, 0), HAND_R);
    slab(big, {-0.66f, 0.99f, 0.02f}, {-0.3f, 0.99f, 0.02f}, 0.04f, 0.04f, C(3, 1), HAND_R);
    slab(big, {-0.48f, 0.99f, 0.02f}, {-0.48f, 2.2f, 0.25f}, 0.02f, 0.075f, C(4, 2), HAND_R);
    add("2H_Sword", big);
    Geometry rect;
    rect.box(at({0.63f, 1.0f, 0.04f}, {0.035f, 0.4f, 0.29f}), C(3, 1), LARM_L);
    rect.box(at({0.655f, 1.0f, 0.04f}, {0.03f, 0.36f, 0.25f}), C(4, 1), LARM_L);
    rect.blob(at({0.69f, 1.0f, 0.04f}, {0.03f, 0.1f, 0.1f}), 2.0f, 8, 5, C(3, 1), LARM_L);
    add("Rectangle_Shield", rect);
    Geometry round;
    disc(round, 0.4f, 0.03f, 0.625f, C(7, 0));
    disc(round, 0.36f, 0.04f, 0.64f, C(4, 1));
    round.blob(at({0.69f, 1.0f, 0.04f}, {0.04f, 0.09f, 0.09f}), 2.2f, 8, 5, C(3, 1), LARM_L);
    add("Round_Shield", round);
    Geometry spike;
    disc(spike, 0.42f, 0.03f, 0.625f, C(1, 2));
    disc(spike, 0.38f, 0.045f, 0.64f, C(7, 0));
    // The second radius is 0, so the tube closes to a point 0.92 out from the middle of the
    // figure, facing away from the arm.
    spike.tube(between({0.66f, 1.0f, 0.04f}, {0.92f, 1.0f, 0.04f}, 1.0f), 0.1f, 0.0f, 2.0f, 8, C(4, 2), LARM_L, true);
    add("Spike_Shield", spike);
  }
  // These names are put together from the prefix, while heads, capes and gear have theirs written
  // out in the branches.
  add(prefix + "_Body", torso);
  add(prefix + "_ArmLeft", arm_l);
  add(prefix + "_ArmRight", arm_r);
  add(prefix + "_LegLeft", leg_l);
  add(prefix + "_LegRight", leg_r);
  return f;
}

}  // namespace pack
