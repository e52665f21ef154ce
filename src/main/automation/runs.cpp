// The automation runs that the command-line options start. Each begins play itself and ends the
// program with the report's exit status; a run that is not built yet says so and ends it with 2.

#include <algorithm>
#include <cstdio>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/render/light.h"
#include "engine/render/render_server.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "main/automation/vida_runs.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "phases/eden/eden_runs.h"
#include "phases/galileia/galileia_runs.h"
#include "world/world.h"

namespace lum {

void Main::_run_shots(const std::string& dir) {
  // Any phase other than "eden" falls through to the galileia run, here and in `_run_playtest`; a
  // further phase needs its own branch in both.
  if (Game::get()->phase == "eden") return start(eden::shots(*this, dir, _args.get("only")));
  start(galileia::shots(*this, dir, _args.get("only")));
}
void Main::_run_playtest() {
  if (Game::get()->phase == "eden") return start(eden::playtest(*this));
  start(galileia::playtest(*this));
}
void Main::_run_vidatest() { start(vida_test(*this)); }

void Main::_run_smoke() { start(_smoke()); }
void Main::_run_perf() { start(_perf()); }
void Main::_run_clicktest() { start(_clicktest()); }

// ---------------------------------------------------------------- smoke

Task<void> Main::_smoke() {
  Game& game = *Game::get();
  // The bare prefix fits both outcomes, SMOKE_OK and SMOKE_FALHOU; it is missing only if the run
  // ends before its line is printed.
  _report.expect("SMOKE_");
  _run_start();
  // Read before the steps and the event, so it tells how play began and not what they changed.
  const bool began = game.playing && !game.quests.empty();
  co_await _physics_steps(120);
  game.emit_event("talk:maria");
  co_await _physics_steps(30);
  // The line says what it saw: the scene, a new game, and steps without an error.
  const bool ok = assembled_ && began && _report.errors() == 0;
  // The failing tag holds "FALHOU", which is what makes the report fail; quests and position are
  // there for the reader and decide nothing.
  _report.line(std::string(ok ? "SMOKE_OK" : "SMOKE_FALHOU") + " quests=" + quest_table_text(game) +
               " player=" + position_text(player ? player->global_position() : vec3(0.0f)));
  _finish();
}

// ---------------------------------------------------------------- perf

namespace {
// Walks the whole subtree depth first, `n` included, which must not be null. The counters are
// added to, so the caller sets them to zero.
void count_scene(Node* n, int& meshes, int& lights) {
  if (dynamic_cast<MeshInstance3D*>(n) || dynamic_cast<MultiMeshInstance3D*>(n)) ++meshes;
  // Directional lights are not counted.
  if (dynamic_cast<OmniLight3D*>(n)) ++lights;
  for (const auto& c : n->children()) count_scene(c.get(), meshes, lights);
}
}  // namespace

Task<void> Main::_perf() {
  Game& game = *Game::get();
  _report.expect("PERF nós=");
  _report.expect("PERF_FIM");
  _run_start();
  const std::string q = _args.get("qualidade");
  // Any other value, or none, leaves the quality as it is.
  if (q == "baixa" || q == "media" || q == "alta") game.apply_quality(q);
  co_await _frames(30);

  int meshes = 0, lights = 0;
  count_scene(this, meshes, lights);
  _report.line(strf("PERF nós=%d malhas=%d luzes=%d", int(tree() ? tree()->node_count() : 0), meshes, lights));

  int worst = 0;
  // A copy, because the loop suspends at every area and should not depend on `loc` keeping its
  // list meanwhile. Without `loc` the loop is skipped and PERF_FIM still reports 0.
  const std::vector<ReachArea> areas = loc ? loc->areas : std::vector<ReachArea>{};
  for (const ReachArea& a : areas) {
    const vec3 c = a.center;
    // 0.7 of the radius on both axes is about 0.99 of it in a straight line: for radius 10 the
    // hero stands 9.9 from the centre, just inside the rim, looking in.
    const float x = c.x + 0.7f * a.radius, z = c.z + 0.7f * a.radius;
    // The extra 0.3 lets the body drop onto the ground instead of starting in it.
    const float y = stand_height(world ? world->get_height(x, z) : c.y, c.y) + 0.3f;
    const vec3 at(x, y, z);
    if (player) {
      player->teleport(at, _look_yaw(at, c));
      player->yaw = _look_yaw(at, c);
    }
    // These frames pass unmeasured, so the jump to a new place does not count in the maxima below.
    co_await _frames(20);
    std::uint64_t draws = 0, objs = 0, tris = 0;
    for (int i = 0; i < 10; ++i) {
      co_await next_frame();
      const RenderStats& s = render_server().stats;
      // Each counter keeps its own maximum over ten frames, so the three numbers may come from
      // different frames. The fps is read once, after the last.
      draws = std::max(draws, s.draw_calls);
      objs = std::max(objs, s.objects);
      tris = std::max(tris, s.primitives);
    }
    const int fps = int(render_server().stats.fps);
    _report.line(strf("PERF %-14s draws=%5d objs=%5d tris=%8d fps=%d", a.id.c_str(), int(draws), int(objs), int(tris), fps));
    worst = std::max(worst, int(draws));
  }
  _report.line(strf("PERF_FIM pior=%d", worst));
  _finish();
}

// ---------------------------------------------------------------- click

namespace {
float horizontal(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

Task<void> Main::_clicktest() {
  Game& game = *Game::get();
  for (const char* tag : {"CLICKTEST chão", "CLICKTEST clicar na Maria", "CLICKTEST pulo", "CLICKTEST correr sempre"})
    _report.expect(tag);
  // In memory only: the player's settings are not touched.
  game.click_to_move = true;
  game.always_run = false;
  _run_start();
  co_await _frames(30);
  // The first quest's popup holds the hero; the clicks are what is checked here.
  co_await _close_popups();

  // Ground click.
  {
    const vec3 h = player->global_position();
    // Four metres along both axes, about 5.7 m away, so a hero who never moves cannot pass the 0.8
    // m limit below.
    vec3 goal(h.x + 4.0f, h.y, h.z + 4.0f);
    goal.y = world ? world->get_height(goal.x, goal.z) : h.y;
    // The hero is turned and given some frames before the goal is projected, since the screen
    // point depends on where the camera is by then.
    player->yaw = _look_yaw(h, goal);
    co_await _frames(10);
    const vec2 screen = player->camera ? player->camera->unproject_position(goal, player->viewport_size()) : vec2(0.0f);
    player->_click_at(screen, false);
    // Read before any frame passes, because the target is cleared again once the walk ends. If the
    // click was refused, the wait below returns at once.
    const bool accepted = player->has_move_target;
    co_await _wait_until([this] { return !player->has_move_target; }, 6.0);
    const float d = horizontal(player->global_position(), goal);
    _report.line("CLICKTEST chão: alvo aceito=" + std::string(tf(accepted)) + strf(" distância final=%.2f m", d) +
                 " -> " + (accepted && d < 0.8f ? "OK" : "FALHOU"));
  }

  // Click on Maria.
  if (NPC* maria = loc ? loc->npc("maria") : nullptr) {
    const vec3 m = maria->global_position();
    const vec3 at = m + vec3(6.0f, 0.3f, 1.0f);
    player->teleport(at, _look_yaw(at, m));
    player->yaw = _look_yaw(at, m);
    co_await _frames(15);
    // Looked up again after the frames, as the earlier pointer may no longer hold; she may also
    // have moved, so the aim uses her present position.
    maria = loc->npc("maria");
    const vec3 above = (maria ? maria->global_position() : m) + vec3(0.0f, 1.0f, 0.0f);
    const vec2 screen = player->camera ? player->camera->unproject_position(above, player->viewport_size()) : vec2(0.0f);
    player->_click_at(screen, true);
    // Taken right after the click, while the run towards her has just been ordered; once the
    // dialogue opens it would say nothing about it.
    const bool ran = player->is_running();
    co_await _wait_until([&game] { return game.in_dialogue; }, 6.0);
    const bool talked = game.in_dialogue;
    _report.line("CLICKTEST clicar na Maria: correu=" + std::string(tf(ran)) + " diálogo=" + tf(talked) + " -> " +
                 (ran && talked ? "OK" : "FALHOU"));
    // The dialogue is played out first, so that it does not hold the hero during the jump and run
    // checks.
    co_await _auto_dialogue();
    co_await _frames(20);
  } else {
    // Uses the expected tag, so the report gives the cause instead of listing the tag as missing.
    _report.line("CLICKTEST clicar na Maria: não há Maria nesta fase -> FALHOU");
  }

  // Jump.
  {
    // The jump has to start from the floor: a hero still falling would be off it anyway and pass
    // without jumping.
    co_await _wait_until([this] { return player->is_on_floor(); }, 2.0);
    player->queue_jump();
    co_await _frames(8);
    const bool floor = player->is_on_floor();
    const std::string anim =
        player->model && player->model->anim ? player->model->anim->current_animation() : std::string("-");
    // Only the floor decides: still on it after eight frames means no jump. Velocity and animation
    // are shown to help explain a failure.
    _report.line(strf("CLICKTEST pulo: vel.y=%.2f no_chão=%s anim=%s", player->velocity.y, tf(floor), anim.c_str()) +
                 " -> " + (floor ? "FALHOU" : "OK"));
    // Lets the hero land before the next check, waiting 3 seconds at most.
    co_await _wait_until([this] { return player->is_on_floor(); }, 3.0);
  }

  // Always-run.
  {
    game.always_run = true;
    // No frame passes between setting and reading, so `is_running` has to follow the setting
    // directly. The second reading shows that the first came from the setting and not from a run
    // already under way.
    const bool on = player->is_running();
    game.always_run = false;
    const bool off = player->is_running();
    _report.line("CLICKTEST correr sempre: ligado=" + std::string(tf(on)) + " desligado=" + tf(off) + " -> " +
                 (on && !off ? "OK" : "FALHOU"));
  }
  _finish();
}

}  // namespace lum
