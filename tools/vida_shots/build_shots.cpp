// Starts a new game in Galilee offscreen at 1280x720 and saves pictures of building and of the
// built structures: the placement ghost green on free ground and red against the stall, a row of
// wheat plots at the five crop stages, a campfire at night, a mud house and the stone altar.
// Uses a fresh data folder of its own, so no player's saves are touched.
//   lum_build_shots OUT_DIR

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actors/character_model.h"
#include "actors/player.h"
#include "engine/input/input.h"
#include "engine/render/render_server.h"
#include "game/game.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "ui/game_ui.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace {

using namespace lum;

struct Step {
  std::string what;
  std::function<bool(Host&)> ready;
  std::function<void(Host&)> act;
  int settle = 3;
};

Main* main_of(Host& h) { return dynamic_cast<Main*>(h.tree.current_scene()); }
VidaNoCampo* vida_of(Host& h) {
  Main* m = main_of(h);
  return m ? dynamic_cast<VidaNoCampo*>(m->vida) : nullptr;
}

// The camera `back` metres from `at` on the side of `from`, looking at `at`; the hero stands
// there facing `at`.
void frame_on(Host& h, const vec3& at, const vec3& from, float back, float pitch = -0.3f) {
  Main* m = main_of(h);
  if (!m || !m->player) return;
  vec3 d = at - from;
  d.y = 0.0f;
  d = glm::normalize(d);
  const vec3 p = at - d * back;
  m->player->teleport(m->world->ground(p.x, p.z) + vec3(0.0f, 0.3f, 0.0f));
  if (m->player->model) m->player->model->set_yaw(std::atan2(d.x, d.z));
  m->player->yaw = std::atan2(-d.x, -d.z);
  m->player->pitch = pitch;
}

// A structure standing at p as a rebuild makes it.
BuildEntry* stand(VidaNoCampo* v, const std::string& type, const vec3& p, double rot) {
  Game* g = Game::get();
  g->vida.builds.push_back(VidaNoCampo::_make_record(type, p, rot));
  return v->_spawn_build(g->vida.builds.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_build_shots OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::filesystem::path home = out / "home";
  std::filesystem::remove_all(home);
  setenv("LUMAREL_DATA_HOME", home.c_str(), 1);

  int failures = 0;
  auto shot = [&](const std::string& name) {
    const std::string path = (out / (name + ".png")).string();
    if (!render_server().save_frame_png(path)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      ++failures;
    } else {
      std::printf("%s\n", path.c_str());
    }
  };
  auto key = [](Host& h, SDL_Scancode sc) {
    h.input.post(InputEvent::key(sc, true));
    h.input.post(InputEvent::key(sc, false));
  };
  auto always = [](Host&) { return true; };

  // Free ground near the market corner, found once play runs.
  vec3 open{0.0f}, row{0.0f}, fire{0.0f}, house{0.0f}, altar{0.0f};
  // Each picture on ground of its own, well apart from the ones before.
  std::vector<vec3> used;
  auto spot = [&used](VidaNoCampo* v, float r) {
    for (int i = 0; i < 400; ++i) {
      auto p = v->_find_spot(v->hub, 10.0f, 60.0f, r);
      if (!p) continue;
      bool apart = true;
      for (const vec3& u : used) apart = apart && glm::distance(vec2(p->x, p->z), vec2(u.x, u.z)) > 16.0f;
      if (!apart) continue;
      used.push_back(*p);
      return *p;
    }
    return v->hub + vec3(12.0f, 0.0f, 0.0f);
  };
  auto hide_hero = [](Host& h) {
    if (Main* m = main_of(h); m && m->player && m->player->model) m->player->model->hide();
  };

  std::vector<Step> steps = {
      {"title", [](Host& h) { Main* m = main_of(h); return m && m->ui && m->ui->title_shown() && !m->ui->loading_shown(); },
       [](Host&) { Game::get()->start_phase("galileia", "new", ""); }, 5},
      {"intro", [](Host& h) { Main* m = main_of(h); return m && m->ui && m->ui->intro_shown() && !m->ui->loading_shown(); },
       [&](Host& h) { key(h, SDL_SCANCODE_E); }, 5},
      {"play", [](Host& h) { Main* m = main_of(h); return Game::get()->playing && m && !m->ui->intro_shown() && vida_of(h); },
       [&](Host& h) {
         Game* g = Game::get();
         Main* m = main_of(h);
         m->sky->set_time(10.0);
         m->sky->time_scale = 0.0;
         g->menu_open = false;
         VidaNoCampo* v = vida_of(h);
         v->visitors_enabled = false;
         v->autosave = false;
         for (const char* id : {"madeira", "pedra", "tijolo", "palha", "tecido"}) g->add_item(id, 60);
         open = spot(v, 4.0f);
         // The hero looks from the spawn side of the free spot toward it; the ghost stands ahead.
         frame_on(h, open, m->loc->spawn_pos, 5.0f, -0.35f);
         v->begin_place("casa");
       },
       240},
      {"", always, [&](Host&) { shot("build_ghost_green"); }},
      {"red", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         // Facing the stall from close by: the ghost falls on the market corner.
         frame_on(h, v->hub, v->hub + vec3(9.0f, 0.0f, 3.0f), 4.5f, -0.35f);
       },
       30},
      {"", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         std::printf("red ghost: %s\n", v->_place_ok ? "(good spot)" : v->_placement_problem(v->_place_position()).c_str());
         shot("build_ghost_red");
         v->place_cancel();
       }},
      {"plots", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         row = spot(v, 8.0f);
         // Five plots in a row, wheat at each stage, the last ripe.
         const double growth[5] = {0.05, 0.25, 0.45, 0.65, 1.0};
         for (int i = 0; i < 5; ++i) {
           BuildEntry* e = stand(v, "canteiro", row + vec3(-5.6f + 2.8f * float(i), 0.0f, 0.0f), 0.0);
           BuildRecord* d = e->data();
           d->state = "plantado";
           d->crop = "trigo";
           d->growth = growth[i];
           d->watered = i % 2 == 1;
           v->_refresh_plot(e);
         }
         frame_on(h, row, row + vec3(0.0f, 0.0f, 10.0f), 4.0f, -0.55f);
       },
       60},
      {"", always, [&](Host&) { shot("build_plots_stages"); }},
      {"fire", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         fire = spot(v, 3.0f);
         stand(v, "fogueira", fire, 0.0);
         main_of(h)->sky->set_time(22.0);
         frame_on(h, fire, fire + vec3(6.0f, 0.0f, 6.0f), 0.5f, -0.45f);
         hide_hero(h);
       },
       90},
      {"", always, [&](Host&) { shot("build_campfire_night"); }},
      {"house", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         main_of(h)->sky->set_time(10.0);
         house = spot(v, 5.0f);
         stand(v, "casa", house, 0.6);
         const vec3 front = house + vec3(std::sin(0.6f), 0.0f, std::cos(0.6f)) * 10.0f + vec3(4.0f, 0.0f, 0.0f);
         frame_on(h, house, front, 4.0f, -0.2f);
         hide_hero(h);
       },
       90},
      {"", always, [&](Host&) { shot("build_mud_house"); }},
      {"altar", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         altar = spot(v, 3.0f);
         stand(v, "altar", altar, 0.3);
         frame_on(h, altar, altar + vec3(3.0f, 0.0f, 6.0f), 1.6f, -0.4f);
         hide_hero(h);
       },
       90},
      {"", always, [&](Host&) { shot("build_altar"); }},
  };

  std::size_t at = 0;
  int settle = 0;
  long long frame = 0;
  const auto on_frame = [&](Host& h) {
    ++frame;
    if (settle > 0) {
      --settle;
      return;
    }
    if (at >= steps.size()) {
      h.tree.quit(failures ? 1 : 0);
      return;
    }
    Step& s = steps[at];
    if (!s.ready(h)) {
      if (frame > 20000) {
        std::fprintf(stderr, "gave up waiting for: %s\n", s.what.c_str());
        ++failures;
        h.tree.quit(1);
      }
      return;
    }
    s.act(h);
    settle = s.settle;
    ++at;
  };
  Options opts(std::vector<std::string>{"--width=1280", "--height=720"});
  const int code = run_game(opts, {}, on_frame);
  return code != 0 ? code : failures;
}
