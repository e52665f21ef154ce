#pragma once
// The terrain shapes several lands are built from: hills, the mountain rim, dunes, ponds and the
// cross-section of a river or sea channel. Each land passes its own numbers; the noise-driven
// pieces are World's protected helpers, these are the plain shapes and their parameters.

#include <vector>

#include "engine/core/math.h"

namespace lum {

// A hill: adds h * exp(-d^2 / r^2) within d^2 < 6 r^2 of its centre.
struct HillBump {
  vec2 center{0.0f};
  float r = 1.0f;
  float h = 0.0f;
};

// What a list of hills adds at a point.
float hills_at(vec2 p, const std::vector<HillBump>& hills);

// The ground's base: `base` plus so much of the low and the middle noise.
struct GroundNoise {
  float base, low, mid;
};

// The mountains that close a land: from `start` (distance from the land's middle, however the land
// measures it) they rise to `height` at `full`, with up to `ridge` more of ridged noise on top.
struct RimShape {
  float start, full, height, ridge;
};
// The round rim most lands share.
inline constexpr RimShape ROUND_RIM{205.0f, 290.0f, 70.0f, 16.0f};

// A band about the middle: 0 inside `inner`, 1 beyond `outer`.
struct RingBand {
  float inner, outer;
  float at(float x, float z) const { return smoothstep(inner, outer, std::sqrt(x * x + z * z)); }
};
// Where water cut inside a round rim fades out, so the mountains stay whole.
inline constexpr RingBand RIM_WATER_FADE{198.0f, 232.0f};

// Dune crests along lines of constant 0.07x + 0.045z, bent by the low noise: a sand of s adds up
// to s * (crest + grain).
struct DuneShape {
  float crest, grain;
};

// The numbers of a land built the common way (World::_land_height).
struct LandShape {
  GroundNoise ground;
  DuneShape dunes{0.0f, 0.0f};
  RimShape rim = ROUND_RIM;
};

// A pond: an ellipse of radii r about c whose shore wobbles by `wobble` three times round.
struct Pond {
  vec2 c, r;
  float phase = 0.0f;
  float wobble = 0.08f;
};

// The pond's normalised distance: 1 on its shore line, below 1 inside it.
float pond_distance(float x, float z, const Pond& pond);

// How a pond is dug: the shore is drawn toward `shore` (plus some middle noise) out to 3.4 of the
// radius, the bowl falls toward `bed` (plus noise) inside 1.3, reaching it at `bank`.
struct PondBowl {
  float shore, shore_noise, bed, bed_noise;
  float bank = 0.65f;
};

// A channel's cross-section by the distance from its centre line: from `reach` in to `bank_edge`
// the ground is drawn toward the bank height, from `bank_edge` in to `bed_edge` down to the bed.
// The bank takes `bank_noise` of the middle noise at its own scale, the bed `bed_noise` of it at
// `bed_scale` times its scale.
struct Channel {
  float reach, bank_edge, bed_edge;
  float bank, bank_noise = 0.0f;
  float bed, bed_noise, bed_scale = 2.0f;
};

// One damping of the dryness: `floor` at the centre, none from `far` outward.
struct Damp {
  vec2 c;
  float floor, near, far;
  float at(vec2 p) const { return lerp(floor, 1.0f, smoothstep(near, far, glm::distance(p, c))); }
};

// A colour taken part of the way to white.
inline vec3 whiter(vec3 c, float t) { return c + (vec3(1.0f) - c) * t; }

}  // namespace lum
