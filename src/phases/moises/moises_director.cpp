/*
 * Drives the Moses chapter's scene from the quest state. The constructor ties quest events,
 * stages, completions and dialogue actions to effects that play once, while apply_state rebuilds
 * the lasting look of the scene through the _refresh_ methods, which read stages and flags afresh.
 * Something shown by an effect therefore needs the same condition in a refresher, or it is lost
 * when the state is applied again. The caravan hooks turn the quest state into a mode name, and
 * the mode into a spot for each person and animal. The open or closed sea is shared by both sides:
 * it decides who may walk or follow across.
 */
#include "phases/moises/moises_director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/tween.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_props.h"
#include "phases/moises/moises_world.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// Yaw 0 looks along +z, and a target straight along +x gives pi/2. That is why x comes first in
// atan2.
float facing(const vec3& from, const vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The scale is put back to 1 even when hiding, because a grow or shrink effect may have been
// stopped halfway and the node would come back at the wrong size.
void show_full(Node3D* n, bool on) {
  if (!n) return;
  n->set_visible(on);
  n->set_scale(vec3(1.0f));
}

// "povo_12" gives 12 and "arao" gives -1. The 5 is the length of the prefix, so the two must
// change together.
int person_of(const std::string& key) {
  return key.rfind("povo_", 0) == 0 ? std::atoi(key.c_str() + 5) : -1;
}

}  // namespace

// Only registers handlers. They look up nodes when they run, because the location and the player
// are not there until setup.
MoisesDirector::MoisesDirector(std::string name) : CaravanDirector(std::move(name)) {
  on_event("encher:cocho", [this] { _fill_troughs(); });
  on_event("talk:pastor_rude", [this] { _shepherds_leave(); });
  on_event("interact:sarca", [this] {
    if (Node3D* f = _node("sarca_fogo")) _sparkle(f->global_position() + vec3(0.0f, 1.5f, 0.0f), Color(1.0f, 0.8f, 0.4f, 1.0f), 50);
  });
  on_event("coletar:palha", [this] { _collect_fx("palha", "Palha", 5, "farao"); });
  on_event("interact:olaria", [this] {
    // The delivered straw grows into view here. On a later rebuild _refresh_egito shows it at full
    // size from stage 5 of "farao".
    if (Node3D* s = _node("palha_entregue")) {
      _grow(s);
      _sparkle(s->global_position() + vec3(0.0f, 0.6f, 0.0f), Color(1.0f, 0.9f, 0.55f, 1.0f), 20);
    }
  });
  on_event("interact:orar_gessen", [this] {
    if (Node3D* h = hero()) _sparkle(h->global_position() + vec3(0.0f, 1.6f, 0.0f), kHoly, 30);
  });
  on_event("escolher:cordeiro", [this] { _choose_lamb(); });
  on_event("marcar:porta", [this] { _mark_doors(); });
  on_event("coletar:ervas", [this] { _collect_fx("ervas", "Ervas amargas", 3, "pascoa"); });
  on_event("interact:forno_azimo", [this] {
    if (Node3D* o = _node("forno_azimo")) _sparkle(o->global_position(), Color(1.0f, 0.8f, 0.45f, 1.0f), 30);
    _toast("Os pães sem fermento estão prontos.");
  });
  on_event("acalmar", [this] { _calm_people(); });
  on_event("coletar:lenho", [this] { _collect_fx("lenho", "Madeira", 1, "deserto"); });
  on_event("coletar:mana", [this] { _collect_fx("mana", "Maná", 6, "deserto"); });
  on_event("interact:orar_colina", [this] {
    if (player && player->model) player->model->play_once("Spellcast_Raise", "Idle");
    // The delays are divided by the time multiplier: at 2 the four sparkles come at 0, 0.2, 0.4
    // and 0.6. A multiplier of zero or less counts as 1, which avoids a division by zero.
    const double m = time_mult > 0.0 ? time_mult : 1.0;
    // The timers can fire after the director is gone, so they hold a weak handle and look up both
    // director and hero again each time.
    Weak<MoisesDirector> self(this);
    for (int k = 0; k < 4; ++k)
      _one_shot(0.4 * k / m, [self] {
        MoisesDirector* d = self.get();
        Node3D* h = d ? d->hero() : nullptr;
        if (!h) return;
        const vec3 off(float(d->_fx_rng.randf_range(-0.6, 0.6)), 2.2f, float(d->_fx_rng.randf_range(-0.6, 0.6)));
        d->_sparkle(h->global_position() + off, kHoly, 20);
      });
  });
  on_event("interact:estender", [this] { _play(_part_sea()); });
  on_event("interact:fonte_mara", [this] { _sweeten_mara(); });
  on_event("interact:rocha", [this] { _water_from_rock(); });
  on_event("interact:tabuas", [this] { _take_tablets(); });
  on_event("interact:tabuas2", [this] { _take_tablets(); });
  on_event("interact:bezerro_ouro", [this] { _burn_calf(); });
  on_event("interact:tabernaculo", [this] { _play(_raise_tabernacle()); });
  on_event("limite", [this] { _set_markers(); });
  on_event("interact:tenda_encontro", [this] {
    // The key may hold a bare point or a node. The point is tried first, and with neither there is
    // no sparkle.
    if (const vec3* p = loc->nodes.get<vec3>("tenda_porta"))
      _sparkle(*p + vec3(0.0f, 1.8f, 0.0f), Color(1.0f, 0.97f, 0.85f, 1.0f), 40);
    else if (Node3D* n = _node("tenda_porta"))
      _sparkle(n->global_position() + vec3(0.0f, 1.8f, 0.0f), Color(1.0f, 0.97f, 0.85f, 1.0f), 40);
  });
  on_event("oferta", [this] { _give_offerings(); });
  on_event("nomear", [this] { _name_helpers(); });

  on_stage("sarca", 2, [this] { _toast("O rebanho de Jetro segue Moisés."); });
  // Aaron becomes active at the moment the stage opens. _refresh_madia has the same condition for
  // a game loaded later.
  on_stage("sarca", 5, [this] {
    if (NPC* a = _npc("arao")) {
      _set_npc_active(a, true);
      _sparkle(a->global_position() + vec3(0.0f, 1.4f, 0.0f), kHoly, 24);
    }
  });
  on_stage("pascoa", 0, [this] { _play(_after_popup("pascoa_ordem")); });
  // The hours 20.6 and 4.8 are repeated in apply_state for a game loaded in stage 3 or 4. Keep the
  // two places alike.
  on_stage("pascoa", 3, [this] { _play(_change_time(20.6, "Ao entardecer, as famílias se reúnem para a ceia...")); });
  on_stage("pascoa", 4, [this] { _play(_change_time(4.8, "À meia-noite, o Senhor passou pela terra do Egito...")); });
  on_stage("mar", 0, [this] { _play(_change_time(9.0, "O povo partiu de Ramsés, guiado pela coluna de nuvem...")); });
  on_stage("mar", 1, [this] {
    _toast("O exército do Faraó se aproxima!");
    for (NPC* s : group_nodes<NPC>(loc, "exercito")) _set_npc_active(s, true);
  });
  on_stage("mar", 4, [this] { _play(_close_sea()); });
  on_stage("deserto", 5, [this] {
    // Only the announcement that opens the stage: the repeats after each manna bring no morning.
    for (const TaskProgress& t : _game->stage_tasks("deserto"))
      if (t.event == "coletar:mana" && t.have > 0) return;
    _play(_manna_morning());
  });
  on_stage("alianca", 1, [this] { _play(_break_tablets()); });
  on_stage("deserto", 4, [this] { _game->request_dialogue("elim", nullptr); });
  on_stage("deserto", 6, [this] { _game->request_dialogue("mana_pronto", nullptr); });

  on_completed("pascoa", [this] { _toast("A coluna de nuvem vai à frente do povo."); });
  // The water stays after the quest: _refresh_deserto shows it again whenever "deserto" is done.
  on_completed("deserto", [this] { show_full(_node("agua_rocha"), true); });
  on_completed("jetro", [this] { _toast("Moisés já não serve o povo sozinho."); });
  on_completed("amalec", [this] {
    _toast("Moisés construiu um altar: \"O Senhor é minha bandeira\".");
  });

  on_action("viagem_egito", [this](const std::string&) { _play(_journey_to_egypt()); });
  on_action("pragas", [this](const std::string&) { _play(_plagues()); });
  on_action("noite_pascal", [this](const std::string&) {
    for (const DoorMarkEntry* e : entries<DoorMarkEntry>(loc, "portas"))
      if (MeshInstance3D* m = e->mark.get())
        _sparkle(m->global_position() + vec3(0.0f, 1.6f, 0.0f), Color(1.0f, 0.95f, 0.8f, 1.0f), 30);
  });
}

// Adds, after the base's own list, the ids this class uses from code. A dialogue or emitted event
// newly used in a handler belongs here too.
void MoisesDirector::content_refs(PlaceRefs& out) const {
  MissionDirector::content_refs(out);
  for (const char* d : {"pascoa_ordem", "elim", "mana_pronto", "limites_prontos", "ofertas_prontas", "mar_abre",
                        "mara_doce", "rocha_agua", "bezerro_removido", "gloria"})
    out.dialogues.push_back(d);
  for (const char* e : {"mar:aberto", "built:tenda"}) out.emits.push_back(e);
  // The people's point as the shore and the offering rewrite it.
  out.points.push_back(PlacePoint{"povo_0", "stage:mar:1&!flag:calmo_0", "acalmar", {"flag:calmo_0"}, "acalmar"});
  // These strings repeat what _refresh_povo_its writes onto person 0, who is the one with a
  // dialogue in the offering. Edit both together.
  out.points.push_back(
      PlacePoint{"povo_0", "stage:alianca:4&!flag:ofertou_0", "oferta", {"flag:ofertou_0"}, "oferta"});
}

void MoisesDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  // The base runs first, since the pillar and the later lookups rely on what it stores. Both casts
  // give null for another chapter's world or places, so ml and mw are tested before use.
  MissionDirector::setup(w, l, p, s, v);
  ml = dynamic_cast<MoisesPlaces*>(l);
  mw = dynamic_cast<MoisesWorld*>(w);
  _build_pillar();
}

void MoisesDirector::attach_hand_items() {
  MissionDirector::attach_hand_items();
  // Made once and kept, however often the hand items are attached. It starts hidden, and
  // _refresh_hands decides when it is seen.
  if (!_tablets) _tablets = _left_hand_item("TabuasSlot", MoisesProps::tablets(), 0.55f, vec3(0.0f, 0.05f, 0.1f));
  if (_tablets) _tablets->set_visible(false);
}

// ------------------------------------------------------------------ lookups

vec3 MoisesDirector::_place_pos(const std::string& id) const {
  // The table's y is the world's z, and the height comes from the ground. An unknown id, or no
  // world, gives the origin.
  if (world)
    if (const PlaceDef* pl = world->places.find(id)) return world->ground(pl->pos.x, pl->pos.y);
  return vec3(0.0f);
}

// True from the given stage onward and for good once the quest is done. A quest not yet begun
// fails even for stage 0.
bool MoisesDirector::_from(const std::string& q, int stage) const {
  return _game && (_game->is_done(q) || (_game->is_active(q) && _game->stage_of(q) >= stage));
}

void MoisesDirector::_place_npc(NPC* n, const NpcSpot& spot, const std::string& mode, const std::string& anim) {
  if (!n) return;
  n->has_move_target = false;
  n->home = spot.pos;
  n->home_yaw = spot.yaw;
  n->set_mode(mode, anim);
  n->place(spot.pos + vec3(0.0f, 0.1f, 0.0f), spot.yaw);
}

void MoisesDirector::_toast(const std::string& text) {
  if (_game) _game->notify.emit(text, "info");
}

// ------------------------------------------------------------------ apply state

void MoisesDirector::apply_state() {
  // Safe to repeat: the scene is built from the quest state and not from what was shown before.
  // The order matters in places, as with the sea, which _refresh_mar opens or closes before the
  // caravan hooks ask _crosses_sea.
  ApplyOpening o;
  o.tint = true;
  _open_apply_state(o);
  // A shrink or reveal of the old state must not finish on top of the rebuilt one.
  _stop_tweens();
  if (_spray) _spray->set_emitting(false);
  _mode.clear();
  // Only the two night stages of "pascoa" force an hour; in other stages this method leaves the
  // clock as it is.
  if (sky && _game) {
    if (_at("pascoa", 3)) sky->set_time(20.6);
    else if (_at("pascoa", 4)) sky->set_time(4.8);
  }
  _refresh_madia();
  _refresh_egito();
  _refresh_mar();
  _refresh_deserto();
  _refresh_sinai();
  _refresh_people();
  _refresh_povo_its();
  _refresh_caravan(false);
  _refresh_hands();
  _refresh_storm();
  _place_pillar(true);
  _update_targets();
}

// ------------------------------------------------------------------ the caravan

std::vector<std::string> MoisesDirector::_caravan_members() const {
  return {MoisesPlaces::CARAVAN.begin(), MoisesPlaces::CARAVAN.end()};
}

// Read as a ladder in story order: the first quest that is not finished decides. With "sarca" done
// and "pascoa" at stage 3 the answer is "ceia". Each name returned needs a branch in _spot and,
// for the animals, a point in _herd_point.
std::string MoisesDirector::_caravan_mode() const {
  Game* g = _game;
  if (!g || !g->is_done("sarca")) return "madia";
  if (!g->is_done("pascoa")) return _at("pascoa", 3) ? "ceia" : "gessen";
  // Stages 1 and 2 wait on the shore and stage 4 stands on the far side. The others, among them
  // stage 3 with the sea open, follow the hero.
  if (g->is_active("mar")) {
    const int s = g->stage_of("mar");
    if (s == 1 || s == 2) return "praia";
    if (s == 4) return "leste";
    return FOLLOW;
  }
  // Between a completion and the start of its follow-up the caravan keeps following: a jump to
  // the far camp and back would leave the herd across the closed sea from the hero.
  if (!g->is_done("mar")) return FOLLOW;
  if (g->is_active("deserto")) {
    switch (g->stage_of("deserto")) {
      case 1:
      case 2: return "mara";
      case 5: return "sim";
      case 7: return "refidim";
      default: return FOLLOW;
    }
  }
  if (!g->is_done("deserto")) return FOLLOW;
  // The camp is not taken up until "sinai" has passed its stage 0. Before that, also between
  // quests, the caravan stays with the hero.
  if (_at("sinai", 0) || (!g->is_done("sinai") && !g->is_active("sinai"))) return FOLLOW;
  if (_at("alianca", 1)) return "bezerro";
  return "acampamento";
}

// key says who it is and idx is the place in the lists. A branch whose list is empty or missing
// falls through to the last return, so there is a spot in every case.
CaravanSpot MoisesDirector::_spot(const std::string& mode, const std::string& key, int idx) const {
  const int i = person_of(key);
  const bool person = i >= 0;
  auto pick = [&](const char* list) -> std::optional<vec3> {
    const std::vector<vec3> pts = _points(list);
    if (pts.empty()) return std::nullopt;
    // The index wraps round, so a short list is shared: index 7 on five points takes point 2. A
    // negative index counts as 0, because converted to an unsigned size it would become huge.
    return pts[std::size_t(std::max(idx, 0)) % pts.size()];
  };
  auto toward_node = [&](const vec3& p, const char* key2) {
    const Node3D* n = _node(key2);
    return n ? facing(p, n->global_position()) : 0.0f;
  };
  const vec3 camp = ml ? ml->camp : vec3(0.0f);
  // Aaron has his own spot in this mode. The other members share the homes used in "gessen".
  if (mode == "madia" && key == "arao") {
    if (const auto* s = loc->nodes.get<NpcSpot>("arao_horeb")) return {s->pos, s->yaw, "idle", "Idle"};
  } else if (mode == "madia" || mode == "gessen") {
    const auto* m = loc->nodes.get<std::map<std::string, NpcSpot>>("homes_gessen");
    if (m && m->count(key)) {
      const NpcSpot& s = m->at(key);
      return {s.pos, s.yaw, person ? "wander" : "idle", "Idle"};
    }
  } else if (mode == "ceia") {
    const std::vector<NpcSpot> seats = _spots("ceia_spots");
    if (!seats.empty()) {
      const NpcSpot& s = seats[std::size_t(idx) % seats.size()];
      return {s.pos, s.yaw, "idle", "Idle"};
    }
  } else if (mode == "praia") {
    // In stage 1 a person not yet calmed stands scattered with a random yaw. Once the calmo_N flag
    // is set, or the stage has passed, the same person gets a place in the shore list.
    if (person && _at("mar", 1) && !_game->has_flag("calmo_" + std::to_string(i))) {
      const std::vector<vec3> out = _points("povo_espalhado");
      if (i < int(out.size()))
        return {out[std::size_t(i)], float(_caravan_rng.randf_range(0.0, TAU)), "idle", "Blocking"};
    }
    // Here the yaw of pi/2 looks along +x. On the other side, in "leste", the sign is turned and
    // they look back along -x.
    if (auto p = pick("praia_spots")) return {*p, float(PI) / 2.0f, "idle", "Idle"};
  } else if (mode == "leste") {
    if (auto p = pick("leste_spots")) return {*p, -float(PI) / 2.0f, "idle", key == "miriam" ? "Cheer" : "Idle"};
  } else if (mode == "mara") {
    if (auto p = pick("mara_spots")) return {*p, toward_node(*p, "fonte_mara"), "idle", "Idle"};
  } else if (mode == "sim") {
    if (auto p = pick("sim_spots")) return {*p, facing(*p, _place_pos("sim")), "idle", "Idle"};
  } else if (mode == "refidim") {
    if (auto p = pick("refidim_spots")) return {*p, toward_node(*p, "rocha"), "idle", "Idle"};
  } else if (mode == "bezerro" && (key == "arao" || person)) {
    const std::vector<vec3> round = _points("bezerro_spots");
    // Place 0 of the ring is Aaron's, so person i takes i + 1. The other members do not enter this
    // branch and go to the camp spots below.
    const std::size_t b = key == "arao" ? 0 : std::size_t(i + 1);
    if (b < round.size())
      return {round[b], toward_node(round[b], "bezerro_ouro_node"), "idle", person ? "Cheer" : "Idle"};
  } else if (mode == "bezerro" || mode == "acampamento") {
    // People wander only in the settled camp; while the calf stands, those placed here keep still.
    if (auto p = pick("camp_spots"))
      return {*p, facing(*p, camp), person && mode == "acampamento" ? "wander" : "idle", "Idle"};
  }
  // A mode (or a list) the table does not know: beside the hero.
  const Node3D* h = hero();
  return {h ? h->global_position() : vec3(0.0f), 0.0f, "idle", "Idle"};
}

bool MoisesDirector::_follows_anyway(const std::string& mode, const std::string& key) const {
  // Aaron goes about with the hero while the rest of the caravan stays at its homes.
  return mode == "gessen" && key == "arao";
}

// With the sea closed, two points on different sides of SEA_EDGE_X cannot be joined on foot. Only
// x is compared. Without this chapter's world the sea counts as closed.
bool MoisesDirector::_crosses_sea(const vec3& a, const vec3& b) const {
  if (mw && mw->sea_open) return false;
  return (a.x < SEA_EDGE_X) != (b.x < SEA_EDGE_X);
}

bool MoisesDirector::_walk_vetoed(NPC* n, const vec3& to) const {
  // The veto keeps a walker from setting out through closed water. A null person is not vetoed.
  return n && _crosses_sea(n->global_position(), to);
}

std::vector<Animal*> MoisesDirector::_herd_members() const { return group_nodes<Animal>(loc, "israel_herd"); }

bool MoisesDirector::_herd_follows(int i, Animal* a) const {
  (void)i;
  const Node3D* h = hero();
  // An animal on the other side of the closed sea stops following, since it could not reach the
  // hero. With no hero or no animal the answer is yes.
  return !h || !a || !_crosses_sea(a->global_position(), h->global_position());
}

// The three home modes give each animal its own point, and the others one gathering point for the
// whole herd. A missing point or list entry falls back to the animal's present home.
vec3 MoisesDirector::_herd_point(const std::string& mode, int i, Animal* a) const {
  auto point = [&](const char* key) {
    const vec3* p = loc->nodes.get<vec3>(key);
    return p ? *p : a->home;
  };
  if (mode == "madia" || mode == "gessen" || mode == "ceia") {
    const std::vector<vec3> homes = _points("israel_herd_homes");
    return i < int(homes.size()) ? homes[std::size_t(i)] : a->home;
  }
  if (mode == FOLLOW) {
    const Node3D* h = hero();
    return h ? h->global_position() : a->home;
  }
  if (mode == "praia") return point("praia_herd");
  if (mode == "leste") return point("leste_herd");
  if (mode == "mara") return point("mara_herd");
  if (mode == "sim") return point("sim_herd");
  if (mode == "refidim") return point("refidim_herd");
  return point("camp_herd");
}

bool MoisesDirector::_herd_on_point(const std::string& mode) const {
  // The same three modes in which _herd_point hands out separate homes. A new mode of that kind
  // has to be added to both.
  return mode == "madia" || mode == "gessen" || mode == "ceia";
}

// Decides between setting an animal down at once and letting it walk. A distance above HERD_JUMP,
// or closed water in between, means setting it down.
bool MoisesDirector::_herd_put_now(const std::string& mode, Animal* a, const vec3& home) const {
  if (_herd_on_point(mode)) return false;
  // Only an animal cut off by the closed sea gathers in "follow": it is put beside the hero.
  if (mode == FOLLOW) return true;
  return glm::distance(a->global_position(), home) > HERD_JUMP || _crosses_sea(a->global_position(), home);
}

void MoisesDirector::_refresh_povo_its() {
  for (int i = 0; i < MoisesPlaces::POVO; ++i) {
    const std::string n = std::to_string(i);
    auto* it = _node<Interactable>("povo_" + n);
    if (!it) continue;
    // Effects and dialogue are emptied first, because the same object serves both scenes: a person
    // calmed on the shore would otherwise bring that effect and dialogue into the offering.
    it->fx.clear();
    it->dialogue.clear();
    it->anim = "Interact";
    if (_at("mar", 1)) {
      it->prompt = "Acalmar e encorajar";
      // The flag in the condition is the one the effect sets, so each person answers once. For
      // person 3 both are calmo_3.
      it->condition = "stage:mar:1&!flag:calmo_" + n;
      it->event = "acalmar";
      it->fx = {"flag:calmo_" + n};
      it->dialogue = "acalmar";
    } else if (_at("alianca", 4)) {
      it->prompt = "Receber a oferta para a Tenda";
      it->condition = "stage:alianca:4&!flag:ofertou_" + n;
      it->event = "oferta";
      it->fx = {"flag:ofertou_" + n};
      // Only person 0 opens the dialogue; the other offerings are taken without one.
      if (i == 0) it->dialogue = "oferta";
    } else {
      it->prompt = "";
      // Outside the two scenes the point stays in place but its condition keeps it from being
      // offered.
      it->condition = "never";
    }
  }
}

// ------------------------------------------------------------------ refreshers

void MoisesDirector::_refresh_madia() {
  Game* g = _game;
  if (!g || !loc) return;
  for (const TroughEntry* e : entries<TroughEntry>(loc, "cocho"))
    if (MeshInstance3D* w = e->water.get(); w && !_held(w))
      show_full(w, _from("sarca", 1) || g->has_flag("cocho_" + std::to_string(e->index)));
  // Once the shepherds have been sent off they are put at their exit, in a row 1.6 apart along x.
  if (g->has_flag("pastores_foram")) {
    const vec3* out = loc->nodes.get<vec3>("pastores_saida");
    int i = 0;
    for (NPC* p : group_nodes<NPC>(loc, "pastores")) {
      // One still walking off keeps walking.
      if (out && !(p->has_move_target && _sent.count("pastores")))
        _place_npc(p, NpcSpot{_ground_at(*out + vec3(1.6f * float(i), 0.0f, 0.0f)), float(PI)});
      // Counted for the skipped ones too, so each shepherd keeps his own place in the row: the
      // third stands 3.2 along, whoever is still walking.
      ++i;
    }
  }
  _daughters_give_way();
  if (Node3D* f = _node("sarca_fogo")) f->set_visible(_at("sarca", 2) || _at("sarca", 3));
  if (NPC* a = _npc("arao")) _set_npc_active(a, _from("sarca", 5));
  // Jethro and Zipporah move from their home to the camp for good when "deserto" is done.
  const bool visiting = g->is_done("deserto");
  if (const auto* s = loc->nodes.get<NpcSpot>(visiting ? "jetro_camp" : "jetro_home")) _place_npc(_npc("jetro"), *s);
  if (const auto* s = loc->nodes.get<NpcSpot>(visiting ? "zipora_camp" : "zipora_home")) _place_npc(_npc("zipora"), *s);
  const bool lead = _at("sarca", 2) || _at("sarca", 3) || _at("sarca", 4);
  const std::vector<vec3> homes = _points("jetro_herd_homes");
  Node3D* h = hero();
  int i = 0;
  for (Animal* a : group_nodes<Animal>(loc, "jetro_herd")) {
    // An unfinished path and its callback are dropped before the new order, or the callback could
    // still act on a state that has passed.
    a->path.clear();
    a->on_path_done = nullptr;
    if (lead) {
      a->follow.reset(h);
      // Slots start at 2 for this herd and rise by one per animal, so no two of them share a place
      // behind the hero.
      a->follow_slot = 2 + i;
    } else {
      a->follow.reset();
      if (i < int(homes.size())) {
        const vec3 home = homes[std::size_t(i)];
        a->home = home;
        a->_to = home;
        // Only an animal more than 30 away is set down at home. A nearer one just gets home as its
        // target, which avoids a visible jump.
        if (glm::distance(a->global_position(), home) > 30.0f) a->set_global_position(home);
      }
    }
    ++i;
  }
}

void MoisesDirector::_refresh_egito() {
  Game* g = _game;
  if (!g || !loc) return;
  for (const PickupEntry* e : entries<PickupEntry>(loc, "palha"))
    if (!_held(e->node.get())) _pickup_visible(*e, g->has_flag(e->flag) || _from("farao", 4));
  show_full(_node("palha_entregue"), _from("farao", 5));
  // The lamb is gone from stage 1 of "pascoa" on. One that _held reports is left alone, so a
  // running effect is not cut off.
  if (auto* lamb = _node<Animal>("cordeiro_animal"); lamb && !_held(lamb))
    _set_animal_active(lamb, !_from("pascoa", 1));
  for (const DoorMarkEntry* e : entries<DoorMarkEntry>(loc, "portas")) {
    // A door counts as marked by its own flag while the task runs, and by the stage afterwards.
    const bool marked = _from("pascoa", 2) || g->has_flag("porta_" + std::to_string(e->index));
    show_full(e->mark.get(), marked);
  }
  for (const PickupEntry* e : entries<PickupEntry>(loc, "ervas"))
    if (!_held(e->node.get())) _pickup_visible(*e, g->has_flag(e->flag) || _from("pascoa", 2));
  if (Node3D* l = _node("luz_ceia")) l->set_visible(_at("pascoa", 3) || _at("pascoa", 4));
}

vec3 MoisesDirector::_arrival_point(const std::string& place_id) const {
  // Once the tabernacle stands, its court fills that corner of the camp: a trip there lands in
  // front of the court's entrance instead of inside its curtains.
  if (place_id == "acampamento" && loc && world) {
    const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("tabernaculo_cols");
    const Node3D* court = _node("tabernaculo_mesh");
    // The first court collider serves as the sign that the tabernacle stands, since _refresh_sinai
    // switches them all together.
    if (cols && !cols->empty() && cols->front().enabled() && court) {
      // The offset of 13 is in the court's own axes, so the landing point turns with the mesh if
      // that is rotated.
      const vec3 p = court->global_transform().xform(vec3(13.0f, 0.0f, 0.0f));
      return _landing_near(world->ground(p.x, p.z)) + vec3(0.0f, 0.3f, 0.0f);
    }
  }
  return MissionDirector::_arrival_point(place_id);
}

void MoisesDirector::_part_sea(bool open) {
  // The dry corridor and the solid walls of water either side of it go together.
  if (mw) mw->set_sea_open(open);
  if (!loc) return;
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("muros_cols"))
    for (const ColliderRef& c : *cols) c.set_enabled(open);
}

void MoisesDirector::_refresh_mar() {
  if (!_game || !loc) return;
  // The sea is open in stage 3 alone. Loading any other stage closes it again.
  const bool open = _at("mar", 3);
  _part_sea(open);
  if (Node3D* b = _node("leito")) b->set_visible(open);
  for (const char* k : {"muro_0", "muro_2"})
    if (Node3D* w = _node(k)) {
      w->set_visible(open);
      // The walls may have been left sunk or squashed by a stopped effect, so height and scale go
      // back to their resting values while x and z are kept.
      vec3 p = w->position();
      p.y = 0.0f;
      w->set_position(p);
      w->set_scale(vec3(1.0f));
    }
  const bool army = _at("mar", 1) || _at("mar", 2);
  for (NPC* s : group_nodes<NPC>(loc, "exercito")) _set_npc_active(s, army);
}

void MoisesDirector::_refresh_deserto() {
  Game* g = _game;
  if (!g || !loc) return;
  for (const PickupEntry* e : entries<PickupEntry>(loc, "lenho"))
    if (!_held(e->node.get())) _pickup_visible(*e, g->has_flag(e->flag) || _from("deserto", 2));
  // Manna works the other way round from the wood: it lies out only during stage 5, less the
  // pieces whose flag is set. Before and after that stage it counts as taken.
  for (const PickupEntry* e : entries<PickupEntry>(loc, "mana"))
    if (!_held(e->node.get())) _pickup_visible(*e, !(_at("deserto", 5) && !g->has_flag(e->flag)));
  if (Node3D* s = _node("agua_rocha")) s->set_visible(g->is_done("deserto"));
}

void MoisesDirector::_refresh_sinai() {
  Game* g = _game;
  if (!g || !loc) return;
  for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "limites")) {
    // Each boundary point shows either its stones or its ring, never both.
    const bool set = _from("sinai", 2) || g->has_flag("limite_" + std::to_string(e->index));
    show_full(e->stones.get(), set);
    if (MeshInstance3D* r = e->ring.get()) r->set_visible(!set);
  }
  if (Node3D* t = _node("tabuas_pedra")) t->set_visible(_at("sinai", 3) || _at("alianca", 3));
  if (Node3D* c = _node("bezerro_ouro_node"); c && !_held(c)) show_full(c, _at("alianca", 0) || _at("alianca", 1));
  if (Node3D* b = _node("tabuas_quebradas")) b->set_visible(_from("alianca", 1));
  // Mesh, colliders and ark hang on the same condition. The mesh alone could be walked through,
  // and the colliders alone would be invisible walls.
  const bool built = g->is_done("alianca");
  show_full(_node("tabernaculo_mesh"), built);
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("tabernaculo_cols"))
    for (const ColliderRef& c : *cols) c.set_enabled(built);
  show_full(_node("arca"), built);
  if (Node3D* st = _node("tabernaculo_estacas")) st->set_visible(_at("alianca", 4) || _at("alianca", 5));
  // A single offering is enough for the pile to show, and it stays from stage 5 on, whichever
  // flags are set.
  bool given = false;
  for (int i = 0; i < MoisesPlaces::POVO; ++i) given = given || g->has_flag("ofertou_" + std::to_string(i));
  show_full(_node("ofertas"), given || _at("alianca", 5) || built);
}

void MoisesDirector::_refresh_people() {
  Game* g = _game;
  if (!g || !loc) return;
  if (NPC* hur = _npc("hur")) {
    _set_npc_active(hur, g->is_active("amalec") || g->is_done("amalec"));
    if (const auto* s = loc->nodes.get<NpcSpot>(g->is_done("amalec") ? "hur_camp" : "hur_colina")) _place_npc(hur, *s);
  }
  // The elders are present in Egypt and again in the camp. Between the end of "pascoa" and the end
  // of "deserto" both tests are false and they are switched off.
  const bool egypt = !g->is_done("pascoa");
  const bool camp = g->is_done("deserto");
  const std::vector<NpcSpot> at_camp = _spots("anciao_camp");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    if (NPC* e = _npc("anciao_" + n)) {
      _set_npc_active(e, egypt || camp);
      if (egypt) {
        if (const auto* s = loc->nodes.get<NpcSpot>("anciao_home_" + n)) _place_npc(e, *s);
      } else if (i < int(at_camp.size())) {
        _place_npc(e, at_camp[std::size_t(i)]);
      }
    }
    if (Node3D* it = _node("nomear_" + n)) it->set_visible(_at("jetro", 1) && !g->has_flag("nomeado_" + n));
  }
}

void MoisesDirector::_refresh_hands() {
  if (_bucket) _bucket->set_visible(false);
  // In the last two stages of the work on the tent the hero has the tablets and a glow. At stage 0
  // of "alianca" he has the tablets without it.
  const bool carrying = _at("alianca", 4) || _at("alianca", 5);
  if (_tablets) _tablets->set_visible(_at("alianca", 0) || carrying);
  if (player && player->model) player->model->set_glow(carrying ? 0.45f : 0.0f);
}

void MoisesDirector::_refresh_storm() {
  const bool on = _at("sinai", 2) || _at("sinai", 3);
  if (sky) {
    sky->set_storm(on ? 0.3f : 0.0f, 0.3f);
    // The gloom is cleared only when a storm has just ended, so a gloom set for some other reason
    // is left alone. The old value of _storm_on is needed for that, hence the update comes last.
    if (_storm_on && !on) sky->set_desert_gloom(0.0f);
  }
  _storm_on = on;
}

// ------------------------------------------------------------------ frame

void MoisesDirector::process(double dt) {
  MissionDirector::process(dt);
  // Only the height of the flame changes, and this runs before the test for playing, so fires and
  // pillar keep moving when play is halted.
  if (Node3D* f = _node("sarca_fogo"); f && f->is_visible())
    f->set_scale(vec3(1.0f, flame_height(_t, 0.0, 11.0, 6.1), 1.0f));
  for (const char* k : {"fogo_madia", "fogo_sinai"}) {
    FlameSpec flame;
    flame.key = k;
    _flicker(flame);
  }
  _update_pillar(dt);
  if (!_game || !_game->playing) return;
  if (_storm_on) {
    if (Node3D* h = hero()) {
      const vec3 top = _place_pos("cume");
      const float d = glm::length(vec2(h->global_position().x - top.x, h->global_position().z - top.z));
      // The gloom grows toward the summit: full 0.6 within 50 units, 0.3 at 90 and none from 130
      // on. The cubic in the next lines smooths both ends of that range.
      const float t = std::clamp((d - 50.0f) / 80.0f, 0.0f, 1.0f);
      if (sky) sky->set_desert_gloom(0.6f * (1.0f - t * t * (3.0f - 2.0f * t)));
      _bolt_timer -= dt;
      // The timer is set anew, to between 2.5 and 6, even when the hero is too far off for the
      // flash. Coming back within 140 therefore does not release a bolt saved up.
      if (_bolt_timer <= 0.0) {
        _bolt_timer = _fx_rng.randf_range(2.5, 6.0);
        if (d < 140.0f && sky) sky->lightning();
      }
    }
  }
  // Reached only while the game is playing, with or without a storm.
  _tick_targets(dt);
}

}  // namespace lum
