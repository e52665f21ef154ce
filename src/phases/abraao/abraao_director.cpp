/*
 * Drives the scenes of the phase: handlers registered in the constructor answer events, stage
 * changes, completions and actions by moving people and animals, showing props and posting
 * notices. Progress lives in the Game's flags and mission stages. The refreshers derive the scene
 * from that progress, so apply_state can rebuild it at once, while the event methods animate the
 * same changes as they happen; both paths have to end in the same picture. _caravan_mode condenses
 * progress into a mode name, which _spot and _herd_point turn into places. After events, stages
 * and completions _update_targets points the objectives at what is still open.
 */
#include "phases/abraao/abraao_director.h"

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/render/label3d.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

const Color kWarm(1.0f, 0.9f, 0.6f, 1.0f);

// Maps a pickup event to the name of its entry list in Locations. Null for other events makes
// _collect_fx return early, so a new kind of pickup needs a line here as well as in ITEM_NAMES.
const char* group_of(const std::string& ev) {
  if (ev == "coletar:tenda") return "tenda";
  if (ev == "coletar:odre") return "odre";
  return nullptr;
}

}  // namespace

// The keys serve twice: the constructor registers one _collect_fx handler per key, and _collect_fx
// looks up the notice label with at(), which throws on a key that is not in the map.
const std::map<std::string, std::string>& AbraaoDirector::ITEM_NAMES() {
  static const std::map<std::string, std::string> names = {{"coletar:tenda", "Tendas desmontadas"},
                                                           {"coletar:odre", "Odres cheios"}};
  return names;
}

// The handlers capture this, so the director has to stay alive and at the same address for as long
// as they can be called. The stage numbers used here must agree with those in _caravan_mode,
// _refresh_povo_its and _update_targets.
AbraaoDirector::AbraaoDirector(std::string name) : CaravanDirector(std::move(name)) {
  on_event("interact:terraco", [this] { _play(_change_time(7.0, "Na manhã seguinte, em Harã...")); });
  // The init-capture copies the key into the lambda, since a structured binding cannot be captured
  // by name in C++17, and the handler then owns its own string.
  for (const auto& [ev, label] : ITEM_NAMES()) on_event(ev, [this, ev = ev] { _collect_fx(ev); });
  on_event("reunir:rebanho", [this] {
    if (const vec3* pen = loc->nodes.get<vec3>("pen_hara")) _sparkle(*pen + vec3(0.0f, 1.0f, 0.0f), kWarm, 24);
    _game->notify.emit("O rebanho está reunido para a viagem.", "info");
  });
  on_event("abrigar", [this] { _shelter_people(); });
  // The waterskin is shown from the carrying flag, so this needs that flag to be set by the time
  // the event arrives.
  on_event("draw:agua", [this] {
    _refresh_hands();
    _game->notify.emit("Odre cheio: dê água a cada pessoa da caravana.", "info");
  });
  on_event("dar_agua", [this] { _give_water(); });
  on_event("resgatar", [this] { _rescue_sheep(); });
  on_event("interact:altar_local", [this] { _play(_build_altar_siquem()); });
  on_event("marco", [this] { _raise_markers(); });
  on_event("interact:acampar", [this] { _play(_build_camp()); });
  on_event("lavar:pes", [this] {
    if (Node3D* b = _node("bacia_vis")) {
      _grow(b);
      _sparkle(b->global_position() + vec3(0.0f, 0.4f, 0.0f), kWater, 20);
    }
  });
  on_event("escolher:bezerro", [this] { _take_calf(); });
  on_event("interact:servir", [this] { _serve_meal(); });
  on_event("limpar", [this] { _clean_well(); });

  on_stage("travessia", 1, [this] { _game->notify.emit("Tempestade de areia!", "info"); });
  on_stage("travessia", 2, [this] {
    if (NPC* m = _npc("menino")) _sparkle(m->global_position() + vec3(0.0f, 1.5f, 0.0f), kWarm, 30);
  });
  on_stage("travessia", 3, [this] {
    if (NPC* m = _npc("menino")) _sparkle(m->global_position() + vec3(0.0f, 1.0f, 0.0f), kHoly, 24);
  });
  on_stage("rebanho", 0, [this] { _refresh_lost_sheep(); });
  on_stage("alianca", 1, [this] { _play(_change_time(20.8, "A noite cai sobre Manre...")); });
  // The stars go before the change to dawn is played, so they do not hang in a brightening sky.
  on_stage("alianca", 3, [this] {
    _clear_stars();
    _play(_change_time(5.9, "Amanhece em Manre..."));
  });
  on_stage("visitantes", 0, [this] { _play(_visitors_arrive()); });

  on_completed("travessia", [this] { _altar_glow("sq_altar"); });
  on_completed("poco", [this] {
    if (Node3D* t = _node("tamargueira")) {
      _grow(t);
      _sparkle(t->global_position() + vec3(0.0f, 2.0f, 0.0f), Color(0.7f, 1.0f, 0.6f, 1.0f), 30);
    }
  });
  on_completed("rebanho", [this] { _game->notify.emit("As ovelhas voltaram ao rebanho.", "info"); });

  on_action("lo_parte", [this](const std::string&) { _play(_lo_departs()); });
  on_action("ceu_estrelado", [this](const std::string&) { _play(_starry_sky()); });
  on_action("novo_nome", [this](const std::string&) { _rename(); });
}

// Declares the names that this class uses from code rather than from place data: dialogues it
// requests, events it emits and the points it rewrites while playing.
void AbraaoDirector::content_refs(PlaceRefs& out) const {
  MissionDirector::content_refs(out);
  for (const char* d : {"altar_pronto", "manre_pronto", "conta_as_estrelas", "povo_saciado", "agua_dada",
                        "ovelha_achada", "marcos_prontos"})
    out.dialogues.push_back(d);
  for (const char* e : {"built:altar", "built:acampamento"}) out.emits.push_back(e);
  // The people's point as the crossing rewrites it.
  out.points.push_back(PlacePoint{"povo_0", "stage:travessia:1&!flag:abrigado_0", "abrigar", {"flag:abrigado_0"}, ""});
  // Condition, event and flag repeat by hand what _refresh_povo_its writes for person 0, here and
  // in the entry above. A change to those strings has to be made in both places.
  out.points.push_back(PlacePoint{"povo_0", "stage:travessia:4&flag:carregando_agua&!flag:bebeu_0", "dar_agua",
                                  {"flag:bebeu_0"}, ""});
}

void AbraaoDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  MissionDirector::setup(w, l, p, s, v);
  // Null when the locations are of another type, so users of al must allow for that.
  al = dynamic_cast<AbraaoPlaces*>(l);
  _build_sand();
}

void AbraaoDirector::attach_hand_items() {
  MissionDirector::attach_hand_items();
  // The check keeps a second call from hanging another waterskin on the hand.
  if (!_odre) _odre = _hand_item("OdreSlot", AbraaoProps::waterskin(), 1.0f, vec3(0.0f, -0.3f, 0.05f));
}

// ------------------------------------------------------------------ apply state

void AbraaoDirector::apply_state() {
  // Order matters below: the old scene's tweens and stars are stopped and cleared first, the
  // refreshers then rebuild from flags and stages, and the targets come last because they read the
  // positions just set.
  _open_apply_state();
  // A shrink or reveal of the old state must not finish on top of the rebuilt one.
  _stop_tweens();
  _clear_stars();
  _mode.clear();
  _refresh_hara();
  // Once he has left, Ló is placed here; _caravan_skip then keeps _refresh_caravan from claiming
  // him for the caravan again.
  _refresh_lo();
  _refresh_povo_its();
  _refresh_caravan(false);
  _refresh_lost_sheep();
  _refresh_altar("sq_altar", _game && _game->is_done("travessia"));
  _refresh_marcos();
  _refresh_manre();
  _refresh_visitors();
  _refresh_berseba();
  _refresh_names();
  _refresh_hands();
  _refresh_storm(false);
  // The starry stage has to show its sky at once when it is restored, as the action that plays the
  // scene does not run again here.
  if (_active_at("alianca", 2)) _show_stars();
  _update_targets();
}

// ------------------------------------------------------------------ the caravan

std::vector<std::string> AbraaoDirector::_caravan_members() const {
  return {AbraaoPlaces::CARAVAN.begin(), AbraaoPlaces::CARAVAN.end()};
}

// The earliest unfinished mission decides, tested in story order: partida, travessia, lo. The gaps
// between missions count as following the hero, and once lo is done the answer stays "manre". For
// example, travessia at stage 4 gives "oasis", while its stages 0, 3 and 5 give FOLLOW.
std::string AbraaoDirector::_caravan_mode() const {
  Game* g = _game;
  if (!g || !g->is_done("partida")) return "hara";
  if (g->is_active("travessia")) {
    switch (g->stage_of("travessia")) {
      case 1: return "tempestade";
      case 2: return "abrigo";
      case 4: return "oasis";
      case 6: return "siquem";
      default: return FOLLOW;
    }
  }
  if (!g->is_done("travessia")) return FOLLOW;
  if (g->is_active("lo")) {
    const int s = g->stage_of("lo");
    // Stage 0 is still the walk there and from stage 5 on the caravan moves again, so just stages
    // 1 to 4 hold it at betel.
    return s >= 1 && s <= 4 ? "betel" : FOLLOW;
  }
  if (!g->is_done("lo")) return FOLLOW;
  return "manre";
}

// The boy is away from the others in the storm and the shelter stage; _caravan_skip uses this to
// hold him at his own point.
bool AbraaoDirector::_menino_lost() const { return _active_at("travessia", 1) || _active_at("travessia", 2); }

// Works out where a member stands, which way it faces and what it does in a given mode. idx is the
// member's place in the caravan and picks from the point lists; key picks from the named home
// maps. A branch that finds no point falls through to the place beside the hero.
CaravanSpot AbraaoDirector::_spot(const std::string& mode, const std::string& key, int idx) const {
  const bool servant = key.rfind("povo_", 0) == 0;
  // The digits start after the five letters of "povo_", so "povo_2" gives 2. Others get -1, which
  // is used as an index nowhere because those paths test servant first.
  const int i = servant ? std::atoi(key.c_str() + 5) : -1;
  auto pick = [&](const char* list) -> std::optional<vec3> {
    const std::vector<vec3> pts = _points(list);
    if (pts.empty()) return std::nullopt;
    // Wraps round when there are more members than points: index 7 in a list of 5 shares point 2.
    // The empty test above keeps the modulo from dividing by zero.
    return pts[std::size_t(idx) % pts.size()];
  };
  // Yaw 0 looks along +z, hence x before z in atan2: a target straight along +x gives a quarter
  // turn, PI/2.
  auto facing = [](const vec3& from, const vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); };
  auto homes = [&](const char* list, bool wander) -> std::optional<CaravanSpot> {
    const auto* m = loc->nodes.get<std::map<std::string, NpcSpot>>(list);
    if (!m || !m->count(key)) return std::nullopt;
    const NpcSpot& s = m->at(key);
    return CaravanSpot{s.pos, s.yaw, wander ? "wander" : "idle", "Idle"};
  };
  if (mode == "hara") {
    if (auto s = homes("homes_hara", servant || key == "menino")) return *s;
  } else if (mode == "manre") {
    if (auto s = homes("manre_spots", key == "menino")) return *s;
  } else if (mode == "tempestade" || mode == "abrigo") {
    const std::vector<vec3> seats = _points("abrigo_spots");
    const CaravanSpot sit{vec3(0.0f), float(PI) / 2.0f, "sit", "Sit_Floor_Idle"};
    // In the storm a servant without the shelter flag stays scattered in the open; with the flag,
    // or in the later "abrigo" mode, the seat branch applies. The heading is drawn at random, so
    // it may differ on each call.
    if (servant && mode == "tempestade" && !_game->has_flag("abrigado_" + std::to_string(i))) {
      const std::vector<vec3> out = _points("povo_espalhado");
      if (i < int(out.size()))
        return {out[std::size_t(i)], float(_caravan_rng.randf_range(0.0, TAU)), "idle", "Blocking"};
    } else {
      // Seats 0 to 2 belong to the family and those from 3 on to the servants, so povo_1 sits on
      // seat 4. Family members with an index above 2 share seat 2. _shelter_people uses the same 3
      // + i, and the two must agree.
      const std::size_t seat = servant ? std::size_t(3 + i) : std::size_t(std::min(idx, 2));
      if (seat < seats.size()) {
        CaravanSpot s = sit;
        s.pos = seats[seat];
        return s;
      }
    }
  } else if (mode == "oasis") {
    if (auto p = pick("oasis_spots")) {
      const Node3D* f = _node("fonte");
      const float yaw = f ? facing(*p, f->global_position()) : 0.0f;
      return servant ? CaravanSpot{*p, yaw, "sit", "Sit_Floor_Idle"} : CaravanSpot{*p, yaw, "idle", "Idle"};
    }
  } else if (mode == "siquem") {
    if (auto p = pick("siquem_spots")) {
      const Node3D* root = _node("sq_altar_root");
      return {*p, root ? facing(*p, root->global_position()) : 0.0f, "idle", "Idle"};
    }
  } else if (mode == "betel") {
    if (auto p = pick("betel_spots")) {
      float yaw = 0.0f;
      // The place stores a ground-plane pair, so pos.y is passed as the z coordinate. Without a
      // world or that place, the yaw stays 0.
      if (world)
        if (const PlaceDef* pl = world->places.find("betel")) yaw = facing(*p, world->ground(pl->pos.x, pl->pos.y));
      return {*p, yaw, "idle", "Idle"};
    }
  }
  // A mode (or a list) the table does not know: beside the hero.
  const Node3D* h = hero();
  return {h ? h->global_position() : vec3(0.0f), 0.0f, "idle", "Idle"};
}

// Returning true marks a member that must not get a caravan place: Ló after he has left, who is
// set by _refresh_lo, and the boy while he is lost, who is put at his own point right here.
bool AbraaoDirector::_caravan_skip(const std::string& key, NPC* n) {
  if (key == "lo" && _game->has_flag("lo_partiu")) return true;
  if (key == "menino" && _menino_lost()) {
    const vec3* at = loc->nodes.get<vec3>("menino_perdido");
    // A leftover walk target would carry him off from the spot where the hero has to find him.
    n->has_move_target = false;
    n->set_mode("sit", "Sit_Floor_Idle");
    if (at) {
      n->home = *at;
      n->place(*at + vec3(0.0f, 0.1f, 0.0f), 0.0f);
    }
    return true;
  }
  return false;
}

// The order of this list counts, as _herd_slot and _herd_point take an index into it. Ló's animals
// drop out once he has left, which moves the rescued strays behind them up to lower indexes.
std::vector<Animal*> AbraaoDirector::_herd_members() const {
  std::vector<Animal*> out = group_nodes<Animal>(loc, "abrao_herd");
  if (!_game->has_flag("lo_partiu"))
    for (Animal* a : group_nodes<Animal>(loc, "lo_herd")) out.push_back(a);
  for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "perdidas"))
    if (_game->has_flag("ovelha_" + std::to_string(e->index)))
      if (Animal* a = e->animal.get()) out.push_back(a);
  return out;
}

namespace {

// How far behind the leader an animal's follow slot lies (the animals' own rule).
float slot_back(int slot, const std::string& species) {
  const bool big = species == "camelo" || species == "elefante";
  // Two animals share a row, so integer division gives the row number. Slots 0 and 1 lie 2.6 m
  // back; slots 2 and 3 lie 4.8 m back for a sheep and 6.0 m for a camel.
  return 2.6f + float(slot / 2) * (big ? 3.4f : 2.2f);
}

}  // namespace

int AbraaoDirector::_herd_slot(int i, const std::vector<Animal*>& herd) const {
  // Camels step 3.4 m a row and the rest 2.2 m, so one count for all would set a camel on a
  // sheep's heels: each species takes rows of its own, in the order it first comes, each row
  // a stride clear of the last row before it.
  std::vector<std::string> order;
  for (const Animal* a : herd)
    if (a && std::find(order.begin(), order.end(), a->species) == order.end()) order.push_back(a->species);
  // Read without a bounds check, so i must be a valid index of herd; a null entry is allowed and
  // ends at the fallback below.
  const Animal* me = herd[std::size_t(i)];
  int first = HERD_SLOT;
  float last = -1.0f, stride = 0.0f;
  for (const std::string& sp : order) {
    // One row's depth for this species, taken from the rule itself so that the two cannot drift
    // apart: 3.4 or 2.2 m.
    const float step = slot_back(2, sp) - slot_back(0, sp);
    // Skips whole rows until the gap reaches the mean of both strides. If camels end at slot 5,
    // 9.4 m back, sheep need 9.4 + 2.8 = 12.2 m: slot 6 gives 9.2 and slot 8 gives 11.4, so they
    // begin at slot 10, at 13.6 m.
    if (last >= 0.0f)
      while (slot_back(first, sp) < last + 0.5f * (stride + step)) first += 2;
    // k counts the animals of this species and mine is this animal's rank among them, so a mixed
    // list still fills the rows without holes.
    int k = 0, mine = -1;
    for (int j = 0; j < int(herd.size()); ++j) {
      if (!herd[std::size_t(j)] || herd[std::size_t(j)]->species != sp) continue;
      if (j == i) mine = k;
      ++k;
    }
    if (me && me->species == sp) return first + mine;
    last = slot_back(first + k - 1, sp);
    stride = step;
    // Rounds the count up to full pairs, so that the next species does not share a half-empty row:
    // three animals use up four slots.
    first += (k + 1) / 2 * 2;
  }
  return HERD_SLOT + i;
}

// Gives animal i its waiting place in a mode. A missing point falls back to the animal's own home,
// so a must not be null. Modes without a branch, FOLLOW included, end at manre_herd.
vec3 AbraaoDirector::_herd_point(const std::string& mode, int i, Animal* a) const {
  auto point = [&](const char* key) {
    const vec3* p = loc->nodes.get<vec3>(key);
    return p ? *p : a->home;
  };
  if (mode == "hara") {
    const std::vector<vec3> homes = _points("herd_homes_hara");
    // Animals beyond the listed homes gather at the pen, as the list may be shorter than the herd.
    return i < int(homes.size()) ? homes[std::size_t(i)] : point("pen_hara");
  }
  if (mode == "tempestade" || mode == "abrigo") return point("abrigo_herd");
  if (mode == "oasis") return point("oasis_herd");
  if (mode == "siquem") return point("siquem_herd");
  if (mode == "betel") {
    const std::vector<Animal*> lo = group_nodes<Animal>(loc, "lo_herd");
    // At betel the two flocks stand apart, so membership of Ló's group decides, not the index.
    return point(std::find(lo.begin(), lo.end(), a) != lo.end() ? "betel_herd_lo" : "betel_herd_abrao");
  }
  return point("manre_herd");
}

// The same people serve two tasks, so their interaction is rewritten for the stage: sheltering at
// 1, watering at 4, and otherwise a condition of "never". The per-person flag is both the effect
// and the negated condition, which closes the point after one use.
void AbraaoDirector::_refresh_povo_its() {
  for (int i = 0; i < AbraaoPlaces::POVO; ++i) {
    const std::string n = std::to_string(i);
    auto* it = _node<Interactable>("povo_" + n);
    if (!it) continue;
    // Emptied first, so that a flag from the earlier task cannot be set by the later one.
    it->fx.clear();
    if (_active_at("travessia", 1)) {
      it->prompt = "Levar para o abrigo das rochas";
      it->condition = "stage:travessia:1&!flag:abrigado_" + n;
      it->event = "abrigar";
      it->fx = {"flag:abrigado_" + n};
      it->anim = "Interact";
    } else if (_active_at("travessia", 4)) {
      it->prompt = "Dar água";
      it->condition = "stage:travessia:4&flag:carregando_agua&!flag:bebeu_" + n;
      it->event = "dar_agua";
      it->fx = {"flag:bebeu_" + n};
      it->anim = "Interact";
    } else {
      it->prompt = "";
      it->condition = "never";
    }
  }
}

// ------------------------------------------------------------------ refreshers

void AbraaoDirector::_refresh_hara() {
  Game* g = _game;
  if (!g || !loc) return;
  // After the departure nothing is left to collect, so pickups are hidden even if their flag was
  // never set.
  const bool left = g->is_done("partida");
  for (const PickupEntry* e : entries<PickupEntry>(loc, "tenda")) {
    const bool taken = g->has_flag(e->flag);
    _pickup_visible(*e, taken || left);
    auto b = e->extra.find("bundle");
    if (b == e->extra.end()) continue;
    if (const auto* w = std::any_cast<Weak<MeshInstance3D>>(&b->second))
      if (MeshInstance3D* m = w->get()) {
        // The packed bundle stands in for a taken tent and is shown just between the taking and
        // the departure.
        m->set_visible(taken && !left);
        // Back to full size, since a tween stopped half way can leave the mesh at some other
        // scale. The other refreshers reset the scale for the same reason.
        m->set_scale(vec3(1.0f));
      }
  }
  for (const PickupEntry* e : entries<PickupEntry>(loc, "odre")) _pickup_visible(*e, g->has_flag(e->flag) || left);
}

void AbraaoDirector::_refresh_lo() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool gone = g->has_flag("lo_partiu");
  // Ló's own tents appear once he has gone; until then the method merely puts his shepherd back at
  // his first place.
  for (Node3D* t : group_nodes(loc, "lo_tents")) t->set_visible(gone);
  NPC* shepherd = _npc("pastor_lo");
  if (!gone) {
    if (const vec3* home = loc->nodes.get<vec3>("pastor_lo_home"); home && shepherd) {
      shepherd->has_move_target = false;
      shepherd->home = *home;
      shepherd->place(*home + vec3(0.0f, 0.1f, 0.0f), float(PI) / 2.0f);
    }
    return;
  }
  if (NPC* lo = _npc("lo"); lo && loc->nodes.get<vec3>("lo_camp")) {
    const vec3 at = *loc->nodes.get<vec3>("lo_camp");
    lo->has_move_target = false;
    lo->set_mode("idle", "Idle");
    lo->home = at;
    lo->place(at + vec3(0.0f, 0.1f, 0.0f), 0.0f);
  }
  if (const vec3* at = loc->nodes.get<vec3>("lo_pastor_camp"); at && shepherd) {
    shepherd->has_move_target = false;
    shepherd->home = *at;
    shepherd->place(*at + vec3(0.0f, 0.1f, 0.0f), 0.0f);
  }
  const vec3* herd = loc->nodes.get<vec3>("lo_herd_camp");
  int n = 0;
  for (Animal* a : group_nodes<Animal>(loc, "lo_herd")) {
    // Follow target, path and its end callback are all dropped, so that no old errand pulls the
    // animal away from the camp or fires later.
    a->follow.reset();
    a->path.clear();
    a->on_path_done = nullptr;
    if (herd) {
      // Lays the flock out three to a row, 2.2 m apart. Animal 4 stands one step along x and one
      // along z, at (2.2, 2.2) from the camp point, and is then set on the ground.
      const vec3 p = _ground_at(*herd + vec3(2.2f * float(n % 3), 0.0f, 2.2f * float(n / 3)));
      a->home = p;
      a->_to = p;
      a->set_global_position(p);
    }
    ++n;
  }
}

void AbraaoDirector::_refresh_lost_sheep() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool started = g->stage_of("rebanho") >= 0;
  for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "perdidas")) {
    Animal* a = e->animal.get();
    if (!a) continue;
    _set_animal_active(a, started);
    const bool rescued = g->has_flag("ovelha_" + std::to_string(e->index));
    if (Interactable* it = e->it.get()) it->set_visible(started && !rescued);
    // Sheep not yet found go back to their start, whatever they were doing. Rescued ones are left
    // alone, because they belong to _herd_members and are placed with the herd.
    if (!rescued) {
      a->follow.reset();
      a->path.clear();
      a->home = e->home;
      a->_to = e->home;
      a->set_global_position(e->home);
    }
  }
}

void AbraaoDirector::_refresh_marcos() {
  Game* g = _game;
  if (!g || !loc) return;
  // From stage 5 on, or with the mission done, all stones stand regardless of the single flags.
  const bool all = g->is_done("lo") || (g->is_active("lo") && g->stage_of("lo") >= 5);
  for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "marcos")) {
    const bool up = all || g->has_flag("marco_" + std::to_string(e->index));
    if (MeshInstance3D* s = e->stones.get()) {
      s->set_visible(up);
      s->set_scale(vec3(1.0f));
    }
    if (MeshInstance3D* r = e->ring.get()) r->set_visible(!up);
  }
}

void AbraaoDirector::_refresh_manre() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool built = g->is_done("lo");
  for (const CampTentEntry* e : entries<CampTentEntry>(loc, "tendas_manre")) {
    if (MeshInstance3D* m = e->mesh.get()) {
      m->set_visible(built);
      m->set_scale(vec3(1.0f));
    }
    // The collider follows the mesh, so a tent that is not built yet does not block the way.
    e->col.set_enabled(built);
  }
  for (Node3D* n : group_nodes(loc, "fogo_manre")) n->set_visible(built);
  if (Node3D* st = _node("manre_estacas")) st->set_visible(!built);
  _refresh_altar("mn_altar", built);
}

void AbraaoDirector::_refresh_visitors() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool started = g->stage_of("visitantes") >= 0;
  // The stage is tested as well as completion, because the visitors are already seated from stage
  // 3, before the mission ends.
  const bool served = g->is_done("visitantes") || g->stage_of("visitantes") >= 3;
  const std::vector<vec3> spots = _points("visitante_spots");
  int i = 0;
  for (NPC* v : group_nodes<NPC>(loc, "visitantes")) {
    _set_npc_active(v, started);
    v->has_move_target = false;
    // A visitor without a listed spot keeps its position but still gets the mode set below.
    if (i < int(spots.size())) {
      v->home = spots[std::size_t(i)];
      v->place(spots[std::size_t(i)] + vec3(0.0f, 0.1f, 0.0f), 0.0f);
    }
    if (served) {
      v->set_mode("sit", "Sit_Floor_Idle");
    } else {
      v->set_mode("idle", "Idle");
    }
    ++i;
  }
  if (Node3D* meal = _node("refeicao")) {
    meal->set_visible(served);
    meal->set_scale(vec3(1.0f));
  }
  if (Node3D* basin = _node("bacia_vis")) {
    basin->set_visible(g->has_flag("pes_lavados") || g->is_done("visitantes"));
    basin->set_scale(vec3(1.0f));
  }
  if (auto* calf = _node<Animal>("bezerro_animal")) _set_animal_active(calf, !g->has_flag("bezerro_escolhido"));
}

void AbraaoDirector::_refresh_berseba() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool done = g->is_done("poco");
  for (const SandPileEntry* e : entries<SandPileEntry>(loc, "areia")) {
    // Completion hides the sand even where a pile's flag is missing; the interaction point follows
    // the pile, so nothing unseen can be used.
    const bool shown = !done && !g->has_flag("areia_" + std::to_string(e->index));
    if (Node3D* n = e->node.get()) {
      n->set_visible(shown);
      n->set_scale(vec3(1.0f));
    }
    if (Interactable* it = e->it.get()) it->set_visible(shown);
  }
  if (Node3D* t = _node("tamargueira")) {
    t->set_visible(done);
    t->set_scale(vec3(1.0f));
  }
}

void AbraaoDirector::_refresh_names() {
  NPC* sara = _npc("sara");
  if (!sara || !_game) return;
  sara->display_name = _game->has_flag("novo_nome") ? "Sara" : "Sarai";
  // The floating label holds its own text and would go on showing the old name without this.
  if (sara->label) sara->label->set_text(sara->display_name);
}

void AbraaoDirector::_refresh_hands() {
  if (_bucket) _bucket->set_visible(false);
  if (_odre) _odre->set_visible(_game && _game->has_flag("carregando_agua"));
}

// ------------------------------------------------------------------ events

void AbraaoDirector::_on_event(const std::string& ev) {
  MissionDirector::_on_event(ev);
  // Comes after the base handling, so the targets reflect what the event changed.
  _update_targets();
}

void AbraaoDirector::_collect_fx(const std::string& ev) {
  Game* g = _game;
  const char* group = group_of(ev);
  if (!g || !loc || !group) return;
  const bool tent = std::string(group) == "tenda";
  for (const PickupEntry* e : entries<PickupEntry>(loc, group)) {
    Node3D* node = e->node.get();
    // The event does not say which pickup was used. The one to animate is recognised by its flag
    // being set while its node is still visible.
    if (!node || !node->is_visible() || !g->has_flag(e->flag)) continue;
    if (Node* it = e->it.get()) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.8f, 0.0f), kTake, 20);
    // Stays empty for the waterskins, and the callback below then does nothing.
    Weak<MeshInstance3D> bundle;
    if (auto b = e->extra.find("bundle"); tent && b != e->extra.end())
      if (const auto* wb = std::any_cast<Weak<MeshInstance3D>>(&b->second)) bundle = *wb;
    // The callback runs after the shrink has finished, when the director or the bundle may be
    // gone, hence weak references that are tested there. The bundle grows only then, so the
    // standing and the packed tent do not overlap.
    Weak<AbraaoDirector> self(this);
    _shrink_away(node, 0.3, 0.35, [self, bundle] {
      AbraaoDirector* d = self.get();
      MeshInstance3D* m = bundle.get();
      if (d && m) d->_grow(m);
    });
  }
  _pickup_notice("partida", ev, ITEM_NAMES().at(ev));
}

void AbraaoDirector::_shelter_people() {
  const std::vector<vec3> seats = _points("abrigo_spots");
  const int count = _count_flags("abrigado_%d", AbraaoPlaces::POVO);
  for (int i = 0; i < AbraaoPlaces::POVO; ++i) {
    const std::string n = std::to_string(i);
    // The flag tells who has been sheltered, and _sent who has already been dispatched. Without
    // the second test each new event would send the earlier people off again.
    if (!_game->has_flag("abrigado_" + n) || _sent.count("abrigo_" + n)) continue;
    _sent.insert("abrigo_" + n);
    NPC* p = _npc("povo_" + n);
    if (!p) continue;
    _sparkle(p->global_position() + vec3(0.0f, 1.2f, 0.0f), kWarm, 16);
    if (std::size_t(3 + i) < seats.size())
      _send_to_spot(p, CaravanSpot{seats[std::size_t(3 + i)], float(PI) / 2.0f, "sit", "Sit_Floor_Idle"}, true);
  }
  _game->notify.emit(strf("Pessoas no abrigo: %d/%d", count, AbraaoPlaces::POVO), "info");
}

void AbraaoDirector::_give_water() {
  _give_water_to(_numbered_npcs("povo_", AbraaoPlaces::POVO), AbraaoPlaces::POVO, "Deu água a %d/%d pessoas",
                 "povo_saciado");
}

void AbraaoDirector::_rescue_sheep() {
  int count = 0;
  Node3D* h = hero();
  for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "perdidas")) {
    const std::string n = std::to_string(e->index);
    if (!_game->has_flag("ovelha_" + n)) continue;
    // Counted before the _sent test, so the notice gives the total found and not just the sheep
    // handled by this event.
    ++count;
    if (_sent.count("ovelha_" + n)) continue;
    _sent.insert("ovelha_" + n);
    if (Interactable* it = e->it.get()) it->set_visible(false);
    if (Animal* a = e->animal.get()) {
      a->path.clear();
      a->follow.reset(h);
      // A first slot of its own per sheep, 4 to 6 for indexes 0 to 2; while the caravan follows,
      // the herd refresh below assigns it anew.
      a->follow_slot = 4 + e->index;
      _sparkle(a->global_position() + vec3(0.0f, 0.8f, 0.0f), kHoly, 20);
    }
  }
  // Found while the caravan follows, it takes its place among the flock rather than a slot that
  // lands on the people's heels.
  if (_mode == FOLLOW) _refresh_herds(_mode);
  if (count == 1) _game->request_dialogue("ovelha_achada", nullptr);
  _game->notify.emit(strf("Ovelhas encontradas: %d/3", count), "info");
}

void AbraaoDirector::_raise_markers() {
  int count = 0;
  for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "marcos")) {
    if (!_game->has_flag("marco_" + std::to_string(e->index))) continue;
    ++count;
    MeshInstance3D* s = e->stones.get();
    // A stone that is already visible was raised by an earlier event. It still counts for the
    // total, but must not grow and sparkle again.
    if (!s || s->is_visible()) continue;
    if (MeshInstance3D* r = e->ring.get()) r->hide();
    s->show();
    _grow(s, 1.2f);
    _sparkle(s->global_position() + vec3(0.0f, 1.0f, 0.0f), kTake, 30);
  }
  _game->notify.emit(strf("Marcos de pedra: %d/3", count), "info");
  // Counts the flags rather than the stones raised now, so the closing dialogue comes with the
  // third marker in whatever order they are built.
  if (count >= 3) _game->request_dialogue("marcos_prontos", nullptr);
}

void AbraaoDirector::_clean_well() {
  int count = 0;
  for (const SandPileEntry* e : entries<SandPileEntry>(loc, "areia")) {
    if (!_game->has_flag("areia_" + std::to_string(e->index))) continue;
    // Earlier piles count too, so the notice shows the running total although just the new pile is
    // animated.
    ++count;
    Node3D* n = e->node.get();
    if (!n || !n->is_visible()) continue;
    // Already going: its point is hidden at the first event.
    if (Interactable* it = e->it.get()) {
      if (!it->is_visible()) continue;
      it->set_visible(false);
    }
    _sparkle(n->global_position() + vec3(0.0f, 0.5f, 0.0f), Color(0.95f, 0.85f, 0.6f, 1.0f), 20);
    _shrink_away(n, 0.3, 0.4);
  }
  _game->notify.emit(strf("Areia retirada: %d/3", count), "info");
}

void AbraaoDirector::_take_calf() {
  auto* calf = _node<Animal>("bezerro_animal");
  if (!calf) return;
  _sparkle(calf->global_position() + vec3(0.0f, 0.8f, 0.0f), kWarm, 16);
  // Remembers the scene number, so that a delayed call from before a scene change does not hide
  // the calf in the new one.
  const int s = _scene;
  Weak<AbraaoDirector> self(this);
  Weak<Animal> w(calf);
  // The wait shrinks as time runs faster: 1.2 s becomes 0.6 s at a multiplier of 2. Zero or a
  // negative value counts as 1, which avoids dividing by zero.
  _one_shot(1.2 / (time_mult > 0.0 ? time_mult : 1.0), [self, w, s] {
    AbraaoDirector* d = self.get();
    if (d && d->_scene == s)
      if (Animal* a = w.get()) d->_set_animal_active(a, false);
  });
}

void AbraaoDirector::_serve_meal() {
  if (Node3D* meal = _node("refeicao")) {
    _grow(meal);
    _sparkle(meal->global_position() + vec3(0.0f, 0.6f, 0.0f), Color(1.0f, 0.9f, 0.55f, 1.0f), 30);
  }
  for (NPC* v : group_nodes<NPC>(loc, "visitantes")) {
    v->has_move_target = false;
    v->set_mode("sit", "Sit_Floor_Idle");
    // Both the stored yaw and the model's present yaw are set, so the guests face the same way now
    // as when they are next turned to their home heading.
    v->home_yaw = 0.0f;
    if (v->model) v->model->set_yaw(0.0f);
  }
}

// ------------------------------------------------------------------ stages and completions

void AbraaoDirector::_on_stage(const std::string& id, int stage) {
  MissionDirector::_on_stage(id, stage);
  // Prompts and places depend on the new stage, so they are rebuilt after the base has handled it;
  // targets come last because they use the refreshed state.
  _refresh_povo_its();
  _refresh_caravan(true);
  _refresh_storm();
  _refresh_hands();
  _update_targets();
}

void AbraaoDirector::_on_completed(const std::string& id) {
  MissionDirector::_on_completed(id);
  _refresh_caravan(true);
  _refresh_storm();
  _update_targets();
}

// ------------------------------------------------------------------ targets

void AbraaoDirector::_update_targets() {
  Game* g = _game;
  Node3D* h = hero();
  if (!g || !loc || !h) return;
  // When nothing near is found the target is not touched, so an empty list leaves the last
  // position in place.
  auto set_nearest = [&](const char* key, const std::vector<Node3D*>& list) {
    if (Node3D* n = _nearest(list)) _set_target(key, n->global_position());
  };
  if (_active_at("partida", 1)) {
    for (const char* k : {"sara", "lo", "eliezer"})
      if (!g->has_flag(std::string("falou_") + k)) {
        if (NPC* n = _npc(k)) _set_target("familia", n->global_position());
        // Leaves the loop at the first person not yet spoken to, present or not, which keeps the
        // fixed order of the conversations.
        break;
      }
  }
  if (_active_at("partida", 2)) {
    // The preparations may be done in whatever order, so the open ones share one list and the
    // nearest of them becomes the target.
    std::vector<Node3D*> open;
    if (g->task_needed("partida", "coletar:tenda")) open = _open_pickups("tenda");
    if (g->task_needed("partida", "coletar:odre"))
      for (Node3D* n : _open_pickups("odre")) open.push_back(n);
    if (g->task_needed("partida", "reunir:rebanho"))
      if (Node3D* r = _node("rebanho")) open.push_back(r);
    set_nearest("preparar", open);
  }
  if (_active_at("travessia", 1)) {
    std::vector<Node3D*> out;
    for (int i = 0; i < AbraaoPlaces::POVO; ++i)
      if (!g->has_flag("abrigado_" + std::to_string(i)))
        if (NPC* p = _npc("povo_" + std::to_string(i))) out.push_back(p);
    if (out.empty()) {
      // With everyone sent to shelter, the marker moves to the shelter itself. SHELTER is a
      // ground-plane pair, so its y is passed as z.
      if (world) _set_target("povo", world->ground(AbraaoPlaces::SHELTER.x, AbraaoPlaces::SHELTER.y));
    } else {
      set_nearest("povo", out);
    }
  }
  if (_active_at("travessia", 4)) {
    // One target key serves both halves of the errand: the fountain while the hands are empty,
    // then the nearest person who has not drunk.
    if (g->has_flag("carregando_agua")) {
      std::vector<Node3D*> thirsty;
      for (int i = 0; i < AbraaoPlaces::POVO; ++i)
        if (!g->has_flag("bebeu_" + std::to_string(i)))
          if (NPC* p = _npc("povo_" + std::to_string(i))) thirsty.push_back(p);
      set_nearest("fonte", thirsty);
    } else if (Node3D* f = _node("fonte")) {
      _set_target("fonte", f->global_position());
    }
  }
  if (_active_at("lo", 1)) {
    // The shepherds are heard in turn, Abrão's first; the flag ouviu_pa moves the marker on to
    // Ló's.
    if (NPC* p = _npc(g->has_flag("ouviu_pa") ? "pastor_lo" : "pastor_abrao")) _set_target("pastores", p->global_position());
  }
  if (_active_at("lo", 4)) {
    std::vector<Node3D*> open;
    for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "marcos"))
      if (!g->has_flag("marco_" + std::to_string(e->index)))
        if (Interactable* it = e->it.get()) open.push_back(it);
    set_nearest("marco", open);
  }
  if (_active_at("visitantes", 1)) {
    Node3D* to = nullptr;
    // The first task still needed wins, so the marker leads through washing, Sara and the calf in
    // that order even though all may be open at once.
    if (g->task_needed("visitantes", "lavar:pes")) to = _node("bacia");
    else if (g->task_needed("visitantes", "talk:sara")) to = _npc("sara");
    else if (g->task_needed("visitantes", "escolher:bezerro")) to = _node("bezerro_animal");
    if (to) _set_target("hospitalidade", to->global_position());
  }
  if (g->is_active("rebanho")) {
    std::vector<Node3D*> open;
    for (const StraySheepEntry* e : entries<StraySheepEntry>(loc, "perdidas"))
      if (!g->has_flag("ovelha_" + std::to_string(e->index)))
        if (Animal* a = e->animal.get()) open.push_back(a);
    set_nearest("ovelha_perdida", open);
  }
  if (_active_at("poco", 0)) {
    std::vector<Node3D*> open;
    for (const SandPileEntry* e : entries<SandPileEntry>(loc, "areia"))
      if (!g->has_flag("areia_" + std::to_string(e->index)))
        if (Node3D* n = e->node.get()) open.push_back(n);
    set_nearest("poco", open);
  }
}

// ------------------------------------------------------------------ frame

void AbraaoDirector::process(double dt) {
  MissionDirector::process(dt);
  FlameSpec flame;
  flame.key = "fogo_manre";
  flame.only_visible = true;
  _flicker(flame);
  Node3D* h = hero();
  if (_sand && _sand->is_emitting() && h) {
    vec3 look(0.0f, 0.0f, 1.0f);
    if (player && player->camera) {
      const vec3 f = -player->camera->global_transform().basis[2];  // the camera looks along -z
      // Uses the view direction flattened to the ground. Looking almost straight up or down leaves
      // no usable length to normalise, so the +z default stays.
      if (glm::length(vec2(f.x, f.z)) > 1e-4f) look = glm::normalize(vec3(f.x, 0.0f, f.z));
    }
    // Keeps the emitter 6 m ahead in the view and shifted 12 m along +x and 2.5 m up. With the
    // hero at the origin looking along -z, it sits at (12, 2.5, -6).
    _sand->set_global_position(h->global_position() + 6.0f * look + vec3(12.0f, 2.5f, 0.0f));
  }
  // The stars move along with the hero, so walking never brings him nearer to them.
  if (_stars && h) _stars->set_global_position(h->global_position());
  _tick_targets(dt);
}

}  // namespace lum
