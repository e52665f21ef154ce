// The helpers that the directors of phases 1 to 6 share: apply-state resets, the frame's
// target tick and flames, waits, searches, switches, the cut-scene camera, moving characters,
// reveals, the hour change and the buildable altar.

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/render/label3d.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

// ------------------------------------------------------------------ apply-state opening, frame

void MissionDirector::_open_apply_state(const ApplyOpening& o) {
  // Returns hero, camera, sky and water to a neutral state before a story state is laid over them.
  // The switches in `o` pick the resets that not every phase wants.
  cancel_scenes();
  _holding.clear();
  if (o.building) _building = false;
  if (o.sent) _sent.clear();
  if (player) {
    // Standing up at the current position frees the seat without moving the hero elsewhere.
    if (player->seated_on.get()) player->stand_up(player->global_position());
    if (o.cinematic) player->cinematic = false;
    if (player->camera) player->camera->h_offset = 0.0f;
    if (o.glow && player->model) player->model->set_glow(0.0f);
  }
  if (o.end_cine) _end_cine();
  if (sky) {
    sky->set_desert_gloom(0.0f);
    if (o.storm) sky->set_storm(0.0f, 5.0f);
  }
  if (world) {
    world->set_water_walkable(false);
    if (o.tint) world->set_water_tint(Color(1.0f), 0.0f);
  }
  _inside.clear();
  _in_place.clear();
  if (o.animal_scale) Animal::time_scale = time_mult;
}

// The result says whether play is running, not whether the targets were updated: it is true on the
// frames between two updates as well.
bool MissionDirector::_tick_targets(double dt) {
  Game* game = _game;
  if (!game || !game->playing) return false;
  _target_timer -= dt;
  // The small tolerance absorbs rounding left by repeated subtraction, which could otherwise delay
  // the update by a frame.
  if (_target_timer <= 1e-9) {
    _target_timer = TARGET_PERIOD;
    if (loc && hero()) _update_targets();
  }
  return true;
}

// Two sine waves of different speed keep the flame from pulsing evenly. The factor stays between
// 0.86 and 1.14, since the amplitudes add up to 0.14.
float MissionDirector::flame_height(double t, double phase, double f1, double f2) {
  return float(1.0 + 0.08 * std::sin(f1 * t + phase) + 0.06 * std::sin(f2 * t));
}

void MissionDirector::_flicker(const FlameSpec& f) {
  Node3D* n = loc ? loc->nodes.node<Node3D>(f.key) : nullptr;
  if (!n) return;
  if (f.only_visible && !n->is_visible()) return;
  // With `holder` the named node only carries the flame: its first child is scaled and the node
  // keeps its own size.
  if (f.holder) {
    n = n->child_count() ? dynamic_cast<Node3D*>(n->child(0)) : nullptr;
    if (!n) return;
  }
  const float y = flame_height(_t, f.phase, f.f1, f.f2);
  // Only the height flickers; the width stays at `base`.
  n->set_scale(vec3(f.base, f.base * y, f.base));
}

void MissionDirector::_flicker_light(const std::string& key) {
  auto* light = loc ? loc->nodes.node<Light3D>(key) : nullptr;
  if (!light) return;
  // The sine moves the energy between 0.8 and 1.0 of this base: 1.76 to 2.2 at night, 0.72 to 0.9
  // by day.
  const float base = sky && sky->is_night() ? 2.2f : 0.9f;
  light->energy = base * float(0.9 + 0.1 * std::sin(11.0 * _t));
}

void MissionDirector::_cine_frame() {
  Node3D* follow = _cine_follow.get();
  if (!_cine || !follow || !_cine->is_current()) return;
  // Closer than half a unit the direction to the target is ill-defined or swings wildly, so the
  // camera keeps its last aim.
  if (glm::distance(follow->global_position(), _cine->global_position()) > 0.5f)
    _cine->look_at(follow->global_position());
}

// ------------------------------------------------------------------ waits

Task<void> MissionDirector::_wait_quiet(int s) {
  while (_scene == s) {
    Game* game = _game;
    if (!game || !game->in_dialogue) break;
    co_await next_frame();
  }
}

// Works in two steps: up to 3 seconds for a requested dialogue to open, then as long as it takes
// to close. A dialogue that never opens therefore does not block the scene. The result is true
// only while scene `s` is still the current one.
Task<bool> MissionDirector::_wait_dialogue(int s) {
  double waited = 0.0;
  while (waited < 3.0) {
    Game* game = _game;
    if (!game || game->in_dialogue) break;
    co_await next_frame();
    waited += tree() ? tree()->last_dt() : 0.0;
  }
  for (;;) {
    Game* game = _game;
    if (!game || !game->in_dialogue) break;
    if (_scene != s) co_return false;
    co_await next_frame();
  }
  co_return _scene == s;
}

bool MissionDirector::_popup_busy() const {
  Game* game = _game;
  auto* popups = game ? game->ui_service<UiPopupService>() : nullptr;
  return popups && popups->has_pending_popup();
}

// Waits until no popup is pending, no dialogue is open and the game is playing, all in the same
// frame. False means the scene changed and the caller should stop.
Task<bool> MissionDirector::_wait_popups(int s) {
  for (;;) {
    Game* game = _game;
    if (!game) break;
    if (!(_popup_busy() || game->in_dialogue || !game->playing)) break;
    if (_scene != s) co_return false;
    co_await next_frame();
  }
  co_return _scene == s;
}

Task<void> MissionDirector::_after_popup(std::string dialogue_id) {
  // Taken before the first wait, so that a scene change during the delay is noticed too.
  const int s = _scene;
  // Leaves a popup time to appear; without the delay the loop could find nothing pending and ask
  // for the dialogue too early.
  co_await wait_seconds(0.6);
  for (;;) {
    Game* game = _game;
    if (_scene != s || !game) co_return;
    if (!(game->in_dialogue || _popup_busy())) break;
    co_await next_frame();
  }
  // No wait lies between the last check and this request, so the scene is still the one that
  // asked.
  if (_game) _game->request_dialogue(dialogue_id, nullptr);
}

// ------------------------------------------------------------------ counting and searching

bool MissionDirector::_active_at(const std::string& quest, int stage) const {
  return _game && _game->is_active(quest) && _game->stage_of(quest) == stage;
}

// Tests the indices 0 to n - 1: "bebeu_%d" with n = 3 looks at bebeu_0, bebeu_1 and bebeu_2. A
// format without "%d" tests the same flag n times and gives 0 or n.
int MissionDirector::_count_flags(const std::string& fmt, int n) const {
  Game* game = _game;
  if (!game) return 0;
  // The index replaces "%d" as text: a key format is never handed to printf.
  const auto at = fmt.find("%d");
  int count = 0;
  for (int i = 0; i < n; ++i) {
    std::string f = fmt;
    if (at != std::string::npos) f.replace(at, 2, std::to_string(i));
    if (game->has_flag(f)) ++count;
  }
  return count;
}

void MissionDirector::_pickup_notice(const std::string& quest, const std::string& ev, const std::string& item) {
  Game* game = _game;
  if (!game) return;
  for (const TaskProgress& t : game->stage_tasks(quest))
    if (t.event == ev)
      game->notify.emit(strf("+1 %s  (%d/%d)", item.c_str(), std::min(t.have + 1, t.need), t.need), "info");
}

// True once for each `sent` key: the key is remembered on the first success and blocks later ones
// until `_sent` is emptied, as _open_apply_state does on request.
bool MissionDirector::_newly_set(const std::string& flag, const std::string& sent) {
  if (!_game || !_game->has_flag(flag) || _sent.count(sent)) return false;
  _sent.insert(sent);
  return true;
}

void MissionDirector::_thank_each(const std::vector<NPC*>& people, const std::string& flag, const std::string& sent,
                                  const Thanks& how) {
  for (std::size_t i = 0; i < people.size(); ++i) {
    const std::string n = std::to_string(i);
    // Position in the list is the flag's number, so a missing character must stay in it as null.
    // Its flag is still marked as sent.
    if (!_newly_set(flag + n, sent + n)) continue;
    NPC* p = people[i];
    if (!p) continue;
    if (p->model) p->model->play_once(how.anim, how.back);
    _sparkle(p->global_position() + vec3(0.0f, how.height, 0.0f), how.color, how.amount);
  }
}

void MissionDirector::_give_water_to(const std::vector<NPC*>& people, int total, const char* notice,
                                     const std::string& done_dialogue) {
  Game* game = _game;
  if (!game) return;
  // Recounted from the flags on each call rather than kept in a counter, so it agrees with
  // whatever flags the game holds.
  const int count = _count_flags("bebeu_%d", total);
  _thank_each(people, "bebeu_", "agua_", {"Cheer", "Sit_Floor_Idle", 1.0f, kWater, 20});
  // `notice` is a format taking two integers, the count and then the total.
  game->notify.emit(strf(notice, count, total), "info");
  // Tested before the first-drink case, so with a total of 1 the closing dialogue is the one
  // requested.
  if (count >= total) {
    game->set_flag("carregando_agua", false);
    _refresh_hands();
    game->request_dialogue(done_dialogue, nullptr);
  } else if (count == 1) {
    game->request_dialogue("agua_dada", nullptr);
  }
}

// Null entries are passed over, and of two nodes at the same distance the earlier one wins. Null
// comes back without a hero or without a usable entry.
Node3D* MissionDirector::_nearest(const std::vector<Node3D*>& list) const {
  const Node3D* h = hero();
  if (!h) return nullptr;
  Node3D* best = nullptr;
  float best_d = 0.0f;
  for (Node3D* n : list) {
    if (!n) continue;
    const float d = glm::distance(n->global_position(), h->global_position());
    if (!best || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best;
}

std::vector<Node3D*> MissionDirector::_open_pickups(const std::string& group) const {
  std::vector<Node3D*> out;
  Game* game = _game;
  const LocList* list = loc ? loc->groups.list(group) : nullptr;
  if (!game || !list) return out;
  for (const std::any& a : *list) {
    // The pointer form of any_cast gives null for an entry of another type instead of throwing, so
    // mixed groups are tolerated.
    const PickupEntry* e = std::any_cast<PickupEntry>(&a);
    if (e && e->node.get() && !game->has_flag(e->flag)) out.push_back(e->node.get());
  }
  return out;
}

Node3D* MissionDirector::_nearest_open(const std::string& group) const { return _nearest(_open_pickups(group)); }

Node3D* MissionDirector::_nearest_needed(const std::string& quest,
                                         const std::vector<std::pair<std::string, std::string>>& group_events) const {
  Game* game = _game;
  const Node3D* h = hero();
  if (!game || !h) return nullptr;
  Node3D* best = nullptr;
  float best_d = 0.0f;
  for (const auto& [group, ev] : group_events) {
    // A group whose event the quest no longer needs is left out, even if its pickups lie closer.
    if (!game->task_needed(quest, ev)) continue;
    Node3D* n = _nearest_open(group);
    if (!n) continue;
    const vec3 d = n->global_position() - h->global_position();
    // Squared distances order the same way as real ones, so no root is needed.
    const float d2 = glm::dot(d, d);
    if (!best || d2 < best_d) {
      best = n;
      best_d = d2;
    }
  }
  return best;
}

void MissionDirector::_set_target(const std::string& key, const vec3& pos) {
  // A key without a target node is ignored.
  if (Node3D* t = loc ? loc->nodes.node<Node3D>("target_" + key) : nullptr) t->set_global_position(pos);
}

// ------------------------------------------------------------------ lookups in the places

NPC* MissionDirector::_npc(const std::string& key) const { return loc ? loc->npc(key) : nullptr; }

// `fallback` is returned both when the key is absent and when there are no places.
vec3 MissionDirector::_point_of(const std::string& key, const vec3& fallback) const {
  const vec3* p = loc ? loc->nodes.get<vec3>(key) : nullptr;
  return p ? *p : fallback;
}

// Returns a copy, so the caller may keep it across a rebuild of the places; an unknown key gives
// an empty list.
std::vector<vec3> MissionDirector::_points(const std::string& key) const {
  const auto* p = loc ? loc->nodes.get<std::vector<vec3>>(key) : nullptr;
  return p ? *p : std::vector<vec3>{};
}

std::vector<NpcSpot> MissionDirector::_spots(const std::string& key) const {
  const auto* p = loc ? loc->nodes.get<std::vector<NpcSpot>>(key) : nullptr;
  return p ? *p : std::vector<NpcSpot>{};
}

std::vector<NPC*> MissionDirector::_group_npcs(const char* group) const { return group_nodes<NPC>(loc, group); }

std::vector<NPC*> MissionDirector::_numbered_npcs(const std::string& prefix, int n) const {
  std::vector<NPC*> out;
  // Missing characters are kept as null so that position i still means number i, which _thank_each
  // relies on.
  for (int i = 0; i < n; ++i) out.push_back(_npc(prefix + std::to_string(i)));
  return out;
}

vec3 MissionDirector::_ground(const vec3& p) const { return world ? world->ground(p.x, p.z) : p; }

// A finished quest counts as past every stage; one that is neither active nor done fails even for
// stage 0.
bool MissionDirector::_stage_ge(const std::string& quest, int stage) const {
  return _game && (_game->is_done(quest) || (_game->is_active(quest) && _game->stage_of(quest) >= stage));
}

// Fresh means the quest is in the table and none of its counts is above zero. A quest that is not
// there is not fresh, while one with no counts yet is.
bool MissionDirector::_stage_fresh(const std::string& quest) const {
  const QuestState* st = _game ? _game->quests.find(quest) : nullptr;
  if (!st) return false;
  for (const auto& [ev, n] : st->counts)
    if (n > 0) return false;
  return true;
}

// ------------------------------------------------------------------ switches

void MissionDirector::_pickup_visible(const PickupEntry& e, bool gone) {
  if (Node3D* n = e.node.get()) {
    n->set_visible(!gone);
    // _shrink_away leaves its node at 0.05 of its size, so a pickup shown again needs its full
    // scale back.
    n->set_scale(vec3(1.0f));
  }
  if (Node* it = e.it.get()) it->set_visible(!gone);
}

void MissionDirector::_set_animal_active(Animal* a, bool on) {
  if (!a) return;
  a->set_visible(on);
  // A hidden animal also stops processing, so it does not wander unseen.
  a->set_process(on);
}

void MissionDirector::_set_npc_active(NPC* n, bool on, const NpcSwitch& v) {
  if (!n) return;
  n->set_visible(on);
  n->set_process(on);
  n->set_physics_process(on);
  // A follower can be kept off the collision layer while switched on, when the switch asks for it.
  const bool keep0 = v.follow_layer0 && n->mode == "follow";
  n->set_collision_layer(on && !keep0 ? 4u : 0u);
  if (n->label) n->label->hide();
  // Only a character that is on can join the interaction group, and with `talkable_only` it must
  // be talkable too. Switching off removes it in either case.
  const bool join = on && (!v.talkable_only || n->talkable);
  if (join) {
    if (!n->is_in_group(InteractionTarget::GROUP)) n->add_to_group(InteractionTarget::GROUP);
  } else if (!on) {
    n->remove_from_group(InteractionTarget::GROUP);
  }
}

// ------------------------------------------------------------------ cut-scene camera

bool MissionDirector::holds_story() const {
  if (_cine && _cine->is_current()) return true;
  return sky && (sky->paused || sky->storm_target > 0.0f);
}

void MissionDirector::_start_cine(const vec3& pos, const vec3& look, Node3D* follow, float fov) {
  // One camera is made on first use and kept for later scenes.
  if (!_cine) {
    _cine = add<Camera3D>("CenaCamera");
    _cine->fov = fov;
    _cine->far = 900.0f;
  }
  _cine_follow.reset(follow);
  _cine->set_global_position(pos);
  _cine->look_at(look);
  _cine->make_current();
}

void MissionDirector::_end_cine() {
  _cine_follow.reset();
  // The view goes back to the hero only if the scene camera still holds it; a camera that took
  // over meanwhile is left in charge.
  if (_cine && _cine->is_current() && player && player->camera) player->camera->make_current();
}

// ------------------------------------------------------------------ moving characters

void MissionDirector::_npc_to(NPC* n, const vec3& pos, float yaw, const std::string& mode, const std::string& anim,
                              bool walk, const NpcMove& style) {
  if (!n) return;
  // Home is updated before the choice between walking and placing, so it is right even if the walk
  // is cut off.
  n->home = pos;
  n->home_yaw = yaw;
  if (style.home_radius_two) n->wander_radius = 2.0f;
  const vec3 from = n->global_position();
  const float d = glm::distance(from, pos);
  // Walks only between 1 and 45 units: a spot 30 away is walked to, one 60 away is jumped to, and
  // within 1 the character is simply set down.
  bool walks = walk && d > 1.0f && d < 45.0f;
  if (walks && style.hidden_jumps && !n->is_visible_in_tree()) walks = false;
  if (walks && style.refuse && style.refuse(from, pos)) walks = false;
  if (walks) {
    // The final mode and animation wait for the arrival callback; the character is idle until
    // then.
    n->set_mode("idle", "Idle");
    // The callback runs later, when the character may already be gone, so it holds a weak
    // reference.
    Weak<NPC> self(n);
    n->walk_to(pos, style.speed, [self, mode, anim, yaw] {
      NPC* c = self.get();
      if (!c) return;
      c->set_mode(mode, anim);
      if (c->model) c->model->set_yaw(yaw);
    });
  } else {
    // Cancels an earlier walk, which would otherwise carry the character off its new place.
    n->has_move_target = false;
    n->set_mode(mode, anim);
    n->place(pos + vec3(0.0f, 0.1f, 0.0f), yaw);
  }
}

// ------------------------------------------------------------------ reveals

std::shared_ptr<Tween> MissionDirector::_grow_in(Node3D* node, float drop, GrowStyle style) {
  if (!node) return nullptr;
  node->show();
  // Runs faster with the time multiplier: 0.8 seconds becomes 0.4 at 2. A multiplier of zero or
  // less counts as 1, which avoids dividing by zero.
  const double T = (style == GrowStyle::DropToOrigin ? 0.9 : 0.8) / (time_mult > 0.0 ? time_mult : 1.0);
  // Bound to the node: the tween dies with it.
  auto tw = node->create_tween();
  Weak<Node3D> w(node);
  auto set_pos = [w](const vec3& p) {
    if (Node3D* n = w.get()) n->set_position(p);
  };
  auto set_scl = [w](const vec3& s) {
    if (Node3D* n = w.get()) n->set_scale(s);
  };
  if (style == GrowStyle::Uniform) {
    const vec3 cur = node->scale();
    // A node left tiny by an earlier shrink would grow back to tiny. Scale 0.05 on each axis has
    // length 0.087, under 0.2, so the target becomes 1.
    const vec3 fin = glm::length(cur) > 0.2f ? cur : vec3(1.0f);
    tw->tween_method<vec3>(set_scl, fin * 0.02f, fin, T).set_trans(Trans::Back).set_ease(Ease::Out);
    // Applied at once, so the node is not drawn at full size before the tween's first step.
    set_scl(fin * 0.02f);
  } else if (drop > 0.0f) {
    node->set_scale(vec3(1.0f));
    // Except in the drop-to-origin style, the node must already be at its resting place, because
    // its current position is where the fall ends.
    const vec3 fin = style == GrowStyle::DropToOrigin ? vec3(0.0f) : node->position();
    const vec3 top = fin + vec3(0.0f, drop, 0.0f);
    set_pos(top);
    tw->tween_method<vec3>(set_pos, top, fin, T).set_trans(Trans::Bounce).set_ease(Ease::Out);
  } else {
    // Without a drop the node rises from the ground: width and depth are full from the start and
    // only the height grows.
    set_scl(vec3(1.0f, 0.02f, 1.0f));
    tw->tween_method<vec3>(set_scl, vec3(1.0f, 0.02f, 1.0f), vec3(1.0f), T).set_trans(Trans::Back).set_ease(Ease::Out);
  }
  return tw;
}

// Holds the tween weakly, so tracking does not prolong its life, and drops expired entries on the
// way. It returns its argument, so a call can be wrapped around a tween; null is passed through
// unrecorded.
std::shared_ptr<Tween> MissionDirector::_keep(std::shared_ptr<Tween> tw) {
  std::erase_if(_tweens, [](const std::weak_ptr<Tween>& w) { return w.expired(); });
  if (tw) _tweens.push_back(tw);
  return tw;
}

void MissionDirector::_stop_tweens() {
  for (auto& w : _tweens)
    if (auto tw = w.lock()) tw->kill();
  _tweens.clear();
}

void MissionDirector::_shrink_away(Node3D* node, double delay, double shrink, std::function<void()> after) {
  if (!node) return;
  // Marks the node as held until the final callback, which lets other code tell a shrinking node
  // from an idle one.
  _holding.insert(node);
  Weak<Node3D> w(node);
  Weak<MissionDirector> self(this);
  // Used only as the set's key and never dereferenced, so it needs no life check.
  const Node* key = node;
  auto tw = node->create_tween();
  tw->tween_interval(delay);
  tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, vec3(1.0f), vec3(0.05f),
                         shrink);
  // The steps run in sequence: delay, shrink, then this. `after` comes last, when the node is
  // hidden and no longer held, and runs even if the director is gone.
  tw->tween_callback([w, self, key, after] {
    if (Node3D* n = w.get()) n->hide();
    if (MissionDirector* d = self.get()) d->_holding.erase(key);
    if (after) after();
  });
  _keep(tw);
}

// Waits for a quiet moment, fades to black, changes the hour and the places while nothing can be
// seen, fades back in and may then open a dialogue. After the waits the scene number is checked,
// so a run that has been replaced stops.
Task<void> MissionDirector::_change_time(double hour, std::string text, TimeChange how) {
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (how.fading) *how.fading = true;
  if (how.wait_popups) {
    // Gives a popup that is about to open time to register before the first check.
    co_await wait_seconds(0.3);
    for (;;) {
      if (_scene != s || !_game) co_return;
      if (!(_game->in_dialogue || _popup_busy())) break;
      co_await next_frame();
    }
  } else {
    if (how.pre_delay > 0.0) co_await wait_seconds(how.pre_delay);
    co_await _wait_quiet(s);
    // _wait_quiet also returns when the scene has changed, so its end alone does not allow going
    // on.
    if (_scene != s) co_return;
  }
  // Nothing in the sky or the places has been touched yet, so stopping here leaves the old hour
  // standing.
  if (!co_await _fade_out(s, 0.6 / m)) co_return;
  if (sky) {
    sky->set_time(hour);
    // An unset value leaves the sky's pause as it was.
    if (how.sky_paused) sky->paused = *how.sky_paused;
  }
  // Runs behind the black screen, so characters and objects can jump without being seen.
  if (how.replace) how.replace();
  if (_game) _game->notify.emit(text, "info");
  if (auto* f = _game ? _game->ui_service<UiFadeService>() : nullptr) co_await f->fade(0.0f, 0.8 / m);
  if (_scene != s) co_return;
  if (how.fading) *how.fading = false;
  if (!how.dialogue_id.empty()) {
    co_await _wait_quiet(s);
    if (_scene == s && _game) _game->request_dialogue(how.dialogue_id, nullptr);
  }
}

// ------------------------------------------------------------------ the buildable altar

Task<void> MissionDirector::_build_stones(std::string prefix, AltarTiming timing) {
  if (!loc) co_return;
  const int scene = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  // The fall and the pause are scaled separately: at a multiplier of 3, a divided fall takes 0.15
  // seconds and an undivided one still 0.45.
  const double fall = timing.divide_fall ? 0.45 / m : 0.45;
  const double pause = timing.divide_pause ? 0.5 / m : 0.5;
  if (Node3D* ring = loc->nodes.node<Node3D>(prefix + "_marca")) ring->hide();
  const auto* stones = loc->nodes.get<std::vector<AltarStoneNode>>(prefix + "_stones");
  const std::size_t n = stones ? stones->size() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Re-read each time: the places outlive this scene only as long as the scene lives.
    stones = loc->nodes.get<std::vector<AltarStoneNode>>(prefix + "_stones");
    if (!stones || i >= stones->size()) break;
    const AltarStoneNode st = (*stones)[i];
    MeshInstance3D* mi = st.mesh.get();
    // Stones already showing are skipped, so a second call continues a half-built altar instead of
    // dropping them again.
    if (!mi || mi->is_visible()) continue;
    // The resting place is the record's, never the pose: a stone caught mid-fall by an
    // earlier raise would otherwise stay in the air.
    const vec3 fin = st.home;
    // Two tweens on one stone would fight over its position, so the earlier one is ended first.
    if (auto old = _stone_tweens[mi].lock()) old->kill();
    mi->show();
    mi->set_position(fin + vec3(0.0f, 1.6f, 0.0f));
    mi->set_scale(vec3(0.6f));
    Weak<MeshInstance3D> w(mi);
    auto tw = mi->create_tween();
    // Lets the fall and the growth run side by side; in sequence the stone would land small and
    // grow afterwards.
    tw->set_parallel(true);
    tw->tween_method<vec3>([w](const vec3& p) { if (auto* s = w.get()) s->set_position(p); },
                           fin + vec3(0.0f, 1.6f, 0.0f), fin, fall)
        .set_trans(Trans::Quad)
        .set_ease(Ease::In);
    tw->tween_method<vec3>([w](const vec3& sc) { if (auto* s = w.get()) s->set_scale(sc); }, vec3(0.6f), vec3(1.0f),
                           fall)
        .set_trans(Trans::Linear);
    _stone_tweens[mi] = tw;
    // With equal scaling the pause outlasts the fall, 0.5 against 0.45, so the sparkle comes just
    // after the stone lands.
    co_await wait_seconds(pause);
    // Leaves before the collider is enabled; _refresh_altar then decides the altar's state.
    if (timing.stop_on_rebuild && _scene != scene) co_return;
    if (MeshInstance3D* s = w.get()) _sparkle(s->global_position() + vec3(0.0f, 0.2f, 0.0f), kHoly, 12);
  }
  if (const ColliderRef* col = loc->nodes.get<ColliderRef>(prefix + "_col")) col->set_enabled(true);
}

// Sets the altar straight to built or unbuilt without animation, whatever state an interrupted
// raise left it in.
void MissionDirector::_refresh_altar(const std::string& prefix, bool built, bool ring_allowed) {
  if (!loc) return;
  if (const auto* stones = loc->nodes.get<std::vector<AltarStoneNode>>(prefix + "_stones")) {
    for (const AltarStoneNode& st : *stones) {
      MeshInstance3D* mi = st.mesh.get();
      if (!mi) continue;
      // Ended before the pose is set, or a running fall would move the stone again on its next
      // step.
      if (auto old = _stone_tweens[mi].lock()) old->kill();
      _stone_tweens.erase(mi);
      mi->set_visible(built);
      mi->set_position(st.home);
      mi->set_scale(vec3(1.0f));
    }
  }
  // The ground mark and the finished altar exclude each other, and an unbuilt altar shows its mark
  // only when allowed.
  if (Node3D* ring = loc->nodes.node<Node3D>(prefix + "_marca")) ring->set_visible(!built && ring_allowed);
  if (const ColliderRef* col = loc->nodes.get<ColliderRef>(prefix + "_col")) col->set_enabled(built);
}

}  // namespace lum
