// Keeping the hero on free ground: the search for the nearest spot where a standing hero
// overlaps nothing, and the push out of a collider that was switched on around the hero.

#include <algorithm>
#include <cmath>

#include "actors/player.h"
#include "missions/geometry.h"
#include "missions/mission_director.h"
#include "world/world.h"

namespace lum {

vec3 MissionDirector::_nearest_free(const vec3& ground, float max_r) const {
  if (!_blocked_at(ground)) return ground;
  constexpr float STEP = 0.25f;
  auto at = [this, &ground](vec2 p) { return world ? world->ground(p.x, p.y) : vec3(p.x, ground.y, p.y); };
  vec2 q;
  // About one probe per 0.25 m of the ring, never fewer than eight.
  if (ring_search(
          xz(ground), STEP, max_r, [](int, float r) { return std::max(8, int(std::ceil(float(TAU) * r / STEP))); },
          [&](vec2 p) { return !_blocked_at(at(p)); }, q))
    return at(q);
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
