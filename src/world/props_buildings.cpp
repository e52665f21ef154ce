// Shared prop library: house, synagogue, workshop, well and dock.
#include <cmath>

#include "world/prop_util.h"
#include "world/props.h"

namespace lum {

using namespace propu;

// Rounds up so that the last step reaches the roof: a wall of 3.0 gives 8.82, hence 9 steps ending
// at 3.06, while 3.4 gives exactly 10.
int Props::house_steps(float h) { return ceil_steps(h, 0.34); }

// Builds the house with its front toward +z, collecting collision boxes along the way. The random
// draws run in a fixed sequence, so adding, removing or moving one changes the features drawn
// after it for the same seed.
PropBuild Props::house(Rng& rng, float w, float d, float h) {
  MeshKit k;
  PropBuild out;
  const Color wall = pick(rng, WALLS);
  const Color trim = darkened(wall, 0.12f);
  // The footing spans -1.2 to 0.2, reaching well below the origin so that it still meets ground
  // that falls away.
  k.block(vec3(0, -0.5f, 0), vec3(w + 0.35f, 1.4f, d + 0.35f), mixed(STONE_DARK, wall, 0.3f));
  k.block(vec3(0, h / 2, 0), vec3(w, h, d), wall);
  k.block(vec3(0, h + 0.09f, 0), vec3(w + 0.22f, 0.18f, d + 0.22f), trim);
  // The parapets start at h + 0.18, exactly the top of the roof slab, and rise to h + 0.6.
  for (float sz : {-1.0f, 1.0f}) k.block(vec3(0, h + 0.39f, sz * (d / 2 + 0.01f)), vec3(w + 0.22f, 0.42f, 0.2f), wall);
  for (float sx : {-1.0f, 1.0f}) k.block(vec3(sx * (w / 2 + 0.01f), h + 0.39f, 0), vec3(0.2f, 0.42f, d + 0.22f), wall);
  out.boxes.push_back({vec3(0, h / 2, 0), vec3(w, h + 0.4f, d)});
  // Four roof beams start 0.1 inside the front wall and run 0.45 along +z, so their ends stick out
  // by 0.35.
  for (float f : {-0.4f, -0.4f / 3.0f, 0.4f / 3.0f, 0.4f})
    k.cylinder(TR(vec3(f * w, h - 0.25f, d / 2 - 0.1f), vec3(90, 0, 0)), 0.09f, 0.09f, 0.45f, 6, WOOD_DARK);
  const float door_x = U(rng, -0.2f * w, 0.2f * w);
  k.block(vec3(door_x, 0.95f, d / 2 + 0.03f), vec3(1.0f, 1.9f, 0.1f), WOOD_DARK);
  k.block(vec3(door_x, 2.0f, d / 2 + 0.08f), vec3(1.35f, 0.18f, 0.22f), WOOD);
  const Color pane = rgb(0.22f, 0.16f, 0.12f);
  for (float sx : {-1.0f, 1.0f}) {
    // The position is drawn only when a window is made, so a wall without one uses up a single
    // draw.
    if (U(rng) < 0.7f) k.block(vec3(sx * (w / 2 + 0.03f), 0.66f * h, U(rng, -0.2f * d, 0.2f * d)),
                               vec3(0.08f, 0.45f, 0.55f), pane);
  }
  if (w > 4.2f) {
    // The window goes on the door's roomier side: a door at -0.5 puts it at 1.0. Its far edge lies
    // at most 1.775 from the middle, inside the half-width of 2.1 at the smallest w allowed here.
    k.block(vec3(door_x < 0 ? door_x + 1.5f : door_x - 1.5f, 0.66f * h, d / 2 + 0.03f), vec3(0.55f, 0.45f, 0.08f),
            pane);
  }
  // The draw is made whatever the size, so the sequence of draws never depends on w.
  if (U(rng) < 0.35f && w > 4.0f) {
    // The upper room covers the left half of the roof: with w 6 it runs from x -3 to 0, its side
    // flush with the wall below. Its floor is the roof slab's top, h + 0.18.
    const float w2 = 0.5f * w, d2 = 0.55f * d, h2 = 0.62f * h;
    const float cx = -0.25f * w, cz = -0.2f * d, floor_y = h + 0.18f;
    k.block(vec3(cx, floor_y + h2 / 2, cz), vec3(w2, h2, d2), wall);
    k.block(vec3(cx, floor_y + h2 + 0.08f, cz), vec3(w2 + 0.2f, 0.16f, d2 + 0.2f), trim);
    k.block(vec3(cx, h + 0.98f, cz + d2 / 2 + 0.03f), vec3(0.8f, 1.6f, 0.1f), WOOD_DARK);
    out.boxes.push_back({vec3(cx, floor_y + h2 / 2, cz), vec3(w2, h2, d2)});
  }
  if (U(rng) < 0.55f) {
    const int n = house_steps(h);
    const Color step = darkened(wall, 0.05f);
    for (int s = 0; s < n; ++s) {
      float rise = 0.34f * float(s + 1);
      // Steps climb toward -z from the front corner. They are solid blocks from the ground up, so
      // no gap shows beneath, and their depth of 0.44 at a spacing of 0.42 overlaps the
      // neighbours.
      k.block(vec3(w / 2 + 0.5f, 0.17f * float(s + 1), d / 2 - 0.3f - 0.42f * float(s)), vec3(0.95f, rise, 0.44f),
              step);
    }
    const float L = 0.42f * float(n);
    // One tilted slab stands in for the stairs, so a walker meets a ramp instead of separate
    // edges. For h 3.4 there are 10 steps, L is 4.2, the tilt 39 degrees and the length 5.4. The
    // positive tilt lowers the +z end, where the first step is; dropping the centre by half the
    // thickness keeps the top face near the line of the steps.
    out.boxes.push_back({vec3(w / 2 + 0.5f, h / 2 - 0.15f, d / 2 - 0.3f - L / 2 + 0.21f),
                         vec3(0.95f, 0.3f, std::sqrt(L * L + h * h)), 0.0f, rad_to_deg(std::atan2(h, L))});
  }
  if (U(rng) < 0.5f) {
    const Color cloth = pick(rng, FABRICS);
    // The 14 degree tilt lowers the outer edge: at the posts, 0.65 beyond the cloth's centre, it
    // hangs at about 2.19, which the 2.2 posts just reach.
    k.box(TR(vec3(door_x, 2.35f, d / 2 + 0.75f), vec3(14, 0, 0)), vec3(2.0f, 0.05f, 1.5f), cloth);
    for (float sx : {-0.9f, 0.9f}) k.cylinder(T(vec3(door_x + sx, 0, d / 2 + 1.4f)), 0.05f, 0.05f, 2.2f, 5, WOOD);
  }
  const int clutter = I(rng, 0, 3);
  for (int i = 0; i < clutter; ++i) {
    // Drawn in separate statements because C++ does not fix the order in which call arguments are
    // evaluated, and swapped draws would give another layout.
    float px = U(rng, -0.35f * w, 0.35f * w);
    float pz = U(rng, -0.35f * d, 0.35f * d);
    const vec3 p(px, h + 0.18f, pz);
    switch (rng.next_u32() % 3) {
      case 0:
        amphora(k, T(p, 0, vec3(U(rng, 0.7f, 1.0f))));
        break;
      case 1: {
        Color c = pick(rng, FABRICS);
        k.block(p + vec3(0, 0.02f, 0), vec3(1.4f, 0.04f, 0.9f), c, U(rng, 0, 180));
        break;
      }
      default:
        // Poles of radius 0.07 are stacked 0.14 apart, so one rests on the next, with a turn drawn
        // for each.
        for (int j = 0; j < 3; ++j)
          k.cylinder(TR(p + vec3(0, 0.1f + 0.14f * float(j), 0), vec3(90, U(rng, 0, 180), 0)), 0.07f, 0.07f, 1.1f, 5,
                     WOOD);
        break;
    }
  }
  const int jars = I(rng, 0, 2);
  for (int i = 0; i < jars; ++i) {
    float off = U(rng, 0.9f, 1.6f);
    float ang = U(rng, 0, 360);
    // The first jar goes right of the door and the second left, so two jars cannot land on the
    // same spot.
    amphora(k, T(vec3(i == 0 ? door_x + off : door_x - off, 0, d / 2 + 0.4f), ang));
  }
  out.mesh = k.build(rigid_material());
  return out;
}

PropBuild Props::synagogue() {
  MeshKit k;
  PropBuild out;
  const Color c = rgb(0.93f, 0.91f, 0.86f);
  const Color plat = mixed(STONE, c, 0.5f);
  // The tiers' tops lie at 0, 0.3 and 0.6, each tier set in by 0.5 on all sides, which forms the
  // steps.
  k.block(vec3(0, -0.6f, 0), vec3(19, 1.2f, 16), plat);
  k.block(vec3(0, -0.3f, 0), vec3(18, 1.2f, 15), plat);
  k.block(vec3(0, 0.0f, 0), vec3(17, 1.2f, 14), plat);
  k.block(vec3(0, 3.55f, -1.0f), vec3(15, 6.2f, 9), c);
  k.block(vec3(0, 6.85f, -0.4f), vec3(15.6f, 0.4f, 11), darkened(c, 0.08f));
  k.block(vec3(0, 7.2f, -0.4f), vec3(15.2f, 0.3f, 10.6f), darkened(c, 0.15f));
  // Base, shaft and capital meet at 0.75 and 6.35, and the capital ends at 6.65, the underside of
  // the roof. Changing one height means moving the others.
  for (float x : {-6.3f, -3.78f, -1.26f, 1.26f, 3.78f, 6.3f}) {
    k.cylinder(T(vec3(x, 0.45f, 5.0f)), 0.42f, 0.42f, 0.3f, 10, STONE);
    k.cylinder(T(vec3(x, 0.75f, 5.0f)), 0.32f, 0.3f, 5.6f, 10, c);
    k.block(vec3(x, 6.5f, 5.0f), vec3(0.9f, 0.3f, 0.9f), STONE);
  }
  k.block(vec3(0, 1.9f, 3.56f), vec3(2.0f, 2.9f, 0.12f), WOOD_DARK);
  k.block(vec3(0, 3.5f, 3.6f), vec3(2.6f, 0.3f, 0.25f), STONE);
  out.boxes.push_back({vec3(0, 3.55f, -1.0f), vec3(15, 6.2f, 9)});
  // The platform's top tier is visible at 0.6; the collider's top meets it there.
  out.boxes.push_back({vec3(0, -0.05f, 0), vec3(17, 1.3f, 14)});
  out.mesh = k.build(rigid_material());
  return out;
}

PropBuild Props::workshop(Rng& rng) {
  MeshKit k;
  PropBuild out;
  // The rear posts are 0.4 taller, following the roof's fall toward +z.
  for (float z : {-1.6f, 1.6f})
    for (float x : {-2.2f, 2.2f})
      k.cylinder(T(vec3(x, -0.3f, z)), 0.12f, 0.1f, z < 0 ? 3.0f : 2.6f, 6, WOOD);
  // Seven planks 0.78 wide stand 0.83 apart, leaving narrow gaps. The roof collider below repeats
  // their tilt, thickness and total width of 5.78, so change them together.
  for (int i = 0; i < 7; ++i) {
    float x = -2.5f + 5.0f * float(i) / 6.0f;
    k.box(TR(vec3(x, 2.6f, 0), vec3(8, 0, 0)), vec3(0.78f, 0.08f, 4.2f), mixed(WOOD, WOOD_DARK, U(rng) * 0.5f));
  }
  k.block(vec3(0, 0.85f, -0.6f), vec3(2.2f, 0.12f, 0.8f), lightened(WOOD, 0.1f));
  for (float x : {-0.95f, 0.95f})
    for (float z : {-0.9f, -0.3f}) k.block(vec3(x, 0.4f, z), vec3(0.1f, 0.8f, 0.1f), WOOD_DARK);
  for (int i = 0; i < 5; ++i)
    k.block(vec3(-1.6f, 0.06f + 0.1f * float(i), 1.0f), vec3(0.35f, 0.08f, 2.4f),
            lightened(WOOD, 0.15f + 0.02f * float(i)), U(rng, -4, 4));
  for (int i = 0; i < 3; ++i)
    k.cylinder(TR(vec3(1.4f, 0.2f + 0.001f * float(i), 0.6f + 0.45f * float(i)), vec3(0, 0, 90)), 0.2f, 0.2f, 1.6f, 7,
               TRUNK);
  for (vec3 p : {vec3(-2.2f, 1.3f, -1.6f), vec3(2.2f, 1.3f, -1.6f), vec3(-2.2f, 1.3f, 1.6f), vec3(2.2f, 1.3f, 1.6f)})
    out.boxes.push_back({p, vec3(0.25f, 2.6f, 0.25f)});
  // The plank roof as one box on the world layer: the camera arm sweeps that layer only, and a
  // hero standing at the bench would otherwise be seen from above through a roof it cannot meet.
  out.boxes.push_back({vec3(0, 2.6f, 0), vec3(5.0f + 0.78f, 0.08f, 4.2f), 0.0f, 8.0f});
  out.mesh = k.build(rigid_material());
  return out;
}

PropBuild Props::well() {
  MeshKit k;
  PropBuild out;
  // The wall and the rim are open at the top: the rim is a ring whose hole the water fills, so
  // the water shows from above instead of lying under a lid of stone.
  k.cylinder(T(vec3(0, -0.4f, 0)), 1.0f, 0.95f, 1.25f, 12, STONE, false);
  constexpr float RIM_IN = 0.75f, RIM_OUT = 0.97f, RIM_Y = 0.84f, RIM_TOP = 0.84f + 0.06f;
  // The profile's direction picks the visible side: upward faces out, inward faces up, downward
  // faces the hole. Three separate strips share no vertices, so the rim's edges stay sharp.
  k.lathe(Transform3D(), {{RIM_OUT, RIM_Y}, {RIM_OUT, RIM_TOP}}, 12, STONE_DARK);
  k.lathe(Transform3D(), {{RIM_OUT, RIM_TOP}, {RIM_IN, RIM_TOP}}, 12, STONE_DARK);
  k.lathe(Transform3D(), {{RIM_IN, RIM_TOP}, {RIM_IN, RIM_Y}}, 12, STONE_DARK);
  k.cylinder(T(vec3(0, 0.86f, 0)), 0.75f, 0.75f, 0.02f, 12, rgb(0.12f, 0.25f, 0.32f));
  for (float x : {-1.05f, 1.05f}) k.block(vec3(x, 1.35f, 0), vec3(0.14f, 2.1f, 0.14f), WOOD);
  k.cylinder(TR(vec3(-1.1f, 2.3f, 0), vec3(0, 0, -90)), 0.07f, 0.07f, 2.2f, 6, WOOD_DARK);
  // The rope hangs from the axle's centre at 2.3 and ends at 1.3, just inside the bucket, whose
  // top is at 1.33.
  k.cylinder(T(vec3(0.2f, 1.3f, 0)), 0.01f, 0.01f, 1.0f, 3, rgb(0.8f, 0.7f, 0.5f));
  k.cylinder(T(vec3(0.2f, 1.05f, 0)), 0.16f, 0.19f, 0.28f, 8, WOOD);
  out.boxes.push_back({vec3(0, 0.4f, 0), vec3(2.0f, 1.0f, 2.0f)});
  out.mesh = k.build(rigid_material());
  return out;
}

PropBuild Props::dock(float length) {
  MeshKit k;
  PropBuild out;
  // The deck runs from the origin toward -z; a length of 5.5 gives 10 planks, the last centred at
  // -4.95.
  const int n = whole_steps(length, 0.55);
  for (int i = 0; i < n; ++i)
    k.block(vec3(0, 0.62f, -0.55f * float(i)), vec3(2.4f, 0.1f, 0.5f), mixed(WOOD, WOOD_DARK, 0.2f * float(i % 3)),
            i % 2 == 0 ? -0.75f : 0.75f);
  const int piles = whole_steps(length, 2.5);
  // The inclusive bound puts a pair of piles at the origin whatever the length: 5.5 gives pairs at
  // 0, -2.5 and -5.
  for (int i = 0; i <= piles; ++i)
    for (float x : {-1.1f, 1.1f}) k.cylinder(T(vec3(x, -3.2f, -2.5f * float(i))), 0.14f, 0.12f, 4.0f, 6, WOOD_DARK);
  // Shifted by 0.25, half a plank, so that the box begins at the first plank's front edge.
  out.boxes.push_back({vec3(0, 0.45f, -length / 2 + 0.25f), vec3(2.4f, 0.45f, length)});
  out.mesh = k.build(rigid_material());
  return out;
}

}  // namespace lum
