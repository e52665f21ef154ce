// The Nativity's director: the state rebuilt from the quests and flags.
#include "phases/natal/natal_director.h"

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_props.h"
#include "phases/natal/natal_world.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// Off the hero's list a character keeps layer 4; a follower walks through the hero.
const NpcSwitch kSwitch{true, true};

}  // namespace

NatalDirector::NatalDirector(std::string name) : MissionDirector(std::move(name)) { _wire(); }

// Calling this again adds nothing twice: the star and the child's mesh are each built only while
// their own pointer is null. The child is also left for a later call when Mary or her model is not
// there yet.
void NatalDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  MissionDirector::setup(w, l, p, s, v);
  // The cast gives null when the locations are not the Nativity's own, so the shepherds' and
  // magi's refreshes fall back on fixed points when nl is null.
  nl = dynamic_cast<NatalPlaces*>(l);
  if (!_star) {
    _star = add<Node3D>("EstrelaDeBelem");
    _star->add_to_group("sempre_visivel");
    auto* m = _star->add<MeshInstance3D>("Estrela", NatalProps::star());
    m->set_scale(vec3(1.6f));
    m->cast_shadows = false;
    auto* light = _star->add<OmniLight3D>("Luz");
    light->color = Color(1.0f, 0.94f, 0.78f, 1.0f);
    light->range = 40.0f;
    light->energy = 0.9f;
    light->set_position(vec3(0.0f, -6.0f, 0.0f));
    _star_beam = _star->add<MeshInstance3D>("Feixe", NatalProps::beam(26.0f));
    _star_beam->cast_shadows = false;
    // Hidden from the start; _place_star shows it once the quests call for it.
    _star->hide();
  }
  if (!_baby_arms)
    if (NPC* m = _npc("maria"); m && m->model) {
      // A child of Mary's model, so it goes wherever she goes and its offset is in the model's own
      // space.
      _baby_arms = m->model->add<MeshInstance3D>("MeninoNosBracos", NatalProps::baby());
      _baby_arms->set_position(vec3(0.05f, 0.98f, 0.24f));
      _baby_arms->set_rotation(vec3(0.0f, float(PI) / 2.0f, 0.0f));
      _baby_arms->hide();
    }
}

// ------------------------------------------------------------------ lookups

NpcSpot NatalDirector::_spot_of(const std::string& key) const {
  // A key that is not in the table gives a default NpcSpot, so callers need no null test.
  const NpcSpot* p = loc ? loc->nodes.get<NpcSpot>(key) : nullptr;
  return p ? *p : NpcSpot{};
}

// A finished quest counts as started too, which is why _jesus_state still asks is_done after this
// test.
bool NatalDirector::_started(const std::string& quest) const { return _game && _game->quests.find(quest) != nullptr; }

bool NatalDirector::_active(const std::string& quest) const { return _game && _game->is_active(quest); }

// ------------------------------------------------------------------ apply state

void NatalDirector::apply_state() {
  ApplyOpening o;
  o.tint = true;
  _open_apply_state(o);  // moves the scene counter, drops the timers, ends the cut-scene camera
  // These clean-ups come before the early return, so tweens, a fade or a dream under way end even
  // when there is no game or place to rebuild.
  _stop_tweens();
  _fading = false;
  _end_dream(true);
  if (loc)
    if (Node3D* c = _node("coro")) c->hide();
  if (!_game || !loc) return;
  // A negative hour means that the quests ask for no fixed time; the clock then runs on from where
  // it stands.
  const double h = _night_hour();
  if (sky) {
    if (h >= 0.0) {
      sky->set_time(h);
      sky->paused = true;
    } else {
      sky->paused = false;
    }
  }
  // Nobody walks on a rebuild: the state has to be right at once, so people are set down at their
  // spots.
  _refresh_all(false);
}

// The family must come before the shepherds and the magi. _refresh_family cuts the followers down
// to Mary and the boy, and the later two start from that list and add their own; in another order
// they would be struck off again.
void NatalDirector::_refresh_all(bool walk) {
  if (!_game || !loc) return;
  _refresh_family(walk);
  _refresh_people(walk);
  _refresh_shepherds(walk);
  _refresh_magi(walk);
  _refresh_props();
  _refresh_pickups();
  _refresh_hands();
  _update_targets();
}

// The hour, on a 24-hour clock, at which the sky is held for the current stage, or -1 for a free
// clock. The first match wins, so with the shepherds' quest and stage 5 of the census both active
// the answer is 21.5, not 22.0.
double NatalDirector::_night_hour() const {
  if (!_game) return -1.0;
  if (_active_at("sonho", 1)) return 19.8;
  if (_active_at("recenseamento", 3) || _active_at("recenseamento", 4)) return 18.2;
  if (_active_at("recenseamento", 5)) return 21.5;
  if (_active("pastores")) return 22.0;
  if (_active("magos") && _stage_ge("magos", 1)) return 20.6;
  // Stages 0 to 2 of the flight are night; 3 and 4 fall through to the free clock, and the next
  // line takes stage 5.
  if (_active("egito") && !_stage_ge("egito", 3)) return 21.5;
  if (_active_at("egito", 5)) return 20.6;
  if (_active_at("doze_anos", 4)) return 18.2;
  return -1.0;
}

// ------------------------------------------------------------------ the family

bool NatalDirector::_maria_follows() const {
  if (_active_at("visitacao", 0) || _active_at("sonho", 0) || _active_at("recenseamento", 2)) return true;
  if (_active("templo") && _stage_ge("templo", 1)) return true;
  if (_active_at("magos", 0) || _active_at("egito", 3) || _active_at("egito", 6)) return true;
  for (int s : {1, 2, 3, 5, 6})
    if (_active_at("doze_anos", s)) return true;
  return false;
}

// Asked only while Mary is not following. The order of the tests matters: an earlier line hides
// the later ones, and Nazareth is what remains when none holds.
NatalDirector::MariaSpot NatalDirector::_maria_spot() const {
  if (_active("visitacao")) {
    if (_active_at("visitacao", 2)) return {_spot_of("maria_banco"), "sit", "Sit_Floor_Idle"};
    return {_spot_of("maria_ain"), "idle", "Idle"};
  }
  if (_active_at("recenseamento", 3)) return {_spot_of("maria_praca"), "sit", "Sit_Floor_Idle"};
  // This range spans quests: from stage 4 of the census, through whatever lies between, until the
  // temple quest reaches stage 1.
  if (_stage_ge("recenseamento", 4) && !_stage_ge("templo", 1)) return {_spot_of("maria_gruta"), "sit", "Sit_Floor_Idle"};
  if (_active("magos") || (_active("egito") && !_stage_ge("egito", 3))) return {_spot_of("maria_casa"), "idle", "Idle"};
  // Only the later stages of the flight get here, because the line above has taken those before 3.
  if (_active("egito")) return {_spot_of("maria_egito"), "idle", "Idle"};
  if (_active_at("doze_anos", 4)) {
    const Node3D* t = _node("target_acampamento");
    // The camp has no spot of its own for her: she stands 2 m along x and 4.5 m along z from the
    // target, on the ground, turned to face it.
    const vec3 c = t ? t->global_position() : vec3(0.0f);
    const vec3 p = _ground(c + vec3(2.0f, 0.0f, 4.5f));
    return {NpcSpot{p, yaw_of(c - p)}, "idle", "Idle"};
  }
  if (_started("doze_anos")) return {_spot_of("maria_oficina"), "idle", "Idle"};
  return {_spot_of("maria_nazare"), "idle", "Idle"};
}

std::string NatalDirector::_jesus_state() const {
  // This also covers a null _game, since _started is false then, so the lines below may use it
  // freely.
  if (!_started("doze_anos")) return "hidden";
  if (_game->is_done("doze_anos")) return "oficina";
  switch (_game->stage_of("doze_anos")) {
    case 1:
    case 2:
    case 6: return "follow";
    case 3:
    case 4: return "hidden";
    case 5: return "templo";
    // Stages 0 and 7 land here: he is in the workshop before the journey and again after it.
    default: return "oficina";
  }
}

// Only the list changes. The character keeps its follow mode until the caller gives it a new
// place; a key that is not listed does no harm.
void NatalDirector::_drop_follower(const std::string& key) {
  followers.erase(std::remove(followers.begin(), followers.end(), key), followers.end());
}

// Makes the list hold exactly these keys. Those who stay keep their order and newcomers go to the
// end, so with maria and jesus_menino listed, a call with jesus_menino alone moves him from index
// 1 to 0.
void NatalDirector::_set_followers(const std::vector<std::string>& keys) {
  followers.erase(std::remove_if(followers.begin(), followers.end(),
                                 [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) == keys.end(); }),
                  followers.end());
  Node3D* h = hero();
  for (const std::string& k : keys) {
    if (std::find(followers.begin(), followers.end(), k) == followers.end()) followers.push_back(k);
    NPC* n = _npc(k);
    // A key without a character stays in the list and still takes up an index.
    if (!n) continue;
    n->has_move_target = false;
    n->follow_index = int(std::find(followers.begin(), followers.end(), k) - followers.begin());
    n->set_mode("follow", "Idle");
    // Nearer followers catch up on foot; beyond 40 m they are set down at their follow point.
    if (h && glm::distance(n->global_position(), h->global_position()) > 40.0f) {
      const vec3 fp = n->_follow_point(h);
      const float ground = world ? world->get_height(fp.x, fp.z) : fp.y;
      // Beside a hero standing on a floor over the ground (the Temple's court), on that floor.
      n->place(vec3(fp.x, std::max(ground, h->global_position().y - 0.3f) + 0.3f, fp.z));
    }
  }
}

// Leaves in two steps: a walk to via, then a jump to the final spot, which may be too far to walk.
void NatalDirector::_walk_away(NPC* n, const vec3& via, const NpcSpot& spot, const std::string& mode,
                               const std::string& anim) {
  if (!n) return;
  // The scene number is kept for the callback. apply_state moves the counter, so a walk begun
  // before a rebuild cannot put the character back at an outdated spot.
  const int s = _scene;
  n->home = spot.pos;
  n->home_yaw = spot.yaw;
  n->set_mode("idle", "Idle");
  // Weak references, because the character or the director may be gone before the walk ends.
  Weak<NPC> self(n);
  Weak<NatalDirector> dir(this);
  n->walk_to(_ground(via), 3.0f, [self, dir, s, spot, mode, anim] {
    NPC* c = self.get();
    NatalDirector* d = dir.get();
    if (!c || !d || d->_scene != s) return;
    c->set_mode(mode, anim);
    c->place(spot.pos + vec3(0.0f, 0.1f, 0.0f), spot.yaw);
  });
}

void NatalDirector::_refresh_family(bool walk) {
  std::vector<std::string> keys;
  const bool follows = _maria_follows();
  const std::string js = _jesus_state();
  if (follows) keys.push_back("maria");
  if (js == "follow") keys.push_back("jesus_menino");
  // This also strikes shepherds and magi from the list; their own refreshes put them back while
  // they follow.
  _set_followers(keys);
  if (!follows) {
    const MariaSpot m = _maria_spot();
    // She walks straight to her spot: with a house in the way she would stand against its wall
    // for good, so she is set down there instead.
    NpcMove style = NpcMove::spot();
    style.refuse = [this](const vec3& a, const vec3& b) { return _wall_between(a, b); };
    _npc_to(_npc("maria"), m.spot.pos, m.spot.yaw, m.mode, m.anim, walk, style);
  }
  // Seated on the bench she sits right behind the prayer point, nearer to anyone who comes up
  // from the side or the back: her talk would take every press meant for the prayer.
  if (NPC* m = _npc("maria")) m->gives_way = !follows && _active_at("visitacao", 2);
  if (NPC* j = _npc("jesus_menino")) {
    // In the follow state there is nothing more to do than switch him on, as _set_followers has
    // already set his mode and index.
    _set_npc_active(j, js != "hidden", kSwitch);
    if (js == "templo") {
      _npc_to(j, _spot_of("jesus_templo"), "sit", "Sit_Floor_Idle", false);
    } else if (js == "oficina") {
      _npc_to(j, _spot_of("jesus_oficina"), "idle", _active_at("doze_anos", 7) ? "Interact" : "Idle", walk);
    }
  }
  // The child is in her arms from the same stage that empties the manger in _refresh_props, so the
  // two meshes never show together.
  if (_baby_arms) _baby_arms->set_visible(_stage_ge("templo", 1) && !_game->is_done("egito"));
  _refresh_donkey(walk);
}

bool NatalDirector::_wall_between(const vec3& a, const vec3& b) const {
  // With no body to hit there is no wall, and Mary may walk.
  if (!loc || !loc->body()) return false;
  PhysicsWorld* pw = PhysicsWorld::find(loc);
  if (!pw) return false;
  // At chest height, so that a low step is no wall; the ground itself does not count, since a
  // slope rising between the two points is walked over.
  const vec3 up(0.0f, 1.0f, 0.0f);
  const CollisionObject3D* ground = loc->world ? loc->world->terrain_body() : nullptr;
  // Only a hit on the locations' own body counts as a wall; any other body met on the way gives
  // false.
  const auto hit = pw->ray_cast(a + up, b + up, 1, {ground});
  return hit && hit->body == loc->body();
}

void NatalDirector::_refresh_donkey(bool walk) {
  auto* a = _node<Animal>("jumento_animal");
  if (!a) return;
  // A path left from an earlier scene is dropped together with its callback, so that neither
  // carries over into the new state.
  a->path.clear();
  a->on_path_done = nullptr;
  Node3D* h = hero();
  // All three are stages at which Mary follows too, so the donkey travels with her.
  if (_active_at("recenseamento", 2) || _active_at("egito", 3) || _active_at("egito", 6)) {
    a->follow.reset(h);
    a->follow_slot = 2;
    if (h && glm::distance(a->global_position(), h->global_position()) > 40.0f)
      a->set_global_position(h->global_position() + vec3(2.0f, 0.3f, 2.0f));
    return;
  }
  a->follow.reset();
  const char* key = "jumento_nazare";
  // Each range ends where the next begins: the cave, Bethlehem's house, then Egypt. Once the
  // flight is done no branch holds and the donkey is back in Nazareth.
  if (_stage_ge("recenseamento", 3) && !_stage_ge("templo", 1)) key = "jumento_gruta";
  else if (_stage_ge("templo", 1) && !_stage_ge("egito", 3)) key = "jumento_casa";
  else if (_active("egito")) key = "jumento_egito";
  const vec3 home = _point_of(key, a->home);
  a->home = home;
  a->wander_radius = 0.8f;
  a->_to = home;
  // On a walking refresh _to leads it home; it is moved at once only from more than 40 m away.
  if (!walk || glm::distance(a->global_position(), home) > 40.0f) a->set_global_position(home);
}

// ------------------------------------------------------------------ people

void NatalDirector::_refresh_people(bool walk) {
  (void)walk;
  _set_npc_active(_npc("arauto"), _active_at("recenseamento", 0) || _active_at("recenseamento", 1), kSwitch);
  // True before the temple quest has begun as well, so Simeon and Ana are there until it is
  // finished.
  const bool temple = !_game->is_done("templo");
  _set_npc_active(_npc("simeao"), temple, kSwitch);
  _set_npc_active(_npc("ana"), temple, kSwitch);
  const bool camp = _active("doze_anos") && _game->stage_of("doze_anos") >= 3;
  for (NPC* p : _group_npcs("parentes")) _set_npc_active(p, camp, kSwitch);
  if (Node3D* j = _node("joao_bebe")) j->set_visible(_stage_ge("visitacao", 5) && !_started("doze_anos"));
}

// ------------------------------------------------------------------ shepherds and magi

void NatalDirector::_refresh_shepherds(bool walk) {
  const std::vector<NPC*> group = _group_npcs("pastores");
  const std::vector<NpcSpot> campo = _spots("pastores_campo"), entrada = _spots("pastores_entrada"),
                             gruta = _spots("pastores_gruta");
  const bool follow = _active_at("pastores", 3);
  if (follow) {
    // Starts from the current followers, since _set_followers drops whoever is not named; the
    // shepherds alone would push Mary out.
    std::vector<std::string> keys = followers;
    for (std::size_t i = 0; i < group.size(); ++i)
      keys.push_back(i == 0 ? std::string("pastor_chefe") : "pastor_" + std::to_string(i));
    _set_followers(keys);
  }
  const vec3 cave = nl ? nl->cave_pos : vec3(0.0f);
  const vec3 out = nl ? nl->cave_fwd : vec3(0.0f, 0.0f, -1.0f);
  for (std::size_t i = 0; i < group.size() && !follow; ++i) {
    NPC* n = group[i];
    // The group's order gives the keys: index 0 is pastor_chefe, index 1 is pastor_1. The key must
    // leave the list before the shepherd is sent elsewhere.
    _drop_follower(i == 0 ? std::string("pastor_chefe") : "pastor_" + std::to_string(i));
    auto at = [](const std::vector<NpcSpot>& v, std::size_t k) { return k < v.size() ? v[k] : NpcSpot{}; };
    if (_active_at("pastores", 2)) {
      _npc_to(n, at(entrada, i), "idle", "Idle", false);
    } else if (_active_at("pastores", 4)) {
      _npc_to(n, at(gruta, i), "sit", "Sit_Floor_Idle", walk);
    } else if (walk && _game->is_done("pastores") && glm::distance(n->global_position(), cave) < 12.0f) {
      // Only those still within 12 m of the cave walk off. They head for points 14 m out from it,
      // 1.2 m apart along x, so the third goes 2.4 m to the side and they do not crowd together.
      _walk_away(n, cave + 14.0f * out + vec3(1.2f * float(i), 0.0f, 0.0f), at(campo, i), "sit", "Sit_Floor_Idle");
    } else {
      _npc_to(n, at(campo, i), "sit", "Sit_Floor_Idle", false);
    }
  }
  if (auto* lamb = _node<Animal>("cordeirinho")) {
    lamb->path.clear();
    lamb->on_path_done = nullptr;
    if (follow) {
      lamb->follow.reset(hero());
      lamb->follow_slot = 4;
    } else {
      lamb->follow.reset();
      vec3 home;
      if (_stage_ge("pastores", 4) && !_stage_ge("templo", 1)) {
        home = _ground(_point_of("manjedoura_pos") + 1.6f * out + vec3(0.6f, 0.0f, 0.0f));
      } else {
        const vec2 c = NatalWorld::place_pos2("campo");
        // The place's centre is a 2D point, so its y is the world's z.
        home = _ground(vec3(c.x + 1.0f, 0.0f, c.y - 1.0f));
      }
      lamb->home = home;
      lamb->_to = home;
      if (!walk || glm::distance(lamb->global_position(), home) > 40.0f) lamb->set_global_position(home);
    }
  }
}

void NatalDirector::_refresh_magi(bool walk) {
  const vec3 e = _point_of("entrada_norte");
  const vec3 centre = nl ? nl->belem : vec3(0.0f);
  vec3 t = centre - e;
  t.y = 0.0f;
  // Normalizing a zero vector would give NaN and spoil each position built on it, so an entrance
  // on top of the centre falls back to +z.
  t = glm::length(t) > 1e-4f ? glm::normalize(t) : vec3(0.0f, 0.0f, 1.0f);
  // A quarter turn of t in the ground plane: t = (0, 0, 1) gives side = (1, 0, 0).
  const vec3 side(t.z, 0.0f, -t.x);
  // Holds before the quest, at its stages 0 and 1, and again after it is done.
  std::string state = "caravana";
  if (_active("magos")) {
    switch (_game->stage_of("magos")) {
      case 2: state = "entrada"; break;
      case 3: state = "follow"; break;
      case 4: state = "adoram"; break;
      case 5: state = "casa"; break;
      default: break;
    }
  }
  const std::vector<NpcSpot> casa = _spots("magos_casa"), caravana = _spots("magos_caravana");
  auto at = [](const std::vector<NpcSpot>& v, std::size_t k) { return k < v.size() ? v[k] : NpcSpot{}; };
  if (state == "follow") {
    std::vector<std::string> keys = followers;
    for (const char* k : NatalPlaces::MAGO_IDS) keys.push_back(k);
    _set_followers(keys);
  } else {
    const vec3 door = nl ? nl->casa_door : vec3(0.0f);
    for (std::size_t i = 0; i < NatalPlaces::MAGO_IDS.size(); ++i) {
      const std::string key = NatalPlaces::MAGO_IDS[i];
      _drop_follower(key);
      NPC* n = _npc(key);
      if (!n) continue;
      // Abreast across the road: index 1 stands on the entrance itself, 0 and 2 stand 1.4 m to
      // either side.
      const vec3 beside = e + side * (float(i) - 1.0f) * 1.4f;
      if (state == "entrada") {
        const vec3 p = _ground(beside);
        _npc_to(n, NpcSpot{p, yaw_of(centre - p)}, "idle", "Idle", false);
      } else if (state == "adoram") {
        _npc_to(n, at(casa, i), "sit", "Sit_Floor_Idle", walk);
      } else if (state == "casa") {
        _npc_to(n, at(casa, i), "idle", "Idle", false);
      } else if (walk && _game->is_done("magos") && glm::distance(n->global_position(), door) < 15.0f) {
        _walk_away(n, beside, at(caravana, i), "idle", "Idle");
      } else {
        _npc_to(n, at(caravana, i), "idle", "Idle", false);
      }
    }
  }
  const std::vector<vec3> homes = _points("camelos_caravana");
  const bool north = _active("magos") && _game->stage_of("magos") >= 2;
  std::size_t i = 0;
  if (const LocList* l = loc->groups.list("camelos"))
    for (const std::any& any : *l) {
      // Counted before the cast, so an entry that is no animal still uses up its place and the
      // others keep theirs.
      const std::size_t k = i++;
      auto* c = item_node<Animal>(any);
      if (!c) continue;
      c->path.clear();
      c->on_path_done = nullptr;
      c->follow.reset();
      // At the north entrance the camels wait 4 m behind the magi, on the side away from the town,
      // 3.6 m apart.
      const vec3 home = north ? _ground(e - t * 4.0f + side * (float(k) - 1.0f) * 3.6f)
                              : (k < homes.size() ? homes[k] : c->home);
      c->home = home;
      c->_to = home;
      c->wander_radius = 0.8f;
      // Within 6 m a camel is left where it has wandered, so a refresh does not make it jump.
      if (glm::distance(c->global_position(), home) > 6.0f) c->set_global_position(home);
    }
}

// ------------------------------------------------------------------ props, star, pickups, hands

void NatalDirector::_refresh_props() {
  Game* g = _game;
  const bool early = !_stage_ge("templo", 1);
  if (Node3D* m = _node("menino_manjedoura")) m->set_visible((g->has_flag("nasceu") || _started("pastores")) && early);
  if (Node3D* b = _node("berco_mesh")) b->set_visible(g->is_done("sonho"));
  if (Node3D* l = _node("lamparina_luz")) l->set_visible(g->has_flag("lamparina_acesa") && early);
  if (Node3D* f = _node("fogueira_luz")) f->set_visible(_active("pastores") && g->stage_of("pastores") >= 2);
  if (const auto* gifts = loc->nodes.get<std::vector<Node*>>("presentes_mesh")) {
    // The quest's range opens the whole set, but each gift also needs its own flag, presente_0 for
    // the first.
    const bool shown = _started("magos") && !_stage_ge("egito", 3);
    for (std::size_t i = 0; i < gifts->size(); ++i)
      if (auto* n = dynamic_cast<Node3D*>((*gifts)[i]))
        n->set_visible(shown && g->has_flag("presente_" + std::to_string(i)));
  }
  _place_star();
}

void NatalDirector::_place_star() {
  if (!_star) return;
  // The house wins over the cave when both hold, and it alone gets the beam.
  const bool house = _active("magos") && _game->stage_of("magos") >= 1;
  const bool cave = (_game->has_flag("nasceu") && _active("recenseamento")) || _active("pastores");
  _star->set_visible(house || cave);
  if (_star_beam) _star_beam->set_visible(house);
  if (house) {
    const vec3 p = _ground(nl->casa_door - 2.0f * nl->casa_dir);
    _star->set_global_position(p + vec3(0.0f, 30.0f, 0.0f));
  } else if (nl) {
    _star->set_global_position(_ground(nl->cave_pos) + vec3(0.0f, 32.0f, 0.0f));
  }
}

void NatalDirector::_refresh_pickups() {
  Game* g = _game;
  // Either all_gone retires the whole group because the story has moved past it, or an entry goes
  // by its own flag. Entries for which _held is true are left untouched.
  auto run = [&](const char* group, bool all_gone) {
    for (const PickupEntry* e : entries<PickupEntry>(loc, group)) {
      if (_held(e->node.get())) continue;
      _pickup_visible(*e, all_gone || g->has_flag(e->flag));
    }
  };
  run("tabuas", _stage_ge("anunciacao", 1));
  run("provisoes", _started("visitacao"));
  run("palha", _stage_ge("recenseamento", 5));
  run("lenha", _stage_ge("pastores", 1));
  // The other way round from the rest: the baggage is out only during stage 1 of the flight.
  run("bagagem", !_active_at("egito", 1));
}

void NatalDirector::_refresh_hands() {
  // The bucket follows the flag alone, so it comes back in hand after a rebuild; without a game it
  // is hidden.
  if (_bucket) _bucket->set_visible(_game && _game->has_flag("carregando_agua"));
}

}  // namespace lum
