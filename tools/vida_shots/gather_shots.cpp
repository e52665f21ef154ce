// Starts a new game in Galilee in a real (offscreen) window at 1280x720 and saves pictures of the
// life layer's gathering: a dead tree with its logs, the same tree cut to a stump, a stone heap,
// a quail flock, and a fishing post with its rings spreading after a cast. Uses a fresh data
// folder of its own, so no player's saves are touched.
//   lum_gather_shots OUT_DIR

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
#include "vida/quail.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_spot.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace {

using namespace lum;

struct Step {
  std::string what;
  std::function<void(Host&)> act;
  int settle = 3;
};

Main* main_of(Host& h) { return dynamic_cast<Main*>(h.tree.current_scene()); }
VidaNoCampo* vida_of(Host& h) {
  Main* m = main_of(h);
  return m ? dynamic_cast<VidaNoCampo*>(m->vida) : nullptr;
}

// The hero stands `back` metres from `at` on the side of `from` and `side` metres to the right,
// so that what the camera looks at is not hidden behind the hero.
void frame_on(Host& h, const vec3& at, const vec3& from, float back, float side, float pitch, float zoom) {
  Main* m = main_of(h);
  if (!m || !m->player) return;
  vec3 d = at - from;
  d.y = 0.0f;
  d = glm::normalize(d);
  const vec3 right(-d.z, 0.0f, d.x);
  const vec3 p = at - d * back + right * side;
  m->player->teleport(m->world->ground(p.x, p.z) + vec3(0.0f, 0.3f, 0.0f), std::atan2(d.x, d.z));
  m->player->yaw = std::atan2(-d.x, -d.z);
  m->player->pitch = pitch;
  m->player->zoom = zoom;
  // The pictures are of what lies ahead: the hero would stand in the way.
  if (m->player->model) m->player->model->hide();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_gather_shots OUT_DIR\n");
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
  auto wood = [](Host& h) -> VidaNoCampo::ResourceEntry* {
    for (auto& r : vida_of(h)->resources)
      if (r.kind == "lenha") return &r;
    return nullptr;
  };
  auto stone = [](Host& h) -> VidaNoCampo::ResourceEntry* {
    for (auto& r : vida_of(h)->resources)
      if (r.kind == "pedras") return &r;
    return nullptr;
  };

  std::vector<Step> steps;
  auto resource_shot = [&](const char* what, std::function<VidaNoCampo::ResourceEntry*(Host&)> pick,
                           std::string name, float back) {
    steps.push_back({what,
                     [&failures, pick, back](Host& h) {
                       VidaNoCampo::ResourceEntry* r = pick(h);
                       if (!r) {
                         std::fprintf(stderr, "no resource for the shot\n");
                         ++failures;
                         return;
                       }
                       VidaNoCampo* v = vida_of(h);
                       frame_on(h, r->root->global_position(), v->hub, back, 0.0f, -0.25f, 3.0f);
                     },
                     30});
    steps.push_back({"", [&shot, name](Host&) { shot(name); }});
  };

  std::vector<Step> start = {
      {"title", [](Host&) { Game::get()->start_phase("galileia", "new", ""); }, 5},
      {"intro", [&](Host& h) { key(h, SDL_SCANCODE_E); }, 5},
      {"play",
       [](Host& h) {
         Game* g = Game::get();
         if (Main* m = main_of(h); m && m->sky) m->sky->set_time(10.0);
         g->menu_open = false;
         VidaNoCampo* v = vida_of(h);
         v->visitors_enabled = false;
         std::printf("gathering: %zu resources, %zu quails, %zu fishing posts\n", v->resources.size(),
                     v->quails.size(), v->fish_spots.size());
         g->add_item("machado", 1);
         g->add_item("rede_pesca", 1);
       },
       240},
  };
  steps.insert(steps.end(), start.begin(), start.end());
  resource_shot("a dead tree", wood, "gather_tree", 2.5f);
  steps.push_back({"cut it", [&](Host& h) { vida_of(h)->_use_resource(*wood(h)); }, 20});
  steps.push_back({"", [&](Host&) { shot("gather_stump"); }});
  resource_shot("a stone heap", stone, "gather_stones", 1.0f);
  steps.push_back({"a quail flock",
                   [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (v->quails.empty()) {
                       std::fprintf(stderr, "no quails\n");
                       ++failures;
                       return;
                     }
                     frame_on(h, v->quails[0].node->home, v->hub, 1.0f, 0.0f, -0.45f, 3.0f);
                   },
                   120});
  steps.push_back({"", [&](Host&) { shot("gather_quails"); }});
  steps.push_back({"a fishing post",
                   [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (v->fish_spots.empty()) {
                       std::fprintf(stderr, "no fishing posts\n");
                       ++failures;
                       return;
                     }
                     const auto& f = v->fish_spots[0];
                     const vec3 post = f.root->global_position(), rings = f.ripple->global_position();
                     // From the shore beside the post, looking along it at the rings on the water.
                     frame_on(h, (post + rings) * 0.5f, post, 2.0f, 0.8f, -0.35f, 3.5f);
                   },
                   40});
  steps.push_back({"cast", [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (!v->fish_spots.empty()) v->_fish(v->fish_spots[0]);
                   },
                   25});
  steps.push_back({"", [&](Host&) { shot("gather_fishing"); }});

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
    Main* m = main_of(h);
    const bool ready = at == 0   ? m && m->ui && m->ui->title_shown() && !m->ui->loading_shown()
                       : at == 1 ? m && m->ui && m->ui->intro_shown() && !m->ui->loading_shown()
                       : at == 2 ? Game::get()->playing && m && !m->ui->intro_shown() && vida_of(h)
                                 : true;
    if (!ready) {
      if (frame > 20000) {
        std::fprintf(stderr, "gave up waiting for: %s\n", steps[at].what.c_str());
        ++failures;
        h.tree.quit(1);
      }
      return;
    }
    steps[at].act(h);
    settle = steps[at].settle;
    ++at;
  };
  Options opts(std::vector<std::string>{"--width=1280", "--height=720"});
  const int code = run_game(opts, {}, on_frame);
  return code != 0 ? code : failures;
}
