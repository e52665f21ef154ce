// The set pieces of Abraham's director: the sandstorm, the two altars and the Manre camp, Lot's
// departure, the night of the stars under their dome, the new names and the visitors' arrival.

#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/abraao/abraao_director.h"
#include "phases/abraao/abraao_places.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

const Color kStarlight(1.0f, 0.97f, 0.85f, 1.0f);

// A rebuild stops a raise between stones, so a reloaded altar is never finished by the old scene.
AltarTiming raise_timing() {
  AltarTiming t;
  t.stop_on_rebuild = true;
  return t;
}
const AltarTiming kRaise = raise_timing();

}  // namespace

// ------------------------------------------------------------------ the sandstorm

void AbraaoDirector::_build_sand() {
  if (_sand) return;
  _sand = add<Particles3D>("Areia");
  _sand->set_amount(1100);
  // Lifetime, top speed and box size together fix the culling bounds set below. At 18 m/s for 2.2
  // s a streak flies 39.6 m, and starting at the box's west side, 4 m out, it ends near 43.6 m,
  // inside the 48 m allowed. Raise one of them and the bounds must grow too, or the sand vanishes
  // while still in view.
  _sand->lifetime = 2.2f;
  _sand->one_shot = false;
  _sand->explosiveness = 0.0f;
  _sand->local_coords = false;
  _sand->emission_shape = EmissionShape::Box;
  _sand->emission_box_extents = vec3(4.0f, 4.0f, 22.0f);
  _sand->direction = glm::normalize(vec3(-1.0f, 0.05f, 0.2f));
  _sand->spread = 12.0f;
  _sand->initial_velocity_min = 11.0f;
  _sand->initial_velocity_max = 18.0f;
  _sand->gravity = vec3(0.0f, -0.4f, 0.0f);
  _sand->scale_min = 0.4f;
  _sand->scale_max = 1.0f;
  // The streaks fly up to 40 m west of the box in their lifetime.
  _sand->visibility_aabb = AABB{vec3(-48.0f, -8.0f, -32.0f), vec3(8.0f, 10.0f, 32.0f), true};
  _sand->draw_mesh = make_quad_mesh(vec2(0.2f, 0.035f));
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->billboard = true;
  mat->albedo = Color(0.86f, 0.72f, 0.5f, 0.4f);
  mat->blend = BlendMode::Alpha;
  // The streaks are translucent and overlap. If they wrote depth, a near one would cut out those
  // drawn after it from behind.
  mat->depth_write = false;
  mat->cull = CullMode::Disabled;
  _sand->material_override = mat;
  _sand->cast_shadows = false;
  _sand->set_emitting(false);
}

// Derives the weather from the quest stage, so it can be called after any change and gives the
// same result when repeated. With ease false a storm can still be switched on, but its clearing is
// left to the rebuild.
void AbraaoDirector::_refresh_storm(bool ease) {
  const bool on = _active_at("travessia", 1);
  if (sky) {
    sky->set_desert_gloom(on ? 1.0f : 0.0f);
    // A rebuild keeps its own quick clearing of the weather.
    if (on || ease) sky->set_storm(on ? 0.3f : 0.0f, 0.3f);
  }
  if (_sand && _sand->is_emitting() != on) _sand->set_emitting(on);
}

// ------------------------------------------------------------------ altars and the camp

Task<void> AbraaoDirector::_build_altar_siquem() {
  if (_building) co_return;
  _building = true;
  // Remembers which scene the coroutine started in. A rebuild changes _scene, so a different value
  // after a wait means the state it was working on is gone.
  const int s = _scene;
  // Made before the wait: no temporary with a destructor inside the co_await expression.
  const std::string prefix = "sq_altar";
  Task<void> raise = _build_stones(prefix, kRaise);
  co_await std::move(raise);
  // After a rebuild _building belongs to the new state: a raise begun there may be running.
  if (_scene != s) co_return;
  _building = false;
  // The quest may have moved on while the stones were rising. The event and the dialogue are then
  // left out, so neither reaches a stage it does not belong to.
  if (!_active_at("travessia", 6)) co_return;
  _game->emit_event("built:altar");
  _game->request_dialogue("altar_pronto", nullptr);
}

void AbraaoDirector::_altar_glow(const std::string& prefix) {
  // A multiplier of zero or less counts as 1, which keeps the divisions below from failing.
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (player && player->model) {
    player->model->play_once("Spellcast_Raise", "Idle");
    player->model->set_glow(0.4f);
  }
  Node3D* root = _node(prefix + "_root");
  const vec3 at = root ? root->global_position() : (player ? player->global_position() : vec3(0.0f));
  Weak<AbraaoDirector> self(this);
  for (int k = 0; k < 5; ++k) {
    const vec3 p = at + vec3(float(_fx_rng.randf_range(-1.0, 1.0)), 1.2f + float(_fx_rng.randf()),
                             float(_fx_rng.randf_range(-1.0, 1.0)));
    // The bursts start 0.4 s apart, at 0 to 1.6 s, and the glow goes out at 2.5 s; at a multiplier
    // of 8 that last delay is about 0.31 s. The tiny addend keeps the first delay above zero. The
    // callbacks hold a weak reference because the director may be gone when they fire.
    _one_shot(0.4 * k / m + 1e-6, [self, p] {
      if (AbraaoDirector* d = self.get()) d->_sparkle(p, kHoly, 30);
    });
  }
  _one_shot(2.5 / m, [self] {
    AbraaoDirector* d = self.get();
    if (d && d->player && d->player->model) d->player->model->set_glow(0.0f);
  });
}

Task<void> AbraaoDirector::_build_camp() {
  if (_building) co_return;
  _building = true;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (Node3D* stakes = _node("manre_estacas")) stakes->hide();
  if (const LocList* tents = loc->groups.list("tendas_manre"))
    for (const std::any& a : *tents) {
      if (_scene != s) co_return;  // the rebuild clears _building
      const CampTentEntry* e = std::any_cast<CampTentEntry>(&a);
      MeshInstance3D* mesh = e ? e->mesh.get() : nullptr;
      if (!mesh) continue;
      _grow(mesh, 2.0f);
      // The collider is solid as soon as the tent begins to grow, so a hero standing on the spot
      // ends up inside it. _push_player_out() deals with that once the camp is up.
      e->col.set_enabled(true);
      _sparkle(mesh->global_position() + vec3(0.0f, 1.4f, 0.0f), Color(1.0f, 0.85f, 0.5f, 1.0f), 18);
      co_await wait_seconds(0.7 / m);
    }
  if (_scene != s) co_return;
  if (const LocList* fire = loc->groups.list("fogo_manre"))
    for (const std::any& a : *fire)
      if (Node3D* n = item_node<Node3D>(a)) n->show();
  const std::string prefix = "mn_altar";
  Task<void> raise = _build_stones(prefix, kRaise);
  co_await std::move(raise);
  if (_scene != s) co_return;
  _building = false;
  _push_player_out();
  if (!_active_at("lo", 6)) co_return;
  _game->emit_event("built:acampamento");
  _game->request_dialogue("manre_pronto", nullptr);
}

void AbraaoDirector::_push_player_out() {
  if (!player || !loc) return;
  if (const LocList* tents = loc->groups.list("tendas_manre"))
    for (const std::any& a : *tents) {
      const CampTentEntry* e = std::any_cast<CampTentEntry>(&a);
      const MeshInstance3D* mesh = e ? e->mesh.get() : nullptr;
      if (!mesh) continue;
      const vec3 c = mesh->global_position();
      // Read anew for each tent, since an earlier round of the loop may already have moved the
      // hero.
      const vec3 h = player->global_position();
      vec2 d(h.x - c.x, h.z - c.z);
      if (glm::length(d) >= 2.4f) continue;
      // Within 0.1 m of the centre there is no usable direction, so he goes out along +x.
      // Otherwise he keeps his side: at (1.2, 1.6) from the centre he is 2.0 m away, the direction
      // is (0.6, 0.8), and he lands at (1.8, 2.4), 3 m out.
      d = glm::length(d) <= 0.1f ? vec2(1.0f, 0.0f) : glm::normalize(d);
      const vec2 out = vec2(c.x, c.z) + 3.0f * d;
      player->teleport(_ground_at(vec3(out.x, 0.0f, out.y)) + vec3(0.0f, 0.2f, 0.0f));
    }
  // The point 3 m out may touch the next tent or the altar: the nearest free ground then.
  _push_hero_clear();
}

// ------------------------------------------------------------------ Lot's departure

Task<void> AbraaoDirector::_lo_departs() {
  // Set before the first wait, so the departure is on record even if a rebuild ends this scene
  // early.
  _game->set_flag("lo_partiu");
  const int s = _scene;
  co_await _wait_quiet(s);
  if (_scene != s) co_return;
  followers.erase(std::remove(followers.begin(), followers.end(), std::string("lo")), followers.end());
  const vec3 east = glm::normalize(vec3(1.0f, 0.0f, 0.3f));
  int n = 0;
  for (const char* key : {"lo", "pastor_lo"}) {
    if (NPC* c = _npc(key)) {
      c->set_mode("idle", "Idle");
      c->walk_to(_ground_at(c->global_position() + 26.0f * east + vec3(0.0f, 0.0f, 1.5f * float(n))), 2.6f);
    }
    // Counts the keys, not the people found, so the shepherd's path stays 1.5 m to the side of
    // Lot's even if one of them is missing.
    ++n;
  }
  if (const LocList* herd = loc->groups.list("lo_herd"))
    for (const std::any& a : *herd)
      if (Animal* an = item_node<Animal>(a)) {
        // The follow target is dropped before the path is given, so that the animal no longer has
        // two orders pulling it different ways.
        an->follow.reset();
        an->walk_path({_ground_at(an->global_position() + 24.0f * east)}, 2.4f);
      }
  _game->notify.emit("Ló parte com seus rebanhos para a planície do Jordão.", "info");
  // Lot has 26 m to walk at 2.6 m/s and the herd 24 m at 2.4 m/s, about 10 s each, so at normal
  // speed 12 s leaves some 2 s to spare before _refresh_lo() settles the result.
  co_await wait_seconds(12.0 / (time_mult > 0.0 ? time_mult : 1.0));
  if (_scene != s) co_return;
  _refresh_lo();
}

// ------------------------------------------------------------------ the night of the stars

void AbraaoDirector::_show_stars() {
  if (_stars) return;
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = make_sphere_mesh(0.5f, 4, 2);
  // The fixed seed gives the same sky each time the dome is built.
  Rng rng(15);
  mm->transforms.reserve(900);
  for (int i = 0; i < 900; ++i) {
    const double a = rng.randf() * TAU;
    // Drawing the sine of the elevation evenly, and not the angle, spreads the stars evenly over
    // the dome; even angles would crowd them overhead. The lower limit of 0.15 keeps them about
    // 8.6 degrees above the horizon, 33 m up at a radius of 220 m.
    const double e = std::asin(rng.randf_range(0.15, 1.0));
    float size = float(rng.randf_range(0.35, 1.3));
    if (rng.randf() < 0.04) size *= 2.0f;
    const vec3 dir(float(std::cos(e) * std::cos(a)), float(std::sin(e)), float(std::cos(e) * std::sin(a)));
    mm->transforms.emplace_back(mat3(size), 220.0f * dir);
  }
  mm->changed();
  _stars = add<MultiMeshInstance3D>("Estrelas", mm);
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->albedo = Color(1.0f, 0.97f, 0.88f, 1.0f);
  mat->receive_fog = false;
  _stars->material_override = mat;
  _stars->cast_shadows = false;
  _stars->add_to_group("sempre_visivel");
  if (Node3D* h = hero()) _stars->set_global_position(h->global_position());
}

void AbraaoDirector::_clear_stars() {
  if (!_stars) return;
  // Freed at the frame's end: out of sight and out of the name's way at once.
  _stars->hide();
  _stars->set_name("Estrelas_fim");
  _stars->queue_free();
  // _show_stars() returns early while this pointer is set, so clearing it is what allows a new
  // dome.
  _stars = nullptr;
}

Task<void> AbraaoDirector::_starry_sky() {
  const int s = _scene;
  co_await _wait_quiet(s);
  if (_scene != s || !player) co_return;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  player->cinematic = true;
  const vec3 P = player->global_position();
  const float yaw = leader_model_yaw(player);
  const vec3 F(std::sin(yaw), 0.0f, std::cos(yaw));
  if (sky) sky->set_time(22.5);
  _show_stars();
  // The camera starts 3.5 m behind the hero and aims at a point 30 m ahead and 42 m up, a climb of
  // about 50 degrees, so the sky fills the view.
  _start_cine(P - 3.5f * F + vec3(0.0f, 1.4f, 0.0f), P + 30.0f * F + vec3(0.0f, 42.0f, 0.0f));
  if (player->model) player->model->play_once("Spellcast_Raise", "Idle");
  Weak<AbraaoDirector> self(this);
  for (int k = 0; k < 6; ++k) {
    const vec3 p = P + vec3(float(_fx_rng.randf_range(-6.0, 6.0)), float(_fx_rng.randf_range(8.0, 16.0)),
                            float(_fx_rng.randf_range(-6.0, 6.0)));
    _one_shot(0.35 * k / m + 1e-6, [self, p] {
      if (AbraaoDirector* d = self.get()) d->_sparkle(p, kStarlight, 40);
    });
  }
  co_await wait_seconds(3.0 / m);
  if (_scene != s) co_return;
  _game->request_dialogue("conta_as_estrelas", nullptr);
  // A false result means the scene did not last through the dialogue. The camera and the player
  // are then left alone, as they belong to the new state.
  if (!co_await _wait_dialogue(s)) co_return;
  _end_cine();
  player->cinematic = false;
}

// ------------------------------------------------------------------ the new names

void AbraaoDirector::_rename() {
  // The flag goes first, so _refresh_names() already finds the new state.
  _game->set_flag("novo_nome");
  _refresh_names();
  if (player) {
    if (player->model) player->model->set_glow(0.45f);
    _sparkle(player->global_position() + vec3(0.0f, 1.4f, 0.0f), kHoly, 40);
  }
  if (NPC* sara = _npc("sara")) _sparkle(sara->global_position() + vec3(0.0f, 1.4f, 0.0f), kHoly, 30);
  _game->notify.emit("Abrão agora se chama Abraão, e Sarai se chama Sara.", "teaching");
  Weak<AbraaoDirector> self(this);
  _one_shot(2.0 / (time_mult > 0.0 ? time_mult : 1.0), [self] {
    AbraaoDirector* d = self.get();
    if (d && d->player && d->player->model) d->player->model->set_glow(0.0f);
  });
}

// ------------------------------------------------------------------ the visitors

Task<void> AbraaoDirector::_visitors_arrive() {
  const int s = _scene;
  std::string caption = "No maior calor do dia...";
  Task<void> midday = _change_time(12.5, std::move(caption), TimeChange{});
  co_await std::move(midday);
  if (_scene != s || !loc) co_return;
  const vec3* from = loc->nodes.get<vec3>("visitante_chegada");
  const std::vector<vec3> spots = _points("visitante_spots");
  if (!from) co_return;
  const LocList* guests = loc->groups.list("visitantes");
  if (!guests) co_return;
  // Stops at the shorter of the two lists, so a guest without a spot is not brought in.
  for (std::size_t i = 0; i < guests->size() && i < spots.size(); ++i) {
    NPC* v = item_node<NPC>((*guests)[i]);
    if (!v) continue;
    _set_npc_active(v, true);
    v->set_mode("idle", "Idle");
    // Centres the row on the second guest: k runs -1, 0, 1 for three of them. The outer two stand
    // 1.4 m to the sides and 1.2 m back in z, with the middle one in front.
    const float k = float(i) - 1.0f;
    v->place(_ground_at(*from + vec3(1.4f * k, 0.0f, -1.2f * std::abs(k))) + vec3(0.0f, 0.1f, 0.0f));
    v->home = spots[i];
    v->home_yaw = 0.0f;
    // The arrival callback runs much later, when the visitor may have been freed, so it holds a
    // weak reference and checks it.
    Weak<NPC> w(v);
    v->walk_to(spots[i], 2.2f, [w] {
      if (NPC* c = w.get())
        if (c->model) c->model->set_yaw(0.0f);
    });
  }
}

}  // namespace lum
