// Starts a new game in Galilee in a real (offscreen) window at 1280x720 and saves pictures of the
// life layer's gathering: a dead tree with its logs, the same tree cut to a stump, a stone heap,
// a quail flock, and a fishing post with its rings spreading after a cast. Uses a fresh data
// folder of its own, so no player's saves are touched.
//   lum_gather_shots OUT_DIR

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/options.h"
#include "game/game.h"
#include "life_shots.h"
#include "main/app.h"
#include "vida/quail.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_spot.h"

namespace {

using namespace lum;

using shots::Step;
using shots::vida_of;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_gather_shots OUT_DIR\n");
    return 2;
  }
  shots::Flow flow(argv[1]);
  auto shot = [&](const std::string& name) { flow.shot(name); };
  auto always = &shots::Flow::always;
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

  // The pictures are of what lies ahead, the hero hidden: he would stand in the way.
  std::vector<Step> steps = shots::new_game_in_galilee();
  steps.push_back({"play", shots::playing,
                   [](Host& h) {
                     Game* g = Game::get();
                     VidaNoCampo* v = shots::quiet_morning(h);
                     std::printf("gathering: %zu resources, %zu quails, %zu fishing posts\n", v->resources.size(),
                                 v->quails.size(), v->fish_spots.size());
                     g->add_item("machado", 1);
                     g->add_item("rede_pesca", 1);
                   },
                   240});
  auto resource_shot = [&](const char* what, std::function<VidaNoCampo::ResourceEntry*(Host&)> pick,
                           std::string name, float back) {
    steps.push_back({what, always,
                     [&flow, pick, back](Host& h) {
                       VidaNoCampo::ResourceEntry* r = pick(h);
                       if (!r) {
                         std::fprintf(stderr, "no resource for the shot\n");
                         ++flow.failures;
                         return;
                       }
                       shots::frame_on(h, r->root->global_position(), vida_of(h)->hub,
                                       {.back = back, .pitch = -0.25f, .zoom = 3.0f, .hide_hero = true});
                     },
                     30});
    steps.push_back({"", always, [&shot, name](Host&) { shot(name); }});
  };
  resource_shot("a dead tree", wood, "gather_tree", 2.5f);
  steps.push_back({"cut it", always, [&](Host& h) { vida_of(h)->_use_resource(*wood(h)); }, 20});
  steps.push_back({"", always, [&](Host&) { shot("gather_stump"); }});
  resource_shot("a stone heap", stone, "gather_stones", 1.0f);
  steps.push_back({"a quail flock", always,
                   [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (v->quails.empty()) {
                       std::fprintf(stderr, "no quails\n");
                       ++flow.failures;
                       return;
                     }
                     shots::frame_on(h, v->quails[0].node->home, v->hub,
                                     {.back = 1.0f, .pitch = -0.45f, .zoom = 3.0f, .hide_hero = true});
                   },
                   120});
  steps.push_back({"", always, [&](Host&) { shot("gather_quails"); }});
  steps.push_back({"a fishing post", always,
                   [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (v->fish_spots.empty()) {
                       std::fprintf(stderr, "no fishing posts\n");
                       ++flow.failures;
                       return;
                     }
                     const auto& f = v->fish_spots[0];
                     const vec3 post = f.root->global_position(), rings = f.ripple->global_position();
                     // From the shore beside the post, looking along it at the rings on the water.
                     shots::frame_on(h, (post + rings) * 0.5f, post,
                                     {.back = 2.0f, .side = 0.8f, .pitch = -0.35f, .zoom = 3.5f, .hide_hero = true});
                   },
                   40});
  steps.push_back({"cast", always,
                   [&](Host& h) {
                     VidaNoCampo* v = vida_of(h);
                     if (!v->fish_spots.empty()) v->_fish(v->fish_spots[0]);
                   },
                   25});
  steps.push_back({"", always, [&](Host&) { shot("gather_fishing"); }});
  return flow.run(std::move(steps), Options(std::vector<std::string>{"--width=1280", "--height=720"}));
}
