/*
 * Steers and animates one bird each frame. process first picks a target, either fleeing a running
 * hero or wandering about home, then eases speed_ towards the wanted pace, steps and turns towards
 * the target, and sets the bird on the ground. The body's hop and peck and the beat of the wings
 * are worked out from speed_ and clock_, so pose and motion stay in step.
 */
#include "vida/quail.h"

#include <cmath>

#include "actors/actor_util.h"
#include "actors/player.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "vida/vida_props.h"
#include "world/world.h"

namespace lum {

using actor::flat;
using actor::frac;
using actor::hlen;
using actor::turn_toward;

namespace {

// Built by the first bird of a scene and worn by every one.
const std::shared_ptr<Mesh>& body_mesh() {
  static const std::shared_ptr<Mesh> m = VidaProps::quail_body();
  return m;
}
const std::shared_ptr<Mesh>& wing_mesh(int i) {
  static const std::shared_ptr<Mesh> m[2] = {VidaProps::quail_wing(-1.0f), VidaProps::quail_wing(1.0f)};
  return m[i];
}

}  // namespace

Quail::Quail(std::string name) : Node3D(std::move(name)), rng_(random_seed()) {}
Quail::~Quail() = default;

void Quail::ready() {
  rng_.seed(random_seed());
  body_ = add<MeshInstance3D>("Body", body_mesh());
  body_->set_scale(0.75f);
  for (int i = 0; i < 2; ++i) {
    wings_[i] = body_->add<MeshInstance3D>(i == 0 ? "WingL" : "WingR", wing_mesh(i));
    wings_[i]->set_scale(vec3(0.55f, 1.0f, 0.8f));
  }
  target_ = global_position();
  wait_ = float(rng_.randf_range(0.0, 3.0));
  peck_ = int(rng_.randi_range(0, 4));
}

void Quail::process(double dt) {
  Game* g = Game::get();
  Node3D* hero = g ? g->player.get() : nullptr;
  vec3 pos = global_position();
  // Out of range nothing advances, clock_ included, so the bird resumes with the same wait and
  // pose when the hero comes near.
  if (hero && glm::distance(pos, hero->global_position()) > FREEZE_RANGE) return;
  clock_ += dt;
  float want = 0.0f;

  bool scared = false;
  if (auto* p = dynamic_cast<Player*>(hero); p && p->is_running() && hlen(p->velocity) > HERO_MOVING) {
    const vec3 away = flat(pos - p->global_position());
    const float d = hlen(away);
    // The lower bound avoids dividing by zero when hero and bird share a spot.
    if (d > 0.01f && d < SCARE_RANGE) {
      target_ = home + away / d * wander_radius;
      wait_ = 0.0f;
      want = FLEE_SPEED;
      scared = true;
    }
  }
  if (!scared) {
    wait_ -= float(dt);
    // A new target needs both the wait over and the old target reached, so a wait of 2 s means
    // standing for 2 s and then walking.
    if (wait_ <= 0.0f && hlen(target_ - pos) <= 0.2f) {
      wait_ = float(rng_.randf_range(1.5, 5.0));
      const double a = rng_.randf_range(0.0, TAU);
      const double r = rng_.randf_range(0.0, double(wander_radius));
      target_ = home + vec3(float(std::cos(a) * r), 0.0f, float(std::sin(a) * r));
    }
    want = wait_ > 0.0f ? 0.0f : WALK_SPEED;
  }

  const vec3 off = flat(target_ - pos);
  const float left = hlen(off);
  speed_ += ((left <= 0.15f ? 0.0f : want) - speed_) * frac(6.0 * dt);
  if (speed_ > 0.05f && left > 1e-6f) {
    // Never past the target, however long the frame.
    pos += off / left * std::min(speed_ * float(dt), left);
    set_yaw(turn_toward(yaw(), std::atan2(off.x, off.z), frac(8.0 * dt)));
  }
  if (World* w = world.get()) pos.y = w->get_height(pos.x, pos.z);
  set_global_position(pos);

  const float moving = std::clamp(speed_, 0.0f, 1.0f);
  if (body_) {
    body_->set_position(vec3(0.0f, 0.12f + std::abs(std::sin(14.0 * clock_)) * 0.08f * moving, 0.0f));
    const float pitch =
        moving > 0.1f ? 0.0f : float((std::sin(1.3 * clock_ + double(peck_)) * 0.5 + 0.5) * 0.5);
    body_->set_rotation(vec3(pitch, 0.0f, 0.0f));
  }
  // Wings beat only above speed 2: not at all at WALK_SPEED 1.1, fully at FLEE_SPEED 3.2.
  const float flap = float(std::sin(30.0 * clock_) * 0.6) * std::clamp(speed_ - 2.0f, 0.0f, 1.0f);
  if (wings_[0]) wings_[0]->set_rotation(vec3(0.0f, 0.0f, flap));
  if (wings_[1]) wings_[1]->set_rotation(vec3(0.0f, 0.0f, -flap));
}

}  // namespace lum
