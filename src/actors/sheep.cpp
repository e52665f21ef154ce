/*
 * Moves one sheep each frame, either wandering about its home or trailing the node in `follow`,
 * and keeps it at ground height. The first frame takes the sheep's current position as its goal,
 * so it must be placed before then. Each frame then chooses a target and a wanted speed, eases the
 * real speed toward it, takes one step and poses the body mesh from the result. A sheep without a
 * leader hides and stands still while the hero is beyond HIDE_RANGE.
 */
#include "actors/sheep.h"

#include <cmath>

#include "engine/render/visual.h"
#include "actors/actor_util.h"
#include "game/game.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

using actor::flat;
using actor::frac;
using actor::hlen;
using actor::turn_toward;

Sheep::Sheep(std::string name) : Node3D(std::move(name)), rng_(random_seed()) {}
Sheep::~Sheep() = default;

const std::shared_ptr<Mesh>& Sheep::shared_mesh() {
  static const std::shared_ptr<Mesh> mesh = Props::sheep_mesh();
  return mesh;
}

void Sheep::ready() {
  rng_.seed(random_seed());
  body_ = add<MeshInstance3D>("Body", shared_mesh());
  wait_ = float(rng_.randf_range(0.0, 5.0));
}

void Sheep::process(double dt) {
  if (t_ < 0.0) {
    goal_ = global_position();
    t_ = 0.0;
  }
  Game* g = Game::get();
  Node3D* hero = g ? g->player.get() : nullptr;
  Node3D* leader = follow.get();
  if (hero && !leader && glm::distance(global_position(), hero->global_position()) > HIDE_RANGE) {
    if (is_visible()) hide();
    return;
  }
  if (!is_visible()) show();
  t_ += dt;

  World* w = world.get();
  vec3 pos = global_position();
  vec3 target = goal_;
  want_ = 0.9f;
  if (leader) {
    const vec3 p = leader->global_position();
    const float dd = hlen(p - pos);
    if (dd > 40.0f) {
      const vec3 away = flat(pos - p) / dd;
      const vec3 near = p + away * 3.0f;
      // Not out onto the lake after a leader that walks on it: the sheep waits ashore.
      if (!(w && w->get_height(near.x, near.z) < World::DEEP_WATER)) {
        pos = vec3(near.x, pos.y, near.z);
        set_global_position(pos);
      }
    }
    target = p;
    // The wanted speed grows with the gap beyond follow_dist: at 2.8 m with the default 1.8 it is
    // 1.0 * 1.6 = 1.6, and it tops out at 8 * 1.6 = 12.8.
    want_ = dd < follow_dist ? 0.0f : std::clamp(dd - follow_dist, 0.0f, 8.0f) * 1.6f;
  } else {
    wait_ -= float(dt);
    // The pause and the next goal are drawn together, so the sheep rests first and walks after.
    // The 0.3 here must stay above the 0.2 at which walking stops, or it could halt short of its
    // goal and never draw another.
    if (wait_ <= 0.0f && hlen(goal_ - pos) <= 0.3f) {
      wait_ = float(rng_.randf_range(3.0, 10.0));
      const double a = rng_.randf_range(0.0, TAU);
      const double r = rng_.randf_range(0.0, double(wander_radius));
      goal_ = home + vec3(float(r * std::cos(a)), 0.0f, float(r * std::sin(a)));
    }
    if (wait_ > 0.0f) want_ = 0.0f;
  }

  const vec3 off = flat(target - pos);
  const float left = glm::length(off);
  speed_ += ((left < 0.2f ? 0.0f : want_) - speed_) * frac(4.0 * dt);
  if (speed_ > 0.05f && left > 1e-6f) {
    // Capping the step at the remaining distance keeps a long frame from overshooting.
    const float step = std::min(speed_ * float(dt), left);
    const vec3 next = pos + off / left * step;
    if (!(leader && w && w->get_height(next.x, next.z) < World::DEEP_WATER)) {
      pos = next;
      set_yaw(turn_toward(rotation().y, std::atan2(off.x, off.z), frac(5.0 * dt)));
    }
  }
  if (w) pos.y = w->get_height(pos.x, pos.z);
  set_global_position(pos);

  if (body_) {
    const float hop = std::abs(float(std::sin(9.0 * t_))) * 0.06f * std::clamp(speed_, 0.0f, 1.0f);
    const float graze = speed_ > 0.05f ? 0.0f : (float(std::sin(0.7 * t_)) * 0.5f + 0.5f) * 0.12f;
    body_->set_position(vec3(0.0f, hop, 0.0f));
    body_->set_rotation(vec3(graze, 0.0f, 0.0f));
  }
}

}  // namespace lum
