// Starts a new game in Galilee offscreen at 1280x720 and saves pictures of building and of the
// built structures: the placement ghost green on free ground and red against the stall, a row of
// wheat plots at the five crop stages, a campfire at night, a mud house and the stone altar.
// Uses a fresh data folder of its own, so no player's saves are touched.
//   lum_build_shots OUT_DIR

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/player.h"
#include "engine/core/options.h"
#include "game/game.h"
#include "life_shots.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "vida/vida_no_campo.h"
#include "world/sky_system.h"

namespace {

using namespace lum;

using shots::main_of;
using shots::Step;
using shots::vida_of;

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
  shots::Flow flow(argv[1]);
  auto shot = [&](const std::string& name) { flow.shot(name); };
  auto always = &shots::Flow::always;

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

  std::vector<Step> steps = shots::new_game_in_galilee();
  std::vector<Step> builds = {
      {"play", shots::playing,
       [&](Host& h) {
         Game* g = Game::get();
         Main* m = main_of(h);
         VidaNoCampo* v = shots::quiet_morning(h);
         m->sky->time_scale = 0.0;
         v->autosave = false;
         for (const char* id : {"madeira", "pedra", "tijolo", "palha", "tecido"}) g->add_item(id, 60);
         open = spot(v, 4.0f);
         // The hero looks from the spawn side of the free spot toward it; the ghost stands ahead.
         shots::frame_on(h, open, m->loc->spawn_pos, {.back = 5.0f, .pitch = -0.35f});
         v->begin_place("casa");
       },
       240},
      {"", always, [&](Host&) { shot("build_ghost_green"); }},
      {"red", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         // Facing the stall from close by: the ghost falls on the market corner.
         shots::frame_on(h, v->hub, v->hub + vec3(9.0f, 0.0f, 3.0f), {.back = 4.5f, .pitch = -0.35f});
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
         shots::frame_on(h, row, row + vec3(0.0f, 0.0f, 10.0f), {.back = 4.0f, .pitch = -0.55f});
       },
       60},
      {"", always, [&](Host&) { shot("build_plots_stages"); }},
      {"fire", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         fire = spot(v, 3.0f);
         stand(v, "fogueira", fire, 0.0);
         main_of(h)->sky->set_time(22.0);
         shots::frame_on(h, fire, fire + vec3(6.0f, 0.0f, 6.0f), {.back = 0.5f, .pitch = -0.45f, .hide_hero = true});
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
         shots::frame_on(h, house, front, {.back = 4.0f, .pitch = -0.2f, .hide_hero = true});
       },
       90},
      {"", always, [&](Host&) { shot("build_mud_house"); }},
      {"altar", always,
       [&](Host& h) {
         VidaNoCampo* v = vida_of(h);
         altar = spot(v, 3.0f);
         stand(v, "altar", altar, 0.3);
         shots::frame_on(h, altar, altar + vec3(3.0f, 0.0f, 6.0f), {.back = 1.6f, .pitch = -0.4f, .hide_hero = true});
       },
       90},
      {"", always, [&](Host&) { shot("build_altar"); }},
  };
  for (Step& st : builds) steps.push_back(std::move(st));
  return flow.run(std::move(steps), Options(std::vector<std::string>{"--width=1280", "--height=720"}));
}
