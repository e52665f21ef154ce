#pragma once
// Small ground-plane helpers the places and directors of every phase share.

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace lum {

// The ground-plane position of a point.
inline vec2 xz(const vec3& p) { return vec2(p.x, p.z); }

// The horizontal distance between two points (heights ignored).
inline float horizontal(const vec3& a, const vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The direction of v, or +z for a zero vector.
inline vec2 unit(vec2 v) {
  const float l = glm::length(v);
  return l > 0.0f ? v / l : vec2(0.0f, 1.0f);
}

// A yaw drawn evenly from the whole turn.
inline float rand_yaw(Rng& rng) { return float(rng.randf_range(0.0, TAU)); }

// Hermite smoothstep of v between a and b.
inline float smooth(float a, float b, float v) {
  const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The angle from `from` turned the short way toward `to` by the weight w.
inline float lerp_angle(float from, float to, float w) {
  const float diff = float(std::remainder(double(to - from), TAU));
  return from + diff * w;
}

// The first point on rings of growing radius about c (`step` apart out to max_r, ring k probed
// `probes(k, r)` times counter-clockwise from +x) that `free` accepts, the centre itself left to
// the caller. False when none is.
template <class Probes, class Free>
bool ring_search(vec2 c, float step, float max_r, Probes probes, Free free, vec2& found) {
  int ring = 1;
  for (float r = step; r <= max_r + 1e-4f; r += step, ++ring) {
    const int n = probes(ring, r);
    for (int i = 0; i < n; ++i) {
      const double a = TAU * double(i) / double(n);
      const vec2 q(c.x + float(std::cos(a)) * r, c.y + float(std::sin(a)) * r);
      if (free(q)) {
        found = q;
        return true;
      }
    }
  }
  return false;
}

}  // namespace lum
