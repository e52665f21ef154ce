#include "actors/player.h"

#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "actors/actor_util.h"
#include "game/game.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

using actor::flat;
using actor::frac;
using actor::hlen;
using actor::turn_toward;

namespace {

// What a click ray strikes: the world and the bodies of characters.
constexpr std::uint32_t kClickLayers = 1 | 4;

const std::string A_IDLE = "Idle";
const std::string A_WALK = "Walking_A";
const std::string A_RUN = "Running_A";
const std::string A_JUMP_START = "Jump_Start";
const std::string A_JUMP_IDLE = "Jump_Idle";
const std::string A_JUMP_LAND = "Jump_Land";
const std::string A_PRAY = "Sit_Floor_Idle";

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// One-shot gestures that standing still must not cut.
bool is_gesture(const std::string& a) {
  return starts_with(a, "Interact") || a == "Cheer" || a == "PickUp" || a == "Spellcast_Long" || a == "Use_Item";
}

const std::shared_ptr<Mesh>& marker_mesh() {
  static std::shared_ptr<Mesh> m = [] {
    auto mesh = make_torus_mesh(0.32f, 0.46f, 24, 8);
    auto mat = std::make_shared<Material>();
    mat->unshaded = true;
    mat->blend = BlendMode::Alpha;
    mat->albedo = Color(1.0f, 0.85f, 0.45f, 0.85f);
    mat->depth_write = false;
    for (auto& s : mesh->surfaces) s.material = mat;
    return mesh;
  }();
  return m;
}

}  // namespace

// ------------------------------------------------------------------ spring arm

void SpringArm3D::update() {
  hit_length_ = spring_length;
  if (PhysicsWorld* w = PhysicsWorld::of(this)) {
    const vec3 from = global_position();
    const vec3 to = to_global(vec3(0.0f, 0.0f, spring_length));
    const CollisionObject3D* ex = exclude.get();
    auto sweep = [&](std::uint32_t m) {
      return ex ? w->sphere_sweep(from, to, probe_radius, m, {ex}) : w->sphere_sweep(from, to, probe_radius, m);
    };
    std::optional<PhysicsHit> hit = sweep(mask);
    if (soft_mask != 0)
      if (std::optional<PhysicsHit> soft = sweep(soft_mask); soft && soft->distance >= soft_reach)
        if (!hit || soft->distance < hit->distance) hit = soft;
    if (hit) hit_length_ = std::max(0.0f, hit->distance - margin);
  }
  for (const auto& c : children())
    if (auto* n = dynamic_cast<Node3D*>(c.get())) n->set_position(vec3(0.0f, 0.0f, hit_length_));
}

// ------------------------------------------------------------------ player

Player::Player(std::string name) : CharacterBody3D(std::move(name)) {
  set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
  set_collision_layer(2);
  set_collision_mask(1 | 4);
  floor_snap_length = 0.6f;
  floor_max_angle = deg_to_rad(50.0f);
  add_to_group("player");
}

Player::~Player() = default;

void Player::ready() {
  set_character(Characters::jesus(), "Jesus");

  aura = add<OmniLight3D>("Aura");
  aura->set_position(vec3(0.0f, 1.6f, 0.0f));
  aura->color = Color(1.0f, 0.93f, 0.8f, 1.0f);
  aura->range = 5.5f;
  aura->energy = 0.0f;

  pivot = add<Node3D>("CameraPivot");
  spring = pivot->add<SpringArm3D>("SpringArm");
  spring->exclude = this;
  spring->mask = 1;
  spring->soft_mask = CAMERA_ONLY_LAYER;  // tree crowns
  spring->margin = 0.3f;
  spring->spring_length = zoom;
  camera = spring->add<PlayerCamera>("Camera");
  camera->fov = 62.0f;
  camera->near = 0.1f;
  camera->far = 900.0f;
  camera->make_current();

  marker = add<MeshInstance3D>("MoveMarker", marker_mesh());
  marker->cast_shadows = false;
  marker->set_scale(vec3(1.0f, 0.25f, 1.0f));
  marker->hide();

  safe_point_ = global_position();
  place_pivot(global_position() + vec3(0.0f, 1.55f, 0.0f));
  camera_update(0.0);

  attach_input();
}

void Player::attach_input() {
  Input* in = Input::current();
  if (!in || input_.get() == in) return;
  input_ = in;
  consumer_ = in->add_consumer(INPUT_ORDER, [this](const InputEvent& ev) { return handle_input(ev); }, this);
}

void Player::exit_tree() {
  if (Input* in = input_.get(); in && consumer_) in->remove_consumer(consumer_);
  consumer_ = 0;
  input_.reset();  // joined again by the first step after re-entering
  CharacterBody3D::exit_tree();
}

vec2 Player::viewport_size() const {
  if (Input* in = input_.get()) return in->window_size();
  if (Input* in = Input::current()) return in->window_size();
  return vec2(1280.0f, 720.0f);
}

float Player::terrain_at(const vec3& p) const {
  World* w = world.get();
  return w ? w->get_height(p.x, p.z) : 1.0f;
}

bool Player::walks_on_water() const {
  Game* g = Game::get();
  return actor::walks_on_water(g);
}

bool Player::interaction_locked() const {
  Game* g = Game::get();
  if (!g) return cinematic;
  return !g->playing || g->in_dialogue || g->menu_open || g->placing || cinematic;
}

bool Player::controls_locked() const {
  Game* g = Game::get();
  const bool game_lock = g ? (!g->playing || g->in_dialogue || g->menu_open) : false;
  return game_lock || cinematic || seated_;
}

void Player::queue_jump() { jump_timer_ = JUMP_BUFFER; }

bool Player::is_running() const {
  if (has_move_target && move_run) return true;
  Game* g = Game::get();
  const bool always = g && g->always_run;
  Input* in = input_.get();
  const bool sprint = in && in->actions().is_pressed("sprint");
  return always != sprint;
}

void Player::_cancel_move() {
  has_move_target = false;
  move_target_node.reset();
  move_run = false;
  stuck_timer_ = 0.0f;
  if (marker) marker->hide();
}

void Player::_set_hover(bool on) {
  if (on == _hovering) return;
  _hovering = on;
  if (Input* in = input_.get()) in->set_default_cursor(on ? CursorShape::PointingHand : CursorShape::Arrow);
}

void Player::place_pivot(const vec3& p) {
  pivot_pos_ = p;
  if (pivot) pivot->set_global_transform(Transform3D(basis_from_euler(vec3(view_pitch(), yaw, 0.0f)), pivot_pos_));
}

float Player::view_pitch() const { return pitch + (LOW_ROOF_PITCH - pitch) * std::max(0.0f, flatten_); }

void Player::_flatten_under_roof(double dt) {
  // Under a low roof the arm, looking down from above, folds into the hero's head: the view
  // lowers toward the level, as far as it takes for the arm to reach out beneath the roof.
  // The arm is tried at the player's own pitch each frame, so the view rises again once out.
  const float keep = flatten_;
  auto arm_at = [&](float f) {
    flatten_ = f;
    place_pivot(pivot_pos_);
    spring->update();
    return spring->hit_length();
  };
  float want = 0.0f;
  if (pitch < LOW_ROOF_PITCH && zoom > SHORT_ARM) {
    const float own = keep == 0.0f ? spring->hit_length() : arm_at(0.0f);
    if (own < SHORT_ARM)
      for (float f : {0.25f, 0.5f, 0.75f, 1.0f})
        if (arm_at(f) >= SHORT_ARM) {
          want = f;
          break;
        }
  }
  const float step = float(dt) * 2.5f;
  const float next = std::clamp(want, keep - step, keep + step);
  if (flatten_ != next) arm_at(next);  // else the arm already stands at it
  flatten_ = next;
}

// ------------------------------------------------------------------ the fixed step

void Player::physics_process(double dt) {
  Game* g = Game::get();
  // An input hub made after the hero (or a new one) is joined on the next step.
  if (!input_) attach_input();
  Input* in = input_.get();
  const ActionMap* am = in ? &in->actions() : nullptr;

  // 1. Gamepad look.
  if (am && !(g && g->menu_open)) {
    const vec2 look = am->vector("cam_left", "cam_right", "cam_up", "cam_down");
    yaw -= look.x * float(dt) * 2.4f;
    pitch = std::clamp(pitch - look.y * float(dt) * 1.8f, PITCH_MIN, PITCH_MAX);
  }
  // 2. Clicks and the marker.
  click_update(dt);
  // 3. Seated: the seat carries the hero.
  if (seated_) {
    seat_step(dt);
    return;
  }
  // 4. Move input.
  const bool locked = controls_locked();
  vec2 mv(0.0f);
  if (!locked && am) mv = am->vector("move_left", "move_right", "move_forward", "move_back");
  // 5. Prayer.
  const bool wish = !locked && am && am->is_pressed("pray") && is_on_floor();
  prayer_step(dt, wish);
  if (praying) mv = vec2(0.0f);
  // 6. Any own movement, prayer or lock ends a click-to-move walk.
  if (glm::length(mv) > 0.1f || praying || locked) _cancel_move();
  // 7. Direction.
  vec3 dir = rot_y(yaw) * vec3(mv.x, 0.0f, mv.y);
  if (float l = glm::length(dir); l > 1.0f) dir /= l;
  if (has_move_target) dir = steer(dt);
  // 8. Speed, slowed in shallow water.
  const bool water_free = walks_on_water();
  float speed = is_running() ? RUN : WALK;
  if (!water_free && terrain_at(global_position()) < -0.25f) speed *= 0.6f;
  // 9. Horizontal velocity approaches the wanted one.
  vec3 hv = flat(velocity);
  hv += (dir * speed - hv) * frac(ACCEL * dt);
  // 10. Halt at the brink of deep water.
  if (World* w = world.get(); w && !water_free) {
    const float l = hlen(hv);
    if (l > 0.05f) {
      const vec3 ahead = global_position() + hv * float(dt) * 4.0f + hv / l * 0.4f;
      if (w->get_height(ahead.x, ahead.z) < World::DEEP_WATER) hv = vec3(0.0f);
    }
  }
  velocity.x = hv.x;
  velocity.z = hv.z;
  // 11. Jumping with a buffer and coyote time.
  jump_timer_ = std::max(0.0f, jump_timer_ - float(dt));
  if (is_on_floor()) {
    coyote_ = COYOTE_TIME;
  } else {
    coyote_ = std::max(0.0f, coyote_ - float(dt));
    velocity.y -= GRAVITY * float(dt);
  }
  if (jump_timer_ > 0.0f && coyote_ > 0.0f && !locked && !praying) {
    velocity.y = JUMP;
    jump_timer_ = 0.0f;
    coyote_ = 0.0f;
    if (model) model->play(A_JUMP_START, 0.08f);
    anim_lock_ = 0.22f;
  }
  // 12.
  move_and_slide(dt);
  // 13. Water recovery, the last safe point and the fall rule.
  if (World* w = world.get()) {
    const vec3 p = global_position();
    if (!water_free) {
      const float h = w->get_height(p.x, p.z);
      if (h < World::DEEP_WATER - 0.2f) teleport(safe_point_);
      else if (is_on_floor() && h > -0.5f) safe_point_ = p;
    }
    if (global_position().y < -20.0f) teleport(w->ground(safe_point_.x, safe_point_.z) + vec3(0.0f, 1.0f, 0.0f));
  }
  // 14. Facing.
  if (model && glm::length(dir) > 0.05f) model->face(dir, float(dt), 12.0f);
  // 15.
  animate(dt, hlen(velocity));
  // 16, 17. The scan and, unless praying, the interact key.
  scan_and_key(dt);
  // 18.
  camera_update(dt);
}

void Player::animate(double dt, float hs) {
  if (!model) return;
  const bool floor = is_on_floor();
  if (floor) {
    if (!was_on_floor_ && air_time_ > 0.35f && hs < 1.0f) {
      model->play(A_JUMP_LAND, 0.08f);
      anim_lock_ = 0.3f;
    }
    air_time_ = 0.0f;
  } else {
    air_time_ += float(dt);
  }
  anim_lock_ = std::max(0.0f, anim_lock_ - float(dt));
  if (praying) {
    model->play(A_PRAY, 0.4f);
  } else if (anim_lock_ > 0.0f && (hs < 1.0f || !floor)) {
    // a jump's start or landing plays on
  } else if (!floor) {
    if (air_time_ > 0.12f || velocity.y > 0.5f) model->play(A_JUMP_IDLE, 0.15f);
  } else if (hs > 5.5f) {
    model->play(A_RUN, 0.2f, hs / RUN * 1.1f);
  } else if (hs > 0.4f) {
    model->play(A_WALK, 0.2f, std::clamp(hs / WALK, 0.6f, 1.3f));
  } else {
    const std::string& now = model->anim ? model->anim->current_animation() : model->current;
    if (!is_gesture(now)) model->play(A_IDLE, 0.25f);
  }
  was_on_floor_ = floor;
}

void Player::camera_update(double dt) {
  const vec3 want = global_position() + vec3(0.0f, 1.55f, 0.0f);
  place_pivot(lerp(pivot_pos_, want, frac(12.0 * dt)));
  if (!spring || !camera) return;
  // The arm's own length is the state, so that a length set from outside eases back to the zoom.
  spring->spring_length = lerp(spring->spring_length, zoom, frac(6.0 * dt));
  spring->update();
  _flatten_under_roof(dt);
  if (camera->h_offset != 0.0f) camera->set_position(camera->position() + vec3(camera->h_offset, 0.0f, 0.0f));
  if (World* w = world.get()) {
    const vec3 c = camera->global_position();
    const float floor = std::max(w->get_height(c.x, c.z), 0.0f) + CAMERA_CLEARANCE;
    if (c.y < floor) camera->set_global_position(vec3(c.x, floor, c.z));
  }
  // An arm pushed short by a wall puts the camera into the hero's head: the figure thins out
  // instead of filling the view with hair.
  if (model) {
    const float d = glm::length(camera->global_position() - pivot->global_position());
    const float f = std::clamp((CAMERA_FADE_START - d) / (CAMERA_FADE_START - CAMERA_FADE_FULL), 0.0f, 1.0f);
    if (f != model->fade()) model->set_fade(f);
  }
}

// ------------------------------------------------------------------ prayer

void Player::prayer_step(double dt, bool wish) {
  Game* g = Game::get();
  SkySystem* s = sky.get();
  if (wish != praying) {
    praying = wish;
    if (s) s->time_scale = praying ? 40.0 : 1.0;
    if (model) model->set_glow(praying ? 0.35f : 0.0f);
    if (praying) {
      prayer_time_ = 0.0f;
      prayer_emitted_ = false;
      if (g) {
        std::string text = hero_name == "Jesus" ? std::string("Jesus se retira para orar ao Pai. O tempo passa...")
                                                 : hero_name + " se ajoelha e ora ao Criador. O tempo passa...";
        g->notify.emit(text, "pray");
      }
    }
  }
  if (praying) {
    prayer_time_ += float(dt);
    // A small allowance: sixty steps of 1/60 s must make a second.
    if (!prayer_emitted_ && prayer_time_ >= PRAYER_EVENT_TIME - 1e-4f) {
      prayer_emitted_ = true;
      if (g) g->emit_event("pray");
    }
  }
  if (aura) {
    const float target = praying ? 0.8f : (s && s->is_night() && night_aura ? 0.22f : 0.0f);
    const float step = 1.5f * float(dt);
    aura->energy += std::clamp(target - aura->energy, -step, step);
  }
}

// ------------------------------------------------------------------ interaction

void Player::_scan_interactables() {
  Node3D* best = nullptr;
  float best_score = INFINITY;
  Node3D* fallback = nullptr;  // the best of the targets that give way
  float fallback_score = INFINITY;
  if (!interaction_locked() && tree()) {
    const vec3 me = global_position();
    const Game* g = Game::get();
    const std::optional<vec3> story = g ? g->tracked_target() : std::nullopt;
    const float m = model ? model->yaw() : 0.0f;
    const vec3 f(std::sin(m), 0.0f, std::cos(m));
    for (Node* n : tree()->nodes_in_group(InteractionTarget::GROUP)) {
      if (!n || !n->is_inside_tree() || !n->is_visible()) continue;
      auto* t = InteractionTarget::of(n);
      auto* node = dynamic_cast<Node3D*>(n);
      if (!t || !node) continue;
      const vec3 p = node->global_position();
      const vec3 off = flat(p - me);
      const float d = glm::length(off);
      if (!(d < t->interact_radius)) continue;
      if (!(std::abs(p.y - me.y) < 4.0f)) continue;
      if (!t->can_interact()) continue;
      const vec3 u = d > 0.0f ? off / d : vec3(0.0f);
      const float score = d - 0.8f * glm::dot(f, u);
      // A companion at the hero's heels is always beside him: it gives way to what he came to,
      // unless it is itself who the story sends him to.
      const auto* npc = dynamic_cast<const NPC*>(node);
      const bool follower = npc && npc->mode == "follow" && !(story && glm::length(flat(*story - p)) < 1.5f);
      const bool yields = t->gives_way || follower;
      Node3D*& slot = yields ? fallback : best;
      float& slot_score = yields ? fallback_score : best_score;
      if (score < slot_score) {
        slot_score = score;
        slot = node;
      }
    }
  }
  if (!best) best = fallback;
  Node3D* current = interact_target.get();
  // A freed target counts as a change to none, announced once.
  if (best != current || (!current && !interact_target.same(nullptr))) {
    interact_target = best;
    interact_target_changed.emit(best);
  }
}

void Player::interact_with(InteractionTarget* t) {
  Node3D* node = t->target_node();
  if (!seated_ && model && node) {
    const vec3 d = flat(node->global_position() - global_position());
    if (glm::length(d) > 0.1f) model->set_yaw(std::atan2(d.x, d.z));
  }
  t->interact(this);
}

void Player::interact_now() {
  if (interaction_locked()) return;
  Node3D* node = interact_target.get();
  InteractionTarget* t = node ? InteractionTarget::of(node) : nullptr;
  if (t && t->can_interact()) interact_with(t);
}

// ------------------------------------------------------------------ click-to-move

std::optional<Player::ClickHit> Player::click_ray(vec2 screen) const {
  if (!camera) return std::nullopt;
  PhysicsWorld* w = PhysicsWorld::of(this);
  if (!w) return std::nullopt;
  const vec2 vp = viewport_size();
  const vec3 from = camera->project_ray_origin(screen, vp);
  const vec3 dir = camera->project_ray_normal(screen, vp);
  auto hit = w->ray_cast(from, from + dir * CLICK_RAY_LENGTH, kClickLayers, {this});
  if (!hit) return std::nullopt;
  return ClickHit{hit->point, hit->body, from};
}

InteractionTarget* Player::pick_at(const vec3& point, CollisionObject3D* body) const {
  if (auto* npc = dynamic_cast<NPC*>(body); npc && npc->is_in_group(InteractionTarget::GROUP) && npc->can_interact())
    return npc;
  if (!tree()) return nullptr;
  InteractionTarget* best = nullptr;
  float best_d = 1.8f;
  for (Node* n : tree()->nodes_in_group(InteractionTarget::GROUP)) {
    if (!n || !n->is_inside_tree() || !n->is_visible()) continue;
    auto* t = InteractionTarget::of(n);
    auto* node = dynamic_cast<Node3D*>(n);
    if (!t || !node) continue;
    const vec3 p = node->global_position();
    if (std::abs(p.y - point.y) > 3.0f) continue;
    const float d = hlen(p - point);
    if (!(d < best_d)) continue;
    if (!t->can_interact()) continue;
    best_d = d;
    best = t;
  }
  return best;
}

namespace {

// How near a ray passes to an upright column standing at `foot` (its heights sampled), and
// where along the ray (0 at its start, 1 at the struck point) it passes nearest.
struct ColumnPass {
  float miss = INFINITY;
  float along = 0.0f;
};
ColumnPass pass_column(const vec3& from, const vec3& ray, float len2, const vec3& foot,
                       std::initializer_list<float> heights) {
  ColumnPass best;
  for (float h : heights) {
    const vec3 c = foot + vec3(0.0f, h, 0.0f);
    const float s = std::clamp(glm::dot(c - from, ray) / len2, 0.0f, 1.0f);
    const float d = glm::length(from + ray * s - c);
    if (d < best.miss) best = {d, s};
  }
  return best;
}

constexpr std::initializer_list<float> kBodyHeights = {0.3f, 0.9f, 1.5f, 2.1f, 2.7f};

// Where along the ray (0 at its start, 1 at the struck point) it enters the box, if it does.
std::optional<float> enter_box(const vec3& from, const vec3& ray, const AABB& box) {
  if (!box.valid) return std::nullopt;
  float t0 = 0.0f, t1 = 1.0f;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(ray[a]) < 1e-8f) {
      if (from[a] < box.min[a] || from[a] > box.max[a]) return std::nullopt;
      continue;
    }
    float near = (box.min[a] - from[a]) / ray[a], far = (box.max[a] - from[a]) / ray[a];
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return std::nullopt;
  }
  return t0;
}

}  // namespace

InteractionTarget* Player::pick_at(const vec3& point, CollisionObject3D* body, const vec3& from) const {
  InteractionTarget* struck = pick_at(point, body);
  const bool struck_body = struck && dynamic_cast<NPC*>(body) == struck;
  if ((struck && !struck_body) || !tree()) return struck;
  // The body a target stands for: a column from its foot up 2.7 m (an elephant's back); the ray
  // must pass within 0.9 m of it, short of the point it struck. Of several, the nearest along
  // the ray. Past a struck character only one the ray goes right through counts (a follower
  // has no body for the ray, a seated one a body off its figure): the first one on the line.
  const vec3 ray = point - from;
  const float len2 = glm::dot(ray, ray);
  if (!(len2 > 1e-6f)) return struck;
  const float reach = struck_body ? 0.45f : 0.9f;
  InteractionTarget* best = struck;
  float best_along = INFINITY;
  for (Node* n : tree()->nodes_in_group(InteractionTarget::GROUP)) {
    if (!n || !n->is_inside_tree() || !n->is_visible()) continue;
    auto* t = InteractionTarget::of(n);
    auto* node = dynamic_cast<Node3D*>(n);
    if (!t || !node || t == struck) continue;
    // Only a figure the ray cannot strike has a body to pass through: an animal (or the call
    // riding on one) or a character whose own body is off the ray's layers (a follower). A pot
    // lies where the ray strikes; a bodied villager beside the ray would have stopped it.
    const Node3D* figure = nullptr;
    if (dynamic_cast<Animal*>(n))
      figure = node;
    else if (auto* rider = dynamic_cast<Animal*>(n->parent()))
      figure = rider;
    else if (auto* npc = dynamic_cast<NPC*>(n); npc && !(npc->collision_layer() & kClickLayers))
      figure = node;
    float along = INFINITY;
    if (figure) {
      const ColumnPass c = pass_column(from, ray, len2, figure->global_position(), kBodyHeights);
      if (c.miss < reach) along = c.along;
    } else if (auto* it = dynamic_cast<Interactable*>(n); it && !struck_body) {
      // An object drawn without a collider: the ray goes through its model to the ground.
      const auto* model = dynamic_cast<const VisualInstance3D*>(it->drawn.get());
      if (model && model->is_visible_in_tree())
        if (std::optional<float> e = enter_box(from, ray, model->global_aabb())) along = *e;
    }
    if (!(along < 1.0f) || !(along < best_along)) continue;
    if (!t->can_interact()) continue;
    best_along = along;
    best = t;
  }
  return best;
}

std::optional<vec3> Player::marker_at(const vec3& point, const vec3& from) const {
  if (!tree()) return std::nullopt;
  const vec3 ray = point - from;
  const float len2 = glm::dot(ray, ray);
  if (!(len2 > 1e-6f)) return std::nullopt;
  std::optional<vec3> best;
  float best_along = INFINITY;
  for (Node* n : tree()->nodes_in_group(MARKER_GROUP)) {
    auto* node = dynamic_cast<Node3D*>(n);
    if (!node || !node->is_visible_in_tree()) continue;
    // The diamond floats 1.6 to 2.7 m over the marker's foot.
    const vec3 foot = node->global_position();
    const ColumnPass c = pass_column(from, ray, len2, foot, {1.6f, 2.0f, 2.3f, 2.7f});
    if (!(c.miss < 0.6f) || !(c.along < 1.0f) || !(c.along < best_along)) continue;
    best_along = c.along;
    best = foot;
  }
  return best;
}

void Player::_click_at(vec2 screen, bool run, bool hold) {
  auto hit = click_ray(screen);
  if (!hit) return;
  InteractionTarget* picked = hold ? nullptr : pick_at(hit->point, hit->body, hit->from);
  Node3D* picked_node = picked ? picked->target_node() : nullptr;
  if (picked_node && interact_target.get() == picked_node && !interaction_locked()) {
    _cancel_move();
    interact_with(picked);
    return;
  }
  if (controls_locked() || praying) return;
  // A click on a floating quest marker means the ground under it, not the ground behind.
  const std::optional<vec3> marked = picked_node ? std::nullopt : marker_at(hit->point, hit->from);
  const vec3 ground = marked ? *marked : hit->point;
  if (picked_node) {
    move_target_node = picked_node;
    move_target = picked_node->global_position();
  } else {
    move_target_node.reset();
    move_target = ground;
  }
  has_move_target = true;
  if (!hold) move_run = run;
  stuck_timer_ = 0.0f;
  if (!marker) return;
  if (picked_node) {
    marker->hide();
  } else {
    marker_pos_ = ground + vec3(0.0f, 0.06f, 0.0f);
    marker->show();
    marker->set_global_transform(
        Transform3D(rot_y(marker_turn_) * mat3(glm::scale(mat4(1.0f), marker->scale())), marker_pos_));
  }
}

void Player::walk_to(const vec3& point, bool run) {
  move_target_node.reset();
  move_target = point;
  has_move_target = true;
  move_run = run;
  stuck_timer_ = 0.0f;
}

vec3 Player::steer(double dt) {
  InteractionTarget* t = nullptr;
  if (move_target_node.same(nullptr) == false) {
    Node3D* node = move_target_node.get();
    t = node ? InteractionTarget::of(node) : nullptr;
    if (!t || !t->can_interact()) {
      _cancel_move();
      return vec3(0.0f);
    }
    move_target = node->global_position();
  }
  const vec3 off = flat(move_target - global_position());
  const float d = glm::length(off);
  const float arrival = t ? std::clamp(0.6f * t->interact_radius, 1.0f, 1.8f) : 0.35f;
  if (d < arrival) {
    arrive();
    return vec3(0.0f);
  }
  if (hlen(velocity) < 0.6f) stuck_timer_ += float(dt);
  else stuck_timer_ = std::max(0.0f, stuck_timer_ - float(dt));
  if (stuck_timer_ > 0.8f) {
    if (t && d < t->interact_radius) arrive();
    else _cancel_move();
    return vec3(0.0f);
  }
  const float k = t ? 1.0f : std::clamp(d / 1.2f, 0.35f, 1.0f);
  return off / d * k;
}

void Player::arrive() {
  Node3D* node = move_target_node.get();
  _cancel_move();
  InteractionTarget* t = node ? InteractionTarget::of(node) : nullptr;
  if (t && t->can_interact() && !interaction_locked()) interact_with(t);
}

void Player::end_drag() {
  dragging_ = false;
  Game* g = Game::get();
  Input* in = input_.get();
  if (g && in && g->click_to_move && !g->menu_open) {
    in->set_mouse_mode(MouseMode::Visible);
    in->warp_mouse(drag_from_);
  }
}

void Player::click_update(double dt) {
  Game* g = Game::get();
  Input* in = input_.get();
  const bool ctm = g && g->click_to_move;
  const bool menu = g && g->menu_open;
  if (dragging_) {
    const bool held = in && (in->is_mouse_button_pressed(MOUSE_RIGHT) || in->is_mouse_button_pressed(MOUSE_MIDDLE));
    if (menu || !ctm || !held) end_drag();
  }
  if (!ctm || menu || !(g && g->playing)) {
    pending_click_.reset();
    left_held_ = false;
    _set_hover(false);
  } else {
    if (pending_click_) {
      const vec2 p = *pending_click_;
      pending_click_.reset();
      _click_at(p, pending_run_);
    } else if (left_held_) {
      if (!(in && in->is_mouse_button_pressed(MOUSE_LEFT))) {
        left_held_ = false;
      } else {
        hold_timer_ += float(dt);
        if (hold_timer_ > 0.3f) {
          hold_timer_ = 0.2f;
          _click_at(in->mouse_position(), move_run, true);
        }
      }
    }
    hover_timer_ -= float(dt);
    if (hover_timer_ <= 0.0f) {
      hover_timer_ = 0.1f;
      bool on = false;
      if (!dragging_ && !g->in_dialogue && in && in->mouse_mode() == MouseMode::Visible) {
        if (auto hit = click_ray(in->mouse_position())) on = pick_at(hit->point, hit->body, hit->from) != nullptr;
      }
      _set_hover(on);
    }
  }
  if (marker && marker->is_visible()) {
    clock_ms_ = tree() ? tree()->time() * 1000.0 : clock_ms_ + dt * 1000.0;
    const float s = 1.0f + 0.12f * float(std::sin(0.008 * clock_ms_));
    marker_turn_ += 1.5f * float(dt);
    marker->set_global_transform(
        Transform3D(rot_y(marker_turn_) * mat3(glm::scale(mat4(1.0f), vec3(s, 0.25f, s))), marker_pos_));
  }
}

bool Player::handle_input(const InputEvent& ev) {
  Game* g = Game::get();
  Input* in = input_.get();
  if (!g || !g->playing || g->menu_open) return false;
  if (g->touch_mode && ev.emulated) return false;
  const ActionMap* am = in ? &in->actions() : nullptr;
  if (ev.type == InputType::MouseWheel) {
    if (ev.wheel.y > 0.0f) zoom = std::clamp(zoom - 0.6f, ZOOM_MIN, ZOOM_MAX);
    else if (ev.wheel.y < 0.0f) zoom = std::clamp(zoom + 0.6f, ZOOM_MIN, ZOOM_MAX);
    return ev.wheel.y != 0.0f;
  }
  if (ev.type == InputType::MouseButton) {
    if (g->click_to_move) {
      if (ev.button == MOUSE_RIGHT || ev.button == MOUSE_MIDDLE) {
        if (ev.pressed && !dragging_) {
          dragging_ = true;
          drag_from_ = ev.position;
          if (in) in->set_mouse_mode(MouseMode::Captured);
        } else if (!ev.pressed && dragging_) {
          end_drag();
        }
        return true;
      }
      if (ev.button == MOUSE_LEFT) {
        left_held_ = ev.pressed;
        if (ev.pressed && !g->in_dialogue) {
          pending_click_ = ev.position;
          pending_run_ = ev.double_click;
          hold_timer_ = 0.0f;
        }
        return true;
      }
      return false;
    }
    if (ev.pressed && !g->in_dialogue && in && in->mouse_mode() != MouseMode::Captured) {
      in->set_mouse_mode(MouseMode::Captured);
      g->mouse_captured = true;
      return true;
    }
    return false;
  }
  if (ev.type == InputType::MouseMotion) {
    if (in && in->mouse_mode() == MouseMode::Captured) {
      yaw -= ev.relative.x * float(g->mouse_sens);
      pitch = std::clamp(pitch - ev.relative.y * float(g->mouse_sens), PITCH_MIN, PITCH_MAX);
      return true;
    }
    return false;
  }
  if (am && am->event_is_action_pressed(ev, "toggle_run")) {
    g->set_always_run(!g->always_run);
    return true;
  }
  if (am && am->event_is_action_pressed(ev, "jump")) {
    queue_jump();
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ seats, teleport, looks

void Player::sit_on(Node3D* seat, const std::string& anim) {
  // A prayer does not ride along: the clock and the glow go back now.
  if (praying) prayer_step(0.0, false);
  seated_on = seat;
  seated_ = true;
  seat_anim = anim;
  set_all_shapes_disabled(true);
}

void Player::seat_step(double dt) {
  _cancel_move();
  if (Node3D* seat = seated_on.get()) set_global_transform(seat->global_transform());
  velocity = vec3(0.0f);
  if (model) model->play(seat_anim, 0.2f);
  scan_and_key(dt);
  camera_update(dt);
}

void Player::scan_and_key(double dt) {
  scan_timer_ -= float(dt);
  if (scan_timer_ <= 0.0f) {
    scan_timer_ = SCAN_INTERVAL;
    _scan_interactables();
  }
  // The press that closes a dialogue or a menu, and the quick presses after it of a player
  // skipping lines, must not start a talk with whoever stands beside the hero.
  if (interaction_locked()) {
    unlock_grace_ = UNLOCK_GRACE;
    return;
  }
  const bool fresh = unlock_grace_ <= 0.0f;
  unlock_grace_ = std::max(0.0f, unlock_grace_ - float(dt));
  Input* in = input_.get();
  if (fresh && !praying && in && in->actions().is_just_pressed_physics("interact") && interact_target)
    interact_now();
}

void Player::stand_up(const vec3& pos) {
  const mat3 b = global_transform().basis;
  const float s = std::atan2(b[2].x, b[2].z);
  seated_on.reset();
  seated_ = false;
  set_all_shapes_disabled(false);
  set_rotation(vec3(0.0f));
  set_scale(vec3(1.0f));
  if (model) model->set_yaw(model->yaw() + s);
  yaw += s;
  teleport(pos);
}

void Player::teleport(const vec3& pos, std::optional<float> face_yaw) {
  _cancel_move();
  set_global_position(pos);
  velocity = vec3(0.0f);
  // A teleport into deep water (a save made afloat, a seat on the lake) keeps the last safe
  // point: the water rule would otherwise send the hero back to where he cannot stand.
  const World* w = world.get();
  if (!w || walks_on_water() || !(w->get_height(pos.x, pos.z) < World::DEEP_WATER)) safe_point_ = pos;
  if (face_yaw) {
    yaw = *face_yaw;
    if (model) model->set_yaw(*face_yaw + float(PI));
  }
  place_pivot(pos + vec3(0.0f, 1.5f, 0.0f));
}

void Player::focus_camera(const vec3& point) {
  const vec3 d = point - global_position();
  yaw = std::atan2(-d.x, -d.z);
}

void Player::focus_on_speaker(const vec3& speaker) {
  const vec3 d = flat(speaker - global_position());
  const float len = glm::length(d);
  if (len < 1e-3f) return;
  const double straight = std::atan2(-d.x, -d.z);
  auto off = [&](double side) { return fposmod(straight + side - double(yaw) + PI, TAU) - PI; };
  const double a = off(SPEAKER_SIDE), b = off(-SPEAKER_SIDE);
  const double near_side = std::abs(a) <= std::abs(b) ? SPEAKER_SIDE : -SPEAKER_SIDE;
  // The nearer side first; a side whose camera would stand in or just behind someone else
  // (a third person of the scene between it and the two who talk) gives way to the other.
  double want = straight + near_side;
  for (double side : {near_side, -near_side}) {
    if (!_someone_before_camera(straight + side, speaker)) {
      want = straight + side;
      break;
    }
  }
  focus_camera(global_position() + len * vec3(float(-std::sin(want)), 0.0f, float(-std::cos(want))));
}

bool Player::_someone_before_camera(double cam_yaw, const vec3& speaker) const {
  if (!tree()) return false;
  const vec3 head = global_position() + vec3(0.0f, 1.55f, 0.0f);
  const vec3 cam = head + basis_from_euler(vec3(pitch, float(cam_yaw), 0.0f)) * vec3(0.0f, 0.0f, zoom);
  const vec3 speaker_head = speaker + vec3(0.0f, 1.55f, 0.0f);
  for (Node* n : tree()->nodes_in_group(InteractionTarget::GROUP)) {
    auto* npc = dynamic_cast<NPC*>(n);
    if (!npc || !npc->is_visible_in_tree()) continue;
    const vec3 p = npc->global_position();
    // The speaker (or one standing on its spot) is who the camera looks at.
    if (hlen(p - speaker) < 0.3f) continue;
    for (const vec3& look : {head, speaker_head}) {
      const vec3 ray = look - cam;
      const float len2 = glm::dot(ray, ray);
      if (!(len2 > 1e-6f)) continue;
      const ColumnPass c = pass_column(cam, ray, len2, p, {0.9f, 1.5f, 1.9f});
      if (c.miss < 0.5f && c.along < 0.9f) return true;
    }
  }
  return false;
}

void Player::set_character(const CharacterSpec& look, const std::string& name) {
  float keep = 0.0f;
  if (model) {
    keep = model->yaw();
    auto gone = remove_child(model);
    model = nullptr;
  }
  model = add<CharacterModel>("Modelo");
  move_child(model, 0);
  // The hero's materials are its own: its fade and glow must not reach a figure of the same look.
  CharacterSpec own = look;
  if (!own.glow_id) own.glow_id = "heroi";
  model->setup(own);
  // Held items hang from bone attachments and stay drawn apart; a new look is a new model.
  model->merge_parts();
  model->set_yaw(keep);
  hero_name = name;
}

}  // namespace lum
