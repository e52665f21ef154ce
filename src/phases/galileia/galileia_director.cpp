/*
 * Binds quest events, stages, completions and actions to scene changes, and runs the lake crossing
 * as a state machine advanced by process. The constructor registers the hooks; they change nodes
 * directly or call the refresh methods, which derive what is visible from Game's flags and stages
 * and can therefore be repeated. apply_state rebuilds the same picture from that progress,
 * dropping old handles and crossing state first. A crossing runs from _start_boat through
 * _boat_frame to _arrive, and _boat_state decides which step may act. Nodes that may vanish in the
 * meantime are held as Weak handles and tested before use.
 */
#include "phases/galileia/galileia_director.h"

#include <algorithm>
#include <cmath>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "actors/sheep.h"
#include "engine/core/tween.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/geometry.h"
#include "phases/galileia/galileia_places.h"
#include "world/props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// What the director names in the content beyond its hook tables (see content_refs).
constexpr const char* kTableReady = "stage_ge:nazare:2";
constexpr const char* kWine = "stage_ge:cana:4";
constexpr const char* kTemptations = "tentacoes";
constexpr const char* kVoice = "voz_ceu";
constexpr const char* kPanic = "tempestade_panico";
constexpr const char* kStorm = "boat_storm";
constexpr const char* kArrived = "boat_arrived";

}  // namespace

GalileiaDirector::GalileiaDirector(std::string name) : MissionDirector(std::move(name)) {
  _afloat_resume_area = "cais";
  on_event("interact:bancada", [this] {
    if (Node3D* m = loc ? loc->nodes.node<Node3D>("mesa_pronta") : nullptr) m->show();
  });
  on_event("draw:agua", [this] {
    if (_bucket) _bucket->show();
  });
  // The carried bucket empties into a jar here. refresh_jars reads the talha_ flags, so the jar's
  // water shows only if its flag is already set when this event arrives.
  on_event("fill:talha", [this] {
    if (_bucket) _bucket->hide();
    refresh_jars();
    if (player) _sparkle(player->global_position() + vec3(0.0f, 1.0f, 0.0f), kWater);
  });
  on_event("interact:talhas", [this] { _turn_to_wine(); });
  on_event("feed:grupo", [this] { _feed_group(); });
  on_event("interact:cesto", [this] {
    if (Node3D* b = loc ? loc->nodes.node<Node3D>("cesto_mesh") : nullptr)
      _sparkle(b->global_position() + vec3(0.0f, 0.5f, 0.0f), Color(1.0f, 0.9f, 0.5f, 1.0f));
  });
  // The flag is what survives a rebuild: apply_state reads it to attach the sheep to the hero
  // again, since the follow handle itself is reset there.
  on_event("interact:ovelha", [this] {
    _game->set_flag("ovelha_seguindo");
    if (Sheep* sh = _sheep()) sh->follow.reset(player);
    _game->notify.emit("A ovelha perdida agora segue Jesus.", "info");
  });
  on_event("interact:acalmar", [this] { calm_storm(); });

  on_stage("batismo", 3, [this] { _start_baptism(); });
  // place_maria runs at both ends of the quest: at stage 0 it finds "cana" active and moves her to
  // the feast, and on completion it finds it inactive and sends her home.
  on_stage("cana", 0, [this] { place_maria(); });
  on_stage("paes", 0, [this] { refresh_groups(); });
  // The final true lets the delayed panic talk be dropped if the storm is calmed before the delay
  // has passed.
  on_stage("tempestade", 3, [this] { _request_later(PANIC_DELAY, kPanic, true); });

  on_completed("cana", [this] { place_maria(); });
  on_completed("deserto", [this] {
    if (sky) sky->set_desert_gloom(0.0f);
  });
  on_completed("batismo", [this] { _end_baptism(); });
  on_completed("tempestade", [this] {
    if (world) world->set_water_walkable(true);
    _game->notify.emit("Novo poder: Jesus pode andar sobre as águas!", "teaching");
  });

  on_action("spawn_baskets", [this](const std::string&) {
    if (Node3D* d = loc ? loc->nodes.node<Node3D>("doze_cestos") : nullptr) {
      d->show();
      _sparkle(d->global_position() + vec3(0.0f, 1.0f, 0.0f), Color(1.0f, 0.9f, 0.5f, 1.0f));
    }
  });
  on_action("start_boat", [this](const std::string&) {
    // Locked from this frame: the fade to black gives no time to walk off the quay.
    if (player) player->cinematic = true;
    // The crossing is a coroutine that begins with a fade, so this handler returns before the hero
    // is seated.
    _play(_start_boat());
  });
  on_action("return_sheep", [this](const std::string&) { _return_sheep(); });
}

void GalileiaDirector::content_refs(PlaceRefs& out) const {
  // The names added below are used as literals in this class, so the hook tables do not contain
  // them. A further condition, dialogue or emitted event named in code belongs in the matching
  // loop.
  MissionDirector::content_refs(out);
  for (const char* c : {kTableReady, kWine}) out.conditions.push_back(c);
  for (const char* d : {kTemptations, kVoice, kPanic}) out.dialogues.push_back(d);
  for (const char* e : {kStorm, kArrived}) out.emits.push_back(e);
}

// Null when loc is null or is some other kind of place; callers must test it, as _course does by
// falling back to zero vectors.
GalileiaPlaces* GalileiaDirector::_places() const { return dynamic_cast<GalileiaPlaces*>(loc); }

GalileiaDirector::Course GalileiaDirector::_course() const {
  const GalileiaPlaces* gl = _places();
  return gl ? Course{gl->boat_start, gl->boat_end, gl->gadara_landing} : Course{};
}

// Adds a sideways push to the straight line from a to b. The side vector is the chord turned a
// quarter in the horizontal plane, and the sine makes the push 0 at both ends. From (0, 0, 0) to
// (0, 0, -100) the side is (-1, 0, 0), so t = 0.5 gives (-12, 0, -50). If a and b share x and z,
// the side stays zero and nothing is divided by zero.
vec3 GalileiaDirector::course_point(const vec3& a, const vec3& b, double t) {
  vec3 side(b.z - a.z, 0.0f, -(b.x - a.x));
  const float l = glm::length(side);
  side = l > 0.0f ? side / l : vec3(0.0f);
  return a + (b - a) * float(t) + side * (ARC_OFFSET * float(std::sin(PI * t)));
}

std::string GalileiaDirector::seated_anim(float storm, bool cheering) {
  if (cheering) return {};
  // The threshold is crossed while the storm value is still blending, so the pose changes partway
  // through the rise or fall.
  return storm > 0.5f ? "Blocking" : "Sit_Floor_Idle";
}

// Spots run away in x and alternate in z so that followers do not overlap: offsets (-1.5, 1.0),
// (-2.3, 2.2), (-3.1, 1.0) for i = 0, 1, 2.
vec3 GalileiaDirector::landing_spot(const vec3& landing, int i) {
  return landing + vec3(-1.5f - 0.8f * float(i), 0.0f, 1.0f + 1.2f * float(i % 2));
}

Sheep* GalileiaDirector::_sheep() const { return loc ? loc->nodes.node<Sheep>("ovelha_sheep") : nullptr; }

// ------------------------------------------------------------------ rebuilding the chapter

void GalileiaDirector::apply_state() {
  Game* game = _game;
  _open_apply_state();
  _boat_state.clear();
  // _start_boat makes seated followers untalkable and _arrive undoes it. A rebuild in the middle
  // of a crossing never reaches _arrive, so it must be undone here, before the list that names
  // them is cleared.
  for (auto& [who, seat] : _boat_seated)
    if (NPC* n = who.get()) n->talkable = true;
  _boat_seated.clear();
  _cheer_left = 0.0;
  _sheep_ashore = false;

  if (Node3D* d = _dove.get()) d->queue_free();
  if (MeshInstance3D* b = _heaven_beam.get()) b->queue_free();
  // The handles are reset at once rather than left to the queued deletion: _start_baptism, called
  // at the end of this method, returns early while _dove still yields a node.
  _dove.reset();
  _heaven_beam.reset();

  // The old followers are sent home before the list is emptied; otherwise someone who no longer
  // follows after the rebuild would stay where he last stood.
  for (const std::string& key : followers)
    if (NPC* n = loc ? loc->npc(key) : nullptr) {
      n->set_mode("idle", "Idle");
      n->place(n->home, n->home_yaw);
    }
  followers.clear();
  if (game && game->is_done("chamado")) {
    for (const std::string& key : FOLLOWER_ORDER) _follow(key, false);
  } else {
    // Those called before the save follow again: Simon and Andrew join at the beach, before
    // the call of James and John ends the quest.
    if (game && game->is_active("chamado") && game->stage_of("chamado") >= 2) {
      _follow("pedro", false);
      _follow("andre", false);
    }
    for (const char* key : {"tiago", "joao_ap"})
      if (NPC* n = loc ? loc->npc(key) : nullptr) {
        n->place(n->home, n->home_yaw);
        n->set_mode("sit", "Sit_Floor_Idle");
      }
  }

  place_maria();
  if (loc && game) {
    if (Node3D* mesa = loc->nodes.node<Node3D>("mesa_pronta")) mesa->set_visible(game->check(kTableReady));
    for (Node3D* m : loc->groups.node_list<Node3D>("crowd_monte")) m->show();
  }
  refresh_jars();
  refresh_groups();
  if (loc && game)
    if (Node3D* doze = loc->nodes.node<Node3D>("doze_cestos")) doze->set_visible(game->is_done("paes"));
  if (_bucket && game) _bucket->set_visible(game->has_flag("carregando_agua"));

  // Three cases: quest done, the sheep lives in the pen with a wide range; already taken, it
  // follows the hero; otherwise it waits at its first home within a narrow range. Both resting
  // cases set home together with the position, so its wandering is centred where it stands.
  if (Sheep* s = _sheep(); s && game) {
    if (game->is_done("ovelha")) {
      s->follow.reset();
      if (const vec3* q = loc->nodes.get<vec3>("pen_center")) {
        s->home = *q;
        s->set_global_position(*q);
      }
      s->wander_radius = 4.5f;
    } else if (game->has_flag("ovelha_seguindo") || (game->is_active("ovelha") && game->stage_of("ovelha") == 2)) {
      // Once taken, the sheep follows: the shepherd's joy needs it beside the hero, and it
      // cannot be taken a second time.
      if (!game->has_flag("ovelha_seguindo")) game->set_flag("ovelha_seguindo");
      s->follow.reset(player);
    } else {
      s->follow.reset();
      if (const vec3* h = loc->nodes.get<vec3>("ovelha_home")) {
        s->home = *h;
        s->set_global_position(*h);
      }
      s->wander_radius = 1.5f;
    }
  }

  if (world && game) world->set_water_walkable(game->has_flag("andar_sobre_aguas"));

  if (Node3D* boat = loc ? loc->nodes.node<Node3D>("barco") : nullptr) {
    // With the storm quest done the boat lies at the far end, turned along the chord as _arrive
    // leaves it. In all other cases it waits at the start with no rotation, as _start_boat expects
    // to find it.
    const Course c = _course();
    if (game && game->is_done("tempestade")) {
      boat->set_position(c.end);
      boat->set_rotation(vec3(0.0f, yaw_of(c.end - c.start), 0.0f));
    } else {
      boat->set_position(c.start);
      boat->set_rotation(vec3(0.0f));
      if (game && game->is_active("tempestade") && game->stage_of("tempestade") >= 2) {
        // A save made on the lake resumes ashore, at the talk with Simon.
        QuestState* q = game->quests.find("tempestade");
        // Stage and counts are changed on the quest directly, so the change signal has to be
        // emitted by hand for listeners to learn of the step back.
        q->stage = 1;
        q->counts.clear();
        game->quest_stage_changed.emit("tempestade", 1);
      }
    }
  }
  _boat_state.clear();
  if (sky) sky->set_storm(0.0f, 5.0f);
  move_multitude_target();
  _inside.clear();

  // Stages whose progress hangs on a scene or a timer start it again.
  if (_active_at("batismo", 3)) _start_baptism();
  if (_active_at("deserto", 1)) _request_later(TEMPTATION_DELAY, kTemptations);
}

void GalileiaDirector::place_maria() {
  Game* game = _game;
  NPC* m = loc ? loc->npc("maria") : nullptr;
  // Returns without moving her if she or the chosen position is absent. Her home is changed along
  // with her position, so code that sends an NPC back to home agrees with the quest.
  if (!m) return;
  const bool feast = game && game->is_active("cana");
  const vec3* p = loc->nodes.get<vec3>(feast ? "maria_cana" : "maria_home");
  if (!p) return;
  m->home = *p;
  m->home_yaw = 0.0f;
  m->place(*p, 0.0f);
}

void GalileiaDirector::refresh_jars() {
  Game* game = _game;
  if (!loc || !game) return;
  const bool wine = game->check(kWine);
  // The jars' liquid is coloured through this one material, so a single assignment recolours them
  // all.
  if (auto* mat = loc->nodes.get<std::shared_ptr<Material>>("jar_liquid_mat"))
    (*mat)->albedo = wine ? WINE : WATER;
  // Mesh names count from 0 and flags from 1: jar_liquid_0 belongs to talha_1, jar_liquid_5 to
  // talha_6. Once the wine condition holds, all six show whatever their flags say.
  for (int i = 0; i < 6; ++i)
    if (Node3D* l = loc->nodes.node<Node3D>("jar_liquid_" + std::to_string(i)))
      l->set_visible(wine || game->has_flag("talha_" + std::to_string(i + 1)));
}

void GalileiaDirector::refresh_groups() {
  Game* game = _game;
  if (!loc || !game) return;
  // A negative stage hides the crowd and the boy and makes them untalkable; from stage 0 on they
  // are present.
  const bool on = game->stage_of("paes") >= 0;
  const bool done = game->is_done("paes");
  auto set_on = [&](NPC* n) {
    if (!n) return;
    _set_npc_active(n, on);
    n->talkable = on;
  };
  for (const BreadGroup& g : bread_groups_of(loc->groups)) {
    const bool fed = done || game->has_flag("grupo_" + std::to_string(g.id));
    if (MeshInstance3D* f = g.food.get()) f->set_visible(fed);
    for (const Weak<NPC>& m : g.members) set_on(m.get());
  }
  set_on(loc->npc("menino"));
}

// Moves the quest target to the first group, in bread_groups_of order, whose flag is unset. When
// all are fed the loop finds none and the target stays at its last place.
void GalileiaDirector::move_multitude_target() {
  Game* game = _game;
  Node3D* t = loc ? loc->nodes.node<Node3D>("target_multidao") : nullptr;
  if (!t || !game) return;
  for (const BreadGroup& g : bread_groups_of(loc->groups))
    if (!game->has_flag("grupo_" + std::to_string(g.id))) {
      if (Node3D* n = g.node.get()) t->set_global_position(n->global_position());
      return;
    }
}

// ------------------------------------------------------------------ hooks

void GalileiaDirector::_feed_group() {
  // Both calls depend on the group's flag being set already: the first shows its food, the second
  // picks the next hungry group.
  refresh_groups();
  move_multitude_target();
  if (!player || !loc) return;
  for (const BreadGroup& g : bread_groups_of(loc->groups)) {
    Node3D* c = g.node.get();
    // The event does not say which group was fed, so it is found by distance: any group whose node
    // is within 5 m of the hero cheers and sparkles.
    if (!c || glm::distance(c->global_position(), player->global_position()) > 5.0f) continue;
    for (const Weak<NPC>& w : g.members)
      if (NPC* m = w.get(); m && m->model) m->model->play_once("Cheer", "Sit_Floor_Idle");
    _sparkle(c->global_position() + vec3(0.0f, 0.8f, 0.0f), Color(1.0f, 0.85f, 0.45f, 1.0f));
  }
}

void GalileiaDirector::_after_trip(const vec3& at) {
  // The sheep is moved along only if it follows the hero and that target still exists; a sheep in
  // the pen or left at the shore stays put.
  if (Sheep* sh = _sheep(); sh && sh->follow.same(player) && sh->follow.get())
    sh->set_global_position(at + vec3(1.5f, 0.0f, 1.5f));
}

// The conditions are tested when the timer fires, not when it is set. The dialogue name is
// captured by value because the caller's string may be gone by then.
void GalileiaDirector::_request_later(double seconds, const std::string& dialogue, bool drop_after_calm) {
  _one_shot(seconds, [this, dialogue, drop_after_calm] {
    Game* game = _game;
    if (!game) return;
    // Panic makes no sense once the sea is calm.
    if (drop_after_calm && (_boat_state != "storm" || game->stage_of("tempestade") != 3)) return;
    game->request_dialogue(dialogue, nullptr);
  });
}

void GalileiaDirector::_return_sheep() {
  Game* game = _game;
  Sheep* s = _sheep();
  if (s) {
    s->follow.reset();
    // Only home and range change here; unlike apply_state, this does not set the sheep's position,
    // so it is not snapped into the pen before the player's eyes.
    if (const vec3* q = loc->nodes.get<vec3>("pen_center")) s->home = *q;
    s->wander_radius = 4.5f;
  }
  _sheep_ashore = false;
  if (game) game->set_flag("ovelha_seguindo", false);
}

// ------------------------------------------------------------------ wine and baptism

void GalileiaDirector::_turn_to_wine() {
  if (!loc) return;
  auto* mat = loc->nodes.get<std::shared_ptr<Material>>("jar_liquid_mat");
  if (mat && *mat) {
    // The tween's closures hold their own shared pointer, so the material outlives this call and
    // the node table while its colour blends to WINE over 2.5 s.
    std::shared_ptr<Material> m = *mat;
    auto tw = create_tween();
    tw->tween_property<Color>([m] { return m->albedo; }, [m](const Color& c) { m->albedo = c; }, WINE, 2.5);
  }
  for (int i = 0; i < 6; ++i)
    if (Node3D* l = loc->nodes.node<Node3D>("jar_liquid_" + std::to_string(i))) {
      l->show();
      _sparkle(l->global_position(), Color(0.9f, 0.3f, 0.4f, 1.0f), 18);
    }
}

void GalileiaDirector::_start_baptism() {
  // A living dove means the scene already runs, so a second request, from the stage hook after
  // apply_state for instance, adds no second beam or dove.
  if (!player || _dove.get()) return;
  const vec3 hp = player->global_position();
  auto* beam = _add_beam("FeixeCeu", 1.2f, 2.4f, 80.0f, 24, vec3(1.0f, 0.95f, 0.8f), 0.0f);
  std::shared_ptr<Material> beam_mat = beam->material_override;
  beam->set_global_position(hp + vec3(0.0f, 40.0f, 0.0f));
  _heaven_beam.reset(beam);
  // The beam is created with intensity 0 and brightens to 1.6 in two seconds. _end_baptism starts
  // its fade from the same 1.6, so the two values must change together.
  create_tween()->tween_method<float>([beam_mat](const float& v) { beam_mat->set("intensity", v); }, 0.0f, 1.6f, 2.0);

  auto* dove = add<Node3D>("Pomba");
  dove->add<MeshInstance3D>("Corpo", Props::dove_body());
  auto* l = dove->add<Node3D>("L");
  l->add<MeshInstance3D>("Asa", Props::dove_wing(-1));
  auto* r = dove->add<Node3D>("R");
  r->add<MeshInstance3D>("Asa", Props::dove_wing(1));
  dove->set_scale(vec3(1.4f));
  const vec3 from = hp + vec3(3.0f, 26.0f, -2.0f);
  const vec3 to = hp + vec3(0.0f, 2.35f, 0.0f);
  dove->set_global_position(from);
  dove->set_yaw(yaw_of(to - from));
  _dove.reset(dove);
  // The descent takes four seconds and a rebuild may free the dove during it; the weak handle then
  // turns the remaining steps into no-ops.
  Weak<Node3D> wd(dove);
  create_tween()
      ->tween_method<vec3>(
          [wd](const vec3& p) {
            if (Node3D* d = wd.get()) d->set_global_position(p);
          },
          from, to, 4.0)
      .set_trans(Trans::Sine)
      .set_ease(Ease::Out);

  if (player->model) {
    player->model->play_once("Spellcast_Raise", "Idle");
    player->model->set_glow(0.6f);
  }
  // The voice comes 4.2 s after the start, just after the dove's 4.0 s descent ends.
  _request_later(BAPTISM_VOICE_DELAY, "voz_ceu");
}

void GalileiaDirector::_end_baptism() {
  if (player && player->model) player->model->set_glow(0.0f);
  if (MeshInstance3D* beam = _heaven_beam.get()) {
    std::shared_ptr<Material> m = beam->material_override;
    Weak<MeshInstance3D> wb(beam);
    auto tw = create_tween();
    tw->tween_method<float>(
        [m](const float& v) {
          if (m) m->set("intensity", v);
        },
        1.6f, 0.0f, 2.0);
    tw->tween_callback([wb] {
      if (MeshInstance3D* b = wb.get()) b->queue_free();
    });
  }
  if (Node3D* d = _dove.get()) {
    Weak<Node3D> wd(d);
    const vec3 from = d->global_position();
    auto tw = create_tween();
    tw->tween_method<vec3>(
        [wd](const vec3& p) {
          if (Node3D* n = wd.get()) n->set_global_position(p);
        },
        from, from + vec3(-10.0f, 30.0f, 8.0f), 4.0);
    // The node is freed after the flight ends, through the weak copy, since it may have been
    // deleted by then.
    tw->tween_callback([wd] {
      if (Node3D* n = wd.get()) n->queue_free();
    });
  }
  // Both handles are dropped while beam and dove are still leaving: process stops beating the
  // wings, and from here on the tween callbacks alone are responsible for freeing the nodes.
  _dove.reset();
  _heaven_beam.reset();
}

// ------------------------------------------------------------------ the frame

void GalileiaDirector::_aim_at_ford() {
  // The desert lies beyond the Jordan, whose bed is too deep to wade but at the ford: from the
  // near bank the quest's marker leads to the ford, then across it, then on to the desert.
  Game* game = _game;
  GalileiaPlaces* gl = _places();
  Node3D* ford = gl ? gl->nodes.node<Node3D>("ford_target") : nullptr;
  Node3D* desert = gl ? gl->nodes.node<Node3D>("target_deserto") : nullptr;
  if (!game || !ford || !desert || !player) return;
  Node3D* aim = desert;
  if (game->is_active("deserto") && game->stage_of("deserto") == 0) {
    const vec3 h = player->global_position();
    // Being in the ford means within 4 m of its line in z and no more than 2 m short of its west
    // end in x. A hero 5 m west of it is led to ford_west, one 1 m west of it and in line to
    // ford_east; past ford_east.x - 1 the desert itself is the target.
    const bool in_ford = std::abs(h.z - gl->ford_west.z) < 4.0f && h.x >= gl->ford_west.x - 2.0f;
    if (h.x < gl->ford_east.x - 1.0f) {
      ford->set_global_position(in_ford ? gl->ford_east : gl->ford_west);
      aim = ford;
    }
  }
  game->register_target("deserto", aim);
}

void GalileiaDirector::process(double dt) {
  MissionDirector::process(dt);
  Game* game = _game;
  if (!game || !game->playing) return;
  if (!_boat_state.empty()) _boat_frame(dt);
  if (game->is_active("deserto") && loc && sky && player)
    if (const vec3* c = loc->nodes.get<vec3>("deserto_center"))
      sky->set_desert_gloom(1.0f - smooth(25.0f, 60.0f, horizontal(player->global_position(), *c)));
  _aim_at_ford();
  if (Node3D* d = _dove.get()) {
    const float a = 0.7f * float(std::sin(14.0 * _t));
    // The wings get opposite angles, up to 0.7 rad, so they beat as mirror images.
    if (auto* l = dynamic_cast<Node3D*>(d->find_child("L"))) l->set_rotation(vec3(0.0f, 0.0f, a));
    if (auto* r = dynamic_cast<Node3D*>(d->find_child("R"))) r->set_rotation(vec3(0.0f, 0.0f, -a));
  }
}

// ------------------------------------------------------------------ the crossing

Task<void> GalileiaDirector::_start_boat() {
  // The scene number is taken before the wait and handed to the fade; a false answer ends the
  // coroutine before anything is moved. Boat, seats and hero are looked up after the wait because
  // they may have changed during it.
  const int s = _scene;
  if (!co_await _fade_out(s, 0.7)) co_return;
  Node3D* boat = loc ? loc->nodes.node<Node3D>("barco") : nullptr;
  const std::vector<Node3D*> seats = loc ? loc->nodes.node_list<Node3D>("barco_seats") : std::vector<Node3D*>{};
  if (!boat || seats.empty() || !player) {
    if (player) player->cinematic = false;
    co_return;
  }
  if (sky) sky->set_time(17.6);
  const Course course = _course();
  boat->set_position(course.start);
  boat->set_rotation(vec3(0.0f));
  _boat_yaw = 0.0f;
  player->sit_on(seats[0]);
  player->cinematic = false;
  _boat_seated.clear();
  // Seat 0 is the hero's, so followers start at 1. A key without an NPC uses up no seat, and once
  // the seats run out the remaining followers are left as they were.
  std::size_t next = 1;
  for (const std::string& key : followers) {
    if (next >= seats.size()) break;
    NPC* n = loc->npc(key);
    if (!n) continue;
    n->set_mode("sit", "Sit_Floor_Idle");
    n->set_collision_layer(0);
    n->talkable = false;
    n->place(seats[next]->global_position());
    _boat_seated.emplace_back(Weak<NPC>(n), Weak<Node3D>(seats[next]));
    ++next;
  }
  // A following sheep keeps to the shore until the hero lands again.
  if (Sheep* sh = _sheep(); sh && sh->follow.same(player) && sh->follow.get()) {
    sh->follow.reset();
    sh->home = sh->global_position();
    sh->wander_radius = 1.5f;
    _sheep_ashore = true;
  }
  // Set last, after everyone is seated: a non-empty state is what makes process call _boat_frame,
  // which from then on moves the boat and its passengers.
  _boat_state = "sailing";
  _boat_t = 0.0;
  _cheer_left = 0.0;
  player->focus_camera(course.end);
  _fade_in(0.8);
}

void GalileiaDirector::calm_storm() {
  // Calming works in the storm state alone; a repeated or early event does nothing. Setting "calm"
  // also lets progress resume in _boat_frame.
  if (_boat_state != "storm") return;
  if (sky) sky->set_storm(0.0f, 0.5f);
  _boat_state = "calm";
  if (player && player->camera) player->camera->h_offset = 0.0f;
  for (auto& [who, seat] : _boat_seated)
    if (NPC* n = who.get(); n && n->model) n->model->play_once("Cheer", "Sit_Floor_Idle");
  _cheer_left = CHEER_TIME;
}

void GalileiaDirector::_boat_frame(double dt) {
  Game* game = _game;
  Node3D* boat = loc ? loc->nodes.node<Node3D>("barco") : nullptr;
  if (!boat || !game) return;
  const float s = sky ? sky->storm : 0.0f;
  // Progress advances while sailing or calm and stands still during the storm, so the boat waits
  // there until calm_storm is called. The storm breaks after 0.42 * 55 = 23.1 s; the remaining
  // 31.9 s are sailed after the calm.
  if (_boat_state == "sailing" || _boat_state == "calm") {
    _boat_t += dt / CROSSING_TIME;
    if (_boat_state == "sailing" && _boat_t >= STORM_AT) {
      _boat_state = "storm";
      if (sky) sky->set_storm(1.0f, 0.45f);
      game->emit_event(kStorm);
    }
    if (_boat_t >= 1.0) {
      _boat_t = 1.0;
      // The state changes before the coroutine starts, so later frames do not launch a second
      // arrival. They still pass through the code below, which keeps the boat rocking at its end
      // point during the fade.
      _boat_state = "arriving";
      _play(_arrive());
      return;
    }
  }
  if (_cheer_left > 0.0) _cheer_left -= dt;
  const Course course = _course();
  const vec3 a = course.start, b = course.end;
  const vec3 p = course_point(a, b, _boat_t);
  const vec3 ahead = course_point(a, b, std::min(_boat_t + 0.01, 1.0));
  // The bob is 0.08 in calm water and grows by up to 0.35 with the storm value, which blends
  // gradually, so the swell rises and settles without a jump.
  const float y = -0.45f + 0.08f * float(std::sin(1.3 * _t)) + 0.35f * s * float(std::sin(3.1 * _t));
  boat->set_position(vec3(p.x, y, p.z));
  // At the end of the course both points coincide and give no direction, so the last heading is
  // kept. The clamp stops a long frame from turning past the target.
  if (glm::distance(ahead, p) > 0.01f)
    _boat_yaw = lerp_angle(_boat_yaw, yaw_of(ahead - p), std::clamp(1.5f * float(dt), 0.0f, 1.0f));
  const float roll = 0.03f * float(std::sin(1.1 * _t)) + 0.2f * s * float(std::sin(2.3 * _t));
  const float pitch = 0.02f * float(std::sin(0.9 * _t)) + 0.12f * s * float(std::sin(1.9 * _t + 1.0));
  boat->set_rotation(vec3(pitch, _boat_yaw, roll));
  // The chance is scaled by dt, so the camera gets a new offset about once in two seconds at any
  // frame rate.
  if (s > 0.6f && player && player->camera && _shake.randf() < 0.5 * dt)
    player->camera->h_offset = float(_shake.randf_range(-0.05, 0.05));
  const std::string pose = seated_anim(s, _cheer_left > 0.0);
  for (auto& [who, seat] : _boat_seated) {
    NPC* n = who.get();
    Node3D* st = seat.get();
    if (!n || !st) continue;
    // Passengers are placed on their seats again after the boat has moved, so they share its bob
    // and roll.
    n->set_global_position(st->global_position());
    if (n->model) {
      // Those on seats with negative local z are turned half round, so they face the opposite way
      // to the others.
      n->model->set_yaw(_boat_yaw + (st->position().z < 0.0f ? float(PI) : 0.0f));
      // During the cheer the pose is empty and the model is left alone; playing a pose here would
      // cut the cheer short.
      if (!pose.empty()) n->model->play(pose, 0.3f);
    }
  }
}

Task<void> GalileiaDirector::_arrive() {
  const int s = _scene;
  if (!co_await _fade_out(s, 0.7)) co_return;
  const Course course = _course();
  Node3D* boat = loc ? loc->nodes.node<Node3D>("barco") : nullptr;
  if (boat) {
    boat->set_position(course.end);
    boat->set_rotation(vec3(0.0f, yaw_of(course.end - course.start), 0.0f));
  }
  if (player) {
    player->stand_up(course.landing);
    if (world) player->focus_camera(world->place_pos("gadara"));
  }
  int i = 0;
  for (auto& [who, seat] : _boat_seated) {
    NPC* n = who.get();
    if (n) {
      n->set_mode("follow");
      n->talkable = true;
      const vec3 q = landing_spot(course.landing, i);
      // landing_spot ignores the ground, so the height comes from the terrain, or from the landing
      // point if there is no world, plus 0.2 to start clear of the surface.
      n->place(vec3(q.x, (world ? world->get_height(q.x, q.z) : q.y) + 0.2f, q.z));
    }
    // Counted even when the NPC is gone, so the others keep the spot that belongs to their seat.
    ++i;
  }
  _boat_seated.clear();
  if (_sheep_ashore) {
    if (Sheep* sh = _sheep()) {
      sh->follow.reset(player);
      sh->set_global_position(course.landing + vec3(1.5f, 0.0f, 1.5f));
    }
    _sheep_ashore = false;
  }
  _boat_state.clear();
  if (sky) sky->set_storm(0.0f, 5.0f);
  // Emitted after the passengers stand ashore and the state is cleared, so whoever reacts to it
  // finds the crossing finished.
  if (_game) _game->emit_event(kArrived);
  _fade_in(0.8);
}

}  // namespace lum
