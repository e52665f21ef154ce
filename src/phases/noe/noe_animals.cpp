// The pairs two by two: grazing, following Noah, walking up the ramp into their stalls, the
// birds flying in, and the family shut in the ark behind the closing door.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/animal.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/tween.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/noe/noe_director.h"
#include "phases/noe/noe_props.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NoeProps;

const Color kCall(1.0f, 0.95f, 0.7f, 1.0f);
const Color kStore(1.0f, 0.9f, 0.55f, 1.0f);
const Color kDoor(1.0f, 0.95f, 0.8f, 1.0f);

// Drops the route, the leader and the arrival callback together, so a walk that was cut short
// leaves no callback set to report an arrival later.
void stop_walking(Animal* a) {
  if (!a) return;
  a->path.clear();
  a->follow.reset();
  a->on_path_done = nullptr;
}

}  // namespace

// Null when no scene is loaded, when it has no "animals" map, or when the map lacks this species;
// every caller has to check.
const AnimalPair* NoeDirector::_pair(const std::string& sp) const {
  const LocMap* pairs = loc ? loc->groups.get<LocMap>("animals") : nullptr;
  return pairs ? pairs->get<AnimalPair>(sp) : nullptr;
}

// A linear search through the scene's stalls. The pointer form of any_cast gives null for an entry
// of another type, so such entries are skipped instead of throwing.
const ArkStall* NoeDirector::_stall_of(const std::string& sp) const {
  const LocList* stalls = loc ? loc->groups.list("stalls") : nullptr;
  if (!stalls) return nullptr;
  for (const std::any& a : *stalls)
    if (const ArkStall* s = std::any_cast<ArkStall>(&a); s && s->species == sp) return s;
  return nullptr;
}

int NoeDirector::_following_count() const {
  int n = 0;
  for (const char* sp : SPECIES)
    if (_game && _game->has_flag(std::string("seguindo_") + sp) && !_boarding.count(sp)) ++n;
  return n;
}

// Lowest row that no following pair holds. An entry in _rows counts only while its species has the
// seguindo_ flag and is not boarding, so stale entries block nothing. With rows 0 and 2 held, the
// result is 1.
int NoeDirector::_free_row() const {
  std::set<int> held;
  for (const auto& [sp, row] : _rows)
    if (_game && _game->has_flag("seguindo_" + sp) && !_boarding.count(sp)) held.insert(row);
  int r = 0;
  while (held.count(r)) ++r;
  return r;
}

// Puts each pair where its flags say it belongs: Ararat, its stall, behind the hero or its field.
// It sets positions outright instead of walking the animals there, so it serves both a restored
// game and a repeated stage announcement.
void NoeDirector::_refresh_animals(bool restore) {
  Game* g = _game;
  if (!g || !loc) return;
  const bool show = g->check("stage_ge:animais:2");
  Node3D* h = hero();
  for (const char* spc : SPECIES) {
    const std::string sp = spc;
    const AnimalPair* pair = _pair(sp);
    if (!pair) continue;
    if (Interactable* it = pair->it.get())
      it->condition = "stage:animais:2&!flag:seguindo_" + sp + "&!flag:embarcou_" + sp;
    const bool aboard = g->has_flag("embarcou_" + sp);
    // A pair on its way up the ramp has neither flag yet; without this skip its walk would be
    // cancelled and it would land back in the field. Once embarcou_ is set the skip no longer
    // applies, and a female still walking is placed in the stall.
    if (_boarding.count(sp) && !aboard) continue;
    Animal* m = pair->m.get();
    Animal* f = pair->f.get();
    const bool following = show && !released(sp) && !aboard && !g->quests.contains("diluvio") &&
                           g->has_flag("seguindo_" + sp);
    // A pair already following keeps its place and row when the stage is announced again.
    if (following && !restore && _rows.count(sp) && m && f && m->follow.get() == h && f->follow.get() == h) continue;
    for (Animal* a : {m, f}) {
      stop_walking(a);
      _set_animal_active(a, show);
    }
    if (!show) continue;
    // Tested before aboard, so a pair that is released and still carries embarcou_ goes to Ararat,
    // not back to its stall.
    if (released(sp)) {
      _put_on_ararat(sp);
    } else if (aboard || g->quests.contains("diluvio")) {
      // Once the quest "diluvio" exists, even a pair that was never called or had not reached the
      // ark is put in its stall.
      _put_in_stall(sp);
    } else {
      for (Animal* a : {m, f}) {
        if (!a) continue;
        // The pair may still hang under the ark from an earlier state; it goes back under the
        // scene before it is given a place in the field.
        if (a->parent() != loc) a->reparent(loc);
        a->stalled = false;
        a->wander_radius = 3.5f;
      }
      if (following && h) {
        // Each following pair its own row, in species order: never two on one point.
        int row = _rows.count(sp) && !restore ? _rows[sp] : _free_row();
        _rows[sp] = row;
        for (int k = 0; k < 2; ++k) {
          Animal* a = k == 0 ? m : f;
          if (!a) continue;
          a->follow = Weak<Node3D>(h);
          // Two slots to a row, male first: row 0 gives slots 0 and 1, row 2 gives 4 and 5, so
          // distinct rows never share a slot.
          a->follow_slot = 2 * row + k;
          const vec3 p = a->slot_point(h);
          a->set_global_position(world ? world->ground(p.x, p.z) : p);
        }
      } else {
        _rows.erase(sp);
        // The two stand 2.4 m apart in x around the field point, each on its own ground height,
        // and home moves with them.
        const vec3 fd = pair->field;
        const vec3 pm = world ? world->ground(fd.x - 1.2f, fd.z) : fd;
        const vec3 pf = world ? world->ground(fd.x + 1.2f, fd.z + 0.6f) : fd;
        if (m) {
          m->set_global_position(pm);
          m->home = pm;
        }
        if (f) {
          f->set_global_position(pf);
          f->home = pf;
        }
      }
    }
  }
}

// Places both animals at once, without a walk. It does not set embarcou_; that is left to the
// caller's state. If the stall or the ark is missing, nothing changes.
void NoeDirector::_put_in_stall(const std::string& sp) {
  const AnimalPair* pair = _pair(sp);
  const ArkStall* st = _stall_of(sp);
  if (!pair || !st || !nl || !nl->ark) return;
  for (int k = 0; k < 2; ++k) {
    Animal* a = k == 0 ? pair->m.get() : pair->f.get();
    if (!a) continue;
    stop_walking(a);
    if (a->parent() != nl->ark) a->reparent(nl->ark);
    // The spots are in the ark's own coordinates, so the animal must already be a child of the ark
    // when this local position is set.
    a->set_position(k == 0 ? st->spot_m : st->spot_f);
    // Stalls on opposite sides of the ark face opposite ways: a negative side gives 0, the other a
    // half turn.
    a->set_rotation(vec3(0.0f, st->side < 0.0f ? 0.0f : float(PI), 0.0f));
    a->stalled = true;
    _set_animal_active(a, true);
  }
  _rows.erase(sp);
}

void NoeDirector::_put_on_ararat(const std::string& sp) {
  const AnimalPair* pair = _pair(sp);
  const auto* homes = loc ? loc->nodes.get<std::map<std::string, vec3>>("ararat_homes") : nullptr;
  if (!pair || !homes || !homes->contains(sp)) return;
  const vec3 home = homes->at(sp);
  for (int k = 0; k < 2; ++k) {
    Animal* a = k == 0 ? pair->m.get() : pair->f.get();
    if (!a) continue;
    if (a->parent() != loc) a->reparent(loc);
    a->stalled = false;
    stop_walking(a);
    a->set_rotation(vec3(0.0f));
    // Gives offsets of -1.2 and +1.2: with a home at x = 10 the male stands at 8.8 and the female
    // at 11.2.
    const float x = home.x + (float(k) - 0.5f) * 2.4f;
    const vec3 p = world ? world->ground(x, home.z) : vec3(x, home.y, home.z);
    a->set_global_position(p);
    a->home = p;
    a->wander_radius = 4.0f;
  }
  _rows.erase(sp);
}

void NoeDirector::_call_pair(const std::string& sp) {
  Game* g = _game;
  const AnimalPair* pair = _pair(sp);
  Node3D* h = hero();
  if (!g || !pair || !h) return;
  // The flags alone are not enough: between _board and the male's arrival a pair has neither, and
  // only _boarding tells that it is on the ramp.
  if (g->has_flag("seguindo_" + sp) || g->has_flag("embarcou_" + sp) || _boarding.count(sp)) return;
  // Taken before the flag is set, so that an old _rows entry of this same species is not counted
  // as held.
  const int row = _free_row();
  g->set_flag("seguindo_" + sp, true);
  _rows[sp] = row;
  for (int k = 0; k < 2; ++k) {
    Animal* a = k == 0 ? pair->m.get() : pair->f.get();
    if (!a) continue;
    a->follow = Weak<Node3D>(h);
    a->follow_slot = 2 * row + k;
    // _hold_pairs_for_call has probably stopped the pair because the hero is near; it must be let
    // go to follow him.
    a->stalled = false;
  }
  if (Animal* m = pair->m.get()) _sparkle(m->global_position() + vec3(0.0f, 1.5f, 0.0f), kCall, 24);
  g->notify.emit(article(sp, true) + " seguem Noé. Leve-os até a rampa da arca.", "info");
}

void NoeDirector::_hold_pairs_for_call() {
  Game* g = _game;
  Node3D* h = hero();
  if (!g || !h) return;
  const vec3 hp = h->global_position();
  for (const char* spc : SPECIES) {
    const std::string sp = spc;
    if (_boarding.count(sp) || g->has_flag("seguindo_" + sp) || g->has_flag("embarcou_" + sp)) continue;
    const AnimalPair* pair = _pair(sp);
    if (!pair) continue;
    // Grazing at 0.9 m/s the male could stroll out of reach between the prompt and the key; near
    // the hero the pair waits, and grazes on once he walks off (the gap keeps it from flickering).
    for (Animal* a : {pair->m.get(), pair->f.get()}) {
      // An animal that follows or walks a route is left alone, since holding it would stop it on
      // the way.
      if (!a || a->follow.get() || a->is_walking_path()) continue;
      const vec3 d = a->global_position() - hp;
      const float dd = std::sqrt(d.x * d.x + d.z * d.z);
      // The limit depends on the present state: a grazing animal is held once inside HOLD_NEAR, a
      // held one is freed only at HOLD_FAR or beyond. Each animal is judged by its own distance.
      a->stalled = dd < (a->stalled ? HOLD_FAR : HOLD_NEAR);
    }
  }
}

void NoeDirector::_boarding_check() {
  Game* g = _game;
  if (!g) return;
  const vec3 foot = _ramp_foot();
  for (const char* spc : SPECIES) {
    const std::string sp = spc;
    if (_boarding.count(sp) || !g->has_flag("seguindo_" + sp) || g->has_flag("embarcou_" + sp)) continue;
    const AnimalPair* pair = _pair(sp);
    const Animal* m = pair ? pair->m.get() : nullptr;
    if (!m) continue;
    const vec3 d = m->global_position() - foot;
    // Only the male is measured, and height is ignored. At 3 m by 4 m from the foot he is 5 m away
    // and the pair boards; at 5 m by 5 m he is about 7.07 m away and it waits.
    if (std::sqrt(d.x * d.x + d.z * d.z) < 7.0f) _board(sp);
  }
}

// Moves a pair from following to boarding, then sends the male and, a little later, the female.
// Everything it needs is checked before _boarding changes, so a failed lookup leaves the pair
// following as before.
void NoeDirector::_board(const std::string& sp) {
  Game* g = _game;
  const AnimalPair* pair = _pair(sp);
  const ArkStall* st = _stall_of(sp);
  if (!g || !pair || !st || !nl) return;
  _boarding.insert(sp);
  // Walking up the ramp the pair cannot be called; the next restore opens its call again.
  if (Interactable* it = pair->it.get()) it->condition = "never";
  g->set_flag("seguindo_" + sp, false);
  _rows.erase(sp);
  Weak<Animal> m(pair->m.get()), f(pair->f.get());
  for (Animal* a : {m.get(), f.get()})
    if (a) a->follow.reset();
  const float fy = P::FLOOR_Y;
  // Ramp foot, doorway, middle aisle, along the aisle to the stall's x, then its gate: the turns
  // keep the pair from cutting through other stalls. ark_point is applied because the animals are
  // not yet children of the ark, while the stall data is in ark coordinates.
  std::vector<vec3> route{_ramp_foot(), nl->ark_point(vec3(0.0f, fy, P::WALL_Z + 0.2f)), nl->ark_point(vec3(0.0f, fy, 0.0f)),
                          nl->ark_point(vec3(st->x, fy, 0.0f)), nl->ark_point(st->gate)};
  std::vector<vec3> rm = route, rf = route;
  rm.push_back(nl->ark_point(st->spot_m));
  rf.push_back(nl->ark_point(st->spot_f));
  Weak<NoeDirector> self(this);
  if (Animal* a = m.get()) a->walk_path(rm, -1.0f, [self, sp] {
      if (NoeDirector* d = self.get()) d->_arrived(sp, true);
    });
  // A zero or negative multiplier counts as 1. At 2 the female sets off after 0.65 s instead of
  // 1.3 s.
  const double mult = time_mult > 0.0 ? time_mult : 1.0;
  // A one-shot of this scene state: a rebuild drops it with the rest.
  _one_shot(1.3 / mult, [self, f, rf, sp] {
    NoeDirector* d = self.get();
    Animal* a = f.get();
    if (!d || !a || !d->_game) return;
    // If the pair already counts as aboard when her turn comes, the female is set in the stall
    // directly instead of being sent up the ramp.
    if (d->_game->has_flag("embarcou_" + sp)) {
      d->_put_in_stall(sp);
      return;
    }
    a->walk_path(rf, -1.0f, [self, sp] {
      if (NoeDirector* dd = self.get()) dd->_arrived(sp, false);
    });
  });
}

// Ends one animal's walk by making it a child of the ark and setting it exactly on its spot. Only
// the male's arrival counts the pair as aboard, so flag, notice and event come once per pair, even
// if the female is still on the ramp.
void NoeDirector::_arrived(const std::string& sp, bool male) {
  Game* g = _game;
  const AnimalPair* pair = _pair(sp);
  const ArkStall* st = _stall_of(sp);
  if (!g || !pair || !st || !nl || !nl->ark) return;
  Animal* a = male ? pair->m.get() : pair->f.get();
  if (!a) return;
  if (a->parent() != nl->ark) a->reparent(nl->ark);
  a->set_position(male ? st->spot_m : st->spot_f);
  a->set_rotation(vec3(0.0f, st->side < 0.0f ? 0.0f : float(PI), 0.0f));
  a->stalled = true;
  if (!male) return;
  g->set_flag("embarcou_" + sp, true);
  _sparkle(a->global_position() + vec3(0.0f, 1.4f, 0.0f), kCall, 20);
  // Counted after the flag is set, so this pair is included: the fourth to board shows (4/6). The
  // 6 is written into the text, not taken from SPECIES.
  int aboard = 0;
  for (const char* s : SPECIES)
    if (g->has_flag(std::string("embarcou_") + s)) ++aboard;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s entraram na arca  (%d/6)", article(sp, true).c_str(), aboard);
  g->notify.emit(buf, "info");
  // Sent last, so that whatever reacts to the event already finds embarcou_ set.
  g->emit_event("embarcar:" + sp);
}

void NoeDirector::_store_food() {
  MeshInstance3D* full = _part("storage_full");
  if (!full || !nl) return;
  full->show();
  // Flattened to a twentieth of its height before the tween starts, so the full store does not
  // flash up first. The Back easing then overshoots a little before settling at full size.
  full->set_scale(vec3(1.0f, 0.05f, 1.0f));
  Weak<MeshInstance3D> w(full);
  auto tw = full->create_tween();
  tw->tween_method<vec3>([w](const vec3& s) { if (MeshInstance3D* m = w.get()) m->set_scale(s); },
                         vec3(1.0f, 0.05f, 1.0f), vec3(1.0f), 0.8)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  _keep(tw);
  _sparkle(nl->ark_point(vec3(15.0f, 2.2f, 0.0f)), kStore, 30);
}

// Emptying the list matters as much as freeing the birds: _birds_arrive refuses to send a flock
// while it holds entries, even expired ones.
void NoeDirector::_clear_birds() {
  for (const Weak<Node3D>& w : _bird_nodes)
    if (Node3D* n = w.get()) n->queue_free();
  _bird_nodes.clear();
}

void NoeDirector::_birds_arrive() {
  // The stage may be announced again: one flock is enough.
  if (!nl || !_bird_nodes.empty()) return;
  const Color colours[6] = {Color(0.98f, 0.98f, 0.96f, 1.0f), Color(0.98f, 0.98f, 0.96f, 1.0f),
                            Color(0.1f, 0.1f, 0.12f, 1.0f),   Color(0.1f, 0.1f, 0.12f, 1.0f),
                            Color(0.85f, 0.35f, 0.2f, 1.0f),  Color(0.3f, 0.5f, 0.8f, 1.0f)};
  for (int i = 0; i < 6; ++i) {
    Animal* b = add_child(Animal::make_bird(colours[i], "AveChegando" + std::to_string(i)));
    _bird_nodes.emplace_back(b);
    const float fi = float(i);
    b->set_global_position(nl->ark_point(vec3(-30.0f + 10.0f * fi, 16.0f + fi, 45.0f)));
    // The flock starts 10 m apart and narrows to the door: bird 0 passes x = -2.5, then -1.0, then
    // 0, and bird 5 mirrors it with 2.5, 1.0 and 0.
    b->walk_path({nl->ark_point(vec3(fi - 2.5f, 6.5f, 15.0f)), nl->ark_point(vec3((fi - 2.5f) * 0.4f, 3.2f, 6.0f)),
                  nl->ark_point(vec3(0.0f, 2.8f, 1.0f))},
                 11.0f);
  }
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  // Runs on a fixed delay, not on the birds' arrival: the flying birds are removed and the ark's
  // own "birds" part is shown in their place.
  _one_shot(5.0 / m, [this] {
    _clear_birds();
    if (MeshInstance3D* b = _part("birds")) b->show();
    if (_game) _game->request_dialogue("animais_completos", nullptr);
  });
}

Task<void> NoeDirector::_enter_ark() {
  Game* g = _game;
  if (!g || !nl || !player) co_return;
  // The scene number at the start. After each wait it is compared again, so a coroutine that
  // outlives its scene stops before touching the new one.
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  player->cinematic = true;
  if (!co_await _fade_out(s, 0.6)) co_return;
  // From here to the fade back in the screen is dark, which hides the jumps of animals, family and
  // player.
  _clear_birds();
  for (const char* sp : SPECIES) {
    _boarding.erase(sp);
    // Applies to every species, called or not; it also halts any pair still on the ramp.
    _put_in_stall(sp);
    g->set_flag(std::string("seguindo_") + sp, false);
  }
  _rows.clear();
  if (MeshInstance3D* b = _part("birds")) b->show();
  for (const char* key : NoePlaces::FAMILY) {
    NPC* n = loc->npc(key);
    if (!n) continue;
    // A leftover walking target would otherwise pull the seated figure away from its place.
    n->has_move_target = false;
    if (n->parent() != nl->ark) n->reparent(nl->ark);
    n->set_mode("sit", "Sit_Floor_Idle");
    n->set_rotation(vec3(0.0f));
    // Seats are in ark coordinates, hence the reparenting first; ARK_SEATS needs an entry for each
    // key in FAMILY.
    n->set_position(NoePlaces::ARK_SEATS().at(key));
  }
  player->teleport(nl->ark_point(vec3(0.0f, P::FLOOR_Y + 0.05f, 1.0f)));
  player->yaw = float(PI);
  player->pitch = -0.12f;
  // The quest "aviso" ends here if it is still active; tracking moves to "animais" only if it
  // pointed at the removed quest.
  if (g->is_active("aviso")) {
    g->quests.erase("aviso");
    if (g->tracked == "aviso") g->tracked = "animais";
  }
  if (auto* f = g->ui_service<UiFadeService>()) co_await f->fade(0.0f, 0.8);
  if (_scene != s) co_return;
  if (Node3D* door = loc->nodes.node<Node3D>("door")) {
    _sparkle(door->global_position() + vec3(0.0f, 1.5f, 0.0f), kDoor, 50);
    Weak<Node3D> w(door);
    auto tw = door->create_tween();
    tw->tween_method<float>([w](const float& a) { if (Node3D* n = w.get()) n->set_rotation(vec3(a, 0.0f, 0.0f)); },
                            door->rotation().x, 0.0f, 2.6 / m)
        .set_trans(Trans::Sine)
        .set_ease(Ease::InOut);
    _keep(tw);
  }
  // As long as the door's tween, so the player gets control back when it has shut: 2.6 s, or 1.3 s
  // at a multiplier of 2. The wait runs even if the scene has no door.
  co_await wait_seconds(2.6 / m);
  if (_scene != s) co_return;
  player->cinematic = false;
  if (_game) _game->request_dialogue("porta_fechada", nullptr);
}

}  // namespace lum
