// Noah prop library: the plank-wall utility and the ark's shell.
#include "phases/noe/noe_props.h"

#include <cmath>

#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using namespace propu;
using P = Props;
using N = NoeProps;

// Builds the ark's shell as separate meshes: each builder fills its own MeshKit with boxes and
// returns it built with the shared material. The hull and wall planking goes through _plank_wall,
// which divides its height by the row count given here, so 0.85 m becomes two rows of 0.425 m.
// Where colours vary, the builder seeds its own Rng with a fixed number, so adding or moving a
// draw changes what every later draw in that mesh gets. The door and shutter are modelled about
// their pivots, not in the ark frame.
int NoeProps::_plank_rows(float height) { return std::max(1, int(std::lround(double(height) / 0.4))); }

void NoeProps::_plank_wall(MeshKit& k, float a0, float a1, float fixed, float y0, float y1, const Color& base, Rng& rng,
                           const std::vector<Hole>& holes, bool along_z, float thick) {
  if (!(y1 > y0) || !(a1 > a0)) return;  // a reversed span would give boxes of negative size
  const int rows = _plank_rows(y1 - y0);
  const float rh = (y1 - y0) / float(rows);
  std::vector<vec2> segs, next;
  for (int r = 0; r < rows; ++r) {
    const float ya = y0 + rh * float(r), yb = ya + rh;
    segs.assign(1, vec2(a0, a1));
    for (const Hole& h : holes) {
      // A row that overlaps a hole by more than 1 cm is cut over its full height. With 0.4 m rows
      // from 1.2, the door top at 4.7 also cuts the row from 4.4 to 4.8.
      if (yb <= h.y0 + 0.01f || ya >= h.y1 - 0.01f) continue;
      next.clear();
      for (vec2 s : segs) {
        // Pieces clear of the hole pass through whole, which lets ark_walls give the door and
        // window holes to every section. A span of -7 to 7 cut by -1.6 to 1.6 leaves -7 to -1.6
        // and 1.6 to 7.
        if (s.y <= h.a0 || s.x >= h.a1) {
          next.push_back(s);
          continue;
        }
        if (s.x < h.a0) next.push_back(vec2(s.x, h.a0));
        if (s.y > h.a1) next.push_back(vec2(h.a1, s.y));
      }
      segs.swap(next);
    }
    // Drawn once per row, before the pieces, so the planks on both sides of a hole share a colour.
    Color c = P::vary(base, rng, 0.07f);
    if (r % 2 == 1) c = darkened(c, 0.07f);
    const float ym = 0.5f * (ya + yb);
    for (vec2 s : segs) {
      const float len = s.y - s.x;
      if (len < 0.05f) continue;
      const float mid = 0.5f * (s.x + s.y);
      if (along_z)
        k.box(P::T(vec3(fixed, ym, mid)), vec3(thick, rh, len), c);
      else
        k.box(P::T(vec3(mid, ym, fixed)), vec3(len, rh, thick), c);
    }
  }
}

std::shared_ptr<Mesh> NoeProps::ark_frame() {
  MeshKit k;
  k.box(P::T(vec3(0, 0.25f, 0)), vec3(42.6f, 0.5f, 0.7f), WOOD_DARK);
  for (int i = 0; i <= 14; ++i) {
    // Fifteen ribs, about 2.94 m apart, run from -20.6 to 20.6.
    float x = -20.6f + float(i) * 41.2f / 14.0f;
    k.box(P::T(vec3(x, 0.12f, 0)), vec3(0.28f, 0.24f, 9.2f), WOOD_DARK);
    for (float s : {-1.0f, 1.0f}) k.box(P::T(vec3(x, 3.0f, s * 4.5f)), vec3(0.24f, 6.0f, 0.24f), lightened(WOOD_DARK, 0.05f));
  }
  for (float s : {-1.0f, 1.0f}) k.box(P::T(vec3(0, 5.9f, s * 4.5f)), vec3(42, 0.22f, 0.26f), WOOD_DARK);
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_floor() {
  Rng rng(5);
  MeshKit k;
  // The 18 planks fill z from -4.65 to 4.65, ending just inside the wall planks, whose inner face
  // is at 4.62. The literal -4.65 below must follow WALL_Z.
  const float w = (2 * WALL_Z - 0.1f) / 18.0f;
  for (int i = 0; i < 18; ++i) {
    Color c = P::vary(WOOD, rng, 0.08f);
    if (i % 2) c = darkened(c, 0.06f);
    k.box(P::T(vec3(0, FLOOR_Y - 0.05f, -4.65f + (float(i) + 0.5f) * w)), vec3(41.7f, 0.1f, w), c);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_hull(int section, bool pitched) {
  section = std::clamp(section, 0, 2);
  Rng rng(std::uint64_t(40 + section));
  MeshKit k;
  const float x0 = SECTIONS[section].x, x1 = SECTIONS[section].y, m = 0.5f * (x0 + x1), L = x1 - x0;
  const Color base = pitched ? PITCH : WOOD;
  const Color trim = pitched ? PITCH_SHEEN : WOOD_DARK;
  k.box(P::T(vec3(m, 0.15f, 0)), vec3(L, 0.3f, 8.8f), darkened(base, 0.12f));
  for (float s : {-1.0f, 1.0f}) {
    // Positive tilt lowers +z: the outer edge rises with a tilt against the side.
    Color bilge = darkened(P::vary(base, rng, 0.06f), 0.05f);
    k.box(P::TR(vec3(m, 0.2f, s * 4.5f), vec3(-40.0f * s, 0, 0)), vec3(L, 0.16f, 0.75f), bilge);
    _plank_wall(k, x0, x1, s * 4.72f, 0.35f, FLOOR_Y, base, rng);
    // Spans y 1.10 to 1.26, covering the joint at FLOOR_Y between the hull planks and the walls
    // above.
    k.box(P::T(vec3(m, 1.18f, s * 4.82f)), vec3(L, 0.16f, 0.22f), trim);
  }
  // Only the outer thirds get an end wall; the middle one joins a neighbour at both ends.
  if (section != 1) {
    const float x = section == 0 ? -HALF_L : HALF_L;
    _plank_wall(k, -4.75f, 4.75f, x, 0.35f, 1.2f, base, rng, {}, true);
    k.box(P::T(vec3(x, 0.18f, 0)), vec3(0.16f, 0.36f, 8.7f), darkened(base, 0.1f));
  }
  if (pitched) {
    // These draws come last, so the extra ones for a pitched hull can't shift the plank colours.
    // The streaks stand 1.5 cm proud of the planks' outer face at HALF_W, which keeps the two
    // faces from coinciding.
    for (int i = 0; i < 6; ++i) {
      float x = U(rng, x0 + 0.5f, x1 - 0.5f);
      float side = U(rng) < 0.5f ? -1.0f : 1.0f;
      float h = U(rng, 0.5f, 1.0f);
      float len = U(rng, 0.5f, 1.4f);
      k.box(P::T(vec3(x, h, side * (HALF_W + 0.005f))), vec3(len, 0.06f, 0.02f), PITCH_SHEEN);
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_walls(int section, bool pitched) {
  section = std::clamp(section, 0, 2);
  Rng rng(std::uint64_t(60 + section));
  MeshKit k;
  // The walls stop at END_X, just short of the hull's ends: section 0 runs from -20.9 to -7, while
  // the middle section keeps its full span.
  const float x0 = std::max(SECTIONS[section].x, -END_X), x1 = std::min(SECTIONS[section].y, END_X);
  const float mid = 0.5f * (x0 + x1);
  const Color base = pitched ? PITCH : WOOD;
  const Color trim = pitched ? PITCH_SHEEN : WOOD_DARK;
  _plank_wall(k, x0, x1, WALL_Z, FLOOR_Y, WALL_TOP, base, rng, {{-DOOR_HALF, DOOR_HALF, 1.1f, DOOR_TOP}});
  _plank_wall(k, x0, x1, -WALL_Z, FLOOR_Y, WALL_TOP, base, rng,
              {{WINDOW_X - WINDOW_HALF, WINDOW_X + WINDOW_HALF, WINDOW_Y.x, WINDOW_Y.y}});
  if (section != 1) {
    const float sx = section == 0 ? -1.0f : 1.0f;
    const float x = sx * END_X;
    _plank_wall(k, -4.62f, 4.62f, x, FLOOR_Y, WALL_TOP, base, rng, {}, true);
    const vec3 out_n(sx, 0, 0);
    // Two triangles close each gable, one 9 cm to either side of the end wall's plane and each
    // with its own normal; the inner one is darker.
    for (float side : {1.0f, -1.0f}) {
      float gx = x + side * sx * 0.09f;
      tri(k, vec3(gx, 6.0f, -4.7f), vec3(gx, 6.0f, 4.7f), vec3(gx, 8.3f, 0), out_n * side,
          darkened(base, side > 0 ? 0.05f : 0.15f));
    }
  }
  // Posts every 3.5 m. A third whose end meets the next third leaves the shared post to that one,
  // so no post is drawn twice in the same place.
  const float last = section < 2 ? x1 - 0.01f : x1 + 0.01f;
  // Section 0 gets posts at -20.9, -17.4, -13.9 and -10.4; -6.9 is past its limit of -7.01. The
  // one at -13.9 just clears the window, whose edge is at -14.2.
  for (int i = 0; x0 + 3.5f * float(i) <= last; ++i) {
    const float x = x0 + 3.5f * float(i);
    for (float s : {-1.0f, 1.0f}) {
      // Leaves out the door-side post at x = 0, which would stand across the doorway.
      if (s > 0 && std::abs(x) < 1.9f) continue;
      k.box(P::T(vec3(x, 3.6f, s * 4.8f)), vec3(0.24f, 4.8f, 0.08f), trim);
    }
  }
  for (float s : {-1.0f, 1.0f}) {
    k.box(P::T(vec3(mid, 6.05f, s * 4.7f)), vec3(x1 - x0, 0.14f, 0.3f), trim);
    for (int i = 0; x0 + 0.3f + 2.0f * float(i) < x1; ++i)
      k.box(P::T(vec3(x0 + 0.3f + 2.0f * float(i), 6.3f, s * 4.7f)), vec3(0.14f, 0.6f, 0.14f), trim);
  }
  if (section == 1) {
    for (float s : {-1.0f, 1.0f}) k.box(P::T(vec3(s * 1.72f, 3.05f, 4.78f)), vec3(0.24f, 3.7f, 0.2f), trim);
    // The lintel's underside is at 4.70, so it hides the strip up to 4.80 that the whole-row cut
    // opened above DOOR_TOP.
    k.box(P::T(vec3(0, 4.82f, 4.78f)), vec3(3.7f, 0.24f, 0.2f), trim);
  } else if (section == 0) {
    // The sill and head boards fill the strips that whole-row cutting opens beyond the window, 4.8
    // to 4.9 and 5.9 to 6.0.
    k.box(P::T(vec3(-15, 4.84f, -4.78f)), vec3(1.9f, 0.12f, 0.2f), trim);
    k.box(P::T(vec3(-15, 5.96f, -4.78f)), vec3(1.9f, 0.12f, 0.2f), trim);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_roof() {
  Rng rng(77);
  MeshKit k;
  // Each slope falls from RIDGE_Y to 6.45 over 5.4 m, 0.6 m beyond HALF_W, which gives a panel
  // about 5.74 m long at roughly 19.9 degrees.
  const float rise = RIDGE_Y - 6.45f, run = HALF_W + 0.6f;
  const float slope = std::sqrt(rise * rise + run * run);
  const float pitch = rad_to_deg(std::atan2(rise, run));
  const float length = 2 * HALF_L + 1.2f;
  for (float s : {-1.0f, 1.0f}) {
    const Transform3D F = P::TR(vec3(0, (6.45f + RIDGE_Y) / 2, s * run / 2), vec3(s * pitch, 0, 0));
    k.box(F, vec3(length, 0.16f, slope), ROOF);
    for (int i = 0; i < 7; ++i) {
      Color c = P::vary(ROOF, rng, 0.08f);
      if (i % 2 == 0) c = darkened(c, 0.12f);
      // F comes first, so the offsets are in the tilted panel's own axes: z runs along the slope
      // and y lifts the boards onto its surface.
      k.box(F * P::T(vec3(0, 0.1f, ((float(i) + 0.5f) / 7.0f - 0.5f) * slope)), vec3(length, 0.04f, slope / 7 - 0.06f),
            c);
    }
    for (int j = 0; j < 9; ++j)
      k.box(F * P::T(vec3(-21.2f + float(j) * 5.3f, 0.15f, 0)), vec3(0.16f, 0.06f, slope), darkened(ROOF, 0.25f));
  }
  k.box(P::T(vec3(0, 8.48f, 0)), vec3(43.4f, 0.28f, 0.36f), darkened(ROOF, 0.3f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_door() {
  Rng rng(23);
  MeshKit k;
  // Seven planks span 3.3 m, overlapping the 3.2 m doorway by 5 cm a side. The origin is at the
  // bottom edge, so 1.75 must stay half of DOOR_LEN.
  const float w = (2 * DOOR_HALF + 0.1f) / 7.0f;
  for (int i = 0; i < 7; ++i)
    k.box(P::T(vec3(-1.65f + (float(i) + 0.5f) * w, 1.75f, 0)), vec3(w - 0.02f, DOOR_LEN, 0.2f),
          P::vary(PITCH, rng, 0.2f));
  for (int i = 0; i < 7; ++i)
    k.box(P::T(vec3(0, 0.3f + float(i) * 0.48f, -0.13f)), vec3(3.1f, 0.08f, 0.08f), darkened(WOOD_LIGHT, 0.15f));
  for (float y : {0.5f, 3.0f}) k.box(P::T(vec3(0, y, 0.12f)), vec3(3.2f, 0.18f, 0.06f), PITCH_SHEEN);
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::ark_shutter() {
  MeshKit k;
  // Hangs from y = 0 down to -1, so with shutter_pivot at the window's top it covers exactly 4.9
  // to 5.9. Its size is literal and must follow WINDOW_HALF and WINDOW_Y.
  k.box(P::T(vec3(0, -0.5f, 0)), vec3(1.6f, 1.0f, 0.1f), PITCH);
  k.box(P::T(vec3(0, -0.5f, 0.06f)), vec3(0.1f, 1.0f, 0.04f), WOOD_DARK);
  return k.build(_mat());
}

}  // namespace lum
