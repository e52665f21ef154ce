// Keeping the hero on free ground: the search for the nearest spot where a standing hero
// overlaps nothing, and the push out of a collider that was switched on around the hero.

#include <cmath>

#include "actors/player.h"
#include "missions/mission_director.h"
#include "world/world.h"

namespace lum {

vec3 MissionDirector::_nearest_free(const vec3& ground, float max_r) const {
  if (!_blocked_at(ground)) return ground;
  constexpr float STEP = 0.25f;
  for (float r = STEP; r <= max_r + 1e-4f; r += STEP) {
    // About one probe per 0.25 m of the ring, never fewer than eight.
    const int n = std::max(8, int(std::ceil(float(TAU) * r / STEP)));
    for (int i = 0; i < n; ++i) {
      const double a = TAU * double(i) / double(n);
      const float x = ground.x + float(std::cos(a)) * r, z = ground.z + float(std::sin(a)) * r;
      const vec3 q = world ? world->ground(x, z) : vec3(x, ground.y, z);
      if (!_blocked_at(q)) return q;
    }
  }
  return ground;
}

bool MissionDirector::_push_hero_clear() {
  if (!player || player->seated_on.get()) return false;
  const vec3 at = player->global_position();
  const vec3 ground = world ? world->ground(at.x, at.z) : at;
  if (!_blocked_at(ground)) return false;
  const vec3 to = _nearest_free(ground);
  if (to == ground) return false;
  player->teleport(to + vec3(0.0f, 0.3f, 0.0f));
  return true;
}

}  // namespace lum
