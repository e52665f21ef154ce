#pragma once
// Small helpers the actors share: horizontal vectors, clamped blend fractions, turning the
// shorter way, and the walking-on-water flag read without allocating.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/math.h"
#include "game/game.h"

namespace lum::actor {

inline constexpr std::string_view WATER_FLAG = "andar_sobre_aguas";

inline vec3 flat(const vec3& v) { return {v.x, 0.0f, v.z}; }
inline float hlen(const vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
inline float frac(double k) { return std::clamp(float(k), 0.0f, 1.0f); }

// From one yaw toward another along the shorter way, by the fraction f.
inline float turn_toward(float from, float to, float f) {
  const float diff = float(fposmod(double(to - from) + PI, TAU) - PI);
  return from + diff * f;
}

// Game::has_flag builds a key string; the actors ask every step, so they walk the table.
inline bool walks_on_water(const Game* g) {
  if (!g) return false;
  for (const auto& [name, on] : g->flags)
    if (on && name == WATER_FLAG) return true;
  return false;
}

}  // namespace lum::actor
