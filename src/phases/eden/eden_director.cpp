/*
 * Drives three quests, the shelter, the farming and the altar, by turning game flags and stages
 * into what the scene shows. The constructor ties events and stages to handlers; the refreshers
 * set pickups, hut, plots, altar and hand tools outright from the saved state, and the coroutines
 * play the building and the blessing over time. apply_state rebuilds everything and moves the
 * scene counter, which a coroutine compares after its waits so that one from an old state stops.
 * _building is shared by hut and altar, so one build runs at a time. process advances the wheat
 * and the moving props and keeps the quest markers up to date.
 */
#include "phases/eden/eden_director.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/tween.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// What a plot's point asks and does at a stage of the farming quest (none: nothing to do).
struct PlotRow {
  const char* prompt;
  // flag is the bare name, and the effect is made by putting "flag:" in front of it. cond holds
  // the same flag negated, so a plot stops offering an action once it has been done there.
  std::string cond, event, flag;
  const char* anim;
};

std::optional<PlotRow> plot_row(int stage, int index) {
  const std::string i = std::to_string(index);
  switch (stage) {
    case 1: return PlotRow{"Preparar a terra com a enxada", "stage:sustento:1&!flag:arado_" + i, "arar", "arado_" + i,
                           "1H_Melee_Attack_Chop"};
    case 2: return PlotRow{"Plantar sementes de trigo", "stage:sustento:2&!flag:plantado_" + i, "plantar",
                           "plantado_" + i, "PickUp"};
    // Watering also asks for the full bucket: for index 1 the condition reads
    // "stage:sustento:4&flag:carregando_agua&!flag:regado_1".
    case 4: return PlotRow{"Regar as sementes", "stage:sustento:4&flag:carregando_agua&!flag:regado_" + i, "regar",
                           "regado_" + i, "Use_Item"};
    case 6: return PlotRow{"Colher o trigo", "stage:sustento:6&!flag:colhido_" + i, "colher", "colhido_" + i,
                           "Interact"};
    // The stages between the chores, and the -1 that stands for an inactive quest, give no row,
    // and _refresh_plots then closes the point.
    default: return std::nullopt;
  }
}

// What the director names in the content beyond its hook tables (see content_refs).
constexpr const char* kAltarBuilt = "stage_ge:perdao:3";
constexpr const char* kHarvest = "colheita";
constexpr const char* kPartnerWaits = "parceiro_esperar";
constexpr const char* kHutReady = "choupana_pronta";
constexpr const char* kPromise = "promessa";
constexpr const char* kWheatGrown = "trigo_cresceu";
constexpr const char* kHutBuilt = "built:choupana";
constexpr const char* kAltarRaised = "built:altar";
constexpr const char* kGrown = "grown:trigo";

const char* group_of(const std::string& ev) {
  if (ev == "coletar:madeira") return "madeira";
  if (ev == "coletar:pedra") return "pedra";
  if (ev == "coletar:pedra_sagrada") return "sagrada";
  return nullptr;
}

// Null when the pickup has no stump, when the entry holds another type (the pointer form of
// any_cast does not throw) or when the mesh is gone.
MeshInstance3D* stump_of(const PickupEntry& e) {
  auto it = e.extra.find("stump");
  if (it == e.extra.end()) return nullptr;
  const auto* w = std::any_cast<Weak<MeshInstance3D>>(&it->second);
  return w ? w->get() : nullptr;
}

const Color kHut(1.0f, 0.85f, 0.5f, 1.0f);

}  // namespace

// The keys serve twice: the constructor subscribes _collect_fx to each, and _collect_fx looks its
// event up with at(), which throws for a missing key. An event added here also needs a group in
// group_of, or its effects are skipped.
const std::map<std::string, std::string>& EdenDirector::ITEM_NAMES() {
  static const std::map<std::string, std::string> names = {{"coletar:madeira", "Madeira"},
                                                           {"coletar:pedra", "Pedras"},
                                                           {"coletar:pedra_sagrada", "Pedras Sagradas"}};
  return names;
}

EdenDirector::EdenDirector(std::string name) : MissionDirector(std::move(name)) {
  // The handler takes its own copy of the key, because it runs long after this loop.
  for (const auto& [ev, item] : ITEM_NAMES()) on_event(ev, [this, ev = ev] { _collect_fx(ev); });
  for (const char* ev : {"arar", "plantar", "regar", "colher"})
    on_event(ev, [this, ev = std::string(ev)] { _farm_step(ev); });
  on_event("draw:agua", [this] {
    _refresh_hands();
    _game->notify.emit("Balde cheio: água para as três covas.", "info");
  });
  on_event("interact:enxada", [this] { _refresh_hands(); });
  on_event("interact:querubim", [this] {
    if (Node3D* sword = loc ? loc->nodes.node<Node3D>("espada") : nullptr)
      _sparkle(sword->global_position() + vec3(0.0f, 1.2f, 0.0f), Color(1.0f, 0.7f, 0.3f, 1.0f), 30);
  });

  on_stage("abrigo", 1, [this] { _game->notify.emit("Material suficiente! Volte ao acampamento.", "info"); });
  on_stage("abrigo", 2, [this] { _play(_build_hut()); });
  // The sacred stones are hidden until this quest is active, so its start has to refresh them.
  on_stage("perdao", 0, [this] { _refresh_pickups(); });
  on_stage("perdao", 2, [this] { _play(_build_altar()); });
  on_stage("sustento", 5, [this] {
    // Zero starts the growth clock that process advances; a negative value means nothing is
    // growing.
    _grow_t = 0.0;
    _game->request_dialogue(kPartnerWaits, nullptr);
  });
  on_completed("sustento", [this] { _game->set_flag("carregando_agua", false); });

  // One blessing at a time: a second prayer while the light rises grants nothing.
  on_action("altar_light", [this](const std::string&) {
    if (!_blessing) _play(_altar_blessing());
  });
}

void EdenDirector::content_refs(PlaceRefs& out) const {
  // The base lists what its hook tables name, and the names used directly in the handlers are
  // added after it. A new dialogue, event or condition written straight into a handler has to be
  // added here too.
  MissionDirector::content_refs(out);
  out.conditions.push_back(kAltarBuilt);
  for (const char* d : {kHarvest, kPartnerWaits, kHutReady, kPromise, kWheatGrown}) out.dialogues.push_back(d);
  for (const char* e : {kHutBuilt, kAltarRaised, kGrown}) out.emits.push_back(e);
  // The plots' point as the farming stages rewrite it.
  for (int stage = 0; stage <= 7; ++stage)
    if (const std::optional<PlotRow> row = plot_row(stage, 0))
      out.points.push_back(PlacePoint{"canteiro_0", row->cond, row->event, {"flag:" + row->flag}, ""});
}

void EdenDirector::attach_hand_items() {
  MissionDirector::attach_hand_items();
  // Made once: a repeated call keeps the hoe that is already in the hand.
  if (!_hoe) _hoe = _hand_item("HoeSlot", EdenProps::hoe(), 1.0f, vec3(0.0f, -0.1f, 0.05f));
}

// ------------------------------------------------------------------ apply state

void EdenDirector::apply_state() {
  ApplyOpening o;
  o.sent = false;
  o.cinematic = false;
  o.end_cine = false;
  o.animal_scale = false;
  // Moves the scene counter: every hut, altar or blessing of the old state stops at its next step.
  _open_apply_state(o);
  // A blessing cut short by the new counter returns before it clears this flag, so without the
  // reset no later prayer would be answered.
  _blessing = false;
  _taking.clear();
  _refresh_pickups();
  _refresh_hut();
  _refresh_plots();
  _refresh_altar();
  _refresh_hands();
  _place_partner();
  // The growth clock is not saved, so a state loaded at stage 5 grows the wheat again from the
  // start.
  _grow_t = _active_at("sustento", 5) ? 0.0 : -1.0;
  // A stage still at 2 means the build never reported its end, so it is played again from the
  // beginning. This comes after the refreshers, which would otherwise kill the new tweens and hide
  // the parts.
  if (_active_at("abrigo", 2)) _play(_build_hut());
  if (_active_at("perdao", 2)) _play(_build_altar());
  _update_targets();
}

// ------------------------------------------------------------------ refreshers

void EdenDirector::_refresh_pickups() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool sacred_open = g->is_active("perdao");
  for (const char* group : {"madeira", "pedra", "sagrada"}) {
    const LocList* list = loc->groups.list(group);
    if (!list) continue;
    for (const std::any& a : *list) {
      const PickupEntry* e = std::any_cast<PickupEntry>(&a);
      if (!e) continue;
      // Killed before the visibility is set, or a shrink still under way would hide a pickup that
      // the new state shows.
      if (auto tw = _shrinks[e->key].lock()) tw->kill();
      _shrinks.erase(e->key);
      // A killed tween never reaches the callback that removes the key, so it is removed here; a
      // key left behind would make _collect_fx pass over this pickup.
      _taking.erase(e->key);
      const bool taken = g->has_flag(e->flag);
      const bool shown = !taken && (std::string(group) != "sagrada" || sacred_open);
      _pickup_visible(*e, !shown);
      if (MeshInstance3D* st = stump_of(*e)) st->set_visible(taken);
    }
  }
}

void EdenDirector::_enable_hut_walls(bool on) {
  if (!loc) return;
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("hut_cols"))
    for (const ColliderRef& c : *cols) c.set_enabled(on);
  // The walls may have become solid around the hero, who is then moved clear of them.
  if (on) _push_hero_clear();
}

void EdenDirector::_refresh_hut() {
  Game* g = _game;
  if (!g || !loc) return;
  // A tween left running would go on writing scale and position over the values set below.
  for (auto& w : _hut_tweens)
    if (auto tw = w.lock()) tw->kill();
  _hut_tweens.clear();
  const bool built = g->is_done("abrigo");
  for (const char* key : HutParts::KEYS)
    if (auto* part = loc->nodes.node<Node3D>(std::string("hut_") + key)) {
      part->set_visible(built);
      // An interrupted build can leave a wall at 0.02 of its height or the roof 2.5 m up, so the
      // rest pose is restored even for hidden parts.
      part->set_scale(vec3(1.0f));
      part->set_position(vec3(0.0f));
    }
  if (auto* n = loc->nodes.node<Node3D>("hut_details")) n->set_visible(built);
  if (auto* n = loc->nodes.node<Node3D>("hut_stakes")) n->set_visible(!built);
  if (auto* n = loc->nodes.node<Node3D>("hut_piles")) n->set_visible(g->is_active("abrigo") && g->stage_of("abrigo") >= 2);
  _enable_hut_walls(built);
}

EdenDirector::PlotState EdenDirector::_plot_state(int i) const {
  PlotState s;
  Game* g = _game;
  if (!g) return s;
  // A finished quest overrides the flags of the single plots: all five states are true, which
  // leaves the wet soil and the sheaf showing.
  const bool done = g->is_done("sustento");
  const std::string n = std::to_string(i);
  s.tilled = done || g->has_flag("arado_" + n);
  s.planted = done || g->has_flag("plantado_" + n);
  s.watered = done || g->has_flag("regado_" + n);
  s.harvested = done || g->has_flag("colhido_" + n);
  // Growth is shared by the whole field, so it comes from the stage and not from a flag per plot.
  s.grown = done || (g->is_active("sustento") && g->stage_of("sustento") >= 6);
  return s;
}

std::vector<const PlotEntry*> EdenDirector::_plots() const { return entries<PlotEntry>(loc, "plots"); }

// The prefix becomes a numbered pattern, such as "regado_%d", and all three flags must be set.
bool EdenDirector::_all_plots(const std::string& prefix) const { return _count_flags(prefix + "_%d", 3) == 3; }

void EdenDirector::_refresh_plots() {
  Game* g = _game;
  if (!g) return;
  const int stage = g->is_active("sustento") ? g->stage_of("sustento") : -1;
  for (const PlotEntry* p : _plots()) {
    const PlotState s = _plot_state(p->index);
    auto show = [&](const char* name, bool on, float sy = 1.0f) {
      if (MeshInstance3D* m = p->look(name)) {
        m->set_visible(on);
        m->set_scale(vec3(1.0f, sy, 1.0f));
      }
    };
    show("tilled", s.tilled && !s.watered);
    show("wet", s.watered);
    // Planted but dry sprouts stand at 0.35 of their height, and watering brings them to full
    // height.
    show("sprouts", s.planted && !s.grown, s.watered ? 1.0f : 0.35f);
    show("wheat", s.grown && !s.harvested);
    show("sheaf", s.harvested);

    Interactable* it = p->it.get();
    if (!it) continue;
    const std::optional<PlotRow> row = plot_row(stage, p->index);
    if (row) {
      it->prompt = row->prompt;
      it->condition = row->cond;
      it->event = row->event;
      it->fx = {"flag:" + row->flag};
      it->anim = row->anim;
    } else {
      it->prompt = "";
      // Closes the point between chores; the event and fx of the last row stay in place behind
      // this condition.
      it->condition = "never";
      it->anim = "Use_Item";
    }
  }
  // Comes last because the loop above has just reset the sprouts and the wheat to their fixed
  // looks, and during stage 5 the growth clock decides them.
  if (stage == 5 && _grow_t >= 0.0) _apply_growth(std::min(_grow_t / GROW_TIME, 1.0));
}

// The first half of t raises the sprouts and the second half the wheat. At t = 0.25 the sprouts
// are at scale 1.0 and the wheat is hidden; at 0.75 the sprouts stand at 1.6 and the wheat at
// 0.625. The sprouts vanish at t = 0.8, where b reaches 0.6.
void EdenDirector::_apply_growth(double t) {
  const float a = float(std::clamp(2.0 * t, 0.0, 1.0));
  const float b = float(std::clamp(2.0 * t - 1.0, 0.0, 1.0));
  for (const PlotEntry* p : _plots()) {
    if (MeshInstance3D* m = p->look("sprouts")) {
      m->set_visible(b < 0.6f);
      m->set_scale(vec3(1.0f, 0.4f + 1.2f * a, 1.0f));
    }
    if (MeshInstance3D* m = p->look("wheat")) {
      m->set_visible(b > 0.0f);
      m->set_scale(vec3(1.0f, 0.25f + 0.75f * b, 1.0f));
    }
  }
}

void EdenDirector::_refresh_altar() {
  Game* g = _game;
  if (!g) return;
  const bool built = g->check(kAltarBuilt);
  MissionDirector::_refresh_altar("altar", built);
  if (built) _push_hero_clear();
  // A zero duration sets the light at once, so a loaded state does not replay the rise.
  _set_altar_glow(g->is_done("perdao") ? 1.0f : 0.0f, 0.0);
}

void EdenDirector::_refresh_hands() {
  Game* g = _game;
  if (!g) return;
  const bool farming = g->is_active("sustento");
  const bool hoe = g->has_flag("tem_enxada");
  if (_bucket) _bucket->set_visible(g->has_flag("carregando_agua") && farming);
  // The hoe stays in hand through stage 2, that is, until the sowing is over.
  if (_hoe) _hoe->set_visible(hoe && farming && g->stage_of("sustento") <= 2);
  if (Node3D* at_hut = loc ? loc->nodes.node<Node3D>("enxada_vis") : nullptr) at_hut->set_visible(farming && !hoe);
}

void EdenDirector::_place_partner() {
  Game* g = _game;
  NPC* n = loc ? loc->npc("parceiro") : nullptr;
  if (!g || !n) return;
  const char* key = g->check(kAltarBuilt) ? "parceiro_altar" : "parceiro_home";
  const vec3* spot = loc->nodes.get<vec3>(key);
  if (!spot) return;
  // Home moves along with the partner, so that it names the spot where the partner now stands.
  n->home = *spot;
  n->has_move_target = false;
  n->place(*spot + vec3(0.0f, 0.1f, 0.0f), float(0.9 * PI));
  n->set_mode("idle");
}

// ------------------------------------------------------------------ hooks

void EdenDirector::_on_event(const std::string& ev) {
  if (!_game) return;
  MissionDirector::_on_event(ev);
  _update_targets();
}

void EdenDirector::_farm_step(const std::string& ev) {
  _refresh_plots();
  if (const PlotEntry* p = _nearest_plot<PlotEntry>())
    if (Node3D* root = p->root.get())
      _sparkle(root->global_position() + vec3(0.0f, 0.5f, 0.0f),
               ev == "regar" ? Color(0.55f, 0.85f, 1.0f, 1.0f) : Color(1.0f, 0.9f, 0.5f, 1.0f), 24);
  // The bucket is emptied after the last plot, not after each one, so one filling serves all
  // three.
  if (ev == "regar" && _all_plots("regado")) {
    _game->set_flag("carregando_agua", false);
    _refresh_hands();
  }
  if (ev == "colher" && _all_plots("colhido")) _game->request_dialogue(kHarvest, nullptr);
}

// The event does not say which pickup was taken. The scan finds it by its state: its flag is set
// but its node is still visible.
void EdenDirector::_collect_fx(const std::string& ev) {
  Game* g = _game;
  const char* group = group_of(ev);
  const LocList* list = loc && group ? loc->groups.list(group) : nullptr;
  if (!g || !list) return;
  for (const std::any& a : *list) {
    const PickupEntry* e = std::any_cast<PickupEntry>(&a);
    Node3D* node = e ? e->node.get() : nullptr;
    if (!node || !node->is_visible() || !g->has_flag(e->flag)) continue;
    // Taken a moment ago: its burst and shrink are already under way.
    if (_taking.count(e->key)) continue;
    _taking.insert(e->key);
    // The point goes at once, while the node needs another 0.7 s to wait and shrink before it is
    // hidden.
    if (Node* it = e->it.get()) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.6f, 0.0f), kTake, 20);
    Weak<Node3D> w(node);
    Weak<MeshInstance3D> stump(stump_of(*e));
    const std::string key = e->key;
    auto tw = node->create_tween();
    tw->tween_interval(0.35);
    tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, vec3(1.0f),
                           vec3(0.05f), 0.35);
    Weak<EdenDirector> self(this);
    // The node, the stump and the director may each be gone by the time the shrink ends, so each
    // is reached through a weak handle and checked on its own.
    tw->tween_callback([self, w, stump, key] {
      if (Node3D* n = w.get()) n->hide();
      if (MeshInstance3D* st = stump.get()) st->show();
      if (EdenDirector* d = self.get()) d->_taking.erase(key);
    });
    // Kept so that _refresh_pickups can stop the shrink if the state is rebuilt first.
    _shrinks[key] = tw;
  }
  const std::string quest = ev == "coletar:pedra_sagrada" ? "perdao" : "abrigo";
  _pickup_notice(quest, ev, ITEM_NAMES().at(ev));
}

void EdenDirector::_on_stage(const std::string& id, int stage) {
  MissionDirector::_on_stage(id, stage);
  if (!_game) return;
  // The prompt, condition and event of a plot depend on the stage, so they are rewritten whenever
  // it moves.
  _refresh_plots();
  _refresh_hands();
  _update_targets();
}

void EdenDirector::_on_completed(const std::string& id) {
  if (!_game) return;
  MissionDirector::_on_completed(id);
  _refresh_hands();
  _refresh_plots();
  _update_targets();
}

vec3 EdenDirector::_arrival_point(const std::string& place_id) const {
  if (place_id == "eden" && loc) {
    // In front of the gate, where the garden's area is: the place's own centre lies inside the
    // sealed wall.
    for (const ReachArea& a : loc->areas)
      if (a.id == "eden") return _nearest_free(a.center) + vec3(0.0f, 0.3f, 0.0f);
  }
  // Also the fallback for the garden itself when the location has no area with that id.
  return MissionDirector::_arrival_point(place_id);
}

// ------------------------------------------------------------------ timed scenes

Task<void> EdenDirector::_build_hut() {
  // The stage handler and apply_state can both ask for the hut; the second request ends here while
  // a build is running.
  if (_building || !loc) co_return;
  _building = true;
  const int s = _scene;
  if (auto* n = loc->nodes.node<Node3D>("hut_piles")) n->show();
  if (auto* n = loc->nodes.node<Node3D>("hut_stakes")) n->hide();
  co_await wait_seconds(HUT_START);
  if (_scene != s) co_return;
  for (const char* key : HutParts::KEYS) {
    // Fetched again on each turn, since a wait has passed since the last one.
    Node3D* part = loc->nodes.node<Node3D>(std::string("hut_") + key);
    Node3D* root = loc->nodes.node<Node3D>("choupana");
    if (part) {
      part->show();
      Weak<Node3D> w(part);
      auto tw = part->create_tween();
      // The roof drops from 2.5 m and bounces into place; the other parts grow upward from 0.02 of
      // their height. Both start poses are set before the part's tween begins to run.
      if (std::string(key) == "roof") {
        part->set_scale(vec3(1.0f));
        part->set_position(vec3(0.0f, 2.5f, 0.0f));
        tw->tween_method<vec3>([w](const vec3& p) { if (Node3D* n = w.get()) n->set_position(p); },
                               vec3(0.0f, 2.5f, 0.0f), vec3(0.0f), 1.0)
            .set_trans(Trans::Bounce)
            .set_ease(Ease::Out);
      } else {
        part->set_position(vec3(0.0f));
        part->set_scale(vec3(1.0f, 0.02f, 1.0f));
        tw->tween_method<vec3>([w](const vec3& sc) { if (Node3D* n = w.get()) n->set_scale(sc); },
                               vec3(1.0f, 0.02f, 1.0f), vec3(1.0f), 0.9)
            .set_trans(Trans::Back)
            .set_ease(Ease::Out);
      }
      _hut_tweens.push_back(tw);
    }
    if (root)
      for (int k = 0; k < 3; ++k) {
        // Three sparkles at random angles on a ring of 2 m around the hut, at heights 1.0, 1.4 and
        // 1.8.
        const float a = float(_fx_rng.randf_range(0.0, TAU));
        _sparkle(root->global_position() + vec3(2.0f * std::cos(a), 1.0f + 0.4f * float(k), 2.0f * std::sin(a)),
                 kHut, 14);
      }
    co_await wait_seconds(HUT_STEP);
    if (_scene != s) co_return;
  }
  if (auto* n = loc->nodes.node<Node3D>("hut_details")) n->show();
  if (auto* n = loc->nodes.node<Node3D>("hut_piles")) n->hide();
  // The walls turn solid only now that all the parts stand, so the hero can walk through the site
  // during the build.
  _enable_hut_walls(true);
  // Released before the event, so that a build started in answer to it is not turned away.
  _building = false;
  // The quest may have moved on during the animation; the event and the dialogue go out only if it
  // still waits at this stage.
  if (_active_at("abrigo", 2)) {
    _game->emit_event(kHutBuilt);
    _game->request_dialogue(kHutReady, nullptr);
  }
}

Task<void> EdenDirector::_build_altar() {
  if (_building || !loc) co_return;
  _building = true;
  const int s = _scene;
  AltarTiming timing;
  timing.divide_fall = false;
  timing.divide_pause = false;
  // Passed with the scene check below in mind: after a rebuild neither the stones nor this
  // coroutine should carry on.
  timing.stop_on_rebuild = true;
  // Made before the wait: no temporary with a destructor inside the co_await expression.
  const std::string prefix = "altar";
  Task<void> raise = _build_stones(prefix, timing);
  co_await std::move(raise);
  if (_scene != s) co_return;
  _push_hero_clear();
  _building = false;
  if (_active_at("perdao", 2)) {
    _game->emit_event(kAltarRaised);
    if (Game* g = _game) g->notify.emit("O Altar de Oração está pronto.", "info");
    // After the event, because _place_partner picks the altar spot only once perdao has reached
    // stage 3.
    _place_partner();
  }
}

Task<void> EdenDirector::_altar_blessing() {
  _blessing = true;
  const int s = _scene;
  Node3D* root = loc ? loc->nodes.node<Node3D>("altar_root") : nullptr;
  _set_altar_glow(1.0f, 2.5);
  if (player && player->model) {
    player->model->play_once("Spellcast_Raise", "Idle");
    player->model->set_glow(0.45f);
  }
  if (root) {
    const vec3 base = root->global_position();
    for (double at : {0.0, 0.5, 1.0, 1.5}) {
      const vec3 p = base + vec3(float(_fx_rng.randf_range(-1.0, 1.0)), 1.2f + float(_fx_rng.randf()),
                                 float(_fx_rng.randf_range(-1.0, 1.0)));
      // The first sparkle fires directly and the other three are timed half a second apart. Their
      // points are all drawn now, around the altar's present position.
      if (at <= 0.0) _sparkle(p, kHoly, 30);
      else _one_shot(at, [this, p] { _sparkle(p, kHoly, 30); });
    }
  }
  // The dialogue comes at 3.2 s, after the 2.5 s rise of the light. The hero's glow and the lock
  // on a new blessing end a second later, at 4.2 s.
  co_await wait_seconds(3.2);
  if (_scene != s) co_return;
  if (Game* g = _game) g->request_dialogue(kPromise, nullptr);
  co_await wait_seconds(1.0);
  if (_scene != s) co_return;
  if (player && player->model) player->model->set_glow(0.0f);
  _blessing = false;
}

void EdenDirector::_ensure_altar_glow() {
  // Beam and light are made on first use and then kept, so later calls change nothing here.
  if (_altar_beam) return;
  Node3D* root = loc ? loc->nodes.node<Node3D>("altar_root") : nullptr;
  const vec3 base = root ? root->global_position() : vec3(0.0f);
  _altar_beam = _add_beam("AltarBeam", 0.9f, 2.2f, 60.0f, 16, vec3(1.0f, 0.94f, 0.78f), 0.0f);
  // The mesh is centred on its origin: 30.5 m up, it rises from half a metre above the altar.
  _altar_beam->set_position(base + vec3(0.0f, 30.5f, 0.0f));
  _altar_light = add<OmniLight3D>("AltarLight");
  _altar_light->color = Color(1.0f, 0.9f, 0.7f, 1.0f);
  _altar_light->range = 10.0f;
  _altar_light->energy = 0.0f;
  _altar_light->set_position(base + vec3(0.0f, 2.0f, 0.0f));
  // Both start dark, and this matches them, so the first rise begins at zero.
  _beam_v = 0.0f;
}

void EdenDirector::_set_altar_glow(float v, double duration) {
  // Two tweens would write the same beam and light in turn, so the earlier one is stopped first.
  if (auto tw = _glow_tween.lock()) tw->kill();
  _glow_tween.reset();
  // Turning off a glow that was never made needs no work and should not create the meshes.
  if (v <= 0.0f && !_altar_beam) return;
  _ensure_altar_glow();
  // One value drives both: v = 1 gives a beam intensity of 1.4 and a light energy of 2. It is also
  // remembered in _beam_v, from which the next rise or fade starts without a jump.
  auto apply = [this](const float& x) {
    _beam_v = x;
    if (_altar_beam && _altar_beam->material_override) _altar_beam->material_override->set("intensity", 1.4f * x);
    if (_altar_light) _altar_light->energy = 2.0f * x;
  };
  if (duration <= 0.0) {
    apply(v);
    return;
  }
  // The rise belongs to the scene state that started it: it freezes once the counter moves.
  const int s = _scene;
  auto tw = create_tween();
  tw->tween_method<float>([this, s, apply](const float& x) { if (_scene == s) apply(x); }, _beam_v, v, duration);
  _glow_tween = tw;
}

// ------------------------------------------------------------------ frame and targets

void EdenDirector::process(double dt) {
  MissionDirector::process(dt);
  FlameSpec fire;
  fire.key = "fogo";
  _flicker(fire);
  _flicker_light("fogo_luz");
  Node3D* sword = loc ? loc->nodes.node<Node3D>("espada") : nullptr;
  // Beyond 120 m the sword and the cherubs are left still, which spares the work for props too far
  // away to matter.
  if (sword && player && glm::distance(sword->global_position(), player->global_position()) <= 120.0f) {
    // fmod keeps the angle within one turn, so it does not lose precision as the clock grows.
    sword->set_yaw(float(std::fmod(2.2 * _t, TAU)));
    const std::vector<Node3D*> cherubs = loc->nodes.node_list<Node3D>("querubins");
    for (std::size_t i = 0; i < cherubs.size(); ++i) {
      vec3 p = cherubs[i]->global_position();
      // The cherubs hover 1.8 m below the sword's origin and sway 0.15 m either way. The 1.7 added
      // to the phase for each index keeps them out of step.
      p.y = sword->global_position().y - 1.8f + 0.15f * float(std::sin(1.4 * _t + 1.7 * double(i)));
      cherubs[i]->set_global_position(p);
    }
  }
  Game* g = _game;
  // The flames, sword and cherubs above move even when the game is not playing; the growth and the
  // quest markers stop here.
  if (!g || !g->playing) return;
  if (_grow_t >= 0.0 && _active_at("sustento", 5)) {
    // Prayer makes the wheat grow six times as fast: 10 s of it count for 60 s of waiting.
    _grow_t += dt * (player && player->praying ? 6.0 : 1.0);
    _apply_growth(std::min(_grow_t / GROW_TIME, 1.0));
    if (_grow_t >= GROW_TIME) {
      // The clock is switched off before the event, so the growth is reported once even if the
      // stage has not moved by the next frame.
      _grow_t = -1.0;
      g->emit_event(kGrown);
      g->request_dialogue(kWheatGrown, nullptr);
    }
  }
  _tick_targets(dt);
}

void EdenDirector::_update_targets() {
  Game* g = _game;
  Node3D* h = hero();
  if (!g || !loc || !h) return;
  if (_active_at("abrigo", 0))
    if (Node3D* n = _nearest_needed("abrigo", {{"madeira", "coletar:madeira"}, {"pedra", "coletar:pedra"}}))
      _set_target("coleta", n->global_position());
  if (_active_at("perdao", 0))
    if (Node3D* n = _nearest_open("sagrada")) _set_target("pedra_sagrada", n->global_position());
  if (g->is_active("sustento")) {
    const int st = g->stage_of("sustento");
    // In the stages without a chore at the plots there is no prefix, and the marker rests on the
    // first plot.
    const char* prefix = st == 1 ? "arado" : st == 2 ? "plantado" : st == 4 ? "regado" : st == 6 ? "colhido" : nullptr;
    const std::vector<const PlotEntry*> plots = _plots();
    const PlotEntry* to = nullptr;
    if (!prefix) {
      if (!plots.empty()) to = plots.front();
    } else {
      // Takes the first plot in list order whose flag is missing, not the nearest. With arado_0
      // set and arado_1 not, the marker goes to plot 1; when all are done, no target is set here.
      for (const PlotEntry* p : plots)
        if (!g->has_flag(std::string(prefix) + "_" + std::to_string(p->index))) {
          to = p;
          break;
        }
    }
    if (to)
      if (Node3D* root = to->root.get()) _set_target("roca", root->global_position());
  }
}

}  // namespace lum
