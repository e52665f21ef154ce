/*
 * Rearranges a household when its mode changes: members are set to follow the hero or sent to
 * their spots, then the herd is attached or given new homes. The derived director's hooks decide
 * who, where and which mode.
 */
#include "missions/caravan.h"

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/npc.h"
#include "world/world.h"

namespace lum {

vec3 CaravanDirector::_ground_at(const vec3& p) const {
  return world ? world->ground(p.x, p.z) : p;
}

bool CaravanDirector::_herd_put_now(const std::string& mode, Animal* a, const vec3& home) const {
  return _herd_on_point(mode) || glm::distance(a->global_position(), home) > HERD_JUMP;
}

void CaravanDirector::_send_to_spot(NPC* n, const CaravanSpot& spot, bool walk) {
  if (!n) return;
  NpcMove style = NpcMove::point();
  style.refuse = [this, n](const vec3&, const vec3& to) { return _walk_vetoed(n, to); };
  _npc_to(n, spot.pos, spot.yaw, spot.mode, spot.anim, walk, style);
}

bool CaravanDirector::_refresh_caravan(bool walk) {
  if (!loc || !_game) return false;
  const std::string mode = _caravan_mode();
  // An unchanged mode stops here, before `followers` is emptied.
  if (mode == _mode) return false;
  _mode = mode;
  followers.clear();
  int idx = 0;
  for (const std::string& key : _caravan_members()) {
    NPC* n = loc->npc(key);
    // A missing or skipped member leaves `idx` alone, so the spots after it close up.
    if (!n || _caravan_skip(key, n)) continue;
    if (mode == FOLLOW || _follows_anyway(mode, key)) {
      n->has_move_target = false;
      _follow(key, false);
    } else {
      _send_to_spot(n, _spot(mode, key, idx), walk);
    }
    ++idx;
  }
  _refresh_herds(mode);
  return true;
}

void CaravanDirector::_refresh_herds(const std::string& mode) {
  const std::vector<Animal*> herd = _herd_members();
  const int n = int(herd.size());
  Node3D* h = hero();
  for (int i = 0; i < n; ++i) {
    Animal* a = herd[std::size_t(i)];
    if (!a) continue;
    a->path.clear();
    // Dropped with the path, so an old walk's ending cannot fire under the new mode.
    a->on_path_done = nullptr;
    if (mode == FOLLOW && _herd_follows(i, a)) {
      a->follow.reset(h);
      a->follow_slot = _herd_slot(i, herd);
      continue;
    }
    const vec3 point = _herd_point(mode, i, a);
    a->follow.reset();
    vec3 home = point;
    if (!_herd_on_point(mode)) {
      // Spaces the herd evenly: of 4 animals, number 1 stands at PI/2 + 0.3, about 1.87 radians.
      const double th = 2.0 * PI * double(i) / double(std::max(1, n)) + 0.3;
      home = _ground_at(point + HERD_RING * vec3(float(std::cos(th)), 0.0f, float(std::sin(th))));
    }
    a->home = home;
    a->wander_radius = HERD_WANDER;
    // An animal not put there at once gets its home as its destination too.
    a->_to = home;
    if (_herd_put_now(mode, a, home)) {
      a->set_global_position(home);
      a->set_yaw(float(_caravan_rng.randf_range(0.0, TAU)));
    }
  }
}

}  // namespace lum
