/*
 * Turns game signals into story steps: setup connects the Game's events, actions and quest changes
 * to dispatchers, which run the hooks stored under the matching key. While play runs, process
 * advances the clock, tests the hero against the reach areas about four times a second and moves
 * the quest marker. Entering an area emits a "reach:" event into the same Game, so its hooks can
 * move the quest on. Delayed work is tied to the _scene counter and the timer list, and
 * cancel_scenes ends both kinds. Trips and resumed saves share one search for ground the hero can
 * stand on. Until setup has stored a Game, the dispatchers and process run no hooks and move
 * nothing.
 */
#include "missions/mission_director.h"

#include <algorithm>
#include <cmath>

#include "actors/actor_util.h"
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
#include "missions/geometry.h"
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

}  // namespace

MissionDirector::MissionDirector(std::string name) : Node(std::move(name)) {
  on_action("follow", [this](const std::string& arg) { _follow(arg, true); });
  on_action("chapter_end", [this](const std::string&) {
    // The phase is finished now, whether or not the card's moment comes in this play.
    _game->mark_phase_done();
    // Set before the check for a card service, so the flag is kept even when there is no card to
    // show or cancel_scenes drops the timer below.
    _game->set_flag(Game::END_CARD_FLAG, true);
    if (!_game->ui_service<UiEndCardService>()) return;
    // The service is looked up again when the timer fires, because the one found now may be gone
    // 2.5 s later.
    _one_shot(END_CARD_DELAY, [this] {
      if (auto* card = _game ? _game->ui_service<UiEndCardService>() : nullptr) card->show_end_card();
    });
  });
}

MissionDirector::~MissionDirector() = default;

Node3D* MissionDirector::hero() const { return player; }

// The angle is measured from +z toward +x: (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
// The length of v does not matter and its y is ignored.
float MissionDirector::yaw_of(const vec3& v) { return std::atan2(v.x, v.z); }

// ------------------------------------------------------------------ hooks

void MissionDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  world = w;
  loc = l;
  player = p;
  sky = s;
  veg = v;
  _game = Game::get();
  if (Game* game = _game) {
    // Each hook is virtual, so the running phase's director hears its own.
    game->event_emitted.connect(this, [this](std::string ev) { _on_event(ev); });
    game->action_requested.connect(this, [this](std::string a, std::string arg) { _on_action(a, arg); });
    game->quest_stage_changed.connect(this, [this](std::string id, int stage) { _on_stage(id, stage); });
    // A start is passed on as stage 0, so it also clears the area memory in _on_stage.
    game->quest_started.connect(this, [this](std::string id) { _on_stage(id, 0); });
    game->quest_completed.connect(this, [this](std::string id) { _on_completed(id); });
  }
  _build_marker();
}

void MissionDirector::attach_hand_items() { _build_bucket(); }

void MissionDirector::apply_state() {
  // Comes first, so that no timer or scene of the old state acts on the rebuilt one. With _inside
  // empty, an area the hero already stands in fires again at the next check.
  cancel_scenes();
  _inside.clear();
  // A game rebuilt in the same scene has not been anywhere yet.
  _in_place.clear();
}

void MissionDirector::cancel_scenes() {
  // A running scene compares this counter with the value it noted at its start. Timers carry no
  // such number, so they have to be cancelled one by one.
  ++_scene;
  for (auto& t : _timers) t->cancel();
  _timers.clear();
}

// Hooks under one key add up and run in the order added; a later one never replaces an earlier
// one.
void MissionDirector::on_event(std::string ev, Hook fn) { _event_hooks[std::move(ev)].push_back(std::move(fn)); }

void MissionDirector::on_stage(std::string quest, int stage, Hook fn) {
  _stage_hooks[{std::move(quest), stage}].push_back(std::move(fn));
}

void MissionDirector::on_completed(std::string quest, Hook fn) {
  _completed_hooks[std::move(quest)].push_back(std::move(fn));
}

void MissionDirector::on_action(std::string action, std::function<void(const std::string&)> fn) {
  _action_hooks[std::move(action)].push_back(std::move(fn));
}

namespace {

// Runs a key's hooks by index: a hook may add hooks, never remove them.
template <class Map, class Key, class... Args>
void run_hooks(const Map& table, const Key& key, const Args&... args) {
  auto it = table.find(key);
  if (it == table.end()) return;
  // The size is read again on each pass, so a hook added under the same key during the run is also
  // called in this run.
  for (std::size_t i = 0; i < it->second.size(); ++i) {
    // Copied because a hook that adds another under its own key can make the vector reallocate,
    // which would destroy the function while it runs. The map iterator stays valid through
    // insertions.
    auto fn = it->second[i];
    fn(args...);
  }
}

}  // namespace

// The hooks may count on the game: only its signals call them.
void MissionDirector::_on_event(const std::string& ev) {
  if (_game) run_hooks(_event_hooks, ev);
}

void MissionDirector::_on_stage(const std::string& id, int stage) {
  // A new stage forgets which areas the hero is in, so a "reach:" event the new stage waits for
  // comes even if the hero already stands there. Otherwise the hero would have to walk out and
  // back in.
  _inside.clear();
  if (_game) run_hooks(_stage_hooks, std::pair<std::string, int>(id, stage));
}

void MissionDirector::_on_completed(const std::string& id) {
  if (_game) run_hooks(_completed_hooks, id);
}

void MissionDirector::_on_action(const std::string& action, const std::string& arg) {
  if (_game) run_hooks(_action_hooks, action, arg);
}

// Appends one entry per key, however many hooks it has, and leaves what `out` already holds.
// Action names are not reported.
void MissionDirector::content_refs(PlaceRefs& out) const {
  for (const auto& [ev, fns] : _event_hooks) out.events.push_back(ev);
  for (const auto& [key, fns] : _stage_hooks) out.stages.push_back(StageHook{key.first, key.second});
  for (const auto& [q, fns] : _completed_hooks) out.completed.push_back(q);
}

void MissionDirector::process(double dt) {
  Game* game = _game;
  if (!game || !game->playing) return;
  // Counts only while play runs, so the marker's bobbing and turning resume where they stopped.
  _t += dt;
  _area_timer -= dt;
  if (_area_timer <= 1e-9) {  // summed frame times round; as the engine's timers do
    // Set afresh instead of added to, so after a long frame the areas are checked once, not
    // several times to catch up. At 60 frames a second a check falls on each 15th frame.
    _area_timer = AREA_PERIOD;
    _check_areas();
  }
  _update_marker(dt);
}

// ------------------------------------------------------------------ timers

void MissionDirector::_one_shot(double seconds, std::function<void()> fn) {
  if (!tree()) return;
  // Finished timers are dropped only here, when the next one is added, so the list stays short.
  // This is why pending_one_shots has to test each timer instead of taking the list's size.
  std::erase_if(_timers, [](const std::shared_ptr<Timer>& t) { return t->is_done(); });
  _timers.push_back(tree()->create_timer(seconds, std::move(fn), this));
}

std::size_t MissionDirector::pending_one_shots() const {
  return std::size_t(std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return !t->is_done(); }));
}

// ------------------------------------------------------------------ reach areas

void MissionDirector::_check_areas() {
  Game* game = _game;
  Node3D* h = hero();
  if (!game || !loc || !h) return;
  const vec3 hp = h->global_position();
  // By index: a handler run by emit_event may reach the places, never shorten the list.
  for (std::size_t i = 0; i < loc->areas.size(); ++i) {
    // A copy, because a handler that adds an area may move the list's storage while this one is
    // still in use.
    const ReachArea a = loc->areas[i];
    // The area is an upright cylinder, open at its edges. With a radius of 5 m, a hero 4 m away on
    // the map but 13 m above the centre is outside.
    const bool inside = horizontal(hp, a.center) < a.radius && std::abs(hp.y - a.center.y) < AREA_HEIGHT;
    // An id not seen before reads as false, so starting inside an area counts as entering it.
    if (inside && !_inside[a.id]) game->emit_event("reach:" + a.id);
    // After the event: a stage change it causes clears the memory, and this area must not
    // fire again for the same stay.
    _inside[a.id] = inside;
    if (world && world->places.contains(a.id)) {
      // Kept apart from _inside, which each stage change clears: the banner must not come up again
      // just because the quest moved on. The flag is set once, the banner shows on each new entry.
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
  // Keeps a second setup from adding another marker.
  if (marker) return;
  marker = add<Node3D>("QuestMarker");
  marker->add_to_group("sempre_visivel");
  marker->add_to_group(Player::MARKER_GROUP);
  marker->hide();

  _beam = _add_beam("Beam", 0.55f, 0.55f, 70.0f, 16, vec3(1.0f, 0.8f, 0.35f), 1.0f, marker);
  // The column is centred on its origin, so raising it by half of its 70 m puts its foot at the
  // marker.
  _beam->set_position(vec3(0.0f, 35.0f, 0.0f));

  auto dia_mat = std::make_shared<Material>(UNSHADED);
  dia_mat->set("color", vec4(1.0f, 0.82f, 0.3f, 0.95f));
  MeshKit k;
  // Narrows the shape to 0.7 across and stretches it to 1.2 in height, which makes the coarse
  // sphere a tall diamond.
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
  // Small moves, such as a walking target, are followed smoothly; beyond 20 m the marker jumps, so
  // it does not sweep across the map when the target changes.
  if (glm::distance(marker_pos, target) <= 20.0f) {
    // The cap at 1 stops a long frame from overshooting: 0.016 s covers 16 % of the gap, while 0.2
    // s would give 2 and lands exactly on the target.
    p.position = marker_pos + (target - marker_pos) * float(std::min(10.0 * dt, 1.0));
  } else {
    p.position = target;
  }
  p.diamond_y = (person ? 2.55f : 1.7f) + float(0.12 * std::sin(2.5 * t));
  // Wrapped to one turn while still a double, so the float angle stays precise in a long session.
  p.diamond_yaw = float(std::fmod(1.6 * t, TAU));
  p.beam_visible = d > 14.0f;
  // Zero at 14 m and full from 34 m on, so the beam does not pop in at its limit. At 24 m it is
  // 0.5 by day and 0.3 by night.
  p.beam_intensity = std::clamp((d - 14.0f) / 20.0f, 0.0f, 1.0f) * (night ? 0.6f : 1.0f);
  return p;
}

void MissionDirector::_update_marker(double dt) {
  if (!marker) return;
  Game* game = _game;
  Node3D* h = hero();
  const std::optional<vec3> target = game ? game->tracked_target() : std::nullopt;
  if (!target || !boat_state().empty() || !h) {
    marker->hide();
    return;
  }
  // Only sets the diamond's height, to clear a head. A target that is not registered or no longer
  // alive leaves it false and gives the lower height.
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
  // Joining twice would give one character two slots, so a key already in the list is ignored, as
  // is an unknown one.
  if (!n || std::find(followers.begin(), followers.end(), key) != followers.end()) return;
  followers.push_back(key);
  n->follow_index = int(followers.size()) - 1;
  n->set_mode("follow", "Idle");
  Node3D* h = hero();
  if (!h) return;
  // Without `teleport`, a near character walks up by itself; one more than 40 m away is still
  // placed beside the hero.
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
  // The slot moves with the hand when the skeleton has the bone. Otherwise a plain node on the
  // player stands in, so callers still get an item they can show and hide.
  if (sk && sk->find_bone(bone) >= 0) return sk->add<BoneAttachment>(item_name, bone);
  return p->add<Node3D>(item_name);
}

}  // namespace

Node3D* MissionDirector::_hand_item(const std::string& item_name, std::shared_ptr<Mesh> mesh, float scale,
                                    const vec3& offset, const vec3& rot_deg) {
  Node3D* slot = hand_slot(player, item_name, "handslot.r");
  if (!slot) return nullptr;
  // Scale and offset go on a child, which leaves the slot's own transform to the bone. Without a
  // mesh the slot is still returned, empty; null means there is no player.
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
  // Stays null while there is no player, so a later call can still build it.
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
  // The burst may be destroyed before the 3 s are up, so the timer holds a weak handle. The wait
  // is longer than the 1.4 s lifetime, so the particles fade before the node goes.
  Weak<Node> self(p);
  p->after(3.0, [self] {
    if (Node* n = self.get()) n->queue_free();
  });
}

MeshInstance3D* MissionDirector::_add_beam(const std::string& name, float r_top, float r_bottom, float height,
                                           int segments, const vec3& color, float intensity, Node3D* parent) {
  // Each beam gets its own material, so changing the intensity of one, as the marker does each
  // frame, leaves the others alone.
  auto mat = std::make_shared<Material>(BEACON);
  mat->set("color", color);
  mat->set("intensity", intensity);
  mat->blend = BlendMode::Additive;
  // The light only adds to what is behind it; writing depth would let it hide things drawn later.
  mat->depth_write = false;
  mat->cull = CullMode::Disabled;
  auto* beam = (parent ? parent : static_cast<Node*>(this))->add<MeshInstance3D>(name, make_cylinder_mesh(r_top, r_bottom, height, segments, false));
  beam->material_override = mat;
  beam->cast_shadows = false;
  return beam;
}

Task<bool> MissionDirector::_fade_out(int s, double seconds) {
  if (auto* f = _game ? _game->ui_service<UiFadeService>() : nullptr) {
    co_await f->fade(1.0f, seconds);
    // Read after the wait: a rebuild during the fade has moved the counter, and the caller must
    // then stop without touching the new state.
    co_return _scene == s;
  }
  co_return true;
}

void MissionDirector::_fade_in(double seconds) {
  if (auto* f = _game ? _game->ui_service<UiFadeService>() : nullptr) start(f->fade(0.0f, seconds));
}

// ------------------------------------------------------------------ fast travel

Task<void> MissionDirector::fast_travel(const std::string& place_id) {
  // Shared by the trip and the task returned. A refused trip sets it at once, so a caller awaiting
  // the task is not left hanging.
  auto done = std::make_shared<bool>(false);
  if (boat_state().empty() && world && world->places.contains(place_id) && player)
    start(_travel(place_id, done));
  else
    *done = true;
  // The weak handle covers a director destroyed in mid-trip: the trip's coroutine dies with it and
  // never sets the flag.
  return await_flag(done, Weak<Node>(this));
}

// Takes the id by value, since the coroutine outlives the reference its caller was given.
Task<void> MissionDirector::_travel(std::string place_id, std::shared_ptr<bool> done) {
  const int s = _scene;
  if (!co_await _fade_out(s, 0.5)) {
    *done = true;
    co_return;
  }
  const vec3 at = _arrival_point(place_id);
  // The hero goes first, because the followers' places are worked out from where the hero now
  // stands.
  player->teleport(at);
  for (const std::string& key : followers) {
    NPC* n = loc ? loc->npc(key) : nullptr;
    if (!n) continue;
    const vec3 fp = n->_follow_point(player);
    n->place(vec3(fp.x, world->get_height(fp.x, fp.z) + 0.3f, fp.z));
  }
  _after_trip(at);
  // Not awaited, so the trip counts as done while the screen is still clearing.
  _fade_in(0.6);
  *done = true;
}

bool MissionDirector::_blocked_at(const vec3& ground) const {
  PhysicsWorld* pw = PhysicsWorld::find(this);
  if (!pw) return false;
  // The terrain and the water lie under nearly any point, and the hero would meet its own body, so
  // these three must not count as obstacles.
  std::vector<const CollisionObject3D*> skip;
  if (player) skip.push_back(player);
  if (world) {
    if (world->terrain_body()) skip.push_back(world->terrain_body());
    if (world->water_surface()) skip.push_back(world->water_surface());
  }
  // A standing hero's width, swept down from high above to knee height.
  const float r = 0.45f;
  // The sphere stops with its underside 5 cm above the ground. Starting 60 m up, it also meets
  // roofs and bridges, so a point beneath one counts as blocked.
  const auto hit = pw->sphere_sweep(ground + vec3(0.0f, 60.0f, 0.0f), ground + vec3(0.0f, r + 0.05f, 0.0f), r,
                                    1u | 4u, Exclude(skip.data(), skip.size()));
  return hit.has_value();
}

vec3 MissionDirector::_arrival_point(const std::string& place_id) const {
  const vec2 c = world->place_xz(place_id);
  // place_xz gives a vec2 whose y is the world's z.
  const vec3 first = world->ground(c.x + 3.0f, c.y + 3.0f);
  return _landing_near(first) + vec3(0.0f, 0.3f, 0.0f);
}

bool MissionDirector::_too_deep(const vec3& ground) const {
  // Never too deep without a world, or while the hero can walk on water.
  return world && !actor::walks_on_water(_game) && world->get_height(ground.x, ground.z) < World::DEEP_WATER;
}

bool MissionDirector::_poor_landing(const vec3& ground) const {
  if (_too_deep(ground) || _blocked_at(ground)) return true;
  if (!world) return false;
  // Not on a bank too steep to stand on, nor at the brink of deep water.
  if (world->get_normal(ground.x, ground.z).y < std::cos(deg_to_rad(40.0f))) return true;
  // Looks 1.5 m out along the two axes only, not along the diagonals.
  for (const vec2 d : {vec2(1.5f, 0.0f), vec2(-1.5f, 0.0f), vec2(0.0f, 1.5f), vec2(0.0f, -1.5f)})
    if (_too_deep(ground + vec3(d.x, 0.0f, d.y))) return true;
  return false;
}

vec3 MissionDirector::_landing_near(const vec3& first) const {
  if (!_poor_landing(first)) return first;
  // Rings a metre apart around the first choice; the first free dry point is the nearest.
  // A pond or a lake can be wide: the rings go out far enough to leave it.
  vec2 q;
  // Ring n tries 8n points, 8 on the first and 480 on the sixtieth, so neighbours stay about 0.8 m
  // apart at any distance. If none will do, the first choice is returned as it was.
  if (ring_search(xz(first), 1.0f, 60.0f, [](int ring, float) { return 8 * ring; },
                  [this](vec2 p) { return !_poor_landing(world->ground(p.x, p.y)); }, q))
    return world->ground(q.x, q.y);
  return first;
}

std::optional<vec3> MissionDirector::resume_point(const vec3& saved) const {
  // The finite test comes before the height lookup, so a damaged position never reaches the
  // terrain. A hero who can walk on water also stays where the save was made.
  if (!world || !std::isfinite(saved.x) || !std::isfinite(saved.z) || !_too_deep(saved)) return std::nullopt;
  // A save made afloat resumes ashore where the crossing starts.
  if (loc && !_afloat_resume_area.empty())
    for (const ReachArea& a : loc->areas)
      if (a.id == _afloat_resume_area) return _landing_near(world->ground(a.center.x, a.center.z)) + vec3(0.0f, 0.3f, 0.0f);
  // Also used when the named area is not among the places: the search then starts from the saved
  // point itself.
  return _landing_near(world->ground(saved.x, saved.z)) + vec3(0.0f, 0.3f, 0.0f);
}

}  // namespace lum
