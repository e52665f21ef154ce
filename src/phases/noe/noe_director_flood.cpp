// The flood and the new life: the forty days of rain, the feeding, the landing on Ararat, the
// raven and the doves, the drying, the open door and the pairs let out, the altar, the rainbow,
// the vines, the cabin and the fires.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/tween.h"
#include "engine/physics/collision_object.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/noe/noe_director.h"
#include "phases/noe/noe_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NoeProps;

// Eases v from 0 at a to 1 at b with a flat start and end. Values outside the range clamp, and a
// must differ from b because the span is a divisor. For example smooth(0.1, 1.0, 0.55) gives t =
// 0.5 and returns 0.5.
double smooth(double a, double b, double v) {
  const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

const Color kHay(1.0f, 0.9f, 0.5f, 1.0f);
const Color kDoor(1.0f, 0.95f, 0.8f, 1.0f);
const Color kOut(1.0f, 0.95f, 0.7f, 1.0f);
const Color kBuild(1.0f, 0.85f, 0.5f, 1.0f);

// A node outside a tree counts as running at 60 frames a second, so the timed loops below still
// advance.
double frame_dt(const Node* n) { return n->tree() ? n->tree()->last_dt() : 1.0 / 60.0; }

}  // namespace

// ------------------------------------------------------------------ rain

Task<void> NoeDirector::_rain_scene() {
  // The scene counter is kept here and compared again after each wait. A different value means the
  // state was rebuilt meanwhile, and the scene stops before touching the new one.
  const int s = _scene;
  if (!co_await _wait_popups(s)) co_return;
  co_await wait_seconds(0.4);
  if (_scene != s || !nl || !nl->ark || !player) co_return;
  const vec3* rp = loc->nodes.get<vec3>("ark_rest");
  if (!rp) co_return;
  // Copied out of the lookup, so the loop below holds no pointer into loc->nodes across its frame
  // waits.
  const vec3 rest = *rp;
  // A time_mult of zero or less counts as 1. At 2 the 28 seconds of rain take 14.
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  nl->ark->set_rotation(vec3(0.0f));
  nl->ark->set_position(rest);
  player->cinematic = true;
  if (Node3D* seat = loc->nodes.node<Node3D>("ark_seat")) player->sit_on(seat);
  _start_cine(rest + vec3(60.0f * std::cos(0.6f), 16.0f, 60.0f * std::sin(0.6f)), rest + vec3(0.0f, 4.0f, 0.0f));
  if (sky) {
    sky->rain_anchor = Weak<Node3D>(_cine);
    sky->set_storm(1.0f, 0.8f);
  }
  const vec2 city = world ? world->place_xz("cidade") : vec2(0.0f);
  const float city_ground = world ? world->get_height(city.x, city.y) : 0.0f;
  Node3D* city_node = loc->nodes.node<Node3D>("cidade");
  const double dur = RAIN_TIME / m;
  double t = 0.0;
  while (t < dur) {
    if (_scene != s) co_return;
    const double k = std::clamp(t / dur, 0.0, 1.0);
    // The water stays at 0 for the first tenth of the scene and then eases up to FLOOD_LEVEL. At k
    // = 0.55 it stands at 15.
    const float level = float(FLOOD_LEVEL * smooth(0.1, 1.0, k));
    if (world) world->set_flood_level(level);
    // The ark rests on its supports until the water passes its resting height by DRAFT. With a
    // rest height of 5 it begins to lift at level 5.8.
    const float y = std::max(rest.y, level - DRAFT);
    // Goes from 0 to 1 over the first unit of lift and scales the rocking, so the hull is still
    // while grounded and doesn't jerk when it comes loose.
    const float afloat = std::clamp(y - rest.y, 0.0f, 1.0f);
    nl->ark->set_position(vec3(rest.x, y, rest.z));
    nl->ark->set_rotation(vec3(0.012f * afloat * float(std::sin(0.9 * t)), 0.0f, 0.018f * afloat * float(std::sin(1.3 * t))));
    char day[32];
    // k = 0 shows day 1 and k = 0.5 gives 1 + int(19.5) = 20.
    std::snprintf(day, sizeof day, "Dia %d", 1 + int(39.0 * k));
    _set_banner(day);
    // The camera circles from 0.6 to 2.2 radians, starting on the same bearing as the opening
    // shot. Its height follows whichever is higher, the ark or the water, so it doesn't go under.
    const float a = float(0.6 + 1.6 * k);
    if (_cine) {
      _cine->set_global_position(vec3(rest.x + 62.0f * std::cos(a), std::max(y, level) + 14.0f, rest.z + 62.0f * std::sin(a)));
      _cine->look_at(nl->ark->global_position() + vec3(0.0f, 4.0f, 0.0f));
    }
    // The village goes once the water is more than 4.5 above the city's ground. The visibility
    // test skips the call while the city node is already hidden.
    if (city_node && city_node->is_visible() && level > city_ground + 4.5f) _set_village(false);
    co_await next_frame();
    t += frame_dt(this);
  }
  if (_scene != s) co_return;
  // The loop ends before k reaches 1, so the final pose is set outright: ark level, water at
  // exactly 30 and hull at 29.2, or at its rest height if that is higher.
  nl->ark->set_rotation(vec3(0.0f));
  nl->ark->set_position(vec3(rest.x, std::max(rest.y, FLOOD_LEVEL - DRAFT), rest.z));
  if (world) world->set_flood_level(FLOOD_LEVEL);
  _set_village(false);
  _refresh_fires();
  _set_banner("");
  if (sky) {
    sky->set_storm(0.3f, 0.3f);
    // The rain was anchored to the cinematic camera, so the anchor is let go before that camera's
    // scene ends.
    sky->rain_anchor.reset();
  }
  _end_cine();
  // The hero's place is worked out from the ark's own frame, so this has to come after the hull
  // has been put at its final height.
  player->stand_up(nl->ark_point(NoePlaces::ARK_INSIDE) + vec3(0.0f, 0.1f, 0.0f));
  player->yaw = float(-PI / 2.0);
  player->cinematic = false;
  _game->emit_event("chuva:fim");
  _game->request_dialogue("chuva_fim", nullptr);
}

// Hidden hay doubles as the record of what hasn't been shown yet. A stall whose species is flagged
// as fed but whose hay is hidden was fed since the last call, so calling this again repeats no
// sparkle or message.
void NoeDirector::_feed_fx() {
  Game* g = _game;
  const LocList* stalls = loc ? loc->groups.list("stalls") : nullptr;
  if (!g || !stalls) return;
  for (const std::any& a : *stalls) {
    const ArkStall* s = std::any_cast<ArkStall>(&a);
    MeshInstance3D* hay = s ? s->hay.get() : nullptr;
    if (!hay || hay->is_visible() || !g->has_flag("alimentado_" + s->species)) continue;
    hay->show();
    _sparkle(hay->global_position() + vec3(0.0f, 0.6f, 0.0f), kHay, 20);
    // The count is taken from the flags and so includes the species being announced: the third one
    // fed shows (3/6).
    int fed = 0;
    for (const char* sp : SPECIES)
      if (g->has_flag(std::string("alimentado_") + sp)) ++fed;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s comeram  (%d/6)", article(s->species, true).c_str(), fed);
    g->notify.emit(buf, "info");
  }
}

// ------------------------------------------------------------------ Ararat and the birds

Task<void> NoeDirector::_ararat_scene() {
  const int s = _scene;
  _game->request_dialogue("deus_lembrou", nullptr);
  if (!co_await _wait_dialogue(s)) co_return;
  if (!nl || !nl->ark || !player) co_return;
  player->cinematic = true;
  // The ark, the water and the hero all jump to Ararat at once, so the picture is faded out first.
  if (!co_await _fade_out(s, 1.0)) co_return;
  _set_banner("Cento e cinquenta dias depois...");
  // The hero's place is taken in the ark's own coordinates before the ark moves, and turned back
  // into world coordinates after it. He thus keeps his spot on the deck across the jump. Taking it
  // after the move would leave him where the ark used to be.
  const vec3 local = nl->ark->to_local(player->global_position());
  const vec3* ar = loc->nodes.get<vec3>("ararat_rest");
  const float* ay = loc->nodes.get<float>("ararat_y");
  nl->ark->set_rotation(vec3(0.0f));
  if (ar) nl->ark->set_position(*ar);
  if (world) world->set_flood_level((ay ? *ay : 0.0f) - 3.0f);
  player->teleport(nl->ark_point(local) + vec3(0.0f, 0.1f, 0.0f));
  if (sky) {
    sky->set_storm(0.0f, 5.0f);
    sky->set_time(9.0);
  }
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  // The caption stays up at least 0.3 seconds however fast time runs: at time_mult 10 the 2.2
  // seconds would shrink to 0.22.
  co_await wait_seconds(std::max(2.2 / m, 0.3));
  if (_scene != s) co_return;
  _set_banner("");
  if (auto* f = _game->ui_service<UiFadeService>()) co_await f->fade(0.0f, 1.0);
  if (_scene != s) co_return;
  player->cinematic = false;
  _refresh_window();
  _game->request_dialogue("ararat", nullptr);
}

void NoeDirector::_send_bird(bool dove) {
  Game* g = _game;
  if (!g) return;
  if (!dove) {
    _play(_bird_scene(false, 0));
    return;
  }
  // Finds the first dove not sent yet. With pomba_1 set, n becomes 2; with all three set it
  // reaches 4 and nothing flies. The flag is set before the scene starts, so another call moves on
  // to the next dove.
  int n = 1;
  while (n <= 3 && g->has_flag("pomba_" + std::to_string(n))) ++n;
  if (n > 3) return;
  g->set_flag("pomba_" + std::to_string(n), true);
  _play(_bird_scene(true, n));
}

// Waits until the bird ends its path, is gone, or the time limit runs out. True only means that
// the scene is still the current one, not that the bird arrived. The weak handle is read again
// each frame because the bird may be freed between frames.
Task<bool> NoeDirector::_wait_path(Weak<Animal> bird, int s, double longest) {
  double waited = 0.0;
  for (;;) {
    if (_scene != s) co_return false;
    Animal* b = bird.get();
    if (!b || !b->is_walking_path() || waited >= longest) break;
    co_await next_frame();
    waited += frame_dt(this);
  }
  co_return _scene == s;
}

Task<void> NoeDirector::_bird_scene(bool dove, int n) {
  if (!nl || !player) co_return;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  const float wx = P::WINDOW_X;
  // Flight points are given in the ark's coordinates, so the route keeps its shape around the
  // window wherever the ark lies.
  auto ap = [this](float x, float y, float z) { return nl->ark_point(vec3(x, y, z)); };
  player->cinematic = true;
  Node3D* shutter = loc->nodes.node<Node3D>("shutter");
  Weak<Node3D> sw(shutter);
  // Swings the shutter from its current angle to the given one. The tween holds only a weak
  // handle, so a step that runs after the shutter is freed does nothing.
  auto swing = [this, sw](float to, double secs) {
    Node3D* sh = sw.get();
    if (!sh) return;
    auto tw = sh->create_tween();
    tw->tween_method<float>([sw](const float& a) { if (Node3D* x = sw.get()) x->set_rotation(vec3(a, 0.0f, 0.0f)); },
                            sh->rotation().x, to, secs);
    _keep(tw);
  };
  swing(1.2f, 0.6 / m);
  Animal* b = add_child(dove ? Animal::make_bird(Color(0.98f, 0.98f, 0.96f, 1.0f), "Pomba")
                             : Animal::make_bird(Color(0.1f, 0.1f, 0.12f, 1.0f), "Corvo"));
  _bird_nodes.emplace_back(b);
  Weak<Animal> bw(b);
  const vec3 start = ap(wx, 5.4f, -4.3f);
  b->set_global_position(start);
  _start_cine(ap(wx + 10.0f, 10.0f, -24.0f), start, b);
  b->walk_path({ap(wx, 5.6f, -7.0f), ap(wx + 6.0f, 10.0f, -26.0f), ap(wx + 30.0f, 15.0f, -44.0f),
                ap(wx + 52.0f, 16.0f, -24.0f)},
               9.0f);
  if (!co_await _wait_path(bw, s, 12.0)) co_return;
  if (Animal* bb = bw.get()) {
    // The first two doves come back to the window, the second with an olive leaf. The raven and
    // the third dove fly off for good.
    if (dove && n < 3) {
      if (n == 2) bb->add<MeshInstance3D>("FolhaOliveira", P::olive_leaf())->set_position(vec3(0.0f, 0.12f, 0.45f));
      bb->walk_path({ap(wx + 40.0f, 13.0f, 4.0f), ap(wx + 12.0f, 9.0f, -14.0f), ap(wx, 5.8f, -7.0f), start}, 9.0f);
      if (!co_await _wait_path(bw, s, 12.0)) co_return;
    } else {
      bb->walk_path({ap(wx + 110.0f, 34.0f, 60.0f), ap(wx + 220.0f, 50.0f, 160.0f)}, 12.0f);
      // Waits at most 4 seconds here. The bird is flying out of the picture, and the scene needn't
      // see it reach the last point.
      if (!co_await _wait_path(bw, s, 4.0)) co_return;
    }
  }
  if (_scene != s) co_return;
  _clear_birds();
  swing(0.0f, 0.6 / m);
  _end_cine();
  player->cinematic = false;
  // The flag is lowered before the window is refreshed, so the refresh sees that no bird is out.
  _game->set_flag("ave_voando", false);
  _refresh_window();
  _game->request_dialogue(dove ? "pomba_" + std::to_string(n) : std::string("corvo"), nullptr);
  // The drying scene first waits on the dialogue requested just above, so the two don't overlap.
  if (dove && n == 3) _play(_dry_scene());
}

Task<void> NoeDirector::_dry_scene() {
  const int s = _scene;
  if (!co_await _wait_dialogue(s)) co_return;
  if (!nl || !nl->ark || !player) co_return;
  player->cinematic = true;
  _start_cine(nl->ararat + vec3(46.0f, 22.0f, 70.0f), nl->ark->global_position() + vec3(0.0f, 2.0f, 0.0f));
  _set_banner("A terra começa a secar...");
  // The drop starts from whatever level the water has now, and eases to 0. From 20 it passes 10 at
  // half time; the exact 0 is set after the loop.
  const float from = world ? world->flood_level : 0.0f;
  const double dry = DRY_TIME / (time_mult > 0.0 ? time_mult : 1.0);
  double t = 0.0;
  while (t < dry) {
    if (_scene != s) co_return;
    if (world) world->set_flood_level(float(from + (0.0 - from) * smooth(0.0, 1.0, t / dry)));
    co_await next_frame();
    t += frame_dt(this);
  }
  if (_scene != s) co_return;
  if (world) world->set_flood_level(0.0f);
  if (sky) sky->set_time(8.0);
  _set_banner("");
  _end_cine();
  player->cinematic = false;
  _game->request_dialogue("sair", nullptr);
}

// ------------------------------------------------------------------ the door and the release

void NoeDirector::_open_exit_door() {
  Node3D* door = loc ? loc->nodes.node<Node3D>("door") : nullptr;
  if (!door) return;
  _sparkle(door->global_position() + vec3(0.0f, 1.5f, -0.5f), kDoor, 40);
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  Weak<Node3D> w(door);
  auto tw = door->create_tween();
  // Starts from the door's present angle rather than a fixed closed one, so there is no jump when
  // the tween begins.
  tw->tween_method<float>([w](const float& a) { if (Node3D* n = w.get()) n->set_rotation(vec3(a, 0.0f, 0.0f)); },
                          door->rotation().x, _door_angle(), 2.6 / m)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  // Killed by a rebuild with its ending: no "porta_aberta" reaches a game loaded meanwhile.
  tw->tween_callback([this] {
    _refresh_family();
    if (_game) _game->request_dialogue("porta_aberta", nullptr);
  });
  _keep(tw);
}

void NoeDirector::_release_next() {
  Game* g = _game;
  if (!g) return;
  // Compares the saved solto_ flags with the pairs already sent off in this scene, and sends those
  // that are flagged but haven't set out.
  for (const char* sp : SPECIES)
    if (g->has_flag(std::string("solto_") + sp) && !_released.count(sp)) _release(sp);
}

void NoeDirector::_release(const std::string& sp) {
  Game* g = _game;
  const AnimalPair* pair = _pair(sp);
  const ArkStall* st = _stall_of(sp);
  const auto* homes = loc ? loc->nodes.get<std::map<std::string, vec3>>("ararat_homes") : nullptr;
  if (!g || !pair || !st || !nl || !nl->ark) return;
  // Marked only after the lookups succeed, so a pair that couldn't be found stays open for a later
  // call, while one on its way isn't sent twice.
  _released.insert(sp);
  const float fy = P::FLOOR_Y;
  const vec3 foot = _ramp_foot();
  // Subtracting two ark points cancels the ark's position and leaves the direction its local z
  // axis has in the world. It is flattened to the ground plane, with world z as the fallback if
  // almost no length is left to normalize.
  vec3 axis = nl->ark_point(vec3(0.0f, 0.0f, 1.0f)) - nl->ark_point(vec3(0.0f));
  axis.y = 0.0f;
  axis = glm::length(axis) > 1e-4f ? glm::normalize(axis) : vec3(0.0f, 0.0f, 1.0f);
  const vec3 beyond = foot + 4.0f * axis;
  // Out through the gate to the central aisle, along it to the middle of the ark, across to the
  // doorway, down the ramp, then 4 units straight on. The last step keeps the animals from turning
  // towards home while still on the ramp.
  std::vector<vec3> route{nl->ark_point(st->gate), nl->ark_point(vec3(st->x, fy, 0.0f)), nl->ark_point(vec3(0.0f, fy, 0.0f)),
                          nl->ark_point(vec3(0.0f, fy, 4.9f)), foot,
                          world ? world->ground(beyond.x, beyond.z) : beyond};
  const vec3 home = homes && homes->contains(sp) ? homes->at(sp) : nl->ararat;
  auto at = [this](float x, float z) { return world ? world->ground(x, z) : vec3(x, 0.0f, z); };
  std::vector<vec3> rm = route, rf = route;
  // The male and the female end 1.2 to either side of the home point, 2.4 apart, so they don't
  // stand in each other.
  rm.push_back(at(home.x - 1.2f, home.z));
  rf.push_back(at(home.x + 1.2f, home.z));
  Weak<Animal> m(pair->m.get()), f(pair->f.get());
  for (Animal* a : {m.get(), f.get()})
    if (a) a->stalled = false;
  // The animal is moved under the location node before it walks, so it no longer hangs from its
  // former parent. On arrival the spot it reached becomes its home, with a wander radius of 4.
  auto walk = [this](Weak<Animal> w, std::vector<vec3> r) {
    Animal* a = w.get();
    if (!a) return;
    if (a->parent() != loc) a->reparent(loc);
    a->walk_path(r, -1.0f, [w] {
      if (Animal* x = w.get()) {
        x->home = x->global_position();
        x->wander_radius = 4.0f;
      }
    });
  };
  walk(m, rm);
  const double mult = time_mult > 0.0 ? time_mult : 1.0;
  // The female sets out 1.2 seconds after the male, scaled by time_mult. The timer copies the walk
  // function, the handle and the route, because this call has returned by the time it fires.
  _one_shot(1.2 / mult, [walk, f, rf] { walk(f, rf); });
  _sparkle(nl->ark_point(st->gate) + vec3(0.0f, 1.2f, 0.0f), kOut, 20);
  int out = 0;
  for (const char* s : SPECIES)
    if (g->has_flag(std::string("solto_") + s)) ++out;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s descem a rampa  (%d/6)", article(sp, true).c_str(), out);
  g->notify.emit(buf, "info");
}

// ------------------------------------------------------------------ altar and rainbow

Task<void> NoeDirector::_raise_altar() {
  // The raise holds the build guard: a second use of the point while it runs raises nothing.
  if (_building || !loc || !_active_at("recomeco", 2)) co_return;
  // Both the guard and the flag are set before the refresh. _refresh_altar needs the pair of them
  // to leave the stones alone, and the flag also closes the altar point to the hero.
  _building = true;
  _game->set_flag("construindo", true);
  _refresh_altar();
  const int s = _scene;
  AltarTiming timing;
  timing.divide_fall = false;
  timing.divide_pause = true;
  timing.stop_on_rebuild = true;
  // The prefix and the timing are locals of this coroutine, so they live for as long as the raise
  // it awaits.
  const std::string prefix = "altar";
  Task<void> raise = _build_stones(prefix, timing);
  co_await std::move(raise);
  if (_scene != s) co_return;
  _building = false;
  _game->set_flag("construindo", false);
  _push_hero_clear();
  // The stage is checked again because the raise took many frames. The event goes out only if the
  // quest still waits for the altar.
  if (_active_at("recomeco", 2)) {
    _game->emit_event("built:altar");
    _game->notify.emit("O altar está pronto.", "info");
  }
}

void NoeDirector::_refresh_altar() {
  Game* g = _game;
  if (!g || !loc) return;
  const bool built = g->check("stage_ge:recomeco:3");
  // A raise under way keeps its stones.
  if (!(_building && g->has_flag("construindo") && _active_at("recomeco", 2)))
    MissionDirector::_refresh_altar("altar", built, g->is_done("diluvio"));
  // The point can be used only at stage 2 of the quest and while nothing is being built.
  if (Interactable* it = loc->nodes.node<Interactable>("altar_local"))
    it->condition = "stage:recomeco:2&!flag:construindo";
  if (built) _push_hero_clear();
}

Task<void> NoeDirector::_rainbow_scene() {
  Node3D* arc = loc ? loc->nodes.node<Node3D>("arco_iris") : nullptr;
  const auto* mat = loc ? loc->nodes.get<std::shared_ptr<Material>>("arco_mat") : nullptr;
  if (!arc || !player) co_return;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  std::shared_ptr<Material> am = mat ? *mat : nullptr;
  arc->show();
  if (am) am->albedo.a = 0.0f;
  if (sky) sky->set_storm(0.0f, 1.0f);
  if (player->model) {
    player->model->play_once("Spellcast_Raise", "Idle");
    player->model->set_glow(0.4f);
  }
  if (Node3D* root = loc->nodes.node<Node3D>("altar_root")) {
    const vec3 base = root->global_position();
    // Four bursts half a second apart: the first at once, the others by timer. Each falls at
    // random up to 1 to the side of the altar and 1.2 to 2.2 above its base.
    for (double at : {0.0, 0.5, 1.0, 1.5}) {
      const vec3 p = base + vec3(_rand(-1.0f, 1.0f), 1.2f + _rand(0.0f, 1.0f), _rand(-1.0f, 1.0f));
      if (at <= 0.0) _sparkle(p, kHoly, 30);
      else _one_shot(at, [this, p] { _sparkle(p, kHoly, 30); });
    }
  }
  co_await wait_seconds(1.0 / m);
  if (_scene != s) co_return;
  player->focus_camera(arc->global_position() + vec3(0.0f, 60.0f, 0.0f));
  player->pitch = 0.05f;
  if (am) {
    auto tw = create_tween();
    std::weak_ptr<Material> wm = am;
    // The fade lasts as long as the wait below, so the dialogue opens on the full rainbow. It ends
    // at 0.55, the same opacity _refresh_rainbow gives a finished quest, so a later refresh causes
    // no visible step.
    tw->tween_method<float>([wm](const float& a) { if (auto x = wm.lock()) x->albedo.a = a; }, 0.0f, 0.55f, 3.0 / m);
    _keep(tw);
  }
  co_await wait_seconds(3.0 / m);
  if (_scene != s) co_return;
  if (player->model) player->model->set_glow(0.0f);
  _game->request_dialogue("alianca", nullptr);
}

void NoeDirector::_refresh_rainbow() {
  Node3D* arc = loc ? loc->nodes.node<Node3D>("arco_iris") : nullptr;
  const auto* mat = loc ? loc->nodes.get<std::shared_ptr<Material>>("arco_mat") : nullptr;
  const bool done = _game && _game->is_done("recomeco");
  if (arc) arc->set_visible(done);
  if (mat && *mat) (*mat)->albedo.a = done ? 0.55f : 0.0f;
}

// ------------------------------------------------------------------ vines and cabin

void NoeDirector::_refresh_plots() {
  Game* g = _game;
  const LocList* plots = loc ? loc->groups.list("plots") : nullptr;
  if (!g || !plots) return;
  const bool done = g->is_done("cultivo");
  // -1 stands for a quest that isn't active and matches neither working stage, so the plots then
  // offer nothing.
  const int stage = g->is_active("cultivo") ? g->stage_of("cultivo") : -1;
  for (const std::any& a : *plots) {
    const PlotEntry* p = std::any_cast<PlotEntry>(&a);
    if (!p) continue;
    const std::string i = std::to_string(p->index);
    if (MeshInstance3D* v = p->look("marker")) v->set_visible(g->is_done("diluvio"));
    // A finished quest shows the tilled soil and the vines on every plot, whatever the plot flags
    // say.
    if (MeshInstance3D* v = p->look("tilled")) v->set_visible(done || g->has_flag("arado_" + i));
    if (MeshInstance3D* v = p->look("vine")) v->set_visible(done || g->has_flag("plantado_" + i));
    Interactable* it = p->it.get();
    if (!it) continue;
    // Each plot closes itself by its own flag. Plot 2 is open under
    // "stage:cultivo:0&!flag:arado_2", and using it sets arado_2, while the other plots stay open.
    if (stage == 0) {
      it->prompt = "Preparar a terra";
      it->condition = "stage:cultivo:0&!flag:arado_" + i;
      it->event = "arar";
      it->fx = {"flag:arado_" + i};
      it->anim = "1H_Melee_Attack_Chop";
    } else if (stage == 1) {
      it->prompt = "Plantar uma muda de videira";
      it->condition = "stage:cultivo:1&!flag:plantado_" + i;
      it->event = "plantar";
      it->fx = {"flag:plantado_" + i};
      it->anim = "PickUp";
    } else {
      it->prompt = "";
      it->condition = "never";
    }
  }
}

void NoeDirector::_farm_fx(bool planting) {
  // The plots are refreshed first, so the new look is in place when the sparkle falls on the plot
  // nearest the hero.
  _refresh_plots();
  if (const PlotEntry* p = _nearest_plot<PlotEntry>())
    if (Node3D* root = p->root.get())
      _sparkle(root->global_position() + vec3(0.0f, 0.5f, 0.0f),
               planting ? Color(0.75f, 1.0f, 0.5f, 1.0f) : Color(0.9f, 0.75f, 0.5f, 1.0f), 20);
}

void NoeDirector::_refresh_cabin() {
  Game* g = _game;
  if (!g || !loc) return;
  // The cabin going up keeps its parts while the stage is announced again.
  if (_building && _active_at("cultivo", 4)) return;
  const bool built = g->check("stage_ge:cultivo:5");
  for (const char* key : CabinParts::KEYS)
    if (Node3D* part = loc->nodes.node<Node3D>(std::string("cab_") + key)) {
      // Scale and position are reset along with visibility, because the building animation changes
      // them and may have been cut off halfway.
      part->set_visible(built);
      part->set_scale(vec3(1.0f));
      part->set_position(vec3(0.0f));
    }
  // The stakes stand from the moment the quest is known and the piles from stage 3. Both give way
  // to the cabin once it is built.
  if (Node3D* n = loc->nodes.node<Node3D>("cab_stakes")) n->set_visible(g->quests.contains("cultivo") && !built);
  if (Node3D* n = loc->nodes.node<Node3D>("cab_piles")) n->set_visible(g->check("stage_ge:cultivo:3") && !built);
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("cab_cols"))
    for (const ColliderRef& c : *cols) c.set_enabled(built);
  if (built) _push_hero_clear();
}

Task<void> NoeDirector::_build_cabin() {
  if (_building || !loc) co_return;
  _building = true;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  Node3D* root = loc->nodes.node<Node3D>("cabana");
  if (Node3D* n = loc->nodes.node<Node3D>("cab_piles")) n->show();
  if (Node3D* n = loc->nodes.node<Node3D>("cab_stakes")) n->hide();
  co_await wait_seconds(0.6 / m);
  for (const char* key : CabinParts::KEYS) {
    if (_scene != s) co_return;
    const std::string k = key;
    // The parts go up one after another in KEYS order, 1.15 seconds apart before scaling. Only the
    // roof is given a drop, of 2.5.
    _grow(_node("cab_" + k), k == "roof" ? 2.5f : 0.0f, GrowStyle::DropToOrigin);
    if (root)
      for (int j = 0; j < 3; ++j) {
        // Three puffs around the cabin at a radius of 2.5, at random angles and at heights 1.0,
        // 1.5 and 2.0.
        const float a = _rand(0.0f, float(TAU));
        _sparkle(root->global_position() + vec3(2.5f * std::cos(a), 1.0f + 0.5f * float(j), 2.5f * std::sin(a)), kBuild, 14);
      }
    co_await wait_seconds(1.15 / m);
  }
  if (_scene != s) co_return;
  if (Node3D* n = loc->nodes.node<Node3D>("cab_piles")) n->hide();
  if (root && player) {
    const vec3 l = root->to_local(player->global_position());
    // A hero inside the footprint, or within 0.4 of it, is moved 2.2 out beyond the cabin's local
    // +z side. This must come before the colliders are switched on, or the walls would close
    // around him.
    if (std::abs(l.x) < P::CABIN_W / 2.0f + 0.4f && std::abs(l.z) < P::CABIN_D / 2.0f + 0.4f) {
      const vec3 p = root->to_global(vec3(0.0f, 0.0f, P::CABIN_D / 2.0f + 2.2f));
      player->teleport((world ? world->ground(p.x, p.z) : p) + vec3(0.0f, 0.2f, 0.0f));
    }
  }
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("cab_cols"))
    for (const ColliderRef& c : *cols) c.set_enabled(true);
  // The guard drops before the event goes out. While it is up at stage 4, _refresh_cabin returns
  // early and would ignore a refresh that the event brings about.
  _building = false;
  if (_active_at("cultivo", 4)) {
    _game->emit_event("built:cabana");
    _game->request_dialogue("cabana_pronta", nullptr);
  }
}

void NoeDirector::_refresh_fires() {
  Game* g = _game;
  if (!g || !loc) return;
  // The old fires burn only until the flood quest is known and the Ararat fire only once it is
  // done, so while the quest runs all three are out. Each fire's light node goes by the same key
  // with "_luz" added.
  const bool after = g->is_done("diluvio"), before = !g->quests.contains("diluvio");
  for (const auto& [key, on] : {std::pair{"fogo_ararat", after}, std::pair{"fogo", before}, std::pair{"fogo_betume", before}}) {
    const std::string k = key;
    if (Node3D* n = loc->nodes.node<Node3D>(k)) n->set_visible(on);
    if (Node3D* n = loc->nodes.node<Node3D>(k + "_luz")) n->set_visible(on);
  }
}

}  // namespace lum
