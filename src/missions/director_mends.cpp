// Keeping the hero on free ground: the search for the nearest spot where a standing hero
// overlaps nothing, and the push out of a collider that was switched on around the hero.

#include <algorithm>
#include <cmath>

#include "actors/player.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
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

bool MissionDirector::_hero_overlaps() const {
  PhysicsWorld* pw = player ? PhysicsWorld::find(this) : nullptr;
  if (!pw) return false;
  std::vector<const CollisionObject3D*> skip{player};
  if (world) {
    if (world->terrain_body()) skip.push_back(world->terrain_body());
    if (world->water_surface()) skip.push_back(world->water_surface());
  }
  // The hero's own standing body, a little above the feet: the floor it stands on, a deck or
  // a roof above it is no obstacle; a wall through it is.
  const vec3 at = player->global_position();
  return pw->capsule_overlaps(at + vec3(0.0f, 0.95f, 0.0f), 0.4f, 1.6f, 1u | 4u, Exclude(skip.data(), skip.size()));
}

bool MissionDirector::_push_hero_clear() {
  if (!player || player->seated_on.get()) return false;
  if (!_hero_overlaps()) return false;
  const vec3 at = player->global_position();
  const vec3 ground = world ? world->ground(at.x, at.z) : at;
  const vec3 to = _nearest_free(ground);
  if (to == ground) return false;
  player->teleport(to + vec3(0.0f, 0.3f, 0.0f));
  return true;
}

}  // namespace lum
