// Starts a new game in Galilee in a real (offscreen) window at 1280x720 and saves pictures of the
// life layer: the market corner with the stall, the merchant and the resident quiz-giver, the
// quiz panel at its first question and after a right answer, and a visitor walking up. Uses a
// fresh data folder of its own, so no player's saves are touched.
//   lum_vida_shots OUT_DIR [WxH [game options...]]

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "actors/player.h"
#include "engine/core/options.h"
#include "game/game.h"
#include "life_shots.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "ui/vida_ui.h"
#include "vida/quiz.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_npc.h"

namespace {

using namespace lum;

using shots::main_of;
using shots::Step;
using shots::vida_of;

VidaUI* vui_of(Host& h) {
  Main* m = main_of(h);
  return m ? dynamic_cast<VidaUI*>(m->vida_ui) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_vida_shots OUT_DIR [WxH [game options...]]\n");
    return 2;
  }
  shots::Flow flow(argv[1]);
  auto shot = [&](const std::string& name) { flow.shot(name); };
  auto always = &shots::Flow::always;
  auto frames = [&flow](int n) { return flow.frames(n); };

  std::vector<Step> steps = shots::new_game_in_galilee();
  std::vector<Step> market = {
      {"play", shots::playing,
       [](Host& h) {
         VidaNoCampo* v = shots::quiet_morning(h);
         shots::frame_on(h, v->hub, main_of(h)->loc->spawn_pos, {.back = 7.0f, .pitch = -0.22f, .face_camera = true});
       },
       300},
      {"", always, [&](Host&) { shot("vida_market"); }},
      {"quiz", always,
       [](Host& h) {
         VidaNoCampo* v = vida_of(h);
         v->fixed_npc->interact(main_of(h)->player);
       },
       10},
      {"", always, [&](Host&) { shot("vida_quiz_intro"); }},
      {"first question", always, [](Host& h) { vui_of(h)->_quiz_next(); }, 10},
      {"", always, [&](Host&) { shot("vida_quiz_question"); }},
      {"right answer", always,
       [](Host& h) {
         VidaUI* u = vui_of(h);
         u->answer(u->q_items[std::size_t(u->q_index)].correct);
       },
       40},
      {"", always, [&](Host&) { shot("vida_quiz_right"); }},
      {"close", always, [](Host& h) { vui_of(h)->_close_quiz(); }, 20},
      {"shop", always,
       [](Host& h) {
         Game* g = Game::get();
         g->add_coins(200);
         for (auto [id, n] : {std::pair{"enxada", 1}, {"trigo", 3}, {"peixe", 2}, {"pao", 1}, {"madeira", 2},
                              {"semente_trigo", 2}})
           g->add_item(id, n);
         vui_of(h)->open_shop(vida_of(h)->people.merchant.name);
       },
       10},
  };
  for (Step& st : market) steps.push_back(std::move(st));
  const char* shop_tabs[] = {"sementes", "ferramentas", "materiais", "vender", "doar"};
  for (int i = 0; i < 5; ++i) {
    steps.push_back({"shop tab", always, [i](Host& h) { vui_of(h)->shop_tab = i; }, 6});
    steps.push_back({"", always, [&shot, name = std::string("vida_loja_") + shop_tabs[i]](Host&) { shot(name); }});
  }
  steps.push_back({"bag", always,
                   [](Host& h) {
                     // A record with right answers in a few themes, so that the wisdom bars show.
                     Game* g = Game::get();
                     const QuizBank& bank = quiz_bank();
                     g->quiz_stats.correct = 17;
                     g->quiz_stats.answered = 23;
                     for (std::size_t i = 0; i < bank.questions.size(); i += 9) g->quiz_stats.seen.push_back(bank.questions[i].id);
                     vui_of(h)->close_panels();
                     vui_of(h)->open_bag();
                   },
                   10});
  const char* bag_tabs[] = {"itens", "sabedoria", "como_jogar"};
  for (int i = 0; i < 3; ++i) {
    steps.push_back({"bag tab", always, [i](Host& h) { vui_of(h)->bag_tab = i; }, 6});
    steps.push_back({"", always, [&shot, name = std::string("vida_mochila_") + bag_tabs[i]](Host&) { shot(name); }});
  }
  std::vector<Step> rest = {
      {"build", always,
       [](Host& h) {
         vui_of(h)->close_panels();
         vui_of(h)->open_build();
       },
       10},
      {"", always, [&](Host&) { shot("vida_construir"); }},
      {"lacking", always, [](Host& h) { vui_of(h)->press("Obra: fogueira"); }, 10},
      {"", always, [&](Host&) { shot("vida_construir_falta"); }},
      {"back", always, [](Host& h) { vui_of(h)->press(VidaUI::action_name(1)); }, 20},
      {"visitor", always,
       [](Host& h) {
         VidaNoCampo* v = vida_of(h);
         if (!v->spawn_visitor()) std::fprintf(stderr, "no visitor could come\n");
       },
       5},
      {"walk", frames(150),
       [](Host& h) {
         VidaNoCampo* v = vida_of(h);
         Main* m = main_of(h);
         if (v->visitor) {
           const vec3 d = v->visitor->global_position() - m->player->global_position();
           m->player->yaw = std::atan2(-d.x, -d.z);
         }
       },
       3},
      {"", always, [&](Host&) { shot("vida_visitor"); }},
  };
  for (Step& st : rest) steps.push_back(std::move(st));

  // An optional second argument WxH draws in another window size (a small window's layout).
  int width = 1280, height = 720;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "bad size %s (WxH)\n", argv[2]);
    return 2;
  }
  // Further arguments go to the game ("--touch" draws the touch interface).
  std::vector<std::string> args{"--width=" + std::to_string(width), "--height=" + std::to_string(height)};
  for (int i = 3; i < argc; ++i) args.emplace_back(argv[i]);
  return flow.run(std::move(steps), Options(args));
}
