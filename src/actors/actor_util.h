#pragma once
// Small helpers the actors share: horizontal vectors, clamped blend fractions, turning the
// shorter way, and the walking-on-water flag read without allocating.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/camera.h"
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

// Companions walk in files behind the hero, which is where the camera looks from. A slot in the
// wedge between the two, widening from the hero (0.9 m either side) to the camera (3 m), steps
// out sideways to its edge: on the side it stands, or on `side` (±1) when it stands on the line.
inline vec3 out_of_view_line(const vec3& slot, const vec3& hero, const vec3& camera, float side) {
  const vec3 to_cam = flat(camera - hero);
  const float l = hlen(to_cam);
  if (!(l > 0.5f)) return slot;
  const vec3 u = to_cam / l;
  const vec3 n(-u.z, 0.0f, u.x);
  const vec3 off = flat(slot - hero);
  const float t = off.x * u.x + off.z * u.z;
  if (!(t > 0.6f && t < l + 1.0f)) return slot;
  const float half = std::min(3.0f, 0.9f + 2.1f * t / l);
  const float lat = off.x * n.x + off.z * n.z;
  if (std::abs(lat) >= half) return slot;
  const float s = std::abs(lat) > 0.05f ? (lat > 0.0f ? 1.0f : -1.0f) : (side < 0.0f ? -1.0f : 1.0f);
  return slot + n * (s * half - lat);
}

// The slot moved out of the line from the scene's camera to the hero, when both are there.
inline vec3 clear_of_camera(const Node& self, const vec3& slot, float side) {
  const Game* g = Game::get();
  const Node3D* hero = g ? g->player.get() : nullptr;
  const Camera3D* cam = self.tree() ? Camera3D::current(self.tree()) : nullptr;
  if (!hero || !cam) return slot;
  return out_of_view_line(slot, hero->global_position(), cam->global_position(), side);
}

}  // namespace lum::actor
