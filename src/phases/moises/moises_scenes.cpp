// Moses' great scenes: the journey back to Egypt, the plagues, the parting and the closing of the
// sea, Marah, the manna, the rock, the tablets, the calf and the tabernacle.
#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/tween.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "game/services.h"
#include "phases/moises/moises_director.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

using W = MoisesWorld;

}  // namespace

// Plays the big story scenes: coroutines that change the world, wait, and then report to the
// quests through dialogues and events. The coroutines copy _scene at the start and compare it
// after their waits; a different number means another scene has taken over, and the remaining
// story steps are dropped. Waits are divided by time_mult, so a sped-up run keeps the same order.
// The parting and the tabernacle share _building, which keeps one from starting during the other,
// while _close_sea() lowers the walls that _part_sea() raised. _bursts() is the shared helper that
// spreads sparkles over time.
void MoisesDirector::_bursts(const std::vector<double>& times, const Color& color, int amount,
                             std::function<vec3()> at) {
  // A multiplier of zero or less counts as 1, which avoids a division by zero. At 8, a burst set
  // for 0.9 s fires after about 0.11 s.
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  Weak<MoisesDirector> self(this);
  // Each time gets its own timer. A timer may fire after the director is gone, hence the weak
  // pointer, and at() is called when it fires, so every burst can have a fresh random or moving
  // position.
  for (double t : times)
    _one_shot(t / m, [self, color, amount, at] {
      if (MoisesDirector* d = self.get()) d->_sparkle(at(), color, amount);
    });
}

// ------------------------------------------------------------------ Egypt

Task<void> MoisesDirector::_journey_to_egypt() {
  const int s = _scene;
  co_await _wait_quiet(s);
  // The player and the places are tested after the wait, not before it, since they can change
  // while the coroutine sleeps.
  if (_scene != s || !player || !ml) co_return;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (!co_await _fade_out(s, 0.7 / m)) co_return;
  const vec3 c = ml->gessen;
  // The arrival point lies 4 m along x and 16 m along z from the village centre, with its height
  // taken from the ground. The move happens while the screen is dark.
  const vec3 at = _ground_at(vec3(c.x + 4.0f, 0.0f, c.z + 16.0f));
  // The hero turns with the camera: he arrives looking at the village, not back at the player.
  player->teleport(at + vec3(0.0f, 0.3f, 0.0f), std::atan2(at.x - c.x, at.z - c.z));
  if (sky) sky->set_time(9.0);
  _mode.clear();
  _refresh_caravan(false);
  for (const std::string& key : followers)
    if (NPC* n = _npc(key)) {
      // The follow point is worked out from the player's new position, so this loop has to come
      // after the teleport. Placing the followers directly spares them the walk across the map.
      const vec3 fp = n->_follow_point(player);
      n->place(_ground_at(fp) + vec3(0.0f, 0.3f, 0.0f));
    }
  _toast("Moisés e Aarão voltam ao Egito, à terra de Gessen.");
  // The fade is started and not awaited, so the coroutine ends while the picture is still coming
  // back.
  _fade_in(0.8 / m);
}

Task<void> MoisesDirector::_plagues() {
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  const Color blood(0.55f, 0.05f, 0.04f, 1.0f);
  Weak<World> w(world);
  // The tween can outlive the world it colours, so the world is held weakly and looked up on each
  // step.
  auto tint = [w, blood](const float& k) {
    if (World* x = w.get()) x->set_water_tint(blood, k);
  };
  auto up = create_tween();
  up->tween_method<float>(tint, 0.0f, 1.0f, 1.2 / m);
  _keep(up);
  // The wait is counted from the start of the tint, not from its end: at normal speed the water
  // turns red in 1.2 s and stays fully red for about 2.8 s.
  co_await wait_seconds(4.0 / m);
  if (_scene != s) co_return;
  auto down = create_tween();
  down->tween_method<float>(tint, 1.0f, 0.0f, 1.5 / m);
  _keep(down);
  // The gloom begins together with the fading of the red, so the two plagues overlap for 1.5 s
  // before the darkness stands alone.
  if (sky) sky->set_desert_gloom(1.0f);
  co_await wait_seconds(5.0 / m);
  if (_scene == s && sky) sky->set_desert_gloom(0.0f);
}

// ------------------------------------------------------------------ the sea

Task<void> MoisesDirector::_part_sea() {
  // A second call during the scene returns at once; otherwise two runs would move the same walls
  // and camera.
  if (_building || !player) co_return;
  _building = true;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  player->cinematic = true;
  _start_cine(player->global_position() + vec3(-6.0f, 5.0f, 7.0f), vec3(W::SEA_X, 0.5f, W::CROSS_Z));
  if (sky) sky->set_storm(0.25f, 0.5f);
  // The emitter is built on first use and kept in _spray. A later run finds it there, or builds a
  // new one if the timer below has already freed it.
  if (!_spray) {
    _spray = add<Particles3D>("Borrifo");
    _spray->set_amount(500);
    _spray->lifetime = 1.6f;
    _spray->one_shot = false;
    _spray->local_coords = false;
    _spray->emission_shape = EmissionShape::Box;
    _spray->emission_box_extents = vec3(18.0f, 1.5f, 3.5f);
    // Normalized to about (-0.93, 0.37, 0): the spray blows toward -x and slightly upward.
    _spray->direction = glm::normalize(vec3(-1.0f, 0.4f, 0.0f));
    _spray->spread = 25.0f;
    _spray->gravity = vec3(0.0f, -3.0f, 0.0f);
    _spray->initial_velocity_min = 5.0f;
    _spray->initial_velocity_max = 10.0f;
    _spray->draw_mesh = make_quad_mesh(vec2(0.25f, 0.25f));
    auto mat = std::make_shared<Material>();
    mat->unshaded = true;
    mat->billboard = true;
    mat->albedo = Color(0.9f, 0.96f, 1.0f, 0.6f);
    mat->blend = BlendMode::Alpha;
    // The quads are see-through, so they must not write depth, or near ones would cut holes into
    // those drawn behind them.
    mat->depth_write = false;
    _spray->material_override = mat;
    _spray->cast_shadows = false;
  }
  _spray->set_global_position(vec3(W::SEA_X, 0.6f, W::CROSS_Z));
  _spray->set_emitting(true);
  co_await wait_seconds(1.2 / m);
  // If the scene has changed, the sea stays as it is, but the spray below is still switched off.
  if (_scene == s) {
    // This is the overload that takes a bool, not a second run of this coroutine.
    _part_sea(true);
    if (Node3D* bed = _node("leito")) bed->show();
    for (const char* k : {"muro_0", "muro_2"})
      if (Node3D* wall = _node(k)) {
        wall->show();
        wall->set_scale(vec3(1.0f));
        Weak<Node3D> ww(wall);
        // Changes just the height and reads the rest of the position anew, so the wall keeps its x
        // and z.
        auto set_h = [ww](const float& h) {
          if (Node3D* n = ww.get()) {
            vec3 p = n->position();
            p.y = h;
            n->set_position(p);
          }
        };
        // Lowers the wall before the tween takes its first step; without it the wall, already
        // shown, would stand at its last height for a moment.
        set_h(-6.0f);
        auto tw = create_tween();
        tw->tween_method<float>(set_h, -6.0f, 0.0f, 2.5 / m).set_trans(Trans::Sine).set_ease(Ease::Out);
        _keep(tw);
      }
    // Slightly longer than the 2.5 s rise of the walls. Both are divided by m, so the walls are up
    // before the dialogue at any speed.
    co_await wait_seconds(2.8 / m);
  }
  // The spray fades out by itself before it goes.
  if (_spray) {
    _spray->set_emitting(false);
    Weak<MoisesDirector> self(this);
    // Not divided by time_mult: the particles live for 1.6 s whatever the story's speed, so after
    // 3 s the last of them are gone.
    _one_shot(3.0, [self] {
      MoisesDirector* d = self.get();
      // If another run has switched the spray on again in the meantime, it is left alone.
      if (d && d->_spray && !d->_spray->is_emitting()) {
        d->_spray->queue_free();
        // Cleared together with the release, so the next run builds a new emitter instead of using
        // one that is about to go.
        d->_spray = nullptr;
      }
    });
  }
  if (_scene != s) co_return;
  if (sky) sky->set_storm(0.0f, 0.5f);
  _game->request_dialogue("mar_abre", nullptr);
  const bool same = co_await _wait_dialogue(s);
  _end_cine();
  if (player) player->cinematic = false;
  _building = false;
  // Emitted last, once the dialogue is over. The stage is asked again so that the event does not
  // reach a quest that has already moved on.
  if (same && _at("mar", 2)) _game->emit_event("mar:aberto");
}

void MoisesDirector::_ashore_from_corridor() {
  // The people and the herd still between the walls when the water comes back would be left
  // in the deep sea: they are set down on the eastern shore (the soldiers are not).
  if (!loc) return;
  // The box has 2 m to spare on the west and on both sides of the path. To the east it ends
  // exactly at SEA_EDGE_X, so people already ashore are not moved.
  auto in_corridor = [](const vec3& p) {
    return p.x > W::SEA_X - W::SEA_HALF - 2.0f && p.x < SEA_EDGE_X &&
           std::abs(p.z - W::CROSS_Z) < W::CROSS_HALF + 2.0f;
  };
  const std::vector<NPC*> army = group_nodes<NPC>(loc, "exercito");
  const std::vector<vec3> east = _points("leste_spots");
  std::size_t next = 0;
  for (const auto& [key, w] : loc->npcs.entries()) {
    NPC* n = w.get();
    // The test for an empty list of spots also protects the remainder below from a division by
    // zero.
    if (!n || east.empty() || !in_corridor(n->global_position())) continue;
    if (std::find(army.begin(), army.end(), n) != army.end()) continue;
    // The spots are used in turn and start over at the end: with three spots, five people get 0,
    // 1, 2, 0, 1.
    n->place(east[next++ % east.size()] + vec3(0.0f, 0.3f, 0.0f));
  }
  const vec3* herd = loc->nodes.get<vec3>("leste_herd");
  if (!herd) return;
  int i = 0;
  for (Animal* a : _herd_members()) {
    if (!in_corridor(a->global_position())) continue;
    // The animals that are moved stand on a ring of 1.5 m, 45 degrees apart: the first at (1.5,
    // 0), the third at (0, 1.5). A ninth would share the place of the first.
    const float t = float(TAU) * float(i++) / 8.0f;
    const vec3 p = *herd + vec3(1.5f * std::cos(t), 0.0f, 1.5f * std::sin(t));
    // The ring is flat but the shore need not be, so the height is read under each animal. Without
    // a world the height of the herd's point is used.
    a->set_global_position(vec3(p.x, world ? world->get_height(p.x, p.z) : p.y, p.z));
  }
}

Task<void> MoisesDirector::_close_sea() {
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (player) {
    const float x = player->global_position().x;
    const std::vector<vec3> east = _points("leste_spots");
    // For the player just x is compared, so he is taken ashore even when he stands to the side of
    // the path.
    if (x > W::SEA_X - W::SEA_HALF - 2.0f && x < SEA_EDGE_X && !east.empty())
      player->teleport(east.front() + vec3(0.0f, 0.3f, 0.0f));
  }
  // Clears the corridor before the walls start to fall; a second pass follows just before the
  // water returns.
  _ashore_from_corridor();
  co_await wait_seconds(0.8 / m);
  if (_scene != s) co_return;
  for (const char* k : {"muro_0", "muro_2"})
    if (Node3D* wall = _node(k)) {
      Weak<Node3D> ww(wall);
      auto set_h = [ww](const float& h) {
        if (Node3D* n = ww.get()) {
          vec3 p = n->position();
          p.y = h;
          n->set_position(p);
        }
      };
      auto tw = create_tween();
      // Starts from the wall's present height and not from 0, so a wall that has not risen fully
      // does not jump. It ends 0.2 m below the height the rise began at.
      tw->tween_method<float>(set_h, wall->position().y, -6.2f, 2.0 / m).set_trans(Trans::Quad).set_ease(Ease::In);
      tw->tween_callback([ww] {
        if (Node3D* n = ww.get()) n->hide();
      });
      _keep(tw);
    }
  // Shorter than the 2 s fall, so the water comes back while the walls are still sinking. With the
  // quadratic ease a wall starting at 0 is then about 4 m down.
  co_await wait_seconds(1.6 / m);
  if (_scene != s) co_return;
  if (Node3D* bed = _node("leito")) bed->hide();
  _ashore_from_corridor();  // whoever turned back in the meantime
  _part_sea(false);
  // The soldiers were left in the corridor on purpose by the passes above, and are switched off
  // once the sea has closed over them.
  for (NPC* soldier : group_nodes<NPC>(loc, "exercito")) _set_npc_active(soldier, false);
}

// ------------------------------------------------------------------ the desert

void MoisesDirector::_sweeten_mara() {
  Weak<MoisesDirector> self(this);
  // Six bursts in 1.5 s, each at a new random point up to 3 m along x and 2.5 m along z from the
  // middle of the pond. MARA_POND is two-dimensional, so its y is the world's z.
  _bursts({0.0, 0.3, 0.6, 0.9, 1.2, 1.5}, Color(0.6f, 0.9f, 1.0f, 1.0f), 24, [self] {
    MoisesDirector* d = self.get();
    const float x = W::MARA_POND.x + (d ? float(d->_fx_rng.randf_range(-3.0, 3.0)) : 0.0f);
    const float z = W::MARA_POND.y + (d ? float(d->_fx_rng.randf_range(-2.5, 2.5)) : 0.0f);
    return vec3(x, 0.3f, z);
  });
  if (Node3D* f = _node("fonte_mara")) _sparkle(f->global_position(), Color(0.8f, 1.0f, 0.8f, 1.0f), 20);
  _game->request_dialogue("mara_doce", nullptr);
}

Task<void> MoisesDirector::_manna_morning() {
  const int s = _scene;
  TimeChange how;
  how.pre_delay = 1.2;
  co_await _change_time(6.2, "Na manhã seguinte, o chão do deserto amanheceu coberto...", how);
  // The change of time takes a while. If the quest has left this stage by then, the manna is not
  // laid out.
  if (_scene != s || !_at("deserto", 5)) co_return;
  for (const PickupEntry* e : entries<PickupEntry>(loc, "mana")) {
    // Manna that was already gathered, as in a game resumed in mid-task, must not come back.
    if (_game->has_flag(e->flag)) continue;
    // An entry has two nodes, the one in it and the one in node, and either may be gone, so both
    // are tested and shown separately.
    if (Node* it = e->it.get()) it->set_visible(true);
    if (Node3D* n = e->node.get()) {
      n->show();
      _grow(n);
      _sparkle(n->global_position() + vec3(0.0f, 0.4f, 0.0f), Color(1.0f, 1.0f, 0.95f, 1.0f), 14);
    }
  }
}

void MoisesDirector::_water_from_rock() {
  Node3D* stream = _node("agua_rocha");
  if (stream) {
    stream->show();
    _grow(stream);
    Weak<MoisesDirector> self(this);
    Weak<Node3D> ws(stream);
    _bursts({0.0, 0.3, 0.6, 0.9, 1.2}, kWater, 24, [self, ws] {
      MoisesDirector* d = self.get();
      Node3D* n = ws.get();
      if (!d || !n) return vec3(0.0f);
      return n->global_position() +
             vec3(float(d->_fx_rng.randf_range(-0.6, 0.6)), 1.0f, float(d->_fx_rng.randf_range(-0.6, 0.6)));
    });
    // People of the caravan less than 25 m from the stream cheer; those farther off, or without a
    // model, are passed over.
    for (const char* k : MoisesPlaces::CARAVAN)
      if (NPC* n = _npc(k); n && n->model && glm::distance(n->global_position(), stream->global_position()) < 25.0f)
        n->model->play_once("Cheer", "Idle");
  }
  // Outside the test for the stream, so the dialogue is requested even when the node is missing.
  _game->request_dialogue("rocha_agua", nullptr);
}

// ------------------------------------------------------------------ Sinai

void MoisesDirector::_take_tablets() {
  if (Node3D* t = _node("tabuas_pedra")) {
    // The sparkle takes its position from the stone tablets as they are hidden, so the burst
    // covers their disappearance.
    _sparkle(t->global_position() + vec3(0.0f, 0.6f, 0.0f), Color(1.0f, 0.97f, 0.85f, 1.0f), 40);
    t->hide();
  }
  if (player && player->model) player->model->play_once("PickUp", "Idle");
}

Task<void> MoisesDirector::_break_tablets() {
  const int s = _scene;
  // The broken pieces appear in the same step in which the carried tablets vanish, so there is no
  // frame with neither of them.
  if (Node3D* b = _node("tabuas_quebradas")) b->show();
  if (_tablets) _tablets->hide();
  co_await wait_seconds(0.3 / (time_mult > 0.0 ? time_mult : 1.0));
  if (_scene != s) co_return;
  // Looked up again and not kept across the wait, since the node could have gone in the meantime.
  if (Node3D* b = _node("tabuas_quebradas"))
    _sparkle(b->global_position() + vec3(0.0f, 0.5f, 0.0f), Color(0.9f, 0.9f, 0.85f, 1.0f), 30);
}

void MoisesDirector::_burn_calf() {
  Node3D* calf = _node("bezerro_ouro_node");
  // A calf that is already hidden or held gets no second burning. The dialogue below is requested
  // in either case.
  if (calf && calf->is_visible() && !_held(calf)) {
    Weak<MoisesDirector> self(this);
    Weak<Node3D> wc(calf);
    _bursts({0.0, 0.25, 0.5, 0.75, 1.0, 1.25}, Color(1.0f, 0.55f, 0.2f, 1.0f), 30, [self, wc] {
      MoisesDirector* d = self.get();
      Node3D* n = wc.get();
      if (!d || !n) return vec3(0.0f);
      return n->global_position() +
             vec3(float(d->_fx_rng.randf_range(-0.6, 0.6)), 1.0f, float(d->_fx_rng.randf_range(-0.6, 0.6)));
    });
    const double m = time_mult > 0.0 ? time_mult : 1.0;
    _shrink_away(calf, 0.5 / m, 1.4 / m);
  }
  _game->request_dialogue("bezerro_removido", nullptr);
}

Task<void> MoisesDirector::_raise_tabernacle() {
  if (_building || !player || !loc) co_return;
  _building = true;
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  player->cinematic = true;
  const vec3* cp = loc->nodes.get<vec3>("tabernaculo_centro");
  // Without a stored centre the tabernacle scene is built around the player.
  const vec3 c = cp ? *cp : player->global_position();
  Node3D* point = _node("tabernaculo");
  const vec3 b = point ? point->global_position() : c + vec3(0.0f, 0.0f, 8.0f);
  // Points from the centre toward the building point. The height is dropped so that a slope
  // between the two does not tilt the camera's offset.
  vec3 out = b - c;
  out.y = 0.0f;
  // Normalizing a vector of length zero gives no usable direction, so +z stands in when both
  // points coincide.
  out = glm::length(out) > 1e-4f ? glm::normalize(out) : vec3(0.0f, 0.0f, 1.0f);
  // With the centre at the origin and the point at (0, 0, 8), the camera stands at (0, 6, 16) and
  // looks at a spot 1.5 m above the centre.
  _start_cine(b + 8.0f * out + vec3(0.0f, 6.0f, 0.0f), c + vec3(0.0f, 1.5f, 0.0f));
  if (Node3D* st = _node("tabernaculo_estacas")) st->hide();
  if (Node3D* mesh = _node("tabernaculo_mesh")) {
    mesh->show();
    _grow(mesh, 2.5f);
  }
  // The colliders are switched on at once, while the mesh is still growing. _push_hero_clear() has
  // to follow, because the hero may be standing where one of them now is.
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("tabernaculo_cols"))
    for (const ColliderRef& col : *cols) col.set_enabled(true);
  _push_hero_clear();
  Weak<MoisesDirector> self(this);
  _bursts({0.0, 0.3, 0.6, 0.9, 1.2, 1.5}, Color(1.0f, 0.9f, 0.6f, 1.0f), 24, [self, c] {
    MoisesDirector* d = self.get();
    if (!d) return c;
    return c + vec3(float(d->_fx_rng.randf_range(-6.0, 6.0)), 1.5f, float(d->_fx_rng.randf_range(-3.0, 3.0)));
  });
  co_await wait_seconds(1.4 / m);
  // Carries the result of the scene test through the steps that follow, so the ark, the glory and
  // the closing event are skipped once another scene has begun.
  bool same = _scene == s;
  if (same) {
    if (Node3D* ark = _node("arca")) {
      ark->show();
      _grow(ark);
    }
    // The tablets in hand vanish as the ark appears.
    if (_tablets) _tablets->hide();
    co_await wait_seconds(2.2 / m);
    same = _scene == s;
  }
  if (same) {
    // Eight bursts in 1.75 s, kept closer to the centre than the first series and rising from 1 to
    // 4 m.
    _bursts({0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75}, Color(1.0f, 0.97f, 0.85f, 1.0f), 40, [self, c] {
      MoisesDirector* d = self.get();
      if (!d) return c;
      return c + vec3(float(d->_fx_rng.randf_range(-2.0, 2.0)), float(d->_fx_rng.randf_range(1.0, 4.0)),
                      float(d->_fx_rng.randf_range(-1.5, 1.5)));
    });
    _game->request_dialogue("gloria", nullptr);
    same = co_await _wait_dialogue(s);
  }
  if (!same) co_return;
  _end_cine();
  if (player) player->cinematic = false;
  _building = false;
  // Comes after the camera and the player are released, and just at stage 5, so the quest closes
  // when the player has control again.
  if (_at("alianca", 5)) _game->emit_event("built:tenda");
}

}  // namespace lum
