// The shared terrain shapes: the plain ones, and World's helpers that add noise to them.
#include "world/terrain_shapes.h"

#include <cmath>

#include "world/world.h"

namespace lum {

float hills_at(vec2 p, const std::vector<HillBump>& hills) {
  float h = 0.0f;
  for (const HillBump& b : hills) {
    const vec2 d = p - b.center;
    const float d2 = glm::dot(d, d);
    // Cut off at sqrt(6) radii, where exp(-6) is about 0.0025: a hill of height 40 leaves a step
    // of only 0.1 there.
    if (d2 < 6.0f * b.r * b.r) h += b.h * std::exp(-d2 / (b.r * b.r));
  }
  return h;
}

// Dividing by the radii turns the ellipse into a unit circle, so both must be non-zero. With
// wobble 0.08 the distance is scaled by 0.92 to 1.08 depending on the angle; the centre gives 0.
float pond_distance(float x, float z, const Pond& pond) {
  const float dx = (x - pond.c.x) / pond.r.x;
  const float dz = (z - pond.c.y) / pond.r.y;
  const float a = std::atan2(dz, dx);
  return std::sqrt(dx * dx + dz * dz) * (1.0f + pond.wobble * std::sin(3.0f * a + pond.phase));
}

float World::_ground_noise(float x, float z, const GroundNoise& g) const {
  return g.base + g.low * float(_n_low.sample(x, z)) + g.mid * float(_n_mid.sample(x, z));
}

float World::_rim_mountains(float x, float z, float e, const RimShape& rim) const {
  if (e <= rim.start) return 0.0f;
  const float m = smoothstep(rim.start, rim.full, e);
  // The squared m keeps the foot of the slope gentle: with ROUND_RIM and m = 0.5 the height term
  // is 70 * 0.25 = 17.5, while the ridges, linear in m, add up to 8.
  return rim.height * m * m + rim.ridge * m * (0.5f + 0.5f * float(_n_ridge.sample(1.3 * x, 1.3 * z)));
}

float World::_dunes(float x, float z, float sand, const DuneShape& d) const {
  if (sand <= 0.0f) return 0.0f;
  const float w = 0.5f + 0.5f * std::sin(0.07f * x + 0.045f * z + 3.0f * float(_n_low.sample(2.0 * x, 2.0 * z)));
  return sand * (d.crest * w * w + d.grain * (0.5f + 0.5f * float(_n_ridge.sample(x, z))));
}

float World::_land_height(float x, float z, const LandShape& land, const std::vector<HillBump>& hills,
                          float sand) const {
  const vec2 p(x, z);
  float h = _ground_noise(x, z, land.ground);
  h += _dunes(x, z, sand, land.dunes);
  h += hills_at(p, hills);
  h += _rim_mountains(x, z, glm::length(p), land.rim);
  return h;
}

void World::_carve_pond(const Pond& pond, const PondBowl& bowl) {
  _apply_local(pond.c, 3.8f * pond.r.x, [this, &pond, &bowl](float x, float z, float h) {
    const float ld = pond_distance(x, z, pond);
    if (ld >= 3.4f) return h;
    const float shore = bowl.shore + bowl.shore_noise * float(_n_mid.sample(1.5 * x, 1.5 * z));
    float out = lerp(shore, h, smoothstep(1.1f, 3.4f, ld));
    // The two blends overlap between 1.1 and 1.3. At 1.3 this one has weight 1 and returns `out`
    // unchanged, so the bowl joins the shore without a seam; at `bank` and below only the bed is
    // left.
    if (ld < 1.3f) {
      const float bed = bowl.bed + bowl.bed_noise * float(_n_mid.sample(2.0 * x, 2.0 * z));
      out = lerp(bed, out, smoothstep(bowl.bank, 1.3f, ld));
    }
    return out;
  });
}

float World::_channel(float x, float z, float h, float d, const Channel& c) const {
  if (d >= c.reach) return h;
  // A bank without noise samples none.
  const float bank_h = c.bank_noise == 0.0f ? c.bank : c.bank + c.bank_noise * float(_n_mid.sample(x, z));
  // At `reach` the weight is 1 and the result is h, which matches the early return above.
  const float bank = lerp(bank_h, h, smoothstep(c.bank_edge, c.reach, d));
  const double s = c.bed_scale;
  const float bed = c.bed + c.bed_noise * float(_n_mid.sample(s * x, s * z));
  return lerp(bed, bank, smoothstep(c.bed_edge, c.bank_edge, d));
}

}  // namespace lum
