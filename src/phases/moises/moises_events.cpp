// Moses' answers to the story's events: the counted effects, the stage and completion rebuilds
// and the quest targets.
#include <algorithm>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/moises/moises_director.h"
#include "phases/moises/moises_places.h"

namespace lum {

// ------------------------------------------------------------------ events

void MoisesDirector::_on_event(const std::string& ev) {
  // Recomputed on every event, since a single filled trough or marked door changes which item is
  // nearest without moving the stage.
  MissionDirector::_on_event(ev);
  _update_targets();
}

// The flag says a trough has been filled and the still hidden water says it has not been shown
// yet, so a call animates just the new ones and can be repeated. The toast counts the flags, so it
// also appears when no water was new.
void MoisesDirector::_fill_troughs() {
  for (const TroughEntry* e : entries<TroughEntry>(loc, "cocho")) {
    MeshInstance3D* w = e->water.get();
    if (!w || w->is_visible() || !_game->has_flag("cocho_" + std::to_string(e->index))) continue;
    w->show();
    _grow(w);
    _sparkle(w->global_position() + vec3(0.0f, 0.4f, 0.0f), kWater, 20);
  }
  _toast(strf("Bebedouros cheios: %d/3", _count_flags("cocho_%d", 3)));
}

// The daughters stand a step from the troughs: while the troughs wait for water, a press there
// is meant for the water, not for another word with them.
void MoisesDirector::_daughters_give_way() {
  // True only between the shepherds' leaving and the end of this stage. In every other case the
  // loop writes false, so calling this again also takes the courtesy back.
  const bool filling = _at("sarca", 0) && _game && _game->has_flag("pastores_foram");
  for (int i = 0; i < 3; ++i)
    if (NPC* f = _npc("filha_" + std::to_string(i))) f->gives_way = filling;
}

// Runs once the flag is set and then never again while "pastores" stays in _sent.
void MoisesDirector::_shepherds_leave() {
  if (!_game->has_flag("pastores_foram") || _sent.count("pastores")) return;
  _sent.insert("pastores");
  // The flag that opens the filling is already set here, so the daughters have to be told now,
  // before the first press on a trough.
  _daughters_give_way();
  const vec3* out = loc->nodes.get<vec3>("pastores_saida");
  int i = 0;
  for (NPC* p : group_nodes<NPC>(loc, "pastores")) {
    if (out) {
      NpcMove style = NpcMove::point();
      style.home_radius_two = false;
      style.speed = 3.0f;
      // Each shepherd gets his own place, 1.6 m further along x than the one before: the first
      // goes to the exit point itself, the third 3.2 m beside it. Without an exit point they stay
      // where they are, and the toast still appears.
      _npc_to(p, _ground_at(*out + vec3(1.6f * float(i), 0.0f, 0.0f)), float(PI), "idle", "Idle", true, style);
    }
    ++i;
  }
  _toast("Os pastores foram embora. Agora encha os bebedouros.");
}

// Finds what was just taken by its state instead of being told: the pickup's flag is set, but its
// node is still visible and not held. Those sparkle and shrink away.
void MoisesDirector::_collect_fx(const std::string& group, const std::string& label, int total,
                                 const std::string& quest) {
  Game* g = _game;
  if (!g || !loc) return;
  const std::string ev = "coletar:" + group;
  for (const PickupEntry* e : entries<PickupEntry>(loc, group.c_str())) {
    Node3D* node = e->node.get();
    if (!node || !node->is_visible() || _held(node) || !g->has_flag(e->flag)) continue;
    // The interactable goes at once, because the node itself stays on screen while it shrinks.
    if (Node* it = e->it.get()) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.6f, 0.0f), kTake, 18);
    _shrink_away(node, 0.25, 0.35);
  }
  // A single item needs no running count.
  if (total <= 1) return;
  for (const TaskProgress& t : g->stage_tasks(quest)) {
    if (t.event != ev) continue;
    // One is added to the task's progress and the sum is capped at the need, while the second
    // number is the caller's total. With have 2, need 5 and total 5 the toast reads (3/5); with
    // have 5 it stays at (5/5).
    _toast(strf("+1 %s  (%d/%d)", label.c_str(), std::min(t.have + 1, t.need), total));
  }
}

void MoisesDirector::_choose_lamb() {
  auto* lamb = _node<Animal>("cordeiro_animal");
  if (!lamb) return;
  _sparkle(lamb->global_position() + vec3(0.0f, 0.8f, 0.0f), Color(1.0f, 0.95f, 0.8f, 1.0f), 20);
  // The lamb is kept in _holding while its sparkle plays, and is switched off when the timer below
  // fires.
  _holding.insert(lamb);
  const int s = _scene;
  // The director or the lamb may be gone when the timer fires, so both are reached through weak
  // references.
  Weak<MoisesDirector> self(this);
  Weak<Animal> w(lamb);
  // Used only as a key for the erase and never dereferenced, so the hold can be lifted even after
  // the animal itself is gone.
  const Node* key = lamb;
  // One second at normal speed, half a second with time_mult 2. A zero or negative multiplier
  // counts as 1, which avoids dividing by zero.
  _one_shot(1.0 / (time_mult > 0.0 ? time_mult : 1.0), [self, w, s, key] {
    MoisesDirector* d = self.get();
    if (!d || d->_scene != s) return;
    d->_holding.erase(key);
    if (Animal* a = w.get()) d->_set_animal_active(a, false);
  });
}

// Works like the troughs: flag set and mark still hidden means newly marked. The door's
// interactable is hidden along with it, while the toast counts all four flags.
void MoisesDirector::_mark_doors() {
  for (const DoorMarkEntry* e : entries<DoorMarkEntry>(loc, "portas")) {
    MeshInstance3D* m = e->mark.get();
    if (!m || m->is_visible() || !_game->has_flag("porta_" + std::to_string(e->index))) continue;
    m->show();
    _grow(m);
    if (Interactable* it = e->it.get()) it->set_visible(false);
    _sparkle(m->global_position() + vec3(0.0f, 1.6f, 0.0f), Color(1.0f, 0.5f, 0.4f, 1.0f), 18);
  }
  _toast(strf("Portas marcadas: %d/4", _count_flags("porta_%d", 4)));
}

void MoisesDirector::_calm_people() {
  const std::vector<vec3> shore = _points("praia_spots");
  for (int i = 0; i < MoisesPlaces::POVO; ++i) {
    const std::string n = std::to_string(i);
    if (!_newly_set("calmo_" + n, "calmo_" + n)) continue;
    NPC* p = _npc("povo_" + n);
    if (!p) continue;
    _sparkle(p->global_position() + vec3(0.0f, 1.2f, 0.0f), kHoly, 16);
    // Spots are dealt out from the fourth on and wrap round: with 6 spots, person 4 gets (3 + 4) %
    // 6 = 1. If there are more people than spots, some share one. The empty check also guards the
    // modulo against a zero size.
    if (!shore.empty())
      _send_to_spot(p, CaravanSpot{shore[std::size_t(3 + i) % shore.size()], float(PI) / 2.0f, "idle", "Idle"}, true);
  }
  _toast(strf("Pessoas encorajadas: %d/%d", _count_flags("calmo_%d", MoisesPlaces::POVO), MoisesPlaces::POVO));
}

void MoisesDirector::_set_markers() {
  for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "limites")) {
    MeshInstance3D* s = e->stones.get();
    if (!s || s->is_visible() || !_game->has_flag("limite_" + std::to_string(e->index))) continue;
    // The ring gives way to the stones, which stay hidden until their flag is set.
    if (MeshInstance3D* r = e->ring.get()) r->hide();
    s->show();
    _grow(s, 1.2f);
    _sparkle(s->global_position() + vec3(0.0f, 1.0f, 0.0f), kTake, 24);
  }
  const int count = _count_flags("limite_%d", 3);
  _toast(strf("Marcos do limite: %d/3", count));
  // Decided by the flags and not by what this call has shown, so the dialogue is requested even if
  // all the stones were already standing.
  if (count >= 3) _game->request_dialogue("limites_prontos", nullptr);
}

void MoisesDirector::_give_offerings() {
  // The first offering brings up the pile; later calls find it visible and leave it alone.
  if (Node3D* pile = _node("ofertas"); pile && !pile->is_visible()) {
    pile->show();
    _grow(pile);
  }
  _thank_each(_numbered_npcs("povo_", MoisesPlaces::POVO), "ofertou_", "oferta_",
              {"Interact", "Idle", 1.2f, Color(1.0f, 0.85f, 0.4f, 1.0f), 20});
  const int count = _count_flags("ofertou_%d", MoisesPlaces::POVO);
  _toast(strf("Ofertas recebidas: %d/%d", count, MoisesPlaces::POVO));
  // As with the boundary stones, the flag count decides, here against the whole number of people.
  if (count >= MoisesPlaces::POVO) _game->request_dialogue("ofertas_prontas", nullptr);
}

void MoisesDirector::_name_helpers() {
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    if (!_newly_set("nomeado_" + n, "nomeado_" + n)) continue;
    // The naming prompt is hidden even when the elder himself cannot be found; only the sparkle
    // needs him.
    if (Node3D* it = _node("nomear_" + n)) it->set_visible(false);
    if (NPC* e = _npc("anciao_" + n)) _sparkle(e->global_position() + vec3(0.0f, 1.4f, 0.0f), kHoly, 20);
  }
  _toast(strf("Ajudantes escolhidos: %d/3", _count_flags("nomeado_%d", 3)));
}

// ------------------------------------------------------------------ stages and completions

void MoisesDirector::_on_stage(const std::string& id, int stage) {
  _inside.clear();
  MissionDirector::_on_stage(id, stage);
  // The regions, the people and the caravan are rebuilt before the targets, because a target
  // copies the position its node has at that moment.
  _refresh_madia();
  _refresh_egito();
  _refresh_deserto();
  _refresh_sinai();
  _refresh_people();
  _refresh_povo_its();
  _refresh_caravan(true);
  _refresh_hands();
  _refresh_storm();
  _update_targets();
}

void MoisesDirector::_on_completed(const std::string& id) {
  // Shorter than the stage rebuild: completion does not itself call _refresh_egito or
  // _refresh_povo_its. The targets still come last.
  MissionDirector::_on_completed(id);
  _refresh_madia();
  _refresh_deserto();
  _refresh_sinai();
  _refresh_people();
  _refresh_caravan(true);
  _refresh_hands();
  _refresh_storm();
  _update_targets();
}

// ------------------------------------------------------------------ targets

void MoisesDirector::_update_targets() {
  Game* g = _game;
  if (!g || !loc || !hero()) return;
  // The diamond floats 1.7 m over a point target but 2.55 m over a person; a point set on a
  // shepherd, an elder or one of the people is lifted by the difference, or it sits in his head.
  auto set_nearest = [&](const char* key, const std::vector<Node3D*>& list) {
    // If no node is found the key is left untouched. A person standing at height 2.0 gets a target
    // at 2.85; a trough's or a stone's interactable keeps its own height.
    if (Node3D* n = _nearest(list))
      _set_target(key, n->global_position() + vec3(0.0f, dynamic_cast<NPC*>(n) ? 0.85f : 0.0f, 0.0f));
  };
  // The argument is a flag prefix completed with the person's number, so "calmo_" gives those not
  // yet encouraged and "ofertou_" those who have not given.
  auto open_people = [&](const char* flag) {
    std::vector<Node3D*> out;
    for (int i = 0; i < MoisesPlaces::POVO; ++i)
      if (!g->has_flag(flag + std::to_string(i)))
        if (NPC* p = _npc("povo_" + std::to_string(i))) out.push_back(p);
    return out;
  };
  auto open_elders = [&](const char* flag) {
    std::vector<Node3D*> out;
    for (int i = 0; i < 3; ++i)
      if (!g->has_flag(flag + std::to_string(i)))
        if (NPC* p = _npc("anciao_" + std::to_string(i))) out.push_back(p);
    return out;
  };
  if (_at("sarca", 0)) {
    std::vector<Node3D*> open;
    // The same key serves both halves of the stage: first one shepherd stands for the whole group,
    // then the nearest trough still without its flag takes over.
    if (!g->has_flag("pastores_foram")) {
      const std::vector<NPC*> rough = group_nodes<NPC>(loc, "pastores");
      if (!rough.empty()) open.push_back(rough.front());
    } else {
      for (const TroughEntry* e : entries<TroughEntry>(loc, "cocho"))
        if (!g->has_flag("cocho_" + std::to_string(e->index)))
          if (Interactable* it = e->it.get()) open.push_back(it);
    }
    set_nearest("poco_madia", open);
  }
  if (_at("farao", 0)) set_nearest("anciaos", open_elders("falou_anciao_"));
  if (_at("jetro", 1)) set_nearest("anciaos", open_elders("nomeado_"));
  if (_at("farao", 3)) set_nearest("palha", _open_pickups("palha"));
  if (_at("pascoa", 1)) {
    std::vector<Node3D*> open;
    // Doors and herbs belong to one stage and share one target, so the nearest of either wins. A
    // finished task drops out of the list, leaving the target to the other.
    if (g->task_needed("pascoa", "marcar:porta"))
      for (const DoorMarkEntry* e : entries<DoorMarkEntry>(loc, "portas"))
        if (!g->has_flag("porta_" + std::to_string(e->index)))
          if (Interactable* it = e->it.get()) open.push_back(it);
    if (g->task_needed("pascoa", "coletar:ervas"))
      for (Node3D* n : _open_pickups("ervas")) open.push_back(n);
    set_nearest("portas", open);
  }
  if (_at("mar", 1)) set_nearest("povo", open_people("calmo_"));
  if (_at("alianca", 4)) set_nearest("povo", open_people("ofertou_"));
  if (_at("sinai", 1)) {
    std::vector<Node3D*> open;
    // The target is the interactable and not the stones, which are still hidden at an open marker.
    for (const MarkerStoneEntry* e : entries<MarkerStoneEntry>(loc, "limites"))
      if (!g->has_flag("limite_" + std::to_string(e->index)))
        if (Interactable* it = e->it.get()) open.push_back(it);
    set_nearest("limite", open);
  }
  if (_at("deserto", 5)) set_nearest("mana", _open_pickups("mana"));
}

}  // namespace lum
