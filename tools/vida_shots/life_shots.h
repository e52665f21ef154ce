#pragma once
// What the life-layer picture tools share on top of the flow driver: the life layer of the
// running game, the way into a new game in Galilee, and the camera set on what a picture shows.

#include <cmath>
#include <vector>

#include "actors/character_model.h"
#include "actors/player.h"
#include "game/game.h"
#include "main/main_scene.h"
#include "shot_flow/shot_flow.h"
#include "ui/game_ui.h"
#include "vida/vida_no_campo.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum::shots {

inline VidaNoCampo* vida_of(Host& h) {
  Main* m = main_of(h);
  return m ? dynamic_cast<VidaNoCampo*>(m->vida) : nullptr;
}

// From the title into a new game in Galilee and past its intro; the next step waits for `playing`.
inline std::vector<Step> new_game_in_galilee() {
  return {
      {"title", [](Host& h) { Main* m = main_of(h); return m && m->ui && m->ui->title_shown() && !m->ui->loading_shown(); },
       [](Host&) { Game::get()->start_phase("galileia", "new", ""); }, 5},
      {"intro", [](Host& h) { Main* m = main_of(h); return m && m->ui && m->ui->intro_shown() && !m->ui->loading_shown(); },
       [](Host& h) { Flow::key(h, SDL_SCANCODE_E); }, 5},
  };
}

inline bool playing(Host& h) {
  Main* m = main_of(h);
  return Game::get()->playing && m && !m->ui->intro_shown() && vida_of(h);
}

// A still morning with no visitors coming, so that each picture shows only what it is of.
inline VidaNoCampo* quiet_morning(Host& h) {
  if (Main* m = main_of(h); m && m->sky) m->sky->set_time(10.0);
  Game::get()->menu_open = false;
  VidaNoCampo* v = vida_of(h);
  v->visitors_enabled = false;
  return v;
}

struct Framing {
  float back = 5.0f;   // metres from what is looked at, on the side it is seen from
  float side = 0.0f;   // metres to the right, so that the hero does not stand in the way
  float pitch = -0.3f;
  float zoom = 0.0f;   // the camera arm's length; 0 leaves it as it is
  bool hide_hero = false;
  bool face_camera = false;  // the hero turned to the camera instead of toward `at`
};

// The hero stands by `at` on the side of `from` as `f` says, the camera looking at `at`.
inline void frame_on(Host& h, const vec3& at, const vec3& from, const Framing& f) {
  Main* m = main_of(h);
  if (!m || !m->player) return;
  Player* p = m->player;
  vec3 d = at - from;
  d.y = 0.0f;
  d = glm::normalize(d);
  const vec3 right(-d.z, 0.0f, d.x);
  const vec3 pos = at - d * f.back + right * f.side;
  p->teleport(m->world->ground(pos.x, pos.z) + vec3(0.0f, 0.3f, 0.0f));
  const float toward = std::atan2(d.x, d.z);
  if (p->model) p->model->set_yaw(f.face_camera ? toward + float(PI) : toward);
  p->yaw = std::atan2(-d.x, -d.z);
  p->pitch = f.pitch;
  if (f.zoom > 0.0f) p->zoom = f.zoom;
  if (f.hide_hero && p->model) p->model->hide();
}

}  // namespace lum::shots
