/*
 * Runs particles in a pool of slots, one per unit of the amount, and hands the living ones to an
 * instanced mesh. A simulate() step ages and moves the living, then has spawn() overwrite the
 * slots whose birth time falls within the step, and last packs the survivors to the front of the
 * multimesh. Newborns are therefore drawn at their starting position and first move in the next
 * step.
 */
#include "engine/render/particles.h"

#include <cmath>

namespace lum {

Particles3D::Particles3D(std::string name) : VisualInstance3D(std::move(name)), mm_(std::make_shared<MultiMesh>()), rng_(0x5eed) {
  cast_shadows = false;
  parts_.resize(std::size_t(amount_));
}

void Particles3D::set_amount(int n) {
  n = std::max(1, n);
  if (n == amount_) return;
  amount_ = n;
  restart();
}

void Particles3D::set_emitting(bool on) {
  if (on && !emitting_ && one_shot) {
    // The clock keeps running while emission is off, so without this reset a burst could start
    // partway through its cycle and miss its early slots.
    cycle_ = 0.0;
    burst_done_ = false;
  }
  emitting_ = on;
}

void Particles3D::restart() {
  parts_.assign(std::size_t(amount_), P{});
  cycle_ = 0.0;
  burst_done_ = false;
  alive_ = 0;
  emitting_ = true;
}

void Particles3D::spawn(P& p) {
  vec3 local(0.0f);
  switch (emission_shape) {
    case EmissionShape::Point: break;
    case EmissionShape::Box:
      local = vec3(float(rng_.randf_range(-1, 1)), float(rng_.randf_range(-1, 1)), float(rng_.randf_range(-1, 1))) *
              emission_box_extents;
      break;
    case EmissionShape::Sphere: {
      // Uniform in the ball: rejection keeps it simple and exact.
      vec3 q;
      do {
        q = vec3(float(rng_.randf_range(-1, 1)), float(rng_.randf_range(-1, 1)), float(rng_.randf_range(-1, 1)));
      } while (glm::dot(q, q) > 1.0f);
      local = q * emission_sphere_radius;
      break;
    }
  }
  // A direction within the spread cone around `direction`.
  vec3 d = glm::length(direction) > 1e-6f ? glm::normalize(direction) : vec3(1, 0, 0);
  float cone = deg_to_rad(std::clamp(spread, 0.0f, 180.0f));
  // An even draw of the cosine spreads directions evenly over the cone's cap, where an even angle
  // would crowd them round the axis. A spread of 180 gives cosines from -1 to 1, the whole sphere.
  float cos_t = 1.0f - float(rng_.randf()) * (1.0f - std::cos(cone));
  float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
  float phi = float(rng_.randf() * TAU);
  // The helper axis must not be parallel to d, or the cross product below would vanish and have no
  // direction.
  vec3 a = std::abs(d.y) < 0.99f ? vec3(0, 1, 0) : vec3(1, 0, 0);
  vec3 t1 = glm::normalize(glm::cross(a, d)), t2 = glm::cross(d, t1);
  vec3 dir = d * cos_t + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sin_t;
  float speed = float(rng_.randf_range(initial_velocity_min, initial_velocity_max));
  p.scale = float(rng_.randf_range(scale_min, scale_max));
  p.age = 0.0f;
  p.alive = true;
  if (local_coords) {
    p.pos = local;
    p.vel = dir * speed;
  } else {
    const Transform3D& g = global_transform();
    p.pos = g.xform(local);
    // Normalised after the transform so that the emitter's scale does not change the speed.
    p.vel = glm::normalize(g.xform_dir(dir)) * speed;
  }
}

void Particles3D::simulate(double dt) {
  if (dt < 0) dt = 0;
  if (int(parts_.size()) != amount_) parts_.resize(std::size_t(amount_));
  const double life = std::max(0.001, double(lifetime));
  const double window = life * (1.0 - std::clamp(double(explosiveness), 0.0, 1.0));
  vec3 g = gravity;
  if (local_coords) g = global_transform().affine_inverse().xform_dir(gravity);
  // Age and move the living.
  for (P& p : parts_) {
    if (!p.alive) continue;
    p.age += float(dt);
    if (p.age >= float(life)) {
      p.alive = false;
      continue;
    }
    p.vel += g * float(dt);
    p.pos += p.vel * float(dt);
  }
  // Births: slot i is born at i/amount of the emission window in each cycle.
  double t0 = cycle_, t1 = cycle_ + dt;
  bool can_emit = emitting_ && !(one_shot && burst_done_);
  if (can_emit) {
    for (int i = 0; i < amount_; ++i) {
      // With a life of 1, explosiveness 0 and 8 slots, slot 2 is born at 0.25; with explosiveness
      // 1 the window is 0 and all are born at 0.
      double at = window * double(i) / double(amount_);
      // The second term is the next cycle's birth when this step crosses the cycle's end; a
      // one-shot burst has no next cycle.
      bool born = (at >= t0 && at < t1) || (!one_shot && at + life >= t0 && at + life < t1);
      if (born) spawn(parts_[std::size_t(i)]);
    }
  }
  cycle_ = t1;
  if (cycle_ >= life) {
    // The overshoot carries into the next cycle, so births keep their rhythm whatever the step
    // length.
    cycle_ = std::fmod(cycle_, life);
    if (one_shot && can_emit) {
      burst_done_ = true;
      emitting_ = false;
    }
  }
  // Compact the living into the multimesh.
  auto& tr = mm_->transforms;
  auto& co = mm_->colors;
  tr.resize(parts_.size());
  co.resize(parts_.size());
  int n = 0;
  for (const P& p : parts_) {
    if (!p.alive) continue;
    tr[std::size_t(n)] = Transform3D(mat3(p.scale), p.pos);
    co[std::size_t(n)] = color;
    ++n;
  }
  alive_ = n;
  mm_->mesh = draw_mesh;
  // Entries from n on may hold stale data; this count keeps them from being drawn.
  mm_->visible_count = n;
  mm_->changed();
}

}  // namespace lum
