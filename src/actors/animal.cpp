/*
 * Each frame process picks one way of moving, in a fixed order: a bird only flaps and flies its
 * path, a path beats standing stalled, stalled beats following a leader, and wandering comes last.
 * Movement changes the node itself, while animate adds hop and nod to the body child alone, so the
 * bobbing never feeds back into the position the next step starts from. Slope is eased into pitch_
 * and written to the node's rotation afterwards. The world is held weakly, and without one the
 * height and slope steps are skipped.
 */
#include "actors/animal.h"

#include <cmath>

#include "actors/npc.h"
#include "engine/render/visual.h"
#include "actors/actor_util.h"
#include "game/game.h"
#include "world/animal_meshes.h"
#include "world/world.h"

namespace lum {

using actor::flat;
using actor::frac;
using actor::hlen;
using actor::turn_toward;

namespace {

bool is_big(const std::string& s) { return s == "elefante" || s == "camelo"; }

}  // namespace

const std::map<std::string, float>& Animal::SPEED() {
  static const std::map<std::string, float> table = {
      {"elefante", 2.0f}, {"camelo", 2.4f}, {"boi", 2.0f}, {"ovelha", 2.2f},
      {"leao", 2.6f},     {"cervo", 2.8f},  {"jumento", 2.4f},
  };
  return table;
}

Animal::Animal(std::string name) : Node3D(std::move(name)), rng_(random_seed()) {}
Animal::~Animal() = default;

std::unique_ptr<Animal> Animal::make(const std::string& species, bool female, World* world) {
  auto a = std::make_unique<Animal>("Animal_" + species + "_" + (female ? "f" : "m"));
  a->species = species;
  a->female = female;
  a->world = world;
  return a;
}

std::unique_ptr<Animal> Animal::make_bird(const Color& colour, const std::string& name) {
  auto a = std::make_unique<Animal>(name);
  a->bird = true;
  a->species = "ave";
  a->bird_colour_ = colour;
  return a;
}

// Replaces a path in progress, whose callback is dropped uncalled. An empty list ends the walk and
// discards its own callback too. Since follow is cleared, a four-legged animal wanders when the
// points run out, heading first for whatever _to holds.
void Animal::walk_path(const std::vector<vec3>& points, float speed, std::function<void()> done) {
  path = points;
  if (speed > 0.0f) {
    path_speed = speed;
  } else {
    // Zero or less asks for the species' own pace: 2.6 for leao, DEFAULT_SPEED for one the table
    // lacks, such as ave.
    auto it = SPEED().find(species);
    path_speed = it == SPEED().end() ? DEFAULT_SPEED : it->second;
  }
  on_path_done = points.empty() ? nullptr : std::move(done);
  follow.reset();
  stalled = false;
}

void Animal::ready() {
  rng_.seed(random_seed());
  if (bird) {
    body_ = add<MeshInstance3D>("Body", AnimalMeshes::bird_body(bird_colour_));
    body_->set_scale(1.3f);
    // The wings hang on the body, so they take its 1.3 scale too.
    wing_l_ = body_->add<MeshInstance3D>("L", AnimalMeshes::bird_wing(-1.0f, bird_colour_));
    wing_r_ = body_->add<MeshInstance3D>("R", AnimalMeshes::bird_wing(1.0f, bird_colour_));
  } else {
    body_ = add<MeshInstance3D>("Body", AnimalMeshes::animal(species, female));
  }
  wait_ = float(rng_.randf_range(0.0, 4.0));
  // Each animal's own nodding phase, so that a herd does not graze in step.
  graze_k_ = int(rng_.randi_range(0, 6));
}

float Animal::ground(float x, float z) const {
  World* w = world.get();
  return w ? w->get_height(x, z) : 0.0f;
}

// Slots fill in pairs, even ones left of the leader and odd ones right. A sheep in slot 3 gets row
// 1 and the right side: 2.6 + 2.2 = 4.8 m back and 1.1 m out. The height is the leader's, not the
// ground's.
vec3 Animal::slot_point(const Node3D* leader) const {
  const float m = leader_model_yaw(leader);
  const vec3 back(-std::sin(m), 0.0f, -std::cos(m));
  const vec3 right(back.z, 0.0f, -back.x);
  const int row = follow_slot / 2;
  const float c = follow_slot % 2 == 0 ? -1.0f : 1.0f;
  const float spacing = is_big(species) ? 3.4f : 2.2f;
  const float side = species == "elefante" ? 1.6f : 1.1f;
  return leader->global_position() + back * (2.6f + float(row) * spacing) + right * (c * side);
}

// The callback is moved out before it runs, so it may call walk_path and the new path's callback
// is not wiped afterwards.
void Animal::end_path() {
  auto done = std::move(on_path_done);
  on_path_done = nullptr;
  if (done) done();
}

// Compares the ground half a body length ahead and behind. A rise of 0.4 m over a sheep's 1.6 m
// gives atan(0.25), about 0.245 rad, negated because a negative pitch lifts the front. Only pitch_
// changes here; the caller applies it.
void Animal::tilt(double dt) {
  World* w = world.get();
  if (!w) return;
  const float half = is_big(species) ? 1.4f : 0.8f;
  const float y = rotation().y;
  const vec3 f(std::sin(y), 0.0f, std::cos(y));
  const vec3 p = global_position();
  const float ahead = w->get_height(p.x + f.x * half, p.z + f.z * half);
  const float behind = w->get_height(p.x - f.x * half, p.z - f.z * half);
  const float want = -std::clamp(std::atan2(ahead - behind, 2.0f * half), -0.45f, 0.45f);
  pitch_ += (want - pitch_) * frac(8.0 * dt);
}

void Animal::process(double dt) {
  // t_ starts below zero to mark the first frame, when the final placing is known. A _to written
  // before then is overwritten.
  if (t_ < 0.0) {
    _to = global_position();
    t_ = 0.0;
  }
  t_ += dt;
  if (bird) {
    bird_frame(dt);
    return;
  }
  Game* g = Game::get();
  Node3D* hero = g ? g->player.get() : nullptr;
  Node3D* leader = follow.get();
  // Only an idle wanderer is hidden and frozen by distance; followers and path walkers keep moving
  // out of sight.
  if (hero && !leader && path.empty() && glm::distance(global_position(), hero->global_position()) > HIDE_RANGE) {
    if (is_visible()) hide();
    return;
  }
  if (!is_visible()) show();
  if (!path.empty()) {
    path_step(dt);
    animate();
    return;
  }
  if (stalled) {
    speed_ = 0.0f;
    want_ = 0.0f;
    animate();
    return;
  }

  World* w = world.get();
  vec3 pos = global_position();
  vec3 target = _to;
  want_ = 0.9f;
  if (leader) {
    // With the camera behind the leader, the side axis in out_of_view_line points to the leader's
    // left, so +1 for even slots agrees with the left side slot_point gives them.
    const vec3 p = actor::clear_of_camera(*this, slot_point(leader), follow_slot % 2 == 0 ? 1.0f : -1.0f);
    float dd = hlen(p - pos);
    // A leader out on the lake is not followed onto it: the animal waits ashore.
    if (dd > 40.0f && !(w && w->get_height(p.x, p.z) < World::DEEP_WATER)) {
      pos = p;
      set_global_position(pos);
      dd = 0.0f;
    }
    target = p;
    // The first 0.4 m of gap is ignored, then speed grows with distance: 2.4 m behind wants 3 m/s,
    // and the cap is 11.25 m/s.
    want_ = std::clamp(dd - 0.4f, 0.0f, 7.5f) * 1.5f;
  } else {
    wait_ -= float(dt);
    // Goal and pause are drawn together, so the animal rests first and then sets off. The arrival
    // radius of 0.3 m must stay above the 0.25 m at which the speed fades out below, or a new goal
    // might never be drawn.
    if (wait_ <= 0.0f && hlen(_to - pos) <= 0.3f) {
      wait_ = float(rng_.randf_range(3.0, 9.0));
      const double a = rng_.randf_range(0.0, TAU);
      const double r = rng_.randf_range(0.0, double(wander_radius));
      _to = home + vec3(float(r * std::cos(a)), 0.0f, float(r * std::sin(a)));
    }
    if (wait_ > 0.0f) want_ = 0.0f;
  }

  const vec3 off = flat(target - pos);
  const float left = glm::length(off);
  speed_ += ((left < 0.25f ? 0.0f : want_) - speed_) * frac(4.0 * dt);
  if (speed_ > 0.05f && left > 1e-6f) {
    // Never past the goal.
    const float step = std::min(speed_ * float(dt), left);
    const vec3 next = pos + off / left * step;
    if (!(leader && w && w->get_height(next.x, next.z) < World::DEEP_WATER)) {
      pos = next;
      set_global_position(pos);
      set_yaw(turn_toward(rotation().y, std::atan2(off.x, off.z), frac(5.0 * dt)));
    }
  }
  if (w) {
    pos.y = w->get_height(pos.x, pos.z);
    set_global_position(pos);
    tilt(dt);
  }
  animate();
}

// Takes at most one point per frame and drops any distance left over.
void Animal::path_step(double dt) {
  const vec3 goal = path.front();
  const float step = path_speed * float(time_scale) * float(dt);
  speed_ = path_speed;
  World* w = world.get();
  vec3 pos = global_position();
  // Judged anew each frame: both the animal and its goal must lie within 0.6 m of the terrain,
  // otherwise the leg is flown in a straight line through the air.
  const bool on_ground = !bird && w && std::abs(pos.y - w->get_height(pos.x, pos.z)) <= 0.6f &&
                         std::abs(goal.y - w->get_height(goal.x, goal.z)) <= 0.6f;
  const float f = frac(8.0 * dt);
  if (on_ground) {
    const vec3 off = flat(goal - pos);
    const float l = glm::length(off);
    if (l <= step) {
      set_global_position(w->ground(goal.x, goal.z));
      path.erase(path.begin());
      if (path.empty()) {
        speed_ = 0.0f;
        pitch_ = 0.0f;
        set_rotation(vec3(0.0f, rotation().y, 0.0f));
        // process still calls animate on this animal after the callback returns, so the callback
        // must not destroy it.
        end_path();
      }
      return;
    }
    pos += off / l * step;
    pos.y = w->get_height(pos.x, pos.z);
    set_global_position(pos);
    set_yaw(turn_toward(rotation().y, std::atan2(off.x, off.z), f));
    tilt(dt);
    set_rotation(vec3(pitch_, rotation().y, 0.0f));
    return;
  }
  const vec3 off = goal - pos;
  const float l = glm::length(off);
  if (l <= step) {
    set_global_position(goal);
    path.erase(path.begin());
    if (path.empty()) {
      speed_ = 0.0f;
      end_path();
    }
    return;
  }
  const vec3 d = off / l;
  pos += d * step;
  set_global_position(pos);
  // Near-vertical legs keep their heading.
  if (hlen(d) > 0.05f) set_yaw(turn_toward(rotation().y, std::atan2(d.x, d.z), f));
  if (bird) return;
  const float want = -std::clamp(std::atan2(d.y, std::max(hlen(d), 0.05f)), -0.45f, 0.45f);
  pitch_ += (want - pitch_) * f;
  set_rotation(vec3(pitch_, rotation().y, 0.0f));
  // On an air leg a four-legged animal is lifted back to the surface where the straight line would
  // cut through a hill.
  if (w) {
    const float h = w->get_height(pos.x, pos.z);
    if (pos.y < h) set_global_position(vec3(pos.x, h, pos.z));
  }
}

void Animal::animate() {
  if (!body_) return;
  if (world.get()) set_rotation(vec3(pitch_, rotation().y, 0.0f));
  const float moving = std::clamp(speed_, 0.0f, 1.0f);
  const float f = is_big(species) ? 6.0f : 9.0f;
  const float hop = std::abs(float(std::sin(t_ * f))) * 0.06f * moving;
  // The nod runs from 0 to 0.08 rad and only while the animal is practically standing.
  const float graze =
      speed_ > 0.05f ? 0.0f : (float(std::sin(0.6 * t_ + double(graze_k_))) * 0.5f + 0.5f) * 0.08f;
  body_->set_position(vec3(0.0f, hop, 0.0f));
  body_->set_rotation(vec3(graze, 0.0f, 0.0f));
}

// The wings mirror each other, beating wide and fast on a path and barely stirring at rest.
// Without a path the bird stays where it is.
void Animal::bird_frame(double dt) {
  const float flap = path.empty() ? float(std::sin(3.0 * t_)) * 0.1f : float(std::sin(16.0 * t_)) * 0.8f;
  if (wing_l_) wing_l_->set_rotation(vec3(0.0f, 0.0f, flap));
  if (wing_r_) wing_r_->set_rotation(vec3(0.0f, 0.0f, -flap));
  if (!path.empty()) path_step(dt);
}

}  // namespace lum
