#include "missions/mission_director.h"

#include <algorithm>
#include <cmath>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "actors/sheep.h"
#include "engine/anim/skeleton.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/locations.h"
#include "world/mesh_kit.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

// Ends when the flag is set or the director that would set it is gone. A plain frame loop: a
// condition object holding the shared flag inside the co_await expression is destroyed twice
// by GCC 12.
Task<void> await_flag(std::shared_ptr<bool> done, Weak<Node> owner) {
  while (!*done && !owner.gone()) co_await next_frame();
}

float horizontal(const vec3& a, const vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

MissionDirector::MissionDirector(std::string name) : Node(std::move(name)) {}
MissionDirector::~MissionDirector() = default;

Node3D* MissionDirector::hero() const { return player; }

float MissionDirector::yaw_of(const vec3& v) { return std::atan2(v.x, v.z); }

// ------------------------------------------------------------------ hooks

void MissionDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  world = w;
  loc = l;
  player = p;
  sky = s;
  veg = v;
  if (Game* game = Game::get()) {
    // Each hook is virtual, so the running phase's director hears its own.
    game->event_emitted.connect(this, [this](std::string ev) { _on_event(ev); });
    game->action_requested.connect(this, [this](std::string a, std::string arg) { _on_action(a, arg); });
    game->quest_stage_changed.connect(this, [this](std::string id, int stage) { _on_stage(id, stage); });
    game->quest_started.connect(this, [this](std::string id) { _on_stage(id, 0); });
    game->quest_completed.connect(this, [this](std::string id) { _on_completed(id); });
  }
  _build_marker();
}

void MissionDirector::attach_hand_items() { _build_bucket(); }

void MissionDirector::apply_state() {
  cancel_scenes();
  _boat_state.clear();
  _inside.clear();
}

void MissionDirector::cancel_scenes() {
  ++_scene;
  for (auto& t : _timers) t->cancel();
  _timers.clear();
}

void MissionDirector::_on_event(const std::string& /*ev*/) {}

void MissionDirector::_on_stage(const std::string& /*id*/, int /*stage*/) { _inside.clear(); }

void MissionDirector::_on_completed(const std::string& /*id*/) {}

void MissionDirector::_on_action(const std::string& action, const std::string& arg) {
  if (action == "follow") {
    _follow(arg, true);
  } else if (action == "chapter_end") {
    Game* game = Game::get();
    if (!game) return;
    // The phase is finished now, whether or not the card's moment comes in this play.
    game->mark_phase_done();
    game->set_flag(Game::END_CARD_FLAG, true);
    if (!game->ui_service<UiEndCardService>()) return;
    _one_shot(END_CARD_DELAY, [] {
      Game* g = Game::get();
      if (auto* card = g ? g->ui_service<UiEndCardService>() : nullptr) card->show_end_card();
    });
  } else if (action == "spawn_baskets" || action == "start_boat" || action == "return_sheep") {
    _galilee_action(action);
  }
}

void MissionDirector::_galilee_frame(double /*dt*/) {}

void MissionDirector::_galilee_action(const std::string& /*action*/) {}

void MissionDirector::process(double dt) {
  Game* game = Game::get();
  if (!game || !game->playing) return;
  _t += dt;
  _area_timer -= dt;
  if (_area_timer <= 1e-9) {  // summed frame times round; as the engine's timers do
    _area_timer = AREA_PERIOD;
    _check_areas();
  }
  _update_marker(dt);
  _galilee_frame(dt);
}

// ------------------------------------------------------------------ timers

void MissionDirector::_one_shot(double seconds, std::function<void()> fn) {
  if (!tree()) return;
  std::erase_if(_timers, [](const std::shared_ptr<Timer>& t) { return t->is_done(); });
  _timers.push_back(tree()->create_timer(seconds, std::move(fn), this));
}

std::size_t MissionDirector::pending_one_shots() const {
  return std::size_t(std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return !t->is_done(); }));
}

// ------------------------------------------------------------------ reach areas

void MissionDirector::_check_areas() {
  Game* game = Game::get();
  Node3D* h = hero();
  if (!game || !loc || !h) return;
  const vec3 hp = h->global_position();
  // By index: a handler run by emit_event may reach the places, never shorten the list.
  for (std::size_t i = 0; i < loc->areas.size(); ++i) {
    const ReachArea a = loc->areas[i];
    const bool inside = horizontal(hp, a.center) < a.radius && std::abs(hp.y - a.center.y) < AREA_HEIGHT;
    if (inside && !_inside[a.id]) game->emit_event("reach:" + a.id);
    // After the event: a stage change it causes clears the memory, and this area must not
    // fire again for the same stay.
    _inside[a.id] = inside;
    if (world && world->places.contains(a.id)) {
      if (inside && !_in_place[a.id]) {
        const std::string flag = "visited:" + a.id;
        if (!game->has_flag(flag)) game->set_flag(flag);
        if (auto* banner = game->ui_service<UiBannerService>()) banner->show_place(world->places.at(a.id).name);
      }
      _in_place[a.id] = inside;
    }
  }
}

// ------------------------------------------------------------------ quest marker

void MissionDirector::_build_marker() {
  if (marker) return;
  marker = add<Node3D>("QuestMarker");
  marker->add_to_group("sempre_visivel");
  marker->hide();

  auto beam_mat = std::make_shared<Material>(BEACON);
  beam_mat->set("color", vec3(1.0f, 0.8f, 0.35f));
  beam_mat->set("intensity", 1.0f);
  beam_mat->blend = BlendMode::Additive;
  beam_mat->depth_write = false;
  beam_mat->cull = CullMode::Disabled;
  _beam = marker->add<MeshInstance3D>("Beam", make_cylinder_mesh(0.55f, 0.55f, 70.0f, 16, false));
  _beam->material_override = beam_mat;
  _beam->set_position(vec3(0.0f, 35.0f, 0.0f));
  _beam->cast_shadows = false;

  auto dia_mat = std::make_shared<Material>(UNSHADED);
  dia_mat->set("color", vec4(1.0f, 0.82f, 0.3f, 0.95f));
  MeshKit k;
  mat3 stretch(1.0f);
  stretch[0][0] = 0.7f;
  stretch[1][1] = 1.2f;
  stretch[2][2] = 0.7f;
  k.sphere(Transform3D(stretch, vec3(0.0f)), 0.28f, 4, 2, Color(1.0f, 0.84f, 0.3f, 1.0f));
  _diamond = marker->add<MeshInstance3D>("Diamond", k.build(dia_mat));
  _diamond->cast_shadows = false;
}

MarkerPose MissionDirector::marker_pose(const vec3& marker_pos, const vec3& target, bool person, const vec3& hero,
                                        bool night, double t, double dt) {
  MarkerPose p;
  const float d = horizontal(hero, target);
  p.visible = d > 2.2f;
  if (glm::distance(marker_pos, target) <= 20.0f) {
    p.position = marker_pos + (target - marker_pos) * float(std::min(10.0 * dt, 1.0));
  } else {
    p.position = target;
  }
  p.diamond_y = (person ? 2.55f : 1.7f) + float(0.12 * std::sin(2.5 * t));
  p.diamond_yaw = float(std::fmod(1.6 * t, TAU));
  p.beam_visible = d > 14.0f;
  p.beam_intensity = std::clamp((d - 14.0f) / 20.0f, 0.0f, 1.0f) * (night ? 0.6f : 1.0f);
  return p;
}

void MissionDirector::_update_marker(double dt) {
  if (!marker) return;
  Game* game = Game::get();
  Node3D* h = hero();
  const std::optional<vec3> target = game ? game->tracked_target() : std::nullopt;
  if (!target || !_boat_state.empty() || !h) {
    marker->hide();
    return;
  }
  bool person = false;
  if (const QuestStage* st = game->current_stage(game->tracked)) {
    if (const Weak<Node3D>* w = game->targets.find(st->target)) {
      Node3D* n = w->get();
      person = dynamic_cast<NPC*>(n) || dynamic_cast<Sheep*>(n);
    }
  }
  const MarkerPose p =
      marker_pose(marker->global_position(), *target, person, h->global_position(), sky && sky->is_night(), _t, dt);
  marker->set_visible(p.visible);
  marker->set_global_position(p.position);
  _diamond->set_position(vec3(0.0f, p.diamond_y, 0.0f));
  _diamond->set_yaw(p.diamond_yaw);
  _beam->set_visible(p.beam_visible);
  if (_beam->material_override) _beam->material_override->set("intensity", p.beam_intensity);
}

// ------------------------------------------------------------------ followers, hand items, sparkles

void MissionDirector::_follow(const std::string& key, bool teleport) {
  NPC* n = loc ? loc->npc(key) : nullptr;
  if (!n || std::find(followers.begin(), followers.end(), key) != followers.end()) return;
  followers.push_back(key);
  n->follow_index = int(followers.size()) - 1;
  n->set_mode("follow", "Idle");
  Node3D* h = hero();
  if (!h) return;
  if (teleport || glm::distance(n->global_position(), h->global_position()) > 40.0f) {
    const vec3 fp = n->_follow_point(h);
    const float y = world ? world->get_height(fp.x, fp.z) : fp.y;
    n->place(vec3(fp.x, y + 0.3f, fp.z));
  }
}

namespace {

Node3D* hand_slot(Player* p, const std::string& item_name, const std::string& bone) {
  if (!p) return nullptr;
  Skeleton* sk = p->model ? p->model->skeleton : nullptr;
  if (sk && sk->find_bone(bone) >= 0) return sk->add<BoneAttachment>(item_name, bone);
  return p->add<Node3D>(item_name);
}

}  // namespace

Node3D* MissionDirector::_hand_item(const std::string& item_name, std::shared_ptr<Mesh> mesh, float scale,
                                    const vec3& offset, const vec3& rot_deg) {
  Node3D* slot = hand_slot(player, item_name, "handslot.r");
  if (!slot) return nullptr;
  if (mesh) {
    auto* mi = slot->add<MeshInstance3D>("Mesh", std::move(mesh));
    mi->set_scale(scale);
    mi->set_position(offset);
    mi->set_rotation_degrees(rot_deg);
  }
  slot->hide();
  return slot;
}

Node3D* MissionDirector::_left_hand_item(const std::string& item_name, std::shared_ptr<Mesh> mesh, float scale,
                                         const vec3& offset) {
  Node3D* slot = hand_slot(player, item_name, "handslot.l");
  if (!slot) return nullptr;
  if (mesh) {
    auto* mi = slot->add<MeshInstance3D>("Mesh", std::move(mesh));
    mi->set_scale(scale);
    mi->set_position(offset);
  }
  slot->hide();
  return slot;
}

void MissionDirector::_build_bucket() {
  if (_bucket) return;
  std::shared_ptr<Mesh> m = veg ? veg->mesh("kk_bucket_water") : nullptr;
  _bucket = _hand_item("BucketSlot", std::move(m), 3.4f, vec3(0.0f, -0.25f, 0.0f));
}

void MissionDirector::_sparkle(const vec3& pos, const Color& color, int amount) {
  auto* p = add<Particles3D>("Sparkle");
  p->set_position(pos);
  p->set_amount(amount);
  p->lifetime = 1.4f;
  p->one_shot = true;
  p->explosiveness = 0.85f;
  p->emission_shape = EmissionShape::Sphere;
  p->emission_sphere_radius = 0.6f;
  p->direction = vec3(0.0f, 1.0f, 0.0f);
  p->spread = 60.0f;
  p->initial_velocity_min = 1.0f;
  p->initial_velocity_max = 2.6f;
  p->gravity = vec3(0.0f, -0.6f, 0.0f);
  p->scale_min = 0.5f;
  p->scale_max = 1.2f;
  p->draw_mesh = make_sphere_mesh(0.05f, 6, 3);
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->albedo = color;
  mat->emission = color;
  mat->emission_energy = 3.0f;
  p->material_override = mat;
  p->set_emitting(true);
  Weak<Node> self(p);
  p->after(3.0, [self] {
    if (Node* n = self.get()) n->queue_free();
  });
}

// ------------------------------------------------------------------ fast travel

Task<void> MissionDirector::fast_travel(const std::string& place_id) {
  auto done = std::make_shared<bool>(false);
  if (_boat_state.empty() && world && world->places.contains(place_id) && player)
    start(_travel(place_id, done));
  else
    *done = true;
  return await_flag(done, Weak<Node>(this));
}

Task<void> MissionDirector::_travel(std::string place_id, std::shared_ptr<bool> done) {
  const int s = _scene;
  Game* game = Game::get();
  if (auto* f = game ? game->ui_service<UiFadeService>() : nullptr) {
    co_await f->fade(1.0f, 0.5);
    if (_scene != s) {
      *done = true;
      co_return;
    }
  }
  const vec3 at = _arrival_point(place_id);
  player->teleport(at);
  for (const std::string& key : followers) {
    NPC* n = loc ? loc->npc(key) : nullptr;
    if (!n) continue;
    const vec3 fp = n->_follow_point(player);
    n->place(vec3(fp.x, world->get_height(fp.x, fp.z) + 0.3f, fp.z));
  }
  if (Sheep* sheep = loc ? loc->nodes.node<Sheep>("ovelha_sheep") : nullptr) {
    if (sheep->follow.same(player) && sheep->follow.get()) sheep->set_global_position(at + vec3(1.5f, 0.0f, 1.5f));
  }
  if (auto* f = game ? game->ui_service<UiFadeService>() : nullptr) start(f->fade(0.0f, 0.6));
  *done = true;
}

bool MissionDirector::_blocked_at(const vec3& ground) const {
  PhysicsWorld* pw = PhysicsWorld::find(this);
  if (!pw) return false;
  std::vector<const CollisionObject3D*> skip;
  if (player) skip.push_back(player);
  if (world) {
    if (world->terrain_body()) skip.push_back(world->terrain_body());
    if (world->water_surface()) skip.push_back(world->water_surface());
  }
  // A standing hero's width, swept down from high above to knee height.
  const float r = 0.45f;
  const auto hit = pw->sphere_sweep(ground + vec3(0.0f, 60.0f, 0.0f), ground + vec3(0.0f, r + 0.05f, 0.0f), r,
                                    1u | 4u, Exclude(skip.data(), skip.size()));
  return hit.has_value();
}

vec3 MissionDirector::_arrival_point(const std::string& place_id) const {
  const vec2 c = world->place_xz(place_id);
  const vec3 first = world->ground(c.x + 3.0f, c.y + 3.0f);
  vec3 best = first;
  if (_blocked_at(first)) {
    // Rings of growing radius around the first choice; the first free point is the nearest.
    bool found = false;
    for (int ring = 1; ring <= 12 && !found; ++ring) {
      const int n = 8 * ring;
      for (int i = 0; i < n; ++i) {
        const double a = TAU * double(i) / double(n);
        const vec3 q = world->ground(first.x + float(std::cos(a)) * float(ring), first.z + float(std::sin(a)) * float(ring));
        if (!_blocked_at(q)) {
          best = q;
          found = true;
          break;
        }
      }
    }
  }
  return best + vec3(0.0f, 0.3f, 0.0f);
}

}  // namespace lum
