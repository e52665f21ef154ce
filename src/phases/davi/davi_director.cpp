// David's director: the state rebuilt from the quests and flags, the events, the stages and the
// targets. The set pieces are in davi_scenes.cpp.
#include "phases/davi/davi_director.h"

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
#include "game/game.h"
#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_props.h"
#include "phases/moises/moises_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

const Color kLamb(1.0f, 0.95f, 0.8f, 1.0f);
const Color kNotes(1.0f, 0.85f, 0.4f, 1.0f);

const NpcSwitch kTalkable{true, false};

}  // namespace

// The keys are the event names themselves. _collect_fx looks its event up here with at(), which
// throws for a missing key, so a new coletar event sent through _collect_fx needs its entry in
// this map first.
const std::map<std::string, std::string>& DaviDirector::ITEM_NAMES() {
  static const std::map<std::string, std::string> names = {{"coletar:presente", "Presentes para o rei"},
                                                           {"coletar:pedra", "Pedras lisas"}};
  return names;
}

// Only registers callbacks, before setup has run. Each one looks up its nodes, the hero and _game
// when it fires, so a node missing from the scene skips its effect without stopping the rest of
// the callback.
DaviDirector::DaviDirector(std::string name) : MissionDirector(std::move(name)) {
  on_event("reunir:ovelha", [this] { _gather_sheep(); });
  on_event("interact:leao", [this] { _lion_flees(); });
  on_event("interact:cordeirinho", [this] {
    if (Node3D* l = _node("cordeirinho_animal")) _sparkle(l->global_position() + vec3(0.0f, 0.6f, 0.0f), kLamb, 20);
  });
  on_event("interact:harpa", [this] {
    if (Node3D* h = hero()) _music_notes(h->global_position() + vec3(0.0f, 1.4f, 0.0f));
  });
  on_event("interact:harpa_palacio", [this] {
    if (Node3D* h = hero()) _music_notes(h->global_position() + vec3(0.0f, 1.4f, 0.0f));
    if (NPC* s = _npc("saul")) _sparkle(s->global_position() + vec3(0.0f, 1.6f, 0.0f), Color(0.8f, 0.9f, 1.0f, 1.0f), 30);
  });
  on_event("interact:uncao", [this] { _anoint(); });
  on_event("coletar:presente", [this] { _collect_fx("presentes", "coletar:presente", "palacio"); });
  on_event("coletar:pedra", [this] {
    // The count below reads the col_pedra_ flags and not the quest's stage, so the dialogue is
    // asked for at the fifth stone whatever order they were picked up in.
    _collect_fx("pedras", "coletar:pedra", "golias");
    if (_count_flags("col_pedra_%d", 5) >= 5) _game->request_dialogue("pedras_prontas", nullptr);
  });
  on_event("draw:agua", [this] {
    // The waterskin is shown or hidden from the flag carregando_agua, so the hands must be
    // refreshed for it to appear when the water is drawn.
    _refresh_hands();
    _game->notify.emit("Odre cheio: dê água a cada companheiro.", "info");
  });
  on_event("dar_agua", [this] { _give_water(); });
  on_event("musico", [this] { _call_levites(); });
  on_event("dancar", [this] { _dance(); });
  on_event("dar_pao", [this] { _share_bread(); });
  on_event("interact:orar_arca", [this] {
    const vec3 at = _point_of("arca_tenda");
    Weak<DaviDirector> self(this);
    for (int k = 0; k < 4; ++k) {
      const vec3 p = at + vec3(float(_fx_rng.randf_range(-0.8, 0.8)), float(_fx_rng.randf_range(1.4, 2.4)),
                               float(_fx_rng.randf_range(-0.8, 0.8)));
      // With _mult() at 1 the four bursts come at 0, 0.4, 0.8 and 1.2 s; a larger value packs them
      // closer. The tiny 1e-6 keeps the first delay above zero. The weak pointer lets a burst that
      // outlives the director do nothing.
      _one_shot(0.4 * k / _mult() + 1e-6, [self, p] {
        if (DaviDirector* d = self.get()) d->_sparkle(p, kHoly, 30);
      });
    }
  });
  on_event("salmo", [this] { _sing_psalm(); });
  on_event("interact:mesa_rei", [this] {
    if (NPC* m = _npc("mefibosete")) _sparkle(m->global_position() + vec3(0.0f, 1.2f, 0.0f), Color(1.0f, 0.9f, 0.6f, 1.0f), 30);
  });

  on_stage("uncao", 0, [this] {
    if (_stage_fresh("uncao")) _play(_after_popup("chamado_belem"));
  });
  on_stage("palacio", 0, [this] {
    if (_stage_fresh("palacio")) _play(_after_popup("jesse_presentes"));
  });
  on_stage("golias", 5, [this] { _game->notify.emit("Davi se aproxima de Golias com a funda e o cajado.", "info"); });
  on_stage("caverna", 1, [this] {
    _game->notify.emit("Davi foge para o deserto. Os seus companheiros vão com ele.", "info");
  });
  on_stage("caverna", 4, [this] { _saul_enters_cave(); });
  // The refreshes listed in _on_stage leave out the Ark, so the stage that brings in the new king
  // has to refresh it here.
  on_stage("rei", 0, [this] {
    _new_king();
    _refresh_ark();
  });
  on_stage("rei", 4, [this] {
    if (_stage_fresh("rei")) _start_procession(true);
  });
  on_stage("rei", 5, [this] {
    if (!_stage_fresh("rei")) return;
    _game->set_flag("arca_jerusalem");
    if (Node3D* p = _node("pao_pilha")) {
      // The stage's own refresh must not cut the growth short.
      _holding.insert(p);
      if (auto tw = _grow_in(p)) {
        Weak<DaviDirector> self(this);
        const Node* key = p;
        // The hold ends when the growth does, and from then on _refresh_jerusalem handles the pile
        // again. The raw pointer serves only as a key of the set and is not dereferenced, so it
        // does no harm if the node has gone by then.
        tw->tween_callback([self, key] {
          if (DaviDirector* d = self.get()) d->_holding.erase(key);
        });
        _keep(tw);
      }
    }
  });
  on_stage("mefibosete", 2, [this] {
    _game->notify.emit("Ziba e os servos levam Mefibosete para Jerusalém, à mesa do rei.", "info");
  });

  on_completed("pastor", [this] { _game->notify.emit("O rebanho volta para o curral de Belém.", "info"); });
  on_completed("golias", [this] { _game->notify.emit("Jônatas e Davi fizeram aliança de amizade.", "info"); });
  on_completed("caverna", [this] { _game->notify.emit("Saul voltou para casa, e Davi ficou no refúgio.", "info"); });
}

// For the cave, the point lies 8 times cave_fwd from cave_pos, is put on the ground, moved to a
// landing near there and lifted by 0.3. When dl is null even the cave falls back to the base's
// point.
vec3 DaviDirector::_arrival_point(const std::string& place_id) const {
  // Out in front of the cave's mouth: the place's corner lies behind the cave, up on the crag.
  if (place_id == "caverna" && dl) return _landing_near(_ground(dl->cave_pos + 8.0f * dl->cave_fwd)) + vec3(0.0f, 0.3f, 0.0f);
  return MissionDirector::_arrival_point(place_id);
}

// Adds the names that C++ code uses as plain strings, on top of the base's own. Keep the list in
// step with the ids passed to request_dialogue and _after_popup in this class: a new one there
// needs a new one here.
void DaviDirector::content_refs(PlaceRefs& out) const {
  MissionDirector::content_refs(out);
  for (const char* d : {"chamado_belem", "jesse_presentes", "rebanho_reunido", "ovelha_reunida", "pedras_prontas",
                        "companheiros_saciados", "agua_dada", "salmos_fim"})
    out.dialogues.push_back(d);
  out.emits.push_back("arca:chegou");
}

// The base's setup runs first. dl becomes null when the locations are not a DaviPlaces, so code
// that uses it must test it, as _arrival_point does.
void DaviDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  MissionDirector::setup(w, l, p, s, v);
  dl = dynamic_cast<DaviPlaces*>(l);
}

// Each item is created only while its pointer is null, so a second call adds no duplicates. Every
// call ends with all three hidden, and they stay so until _refresh_hands picks the ones that fit
// the current stage.
void DaviDirector::attach_hand_items() {
  MissionDirector::attach_hand_items();
  if (!_staff) _staff = _hand_item("CajadoSlot", MoisesProps::staff(), 1.0f, vec3(0.0f, 0.1f, 0.0f));
  if (!_sling) _sling = _hand_item("FundaSlot", DaviProps::sling(), 1.0f);
  if (!_odre) _odre = _left_hand_item("OdreSlot", AbraaoProps::waterskin(), 1.0f, vec3(0.0f, -0.3f, 0.05f));
  for (Node3D* n : {_staff, _sling, _odre})
    if (n) n->hide();
}

// ------------------------------------------------------------------ lookups

const NpcSpot* DaviDirector::_spot(const std::string& key) const { return loc ? loc->nodes.get<NpcSpot>(key) : nullptr; }

// ------------------------------------------------------------------ apply state

void DaviDirector::apply_state() {
  ApplyOpening o;
  o.tint = true;
  _open_apply_state(o);  // moves the scene counter and drops the pending timers
  // The order matters: timers and tweens of the old scene are stopped before the refreshers place
  // anything, or a late one could move a node that has just been set.
  _stop_tweens();
  _proc_active = false;
  _proc_waiting = false;
  // Must be cleared before _refresh_lion, which leaves a fleeing lion alone. The timer that would
  // have cleared it was dropped above, so the lion would otherwise be skipped by every later
  // refresh.
  _lion_flight = false;
  if (!_game || !loc) return;
  // No dance is running in a rebuilt scene, so a cooldown saved mid-dance must not close it.
  _game->set_flag("dancando", false);
  // The stage callback sets this flag only when the stage is fresh. A rebuild derives it from the
  // quest's progress instead.
  if (_stage_ge("rei", 5)) _game->set_flag("arca_jerusalem");
  // False puts everyone straight at their places; the stage and completion hooks pass true, so
  // that characters may walk there. The targets come last because they read the positions set by
  // the refreshers.
  _refresh_pasto(false);
  _refresh_lion();
  _refresh_people(false);
  _refresh_vale();
  _refresh_engedi(false);
  _refresh_ark();
  _refresh_jerusalem();
  _refresh_pickups();
  _refresh_hands();
  _update_targets();
}

// ------------------------------------------------------------------ the flock

std::string DaviDirector::_herd_mode() const {
  // The flock is in the pen both before and after the quest. While it is active, stage 0 gathers
  // the strays, stage 1 has all the animals follow the hero, and every later stage keeps them at
  // the spring.
  if (!_game || !_game->is_active("pastor")) return "pen";
  const int s = _game->stage_of("pastor");
  if (s == 0) return "reunir";
  if (s == 1) return "follow";
  return "fonte";
}

// Works in two passes: the first collects the animals that belong to the herd now, each with its
// place in the pen, and the second gives them all their orders by _herd_mode. A stray not yet
// gathered never reaches the second pass.
void DaviDirector::_refresh_pasto(bool walk) {
  if (!_game || !loc) return;
  const std::string mode = _herd_mode();
  const vec3 pen = _point_of("pen_pasto");
  struct Member {
    Animal* a;
    vec3 home;
    bool flock;
  };
  std::vector<Member> members;
  const std::vector<vec3> homes = _points("rebanho_homes");
  std::size_t k = 0;
  if (const LocList* l = loc->groups.list("rebanho"))
    for (const std::any& any : *l) {
      if (Animal* a = item_node<Animal>(any)) members.push_back({a, k < homes.size() ? homes[k] : a->home, true});
      // Counts list entries and not animals found, so an entry without an animal does not shift
      // the homes of those after it.
      ++k;
    }
  const bool gathering = _active_at("pastor", 0);
  for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "ovelhas")) {
    Animal* a = e->animal.get();
    if (!a) continue;
    // The flags matter only at stage 0. At any other time all strays count as gathered, whatever
    // their flags say, and their interactables are hidden.
    const bool gathered = _game->has_flag("ovelha_" + std::to_string(e->index)) || !gathering;
    if (Interactable* it = e->it.get()) it->set_visible(!gathered);
    if (!gathered) {
      a->follow.reset();
      a->path.clear();
      a->home = e->home;
      a->_to = e->home;
      if (!walk) a->set_global_position(e->home);
      continue;
    }
    // Spreads the strays a quarter turn apart on a circle of radius 3.4 around the pen's centre.
    // Index 1 gives an angle of about 1.97, which is 1.32 to the west and 3.13 to the south of it.
    const float ang = float(TAU) * float(e->index) / 4.0f + 0.4f;
    members.push_back({a, _ground(pen + vec3(3.4f * std::cos(ang), 0.0f, 3.4f * std::sin(ang))), false});
  }
  // The lamb beside the pen, a metre east and a metre north (north is -z).
  if (_stage_ge("pastor", 4))
    if (Animal* lamb = _node<Animal>("cordeirinho_animal")) members.push_back({lamb, _ground(pen + vec3(1.0f, 0.0f, -1.0f)), false});
  const vec3 fonte = _point_of("fonte_herd");
  Node3D* h = hero();
  const int n = int(members.size());
  for (int i = 0; i < n; ++i) {
    Member& m = members[std::size_t(i)];
    Animal* a = m.a;
    // Dropping the old path and its callback first keeps an earlier walk from finishing later and
    // undoing the orders given below.
    a->path.clear();
    a->on_path_done = nullptr;
    // While the strays are being gathered, those already found trail the hero and the flock stays
    // at home. In follow mode both trail him.
    if (mode == "follow" || (mode == "reunir" && !m.flock)) {
      a->follow.reset(h);
      a->follow_slot = 6 + i;
      continue;
    }
    a->follow.reset();
    vec3 home = m.home;
    if (mode == "fonte") {
      // Divides the full circle by the size of the herd. Ten animals stand 36 degrees apart, about
      // 2.1 from one neighbour to the next at this radius.
      const float ang = float(TAU) * float(i) / float(std::max(1, n)) + 0.3f;
      home = _ground(fonte + vec3(3.4f * std::cos(ang), 0.0f, 3.4f * std::sin(ang)));
    }
    a->home = home;
    a->wander_radius = 2.2f;
    a->_to = home;
    // With walk set, an animal within 40 of its new home keeps its position and just gets the home
    // as its next goal. One farther away is moved there at once, facing a random way, as it is
    // without walk.
    if (!walk || glm::distance(a->global_position(), home) > 40.0f) {
      a->set_global_position(home);
      a->set_yaw(float(_fx_rng.randf_range(0.0, TAU)));
    }
  }
}

void DaviDirector::_refresh_lion() {
  if (!_game || !loc) return;
  // A lion in flight is skipped because _on_stage calls this refresh too: a stage change during
  // the flight would snap the lion back to its home and cut the run short.
  if (auto* lion = _node<Animal>("leao_animal"); lion && !_lion_flight) {
    _set_animal_active(lion, _active_at("pastor", 2));
    lion->path.clear();
    lion->on_path_done = nullptr;
    const vec3 at = _point_of("leao_home", lion->home);
    lion->home = at;
    lion->_to = at;
    lion->set_global_position(at);
  }
  if (auto* lamb = _node<Animal>("cordeirinho_animal")) {
    // At stages 2 and 3 the lamb is put back at its own spot on every refresh. From stage 4 this
    // method only keeps it active, and _refresh_pasto decides where it goes.
    const bool early = _active_at("pastor", 2) || _active_at("pastor", 3);
    _set_animal_active(lamb, early || _stage_ge("pastor", 4));
    if (early) {
      lamb->follow.reset();
      lamb->path.clear();
      const vec3 at = _point_of("cordeirinho_home", lamb->home);
      lamb->home = at;
      lamb->_to = at;
      lamb->set_global_position(at);
    }
  }
}

// ------------------------------------------------------------------ people

void DaviDirector::_refresh_people(bool walk) {
  // The brothers' places are chosen by their order in the group, and war wins over the line-up.
  // With golias active and three camp spots, brothers 0 to 2 stand in the camp and the others are
  // at the house, where the first stays idle and the rest wander.
  Game* g = _game;
  if (!g || !loc) return;
  if (NPC* s = _npc("samuel")) _set_npc_active(s, g->is_active("uncao"), kTalkable);
  const std::vector<NpcSpot> camp = _spots("camp_irmaos"), fila = _spots("irmaos_fila"), casa = _spots("irmaos_casa");
  const bool war = g->is_active("golias");
  const bool line = g->is_active("uncao") && g->stage_of("uncao") <= 2;
  int i = 0;
  for (NPC* b : _group_npcs("irmaos")) {
    const std::size_t k = std::size_t(i);
    if (war && i < 3 && k < camp.size()) {
      _npc_to(b, camp[k], "idle", "Idle", false);
    } else if (line && k < fila.size()) {
      _npc_to(b, fila[k], "idle", "Idle", walk);
    } else if (k < casa.size()) {
      _npc_to(b, casa[k], i > 0 ? "wander" : "idle", "Idle", walk);
    }
    ++i;
  }
  if (NPC* sv = _npc("servo"))
    if (const NpcSpot* sp = _spot(_active_at("uncao", 0) ? "servo_fonte" : "servo_home")) _npc_to(sv, *sp, "idle", "Idle", false);
  _refresh_saul(walk);
  _refresh_jonatas();
  if (NPC* n = _npc("nata")) _set_npc_active(n, g->stage_of("rei") >= 0, kTalkable);
  if (NPC* z = _npc("ziba")) _set_npc_active(z, g->stage_of("mefibosete") >= 0, kTalkable);
  if (NPC* m = _npc("mefibosete")) {
    _set_npc_active(m, g->stage_of("mefibosete") >= 0, kTalkable);
    if (const NpcSpot* sp = _spot(_stage_ge("mefibosete", 2) ? "mefi_mesa" : "mefi_lodebar"))
      _npc_to(m, *sp, "sit", "Sit_Floor_Idle", false);
  }
}

// Once caverna is done Saul is gone for good, so that test comes first. After it the active quest
// picks his spot, with Gibeá as the fallback. Only the way out of the cave at stage 5 may be
// walked; he is placed at the others directly.
void DaviDirector::_refresh_saul(bool walk) {
  Game* g = _game;
  if (!g || !loc) return;
  const bool guards = _active_at("caverna", 4) || _active_at("caverna", 5);
  const std::vector<NpcSpot> gs = _spots("guardas_saul_spots");
  int i = 0;
  for (NPC* n : _group_npcs("guardas_saul")) {
    _set_npc_active(n, guards, kTalkable);
    if (std::size_t(i) < gs.size()) _npc_to(n, gs[std::size_t(i)], "idle", "Idle", false);
    ++i;
  }
  NPC* saul = _npc("saul");
  if (!saul) return;
  if (g->is_done("caverna")) {
    _set_npc_active(saul, false, kTalkable);
    return;
  }
  _set_npc_active(saul, true, kTalkable);
  if (g->is_active("golias")) {
    if (const NpcSpot* s = _spot("saul_camp")) _npc_to(saul, *s, "idle", "Idle", false);
  } else if (_active_at("caverna", 4)) {
    if (const NpcSpot* s = _spot("saul_caverna")) _npc_to(saul, *s, "lie", "Lie_Idle", false);
  } else if (_active_at("caverna", 5)) {
    if (const NpcSpot* s = _spot("saul_fora")) _npc_to(saul, *s, "idle", "Idle", walk);
  } else if (const NpcSpot* s = _spot("saul_gibea")) {
    _npc_to(saul, *s, "idle", "Idle", false);
  }
}

void DaviDirector::_refresh_jonatas() {
  Game* g = _game;
  NPC* j = _npc("jonatas");
  if (!g || !j) return;
  if (g->is_done("caverna")) {
    _set_npc_active(j, false, kTalkable);
    return;
  }
  _set_npc_active(j, true, kTalkable);
  // The camp wins over Ezel, and Gibeá covers the remaining time until caverna is done.
  const char* key = g->is_active("golias") ? "jonatas_camp" : _active_at("caverna", 0) ? "jonatas_ezel" : "jonatas_gibea";
  if (const NpcSpot* s = _spot(key)) _npc_to(j, *s, "idle", "Idle", false);
}

void DaviDirector::_refresh_vale() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool done = g->is_done("golias");
  // The flag covers the time between the fall and the end of the quest: Golias lies on the ground
  // while the Philistines and his shield-bearer are already gone. When the quest is done, he goes
  // as well.
  const bool fallen = g->has_flag("golias_caiu") || done;
  if (NPC* gol = _npc("golias")) {
    _set_npc_active(gol, !done, kTalkable);
    if (!done)
      if (const NpcSpot* s = _spot("golias_home"))
        _npc_to(gol, *s, fallen ? "lie" : "idle", fallen ? "Lie_Idle" : "Idle", false);
  }
  const std::vector<NpcSpot> line = _spots("filisteus_linha");
  int i = 0;
  for (NPC* p : _group_npcs("filisteus")) {
    _set_npc_active(p, !fallen, kTalkable);
    if (!fallen && std::size_t(i) < line.size())
      _npc_to(p, line[std::size_t(i)], "idle", i % 2 ? "Idle" : "Blocking", false);
    ++i;
  }
  if (NPC* e = _npc("escudeiro")) {
    _set_npc_active(e, !fallen, kTalkable);
    if (!fallen)
      if (const NpcSpot* s = _spot("escudeiro_home")) _npc_to(e, *s, "idle", "Blocking", false);
  }
}

void DaviDirector::_refresh_engedi(bool walk) {
  Game* g = _game;
  if (!g || !loc) return;
  // The companions exist only from stage 1 of caverna until the quest ends. From stage 3 they use
  // the seats at the back of the cave in place of the camp's.
  const bool on = g->is_active("caverna") && g->stage_of("caverna") >= 1;
  const bool cave = on && g->stage_of("caverna") >= 3;
  const std::vector<NpcSpot> spots = _spots(cave ? "cave_back" : "engedi_seats");
  int i = 0;
  for (NPC* c : _group_npcs("companheiros")) {
    const std::size_t k = std::size_t(i++);
    _set_npc_active(c, on, kTalkable);
    if (k >= spots.size()) continue;
    // Copied because the walk's callback captures it and runs after the local vector of spots has
    // gone.
    const NpcSpot sp = spots[k];
    // They walk only when heading into the cave, and only if more than 1 away from their seat. In
    // the other cases they are seated at once, which also keeps repeated refreshes from sending a
    // seated companion off again.
    if (walk && cave && glm::distance(c->global_position(), sp.pos) > 1.0f) {
      c->set_mode("idle", "Idle");
      c->home = sp.pos;
      c->home_yaw = sp.yaw;
      Weak<NPC> w(c);
      c->walk_to(sp.pos, 3.2f, [w, sp] {
        if (NPC* n = w.get()) {
          n->set_mode("sit", "Sit_Floor_Idle");
          if (n->model) n->model->set_yaw(sp.yaw);
        }
      });
    } else {
      _npc_to(c, sp, "sit", "Sit_Floor_Idle", false);
    }
  }
}

void DaviDirector::_refresh_jerusalem() {
  if (Node3D* p = _node("pao_pilha"); p && !_held(p)) {
    p->set_visible(_stage_ge("rei", 5));
    // A growth that was stopped half-way may have left the pile small, so it gets its full size
    // back here.
    p->set_scale(vec3(1.0f));
  }
}

void DaviDirector::_refresh_pickups() {
  Game* g = _game;
  if (!g || !loc) return;
  // all_gone hides the whole group once its picking stage is over, even pieces that were never
  // taken. Before that, each piece follows its own flag. Held nodes are skipped so that the
  // refresh does not interfere with an effect still playing on them.
  auto run = [&](const char* group, bool all_gone) {
    for (const PickupEntry* e : entries<PickupEntry>(loc, group)) {
      if (_held(e->node.get())) continue;
      _pickup_visible(*e, all_gone || g->has_flag(e->flag));
    }
  };
  run("presentes", _stage_ge("palacio", 1));
  run("pedras", _stage_ge("golias", 5));
}

// The sling and the staff are never shown together: the sling is out at stages 4 and 5 of golias,
// the staff at other times until the quest rei begins. The items may not be attached yet, hence
// the null tests.
void DaviDirector::_refresh_hands() {
  if (_bucket) _bucket->set_visible(false);
  const bool sling = _active_at("golias", 4) || _active_at("golias", 5);
  if (_sling) _sling->set_visible(sling);
  if (_staff) _staff->set_visible(!sling && _game && _game->stage_of("rei") < 0);
  if (_odre) _odre->set_visible(_game && _game->has_flag("carregando_agua"));
}

// ------------------------------------------------------------------ events

void DaviDirector::_on_event(const std::string& ev) {
  // The base goes first, since handling an event can change the flags that decide which items are
  // still open targets.
  MissionDirector::_on_event(ev);
  _update_targets();
}

void DaviDirector::_on_action(const std::string& action, const std::string& arg) {
  // Handled here in full; the base does not see this action.
  if (action == "golias_cai") {
    _play(_goliath_falls());
    return;
  }
  MissionDirector::_on_action(action, arg);
}

// Five bursts, 0.35 s apart when _mult() is 1, so the last comes at 1.4 s. The positions are drawn
// now, so the notes stay around the given point even if the hero walks on.
void DaviDirector::_music_notes(const vec3& at) {
  Weak<DaviDirector> self(this);
  for (int k = 0; k < 5; ++k) {
    const vec3 p = at + vec3(float(_fx_rng.randf_range(-0.6, 0.6)), float(_fx_rng.randf_range(0.0, 0.6)),
                             float(_fx_rng.randf_range(-0.6, 0.6)));
    _one_shot(0.35 * k / _mult() + 1e-6, [self, p] {
      if (DaviDirector* d = self.get()) d->_sparkle(p, kNotes, 14);
    });
  }
}

void DaviDirector::_gather_sheep() {
  Node3D* h = hero();
  for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "ovelhas")) {
    const std::string n = std::to_string(e->index);
    // The event does not say which sheep was reached, so all strays are tried and only one whose
    // flag is newly set gets past this line. Those gathered earlier are not handled twice.
    if (!_newly_set("ovelha_" + n, "ovelha_" + n)) continue;
    if (Interactable* it = e->it.get()) it->set_visible(false);
    if (Animal* a = e->animal.get()) {
      a->path.clear();
      a->follow.reset(h);
      a->follow_slot = 6 + e->index;
      _sparkle(a->global_position() + vec3(0.0f, 0.8f, 0.0f), kHoly, 20);
    }
  }
  const int count = _count_flags("ovelha_%d", 4);
  _game->notify.emit(strf("Ovelhas reunidas: %d/4", count), "info");
  // The closing dialogue comes at the fourth sheep and a shorter one at the first; the second and
  // third bring only the notice.
  if (count >= 4) _game->request_dialogue("rebanho_reunido", nullptr);
  else if (count == 1) _game->request_dialogue("ovelha_reunida", nullptr);
}

void DaviDirector::_lion_flees() {
  auto* lion = _node<Animal>("leao_animal");
  if (!lion) return;
  const int s = _scene;
  _sparkle(lion->global_position() + vec3(0.0f, 1.0f, 0.0f), Color(1.0f, 0.9f, 0.6f, 1.0f), 30);
  // Set before the walk starts, so that a refresh caused by the same interaction already leaves
  // the lion alone.
  _lion_flight = true;
  lion->follow.reset();
  lion->walk_path({_point_of("leao_fuga", lion->global_position())}, 6.0f);
  Weak<DaviDirector> self(this);
  Weak<Animal> w(lion);
  _one_shot(6.0 / _mult(), [self, w, s] {
    DaviDirector* d = self.get();
    // After a rebuild the timer must touch nothing: apply_state has already reset the flight and
    // placed the lion for the new scene.
    if (!d || d->_scene != s) return;
    d->_lion_flight = false;
    // The lion goes only if the quest has moved past stage 2. If it is still there, the lion stays
    // active for the player to meet again.
    if (Animal* a = w.get(); a && !d->_active_at("pastor", 2)) d->_set_animal_active(a, false);
  });
}

void DaviDirector::_collect_fx(const std::string& group, const std::string& ev, const std::string& quest) {
  Game* g = _game;
  for (const PickupEntry* e : entries<PickupEntry>(loc, group.c_str())) {
    Node3D* node = e->node.get();
    // The event does not name the pickup. The one just taken is recognised by having its flag set
    // while its node is still visible, and a held node is already on its way out, so a second
    // event does not start its effect again.
    if (!node || !node->is_visible() || !g->has_flag(e->flag) || _held(node)) continue;
    if (Node* it = e->it.get()) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.5f, 0.0f), kTake, 18);
    _shrink_away(node, 0.25, 0.35);
  }
  if (!g->is_active(quest)) return;
  _pickup_notice(quest, ev, ITEM_NAMES().at(ev));
}

void DaviDirector::_give_water() {
  _give_water_to(_group_npcs("companheiros"), DaviPlaces::COMPANHEIROS, "Deu água a %d/%d companheiros",
                 "companheiros_saciados");
}

void DaviDirector::_call_levites() {
  _thank_each(_group_npcs("levitas"), "levita_", "levita_", {"Cheer", "Idle", 1.4f, Color(1.0f, 0.9f, 0.55f, 1.0f), 20});
  // The total stands both in the text and in the count, so a change in the number of musicians has
  // to reach both.
  _game->notify.emit(strf("Levitas músicos: %d/3", _count_flags("levita_%d", 3)), "info");
}

void DaviDirector::_share_bread() {
  _thank_each(_group_npcs("povo"), "pao_", "pao_", {"Cheer", "Idle", 1.2f, Color(1.0f, 0.85f, 0.45f, 1.0f), 18});
  _game->notify.emit(strf("Pão repartido: %d/%d", _count_flags("pao_%d", DaviPlaces::POVO), DaviPlaces::POVO), "info");
}

void DaviDirector::_sing_psalm() {
  if (Node3D* h = hero()) _music_notes(h->global_position() + vec3(0.0f, 1.4f, 0.0f));
  const int count = _count_flags("salmo_%d", 3);
  _game->notify.emit(strf("Salmos rezados: %d/3", count), "info");
  if (count >= 3) _game->request_dialogue("salmos_fim", nullptr);
}

// ------------------------------------------------------------------ stages and completions

void DaviDirector::_on_stage(const std::string& id, int stage) {
  _inside.clear();
  MissionDirector::_on_stage(id, stage);
  // At this stage _saul_enters_cave runs its scene. A refresh of the people would lay Saul down at
  // his spot in the cave at once, over the top of it.
  if (!(id == "caverna" && stage == 4)) _refresh_people(true);
  _refresh_pasto(true);
  _refresh_lion();
  _refresh_engedi(true);
  _refresh_pickups();
  _refresh_jerusalem();
  _refresh_hands();
  _update_targets();
}

void DaviDirector::_on_completed(const std::string& id) {
  MissionDirector::_on_completed(id);
  _refresh_people(true);
  _refresh_pasto(true);
  // The valley is refreshed on completion and not in _on_stage, because it is the end of golias
  // that takes the fallen giant away.
  _refresh_vale();
  _refresh_engedi(true);
  _refresh_pickups();
  _refresh_hands();
  _update_targets();
}

// ------------------------------------------------------------------ targets

void DaviDirector::_update_targets() {
  Game* g = _game;
  if (!g || !loc || !hero()) return;
  // When _nearest returns nothing, as it may for an empty list, the target stays where it was.
  auto aim = [&](const char* key, const std::vector<Node3D*>& list) {
    if (Node3D* n = _nearest(list)) _set_target(key, n->global_position());
  };
  // The number in the flag is the character's position in the group, starting at 0, and i advances
  // for flagged ones too. With bebeu_0 set, the list starts at the second companion. Reordering a
  // group would therefore mix up who has been served.
  auto unflagged = [&](const char* group, const char* flag) {
    std::vector<Node3D*> out;
    int i = 0;
    for (NPC* n : _group_npcs(group))
      if (!g->has_flag(flag + std::to_string(i++))) out.push_back(n);
    return out;
  };
  if (_active_at("pastor", 0)) {
    std::vector<Node3D*> open;
    for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "ovelhas"))
      if (!g->has_flag("ovelha_" + std::to_string(e->index)))
        if (Animal* a = e->animal.get()) open.push_back(a);
    aim("ovelhas", open);
  }
  if (_active_at("palacio", 0)) aim("presentes", _open_pickups("presentes"));
  if (_active_at("golias", 4)) aim("riacho", _open_pickups("pedras"));
  // One target serves both halves of the task: with water in hand it points to the nearest
  // companion who has not drunk, and with none it goes back to the spring.
  if (_active_at("caverna", 2)) {
    if (g->has_flag("carregando_agua")) aim("companheiros", unflagged("companheiros", "bebeu_"));
    else if (Node3D* f = _node("fonte_engedi")) _set_target("companheiros", f->global_position());
  }
  if (_active_at("rei", 2)) aim("levitas", unflagged("levitas", "levita_"));
  if (_active_at("rei", 5)) aim("povo", unflagged("povo", "pao_"));
  if (g->is_active("salmos")) {
    std::vector<Node3D*> open;
    for (const TaskSpotEntry* e : entries<TaskSpotEntry>(loc, "salmos"))
      if (Interactable* it = e->it.get(); it && g->check(it->condition)) open.push_back(it);
    aim("salmo", open);
  }
}

// ------------------------------------------------------------------ frame

void DaviDirector::process(double dt) {
  // The camp fire flickers even while the game is not playing. The procession and the targets
  // advance only during play, so the Ark does not move on behind a pause.
  MissionDirector::process(dt);
  FlameSpec flame;
  flame.key = "fogo_acampamento";
  _flicker(flame);
  if (!_game || !_game->playing) return;
  _advance_procession(dt);
  _tick_targets(dt);
}

}  // namespace lum
