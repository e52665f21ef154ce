// The set pieces of David's director: Golias' fall, Saul entering the cave, the glow of the
// anointing and of the new king, the dance before the Ark and the Ark's procession to its tent.
#include <algorithm>
#include <cmath>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/davi/davi_director.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_props.h"
#include "world/world.h"

namespace lum {

namespace {

const Color kGold(1.0f, 0.9f, 0.5f, 1.0f);
const NpcSwitch kTalkable{true, false};

}  // namespace

// ------------------------------------------------------------------ Golias

Task<void> DaviDirector::_goliath_falls() {
  // The flag goes up before the first wait, so a second call ends here, even while the fall is
  // still playing.
  if (!_game || _game->has_flag("golias_caiu")) co_return;
  _game->set_flag("golias_caiu");
  // Kept across the waits: if the scene number has changed after one, the state was rebuilt and
  // the rest of the sequence is dropped. The NPCs are looked up again after each wait instead of
  // reusing pointers taken before it.
  const int s = _scene;
  const double m = _mult();
  NPC* gol = _npc("golias");
  Node3D* h = hero();
  if (h && gol) {
    const vec3 from = h->global_position();
    const vec3 to = gol->global_position() + vec3(0.0f, 2.9f, 0.0f);
    if (player && player->model) {
      player->model->set_yaw(yaw_of(gol->global_position() - from));
      player->model->play_once("Throw", "Idle");
    }
    // The stone is not tied to the scene: a rebuild lets it land.
    auto* stone = add<MeshInstance3D>("PedraFunda", DaviProps::flying_stone());
    stone->set_global_position(from + vec3(0.0f, 1.6f, 0.0f));
    Weak<MeshInstance3D> w(stone);
    Weak<DaviDirector> self(this);
    auto tw = stone->create_tween();
    // The stone waits 0.35 s for the throw and flies for 0.45 s, so it lands at 0.80 s, just ahead
    // of the fall at 0.85 s. Dividing all of these by m keeps that order at any speed.
    tw->tween_interval(0.35 / m);
    tw->tween_method<vec3>([w](const vec3& p) { if (MeshInstance3D* st = w.get()) st->set_global_position(p); },
                           from + vec3(0.0f, 1.6f, 0.0f), to, 0.45 / m);
    tw->tween_callback([w, self, to] {
      if (DaviDirector* d = self.get()) d->_sparkle(to, Color(1.0f, 0.95f, 0.8f, 1.0f), 40);
      if (MeshInstance3D* st = w.get()) st->queue_free();
    });
  }
  co_await wait_seconds(0.85 / m);
  if (_scene != s) co_return;
  if (NPC* g = _npc("golias"); g && g->model) g->model->play_once("Death_A", "Lie_Idle");
  co_await wait_seconds(1.2 / m);
  if (_scene != s) co_return;
  if (NPC* g = _npc("golias")) g->set_mode("lie", "Lie_Idle");
  for (NPC* n : _group_npcs("soldados"))
    if (n->model) n->model->play_once("Cheer", "Idle");
  co_await _wait_quiet(s);
  if (_scene != s) co_return;
  std::vector<NPC*> flee = _group_npcs("filisteus");
  if (NPC* e = _npc("escudeiro")) flee.push_back(e);
  const vec3 fuga = _point_of("filisteus_fuga");
  for (std::size_t k = 0; k < flee.size(); ++k) {
    // The runners are strung out in z so they don't share one goal: k = 0 aims 8 m short of the
    // flight point, k = 1 at -5.6 and k = 2 at -3.2, each with up to 3 m of random shift in x.
    const vec3 p = _ground(fuga + vec3(float(_fx_rng.randf_range(-3.0, 3.0)), 0.0f, -8.0f + 2.4f * float(k)));
    flee[k]->set_mode("idle", "Idle");
    flee[k]->walk_to(p, 5.6f);
  }
  _game->notify.emit("Os filisteus fogem! Israel grita de alegria.", "info");
  co_await wait_seconds(9.0 / m);
  if (_scene != s) co_return;
  _refresh_vale();
}

// ------------------------------------------------------------------ Saul in the cave

void DaviDirector::_saul_enters_cave() {
  const int s = _scene;
  NPC* saul = _npc("saul");
  if (!saul) return;
  _set_npc_active(saul, true, kTalkable);
  _refresh_saul(false);
  const NpcSpot* out = _spot("saul_fora");
  const NpcSpot* sleep = _spot("saul_caverna");
  if (out && sleep) {
    // An earlier walk is dropped before he is placed, or he would go on toward the old target from
    // the new spot.
    saul->has_move_target = false;
    saul->set_mode("idle", "Idle");
    saul->place(out->pos + vec3(0.0f, 0.1f, 0.0f), out->yaw);
    saul->home = sleep->pos;
    saul->home_yaw = sleep->yaw;
    Weak<DaviDirector> self(this);
    Weak<NPC> w(saul);
    const float yaw = sleep->yaw;
    saul->walk_to(sleep->pos, 2.4f, [self, w, s, yaw] {
      DaviDirector* d = self.get();
      NPC* n = w.get();
      // The walk ends at an unknown later time, so he lies down only if both objects still live
      // and the scene is the one that sent him.
      if (!d || !n || d->_scene != s) return;
      n->set_mode("lie", "Lie_Idle");
      if (n->model) n->model->set_yaw(yaw);
    });
  }
  if (NPC* sam = _npc("samuel")) _set_npc_active(sam, _game->is_active("uncao"), kTalkable);
  _refresh_jonatas();
}

// ------------------------------------------------------------------ glows

void DaviDirector::_anoint() {
  const int s = _scene;
  const double m = _mult();
  Node3D* h = hero();
  if (player && player->model) player->model->set_glow(0.6f);
  if (h) _sparkle(h->global_position() + vec3(0.0f, 2.0f, 0.0f), kGold, 50);
  Weak<DaviDirector> self(this);
  for (int k = 0; k < 6; ++k) {
    // The offsets are drawn now but added to the hero's position when the spark fires, so the
    // shower follows a moving hero. The six sparks start 0.3 s apart, from 0 to 1.5 s at normal
    // speed, and the tiny addend keeps the first delay above zero.
    const vec3 off(float(_fx_rng.randf_range(-0.5, 0.5)), float(_fx_rng.randf_range(2.6, 3.6)),
                   float(_fx_rng.randf_range(-0.5, 0.5)));
    _one_shot(0.3 * k / m + 1e-6, [self, off] {
      DaviDirector* d = self.get();
      if (!d) return;
      if (Node3D* hh = d->hero()) d->_sparkle(hh->global_position() + off, Color(1.0f, 0.97f, 0.85f, 1.0f), 24);
    });
  }
  _game->notify.emit("O Espírito do Senhor veio sobre Davi.", "teaching");
  // The glow outlasts the last spark by 1.5 s. After a rebuild this timer leaves the model alone,
  // since its glow then belongs to the new state.
  _one_shot(3.0 / m, [self, s] {
    DaviDirector* d = self.get();
    if (d && d->_scene == s && d->player && d->player->model) d->player->model->set_glow(0.0f);
  });
}

void DaviDirector::_new_king() {
  if (player && player->model) player->model->set_glow(0.35f);
  if (Node3D* h = hero()) _sparkle(h->global_position() + vec3(0.0f, 2.0f, 0.0f), kGold, 40);
  Weak<DaviDirector> self(this);
  // Unlike the anointing, this timer does not compare scene numbers: the glow goes out even if the
  // state was rebuilt meanwhile.
  _one_shot(2.5 / _mult(), [self] {
    DaviDirector* d = self.get();
    if (d && d->player && d->player->model) d->player->model->set_glow(0.0f);
  });
}

// ------------------------------------------------------------------ the dance

void DaviDirector::_dance() {
  _game->set_flag("dancando");
  const int s = _scene;
  if (player && player->model) player->model->play_once("Cheer", "Idle");
  if (Node3D* h = hero()) _music_notes(h->global_position() + vec3(0.0f, 1.2f, 0.0f));
  for (NPC* l : _group_npcs("levitas"))
    if (l->model) l->model->play_once("Cheer", "Idle");
  // The notice adds the present dance to the recorded count: have = 1 shows 2/3, and have = 3
  // stays at 3/3. Outside the quest it shows 0.
  int shown = 0;
  if (_game->is_active("rei"))
    for (const TaskProgress& t : _game->stage_tasks("rei"))
      if (t.event == "dancar") shown = std::min(t.have + 1, 3);
  _game->notify.emit(strf("Davi dança diante do Senhor  (%d/3)", shown), "info");
  Weak<DaviDirector> self(this);
  _one_shot(2.2 / _mult(), [self, s] {
    DaviDirector* d = self.get();
    if (d && d->_scene == s && d->_game) d->_game->set_flag("dancando", false);
  });
}

// ------------------------------------------------------------------ the Ark

void DaviDirector::_refresh_ark() {
  // Any running procession is stopped first; the branch below starts it again if the stage still
  // calls for it.
  _proc_active = false;
  _proc_waiting = false;
  Game* g = _game;
  if (!g || !loc) return;
  const bool started = g->stage_of("rei") >= 0;
  for (NPC* n : _group_npcs("carregadores")) _set_npc_active(n, started, kTalkable);
  for (NPC* n : _group_npcs("levitas")) _set_npc_active(n, started, kTalkable);
  // Distance covered is not kept: a rebuild in the middle of the procession starts it again from
  // the Ark's home, without the opening notice.
  if (_active_at("rei", 4) && !g->has_flag("arca_chegou_tenda")) {
    _start_procession(false);
    return;
  }
  // The flag counts as well as the stage, so an Ark that has reached the tent stays there even if
  // the quest still stands at stage 4.
  const bool arrived = _stage_ge("rei", 5) || g->has_flag("arca_chegou_tenda");
  const vec3 at = _point_of(arrived ? "arca_tenda" : "arca_home");
  if (Node3D* ark = _node("arca_node")) {
    ark->set_global_position(at);
    ark->set_rotation(vec3(0.0f));
  }
  _place_ark_people_at(at, arrived);
}

void DaviDirector::_place_ark_people_at(const vec3& centre, bool tent) {
  auto face = [&](NPC* n, const vec3& p) {
    _npc_to(n, p, yaw_of(centre - p), "idle", "Idle", false, NpcMove::spot());
  };
  int i = 0;
  for (NPC* b : _group_npcs("carregadores")) {
    // Two by two around the centre: i = 0 and 1 stand at x -2.2 and +2.2 with z -1.4, i = 2 and 3
    // at the same x with z +1.4.
    face(b, _ground(centre + vec3(-2.2f + 4.4f * float(i % 2), 0.0f, -1.4f + 2.8f * float(i / 2))));
    ++i;
  }
  const std::vector<vec3> homes = _points("levitas_home");
  const vec3 praca = _point_of("praca", centre);
  i = 0;
  for (NPC* l : _group_npcs("levitas")) {
    // At the tent the Levites line up by the square, 3 m apart, still turned toward the Ark.
    // Elsewhere they take their home points, and one without a point is not moved.
    if (tent) face(l, _ground(vec3(praca.x - 3.0f + 3.0f * float(i), 0.0f, praca.z - 3.0f)));
    else if (std::size_t(i) < homes.size()) face(l, homes[std::size_t(i)]);
    ++i;
  }
}

float DaviDirector::_path_len(const std::vector<vec3>& path) {
  float len = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) len += glm::distance(path[i - 1], path[i]);
  return len;
}

// Walks the segments, using up d, and returns the point reached with the heading there. For
// (0,0,0), (10,0,0), (10,0,5) and d = 12, the first segment takes 10, the remaining 2 of 5 give t
// = 0.4, and the result is (10,0,2) heading +z.
std::pair<vec3, vec3> DaviDirector::_path_point(const std::vector<vec3>& path, float d) {
  if (path.size() < 2) return {path.empty() ? vec3(0.0f) : path.back(), vec3(0.0f, 0.0f, -1.0f)};
  float left = d;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const vec3 a = path[i - 1], b = path[i];
    const float len = glm::distance(a, b);
    // The last segment is taken whatever is left, and the clamp below pins a d beyond the path to
    // its end. The floor on len keeps two equal points from dividing by zero.
    if (len >= left || i + 1 == path.size()) {
      const float t = std::clamp(left / std::max(len, 0.001f), 0.0f, 1.0f);
      const vec3 dir = len > 1e-6f ? (b - a) / len : vec3(0.0f, 0.0f, -1.0f);
      return {a + (b - a) * t, dir};
    }
    left -= len;
  }
  return {path.back(), vec3(0.0f, 0.0f, -1.0f)};
}

void DaviDirector::_start_procession(bool announce) {
  if (!loc) return;
  std::vector<vec3> path{_point_of("arca_home")};
  for (const vec3& p : _points("procissao")) path.push_back(p);
  // Stored with the location because _place_procession reads the path back from there on every
  // step.
  loc->nodes.set("procissao_full", path);
  _proc_len = _path_len(path);
  _proc_d = 0.0f;
  _proc_active = true;
  _proc_waiting = false;
  // A zero dt sets everyone down in formation at once; later steps make them walk to their slots.
  _place_procession(0.0);
  if (announce && _game)
    _game->notify.emit("A procissão começa! Fique perto da Arca e dance diante do Senhor.", "info");
}

void DaviDirector::_place_procession(double dt) {
  const auto* path = loc ? loc->nodes.get<std::vector<vec3>>("procissao_full") : nullptr;
  if (!path) return;
  auto [pt, dir] = _path_point(*path, _proc_d);
  // Flattened so that a slope in the path neither tilts the formation nor shortens its spacing. A
  // vertical or missing heading falls back to -z, since normalizing a zero vector gives no usable
  // direction.
  dir.y = 0.0f;
  if (glm::length(dir) < 0.01f) dir = vec3(0.0f, 0.0f, -1.0f);
  dir = glm::normalize(dir);
  const vec3 side(dir.z, 0.0f, -dir.x);
  const vec3 ground = _ground(pt);
  if (Node3D* ark = _node("arca_node")) {
    ark->set_global_position(ground + vec3(0.0f, 0.9f, 0.0f));
    // The angle lays the Ark's x axis along the heading: +x gives 0, and -z gives a quarter turn.
    ark->set_rotation(vec3(0.0f, std::atan2(-dir.z, dir.x), 0.0f));
  }
  const float yaw = yaw_of(dir);
  // In motion, a bearer or Levite is sent on only when farther than reach from the slot, which
  // avoids a new walk order for every small shift. The pace of 1.6 times PROC_SPEED leaves room to
  // catch up.
  auto move = [&](NPC* n, const vec3& slot, float reach) {
    const vec3 at = _ground(slot);
    if (dt <= 0.0) {
      n->has_move_target = false;
      n->set_mode("idle", "Idle");
      n->place(at + vec3(0.0f, 0.1f, 0.0f), yaw);
    } else if (glm::distance(n->global_position(), at) > reach) {
      n->walk_to(at, 1.6f * PROC_SPEED);
    }
  };
  const vec3 bearers[4] = {ground + 1.9f * dir + 0.6f * side, ground + 1.9f * dir - 0.6f * side,
                           ground - 1.9f * dir + 0.6f * side, ground - 1.9f * dir - 0.6f * side};
  int i = 0;
  for (NPC* b : _group_npcs("carregadores")) {
    // Four slots exist, two ahead and two behind; a fifth carrier would be left where it stands.
    if (i < 4) move(b, bearers[i], 0.5f);
    ++i;
  }
  const vec3 levites[3] = {ground - 4.5f * dir - 1.2f * side, ground - 4.5f * dir + 1.2f * side, ground - 6.1f * dir};
  i = 0;
  for (NPC* l : _group_npcs("levitas")) {
    if (i < 3) move(l, levites[i], 0.8f);
    ++i;
  }
}

void DaviDirector::_advance_procession(double dt) {
  if (!_proc_active) return;
  Node3D* ark = _node("arca_node");
  Node3D* h = hero();
  if (!ark || !h) return;
  if (glm::distance(ark->global_position(), h->global_position()) >= PROC_RANGE) {
    // _proc_waiting lets the notice out once per halt. It is cleared when the hero is back in
    // range, so the next halt is announced again.
    if (!_proc_waiting) {
      _proc_waiting = true;
      if (_game) _game->notify.emit("A procissão espera por você.", "info");
    }
    return;
  }
  _proc_waiting = false;
  // Capped at the full length, so the comparison below is sure to become true however large the
  // step.
  _proc_d = std::min(_proc_len, _proc_d + float(PROC_SPEED * time_mult * dt));
  _place_procession(dt);
  if (_proc_d >= _proc_len) _ark_arrives();
}

void DaviDirector::_ark_arrives() {
  _proc_active = false;
  _proc_waiting = false;
  if (!_game) return;
  // Set before the event goes out: a _refresh_ark that runs from here on finds the flag and puts
  // the Ark in the tent instead of starting the procession again.
  _game->set_flag("arca_chegou_tenda");
  const vec3 tent = _point_of("arca_tenda");
  if (Node3D* ark = _node("arca_node")) {
    ark->set_global_position(tent);
    ark->set_rotation(vec3(0.0f));
  }
  _place_ark_people_at(tent, true);
  Weak<DaviDirector> self(this);
  for (int k = 0; k < 5; ++k) {
    const vec3 p = tent + vec3(float(_fx_rng.randf_range(-1.0, 1.0)), float(_fx_rng.randf_range(1.4, 2.4)),
                               float(_fx_rng.randf_range(-1.0, 1.0)));
    _one_shot(0.3 * k / _mult() + 1e-6, [self, p] {
      if (DaviDirector* d = self.get()) d->_sparkle(p, kHoly, 30);
    });
  }
  _game->emit_event("arca:chegou");
}

}  // namespace lum
