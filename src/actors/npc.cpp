/*
 * Moves, poses and voices a character. Each physics step first uses the distance to the hero to
 * decide activity and visibility, then takes one source of motion: an open talk holds it still, a
 * requested walk comes before the mode, and following or wandering comes last. The resulting
 * direction and speed become a velocity, a move and an animation. ready reads the spec, home, name
 * and talkable flag once, so they must be set before it runs.
 */
#include "actors/npc.h"

#include <cmath>

#include "actors/character_model.h"
#include "actors/player.h"
#include "engine/physics/physics_world.h"
#include "engine/render/label3d.h"
#include "actors/actor_util.h"
#include "game/game.h"
#include "world/world.h"

namespace lum {

using actor::flat;
using actor::frac;
using actor::hlen;
using actor::turn_toward;

namespace {

const std::string A_IDLE = "Idle";
const std::string A_WALK = "Walking_A";
const std::string A_RUN = "Running_A";
const std::string A_SIT = "Sit_Floor_Idle";
const std::string A_LIE = "Lie_Idle";

}  // namespace

float leader_model_yaw(const Node3D* leader) {
  if (auto* p = dynamic_cast<const Player*>(leader)) return p->model ? p->model->yaw() : 0.0f;
  if (auto* n = dynamic_cast<const NPC*>(leader)) return n->model ? n->model->yaw() : 0.0f;
  return 0.0f;
}

NPC::NPC(std::string name) : CharacterBody3D(std::move(name)), InteractionTarget(2.4f), rng_(random_seed()) {
  set_collision_layer(4);
  set_collision_mask(1);
  floor_snap_length = 0.5f;
}

NPC::~NPC() = default;

void NPC::enter_tree() {
  // Whatever the mode, a character enters on the characters' layer; set_mode changes it.
  set_collision_layer(4);
  set_collision_mask(1);
  CharacterBody3D::enter_tree();
}

void NPC::ready() {
  rng_.seed(random_seed());
  floor_snap_length = 0.5f;
  // The sizes below fit a scale of 0.85, where s is 1. A scale of 1.02 gives s = 1.2: a capsule
  // 2.04 high centred at 1.02, so its foot stays at the node's origin.
  const float s = spec.scale_or_default() / 0.85f;
  set_capsule(0.32f * s, 1.7f * s, vec3(0.0f, 0.85f * s, 0.0f));

  model = add<CharacterModel>("Modelo");
  model->setup(spec);
  model->set_yaw(home_yaw);

  if (talkable) add_to_group(GROUP);

  if (show_name && !display_name.empty()) {
    label = add<Label3D>("Nome", display_name);
    label->set_position(vec3(0.0f, 2.15f * s, 0.0f));
    label->set_pixel_size(0.0045f);
    label->set_font_size(38.0f);
    label->outline_size = 10.0f;
    label->modulate = Color(1.0f, 0.97f, 0.88f, 1.0f);
    label->outline_modulate = Color(0.15f, 0.1f, 0.05f, 0.85f);
    label->billboard = true;
    label->no_depth_test = false;
    label->cast_shadows = false;
    label->hide();
  }

  // This overwrites any earlier goal, so start_wander_at has its effect only after ready.
  goal_ = home;
  wait_ = float(rng_.randf_range(0.5, 4.0));
  play_mode_anim();
  // A draw call or two per character instead of one per part: crowds are drawn every frame
  // and into every shadow cascade.
  model->merge_parts();
}

void NPC::play_mode_anim() {
  if (!model) return;
  // Only the default idle is swapped for the floor pose; another idle_anim is taken as the sitting
  // pose itself. Lying ignores idle_anim.
  if (mode == "sit") model->play(idle_anim == A_IDLE ? A_SIT : idle_anim, 0.3f);
  else if (mode == "lie") model->play(A_LIE, 0.3f);
  else model->play(idle_anim, 0.3f);
}

void NPC::set_mode(const std::string& m, const std::string& anim) {
  mode = m;
  if (!anim.empty()) idle_anim = anim;
  // On no layer, a follower neither blocks the hero's body nor stops his click ray;
  // Player::pick_at relies on this to find it by its figure instead.
  set_collision_layer(mode == "follow" ? 0 : 4);
  play_mode_anim();
}

// A new request replaces a pending one, whose callback is dropped uncalled.
void NPC::walk_to(const vec3& p, float speed, std::function<void()> done) {
  move_target = p;
  has_move_target = true;
  move_speed = speed;
  on_arrive = std::move(done);
}

void NPC::start_wander_at(const vec3& p) {
  set_global_position(p);
  velocity = vec3(0.0f);
  // With the goal left at home, the wanderer would walk back there before choosing a new spot.
  goal_ = p;
}

bool NPC::_wander_path_ok(const vec3& from, const vec3& to) const {
  if (!keep_out) return true;
  // Out of the kept ground by the end, and never back in once out.
  const vec2 a(from.x, from.z), b(to.x, to.z);
  // Samples lie at most 0.4 m apart: a 3 m path gets 8 steps. At least one step keeps the division
  // below valid when both ends coincide.
  const int n = std::max(1, int(std::ceil(glm::length(b - a) / 0.4f)));
  bool out = !keep_out(a);
  for (int i = 1; i <= n; ++i) {
    const bool in = keep_out(glm::mix(a, b, float(i) / float(n)));
    if (in && out) return false;
    out = out || !in;
  }
  // Samples in, in, out, out pass; in, out, in is refused above, and a path that stays inside
  // throughout fails here.
  return out;
}

void NPC::place(const vec3& p, std::optional<float> yaw) {
  set_global_position(p);
  velocity = vec3(0.0f);
  if (yaw && model) model->set_yaw(*yaw);
}

// Even indices form the left file and odd ones the right, 1.6 m between rows. With the leader at
// yaw 0, facing +z, index 0 stands at (1.1, 0, -2.2) from him and index 3 at (-1.1, 0, -3.8).
vec3 NPC::_follow_point(const Node3D* player) const {
  if (!player) return global_position();
  const float m = leader_model_yaw(player);
  const vec3 back(-std::sin(m), 0.0f, -std::cos(m));
  const vec3 right(back.z, 0.0f, -back.x);
  const int row = follow_index / 2;
  const float c = follow_index % 2 == 0 ? -1.0f : 1.0f;
  return player->global_position() + back * (2.2f + 1.6f * float(row)) + right * (c * 1.1f);
}

bool NPC::can_interact() {
  if (!talkable) return false;
  Game* g = Game::get();
  if (!g) return false;
  // The rule that dialogue_for would take, without drawing among its dialogues.
  const std::vector<DialogueRule>* rules = g->dialogue_rules().find(npc_id);
  if (!rules) return false;
  // The first rule whose condition holds decides alone: if its result is empty there is no talk,
  // even when a later rule would match.
  for (const DialogueRule& r : *rules)
    if (g->check(r.condition)) return !r.result.empty();
  return false;
}

void NPC::interact(Player* player) {
  if (player) {
    const vec3 d = flat(player->global_position() - global_position());
    _talk_face = std::atan2(d.x, d.z);
  }
  if (model && mode != "sit" && mode != "lie") model->play(A_IDLE, 0.2f);
  Game* g = Game::get();
  if (!g) return;
  g->request_dialogue(g->dialogue_for(npc_id), this);
}

void NPC::dialogue_finished(const std::string&) {
  _talk_face.reset();
  if (Game* g = Game::get()) g->emit_event("talk:" + npc_id);
}

void NPC::physics_process(double dt) {
  Game* g = Game::get();
  Node3D* player = g ? g->player.get() : nullptr;
  const vec3 pos = global_position();
  // Without a player the distance counts as 0, so the character stays active and visible.
  const float d = player ? glm::distance(pos, player->global_position()) : 0.0f;
  const bool following = mode == "follow";

  const bool active = d < ACTIVE_RANGE || following || has_move_target;
  if (active != active_) {
    active_ = active;
    if (model && model->anim) model->anim->set_active(active);
  }
  set_visible(d < VISIBLE_RANGE || following);
  if (label) label->set_visible(d < LABEL_RANGE && !(g && g->in_dialogue));
  if (!active) return;

  // Standing still, turned to the speaker, while the dialogue is open.
  if (_talk_face && g && g->in_dialogue) {
    if (model) model->set_yaw(turn_toward(model->yaw(), *_talk_face, frac(8.0 * dt)));
    return;
  }

  vec3 dir(0.0f);
  float speed = 0.0f;
  bool arrived = false;
  World* w = world.get();
  if (has_move_target) {
    const vec3 off = flat(move_target - pos);
    const float l = glm::length(off);
    if (l < 0.4f) {
      has_move_target = false;
      arrived = true;
      // The callback is moved out and the walk cleared before the call, so that it may itself call
      // walk_to for a next leg without that request being wiped.
      auto done = std::move(on_arrive);
      on_arrive = nullptr;
      if (done) done();
    } else {
      dir = off / l;
      speed = move_speed;
    }
  } else if (following && player) {
    const float side = follow_index % 2 == 0 ? 1.0f : -1.0f;
    const vec3 slot = actor::clear_of_camera(*this, _follow_point(player), side);
    const vec3 off = flat(slot - pos);
    const float l = glm::length(off);
    // Near its slot it rests, unless it stands in the camera's line: then it steps out.
    const bool in_line = l > 0.15f && hlen(actor::clear_of_camera(*this, pos, side) - pos) > 0.01f;
    // Left too far behind, it jumps to its slot, at terrain height when there is a world and at
    // the hero's height otherwise.
    if (l > 45.0f) {
      vec3 at = slot;
      if (w) at.y = w->get_height(slot.x, slot.z) + 0.2f;
      place(at);
    } else if (l > 1.2f || in_line) {
      dir = off / l;
      // Speed grows with the gap: 3 m gives 3.6, while gaps of 7.5 m or more give the full 9.
      speed = std::clamp(1.2f * l, 2.0f, 9.0f);
    }
  } else if (mode == "wander") {
    wait_ -= float(dt);
    const vec3 off = flat(goal_ - pos);
    const float l = glm::length(off);
    if (wait_ <= 0.0f) {
      if (l > 0.5f) {
        dir = off / l;
        speed = 1.3f;
      } else {
        // The pause and the next goal are drawn together on arrival, and the walk starts once the
        // pause runs out. If all twelve tries fail, the old goal stays and it tries again after
        // the pause.
        wait_ = float(rng_.randf_range(2.0, 7.0));
        for (int tries = 0; tries < 12; ++tries) {
          const double a = rng_.randf_range(0.0, TAU);
          const double r = rng_.randf_range(0.0, double(wander_radius));
          const vec3 g = home + vec3(float(r * std::cos(a)), 0.0f, float(r * std::sin(a)));
          if (_wander_path_ok(pos, g)) {
            goal_ = g;
            break;
          }
        }
      }
    }
  }

  // A seated or lying character skips the move below, so gravity and the floor do not touch its
  // pose. A requested walk still goes through, and its arrival restores the pose.
  if ((mode == "sit" || mode == "lie") && !has_move_target) {
    if (arrived) play_mode_anim();
    return;
  }

  vec3 hv = dir * speed;
  if (following && w) {
    // The position is read again because place may just have changed it. The look ahead covers 0.3
    // s, which is 2.7 m at speed 9.
    const vec3 ahead = global_position() + hv * 0.3f;
    if (w->get_height(ahead.x, ahead.z) < World::DEEP_WATER && !actor::walks_on_water(g)) hv = vec3(0.0f);
  }
  velocity.x = hv.x;
  velocity.z = hv.z;
  if (is_on_floor()) velocity.y = -1.0f;
  else velocity.y -= 20.0f * float(dt);
  // Standing on the floor of a world that has not changed since the last move, a sweep would
  // find the same floor again: most characters stand most of the time.
  PhysicsWorld* pw = PhysicsWorld::find(this);
  const std::uint64_t gen = pw ? pw->generation() : 0;
  const vec3 here = global_position();
  // rest_pos_ starts as NaN, which equals nothing, so the first step always sweeps; so does the
  // step after a placement elsewhere.
  if (hv == vec3(0.0f) && is_on_floor() && here == rest_pos_ && gen == rest_gen_) {
    velocity = vec3(0.0f);
  } else {
    move_and_slide(dt);
    rest_pos_ = global_position();
    rest_gen_ = gen;
  }

  if (w) {
    const vec3 p = global_position();
    const float h = w->get_height(p.x, p.z);
    // More than 2 m under the terrain counts as fallen through: at 2.9 under a height of 5 it is
    // lifted to 5.3.
    if (p.y < h - 2.0f) set_global_position(vec3(p.x, h + 0.3f, p.z));
  }

  if (!model) return;
  const float hs = hlen(velocity);
  if (hs > 0.2f) {
    model->face(flat(velocity), float(dt), 8.0f);
    // Playback follows the speed: running at 7.5 plays at 1.0 and at 9 at 1.2, while a wanderer's
    // 1.3 would give 0.37 and is held at 0.5.
    if (hs > 5.0f) model->play(A_RUN, 0.2f, hs / 7.5f);
    else model->play(A_WALK, 0.2f, std::clamp(hs / 3.5f, 0.5f, 1.3f));
  } else {
    play_mode_anim();
    if (following && player) model->face(flat(player->global_position() - global_position()), float(dt), 3.0f);
  }
}

}  // namespace lum
