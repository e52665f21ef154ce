/*
 * Builds the playable scene piece by piece, then hands it to an automation run, a new game, a
 * continued game or the title. The assembly is a coroutine started by ready, and only its last
 * steps set assembled_ and call _dispatch, so the play routines can count on world, places, player
 * and director being there. Menu signals lead back to the same routines: a choice that fits the
 * loaded phase and hero restarts in place, another goes through Game::start_phase. New and
 * continued games both pass through _begin_play, which sets going again the clock that _to_title
 * stopped.
 */
#include "main/main_scene.h"

#include <cstdio>

#include "actors/character_spec.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json.h"
#include "engine/render/camera.h"
#include "main/phase_table.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "systems/draw_distance.h"
#include "ui/game_ui.h"
#include "ui/screens.h"
#include "ui/touch_controls.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {
VidaService* vida_of(Node* vida) { return dynamic_cast<VidaService*>(vida); }
}  // namespace

Main::Main(Options args, const PhaseClasses* classes) : Node3D("Main"), _args(std::move(args)), classes_(classes) {}

Main::~Main() = default;

void Main::ready() { start(_assemble()); }

Task<void> Main::_assemble() {
  Game& game = *Game::get();
  // Comes before anything is built: the phase picks the classes of world, places and director, and
  // the hero decides the player's look further down.
  pending = select_phase_and_hero(game, _args);
  const PhaseClasses& classes = classes_ ? *classes_ : phase_classes(game.phase);

  ui = add<GameUI>();
  game.ui = Weak<Node>(ui);
  // Reads the player at each call, because it is made only later in the assembly.
  ui->cinematic = [this] { return player && player->cinematic; };
  const LoadProgress progress = [u = ui](float f, const std::string& text) { u->set_loading(f, text); };

  sky = add<SkySystem>("Sky");
  game.sky = Weak<Node>(sky);

  world = add_child(classes.world());
  world->set_name("World");
  game.world = Weak<Node>(world);
  co_await next_frame();
  // Awaited to its end before the places are built on this world; the vegetation is built after
  // both.
  co_await world->generate(progress);

  veg = add<Vegetation>("Vegetation");

  loc = add_child(classes.places());
  loc->set_name("Locations");
  co_await loc->build(world, veg, progress);

  co_await veg->build(world, progress);

  auto p = std::make_unique<Player>("Player");
  p->world = Weak<World>(world);
  p->sky = Weak<SkySystem>(sky);
  player = add_child(std::move(p));
  game.player = Weak<Node3D>(player);
  if (auto look = Characters::look(game.hero_look())) player->set_character(*look, game.hero_name());
  player->night_aura = game.hero == "jesus";
  player->teleport(loc->spawn_pos, loc->spawn_yaw);

  // Set only now, since the sky was made before the world, vegetation and player it refers to.
  sky->world = Weak<World>(world);
  sky->vegetation = Weak<Vegetation>(veg);
  sky->follow = Weak<Node3D>(player);

  director = add_child(classes.director());
  director->set_name("Director");
  director->setup(world, loc, player, sky, veg);
  director->attach_hand_items();
  game.director = Weak<Node>(director);

  ui->setup(world, player, sky, director);

  game.touch_mode = Game::wants_touch(_args);
  if (game.touch_mode)
    if (Input* in = Input::current()) {
      auto* touch = add<TouchControls>(*in);
      touch->player = Weak<Player>(player);
    }
  // Then the life layer, its interface first.
  auto* vui = add<VidaUI>();
  vida_ui = vui;
  auto* life = add<VidaNoCampo>();
  vida = life;
  life->setup(world, loc, player, sky, director, vui);

  draw_distance = add<DrawDistance>("DrawDistance");
  game.apply_saved_quality();

  if (has_automation(_args)) {
    // Two separate switches govern autosaving, one in the life layer and one in Game; an
    // automation run turns both off before it is dispatched.
    if (VidaService* v = vida_of(vida)) {
      v->set_visitors_enabled(false);
      v->set_autosave(false);
    }
    game.autosave = false;
  }

  ui->new_game_pressed.connect(this, [this](std::string phase, std::string hero) { _on_new_game_pressed(phase, hero); });
  ui->continue_pressed.connect(this, [this] { _on_continue_pressed(); });
  ui->quit_to_title.connect(this, [this] { _to_title(); });

  title_cam = add<Camera3D>("TitleCamera");
  title_cam->fov = TITLE_FOV;
  title_cam->far = TITLE_FAR;
  if (player->camera) player->camera->make_current();

  ui->set_loading(1.0f, "Pronto!");
  co_await next_frame();
  ui->hide_loading();
  // Set before _dispatch, as process leaves the title camera alone until then.
  assembled_ = true;
  _dispatch();
}

void Main::_dispatch() {
  dispatched_ = dispatch_for(_args, pending);
  switch (dispatched_) {
    case Dispatch::Switchtest: _run_switchtest(pending); break;
    case Dispatch::Shots: _run_shots(_args.get("shots")); break;
    case Dispatch::Playtest: _run_playtest(); break;
    case Dispatch::Smoke: _run_smoke(); break;
    case Dispatch::Perf: _run_perf(); break;
    case Dispatch::Vidatest: _run_vidatest(); break;
    case Dispatch::Clicktest: _run_clicktest(); break;
    case Dispatch::Touchtest: _run_touchtest(); break;
    case Dispatch::NewGame: start(_new_game()); break;
    case Dispatch::Continue: start(_continue_game()); break;
    case Dispatch::Title: _to_title(); break;
  }
}

// ---------------------------------------------------------------- title and play

void Main::_to_title() {
  Game& game = *Game::get();
  game.playing = false;
  game.end_play();
  // Nothing of the old play may move the camera or the hero over the title: running scenes end,
  // and so does the cut-scene camera.
  if (director) {
    director->cancel_scenes();
    director->_end_cine();
  }
  if (player) {
    player->cinematic = false;
    player->_cancel_move();
    // Before the title's sky is set: an ending prayer would set the clock going again.
    player->end_prayer();
  }
  if (VidaService* v = vida_of(vida)) v->place_cancel();
  if (auto* vui = dynamic_cast<VidaUI*>(vida_ui)) vui->close_panels();
  if (ui && ui->dialogue_shown()) ui->close_dialogue();
  game.in_dialogue = false;
  if (sky) {
    sky->set_time(17.2);
    // A scale of 0 holds the clock at this hour until _begin_play sets it back to 1.
    sky->time_scale = 0.0;
  }
  title_angle = 0.0;
  if (title_cam) {
    // Placed here because process moves the camera only while it is current; otherwise its first
    // view would be from wherever it last stood.
    update_title_camera();
    title_cam->make_current();
  }
  if (ui) {
    ui->reset_fade();
    ui->show_title();
  }
}

void Main::_begin_play() {
  Game& game = *Game::get();
  if (sky) sky->time_scale = 1.0;
  if (player && player->camera) player->camera->make_current();
  if (ui) {
    ui->reset_fade();
    ui->hide_title();
  }
  game.playing = true;
  if (ui) ui->show_hud();
  game.capture_mouse();
}

void Main::_on_new_game_pressed(const std::string& phase, const std::string& hero) {
  Game& game = *Game::get();
  // A save of the phase is not replaced without asking.
  if (ui && game.has_save(phase)) {
    ui->open_save_choice([this, phase] { _continue_phase(phase); }, [this, phase, hero] { _start_anew(phase, hero); });
    return;
  }
  _start_new(phase, hero);
}

void Main::_start_anew(const std::string& phase, const std::string& hero) {
  Game& game = *Game::get();
  // The copy comes first and must succeed: only then may a new game begin over the existing save.
  if (!game.keep_save_aside(phase)) {
    // Nothing is lost: the save stays as it was and the title says why nothing started.
    if (ui && ui->title) ui->title->note = "Não foi possível guardar uma cópia do jogo salvo; nada foi apagado.";
    return;
  }
  _start_new(phase, hero);
}

void Main::_start_new(const std::string& phase, const std::string& hero) {
  Game& game = *Game::get();
  // The scene in memory was built for one phase and one hero, so only an exact match restarts in
  // place.
  if (phase == game.phase && hero == game.hero) start(_new_game());
  else game.start_phase(phase, "new", hero);
}

void Main::_continue_phase(const std::string& phase) {
  Game& game = *Game::get();
  const std::string h = game.continue_hero(phase);
  // An empty hero counts as a match with the one loaded.
  if (phase == game.phase && (h.empty() || h == game.hero)) start(_continue_game());
  else game.start_phase(phase, "continue", h);
}

void Main::_on_continue_pressed() {
  const std::string c = Game::get()->continue_phase();
  if (!c.empty()) _continue_phase(c);
}

Task<void> Main::_new_game() {
  Game& game = *Game::get();
  // The reset comes before both apply_state calls, so the director and the life layer work from
  // the fresh state and not from the play before.
  game.new_game();
  director->apply_state();
  if (VidaService* v = vida_of(vida)) v->apply_state();
  player->teleport(loc->spawn_pos, loc->spawn_yaw);
  sky->set_time(game.phase_info().start_time);
  ui->hide_title();
  if (player->camera) player->camera->make_current();
  co_await ui->play_intro();
  _begin_play();
}

Task<void> Main::_continue_game() {
  Game& game = *Game::get();
  const Json rec = game.load_game();
  // A record that is no object, or an empty one, falls back to a whole new game, intro included.
  if (!rec.is_object() || rec.empty()) {
    co_await _new_game();
    co_return;
  }
  director->apply_state();
  // The position is used only when it is an array of three numbers; otherwise the hero goes to the
  // spawn point. The height gets 0.3 added: [10, 2, -5] puts the hero at (10, 2.3, -5).
  const Json* pos = rec.contains("player") ? &rec["player"] : nullptr;
  if (pos && pos->is_array() && pos->size() == 3 && (*pos)[0].is_number() && (*pos)[1].is_number() &&
      (*pos)[2].is_number())
    player->teleport(vec3((*pos)[0].get<float>(), (*pos)[1].get<float>() + 0.3f, (*pos)[2].get<float>()));
  else
    player->teleport(loc->spawn_pos, loc->spawn_yaw);
  const Json* t = rec.contains("time") ? &rec["time"] : nullptr;
  sky->set_time(t && t->is_number() ? t->get<double>() : 8.0);
  // Applied a second time, now that the hero and the clock are where the record puts them.
  director->apply_state();
  if (VidaService* v = vida_of(vida)) v->apply_state();
  _begin_play();
  // The last quest was done but the game was left before its end card showed.
  if (game.has_flag(Game::END_CARD_FLAG)) ui->show_end_card();
}

void Main::update_title_camera() {
  if (!title_cam || !loc) return;
  const vec3 focus = loc->title_focus;
  World* w = world;
  // Without a world the height is so low that the camera keeps its plain 13 above the focus.
  const vec3 p = title_camera_position(focus, title_angle, [w](float x, float z) { return w ? w->get_height(x, z) : -1e9f; });
  title_cam->set_position(p);
  title_cam->look_at(focus, vec3(0, 1, 0));
}

void Main::process(double dt) {
  if (!title_cam || !title_cam->is_current() || !assembled_) return;
  // Scaled by dt, so the speed does not depend on the frame rate: a full turn at 0.035 rad/s takes
  // about 180 s.
  title_angle += TITLE_ORBIT_SPEED * dt;
  update_title_camera();
}

}  // namespace lum
