// Plays through the interface in a real (offscreen) window at 1280x720 and saves one picture of
// each screen: the title over its orbit view, the phase choice, Eden's hero choice, the controls
// popup, the loading screen midway, the intro card, a stage popup, the pause menu and the end
// card. Uses a fresh data folder of its own, so no player's saves are touched.
//   lum_screen_shots OUT_DIR

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/options.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "main/app.h"
#include "shot_flow/shot_flow.h"
#include "ui/game_ui.h"
#include "ui/menu_hold.h"
#include "ui/screens.h"

namespace {

using namespace lum;
using shots::Flow;
using shots::gui_of;
using shots::Step;

}  // namespace

// The steps' lambdas hold references to flow and to the helpers declared here, so all of them have
// to outlive flow.run(), which is the last thing main does.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_screen_shots OUT_DIR\n");
    return 2;
  }
  // Must come before the game starts: the constructor puts the data folder into the environment,
  // and flow.run() launches the game.
  Flow flow(argv[1]);
  auto shot = [&](const std::string& name) { flow.shot(name); };
  auto click = [&](Host& h, const char* name) { flow.click(h, name); };
  auto key = &Flow::key;
  auto has = [](Host& h, const char* name) { return h.ui.control_rect(name).has_value(); };
  auto always = &Flow::always;
  auto frames = [&flow](int n) { return flow.frames(n); };

  // Actions and pictures are separate steps because a picture shows the last drawn frame. A click
  // followed by a settle of 6 leaves six frames for the interface to change before the next step
  // saves it.
  std::vector<Step> steps = {
      {"title", [](Host& h) { GameUI* g = gui_of(h); return g && g->title_shown() && !g->loading_shown(); },
       [](Host&) {}, 1},
      {"orbit", frames(150), [&](Host&) { shot("title"); }},
      {"phase choice", always, [&](Host& h) { click(h, "Novo jogo"); }, 6},
      {"", always, [&](Host&) { shot("phase_choice"); }},
      {"hero choice", always, [&](Host& h) { click(h, "Jogar eden"); }, 6},
      {"", always, [&](Host&) { shot("hero_choice"); }},
      {"back", always, [&](Host& h) { click(h, "Voltar"); }, 6},
      {"back", always, [&](Host& h) { click(h, "Voltar"); }, 6},
      {"controls", always, [&](Host& h) { click(h, "Controles"); }, 6},
      {"", always, [&](Host&) { shot("controls"); }},
      {"close", always, [&](Host& h) { click(h, "Fechar"); }, 6},
      {"new game", always, [&](Host& h) { click(h, "Novo jogo"); }, 6},
      {"", always, [&](Host& h) { click(h, "Jogar eden"); }, 6},
      {"", [&](Host& h) { return has(h, "Eva"); }, [&](Host& h) { click(h, "Eva"); }, 1},
      {"loading midway",
       [](Host& h) {
         GameUI* g = gui_of(h);
         // Both bounds matter: 0.5 passes, 0.39 and 0.61 do not, so some frame must fall inside
         // the range for the script to move on. With a settle of 1 the picture is saved two frames
         // after the match and may show a slightly larger fraction.
         return g && g->loading_shown() && g->loading->fraction >= 0.4f && g->loading->fraction <= 0.6f;
       },
       [&](Host&) {}, 1},
      {"", always, [&](Host&) { shot("loading"); }},
      {"intro", [](Host& h) { GameUI* g = gui_of(h); return g && g->intro_shown() && !g->loading_shown(); },
       [](Host&) {}, 30},
      {"", always, [&](Host&) { shot("intro"); }},
      {"skip", always, [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"play", [](Host& h) { GameUI* g = gui_of(h); return Game::get()->playing && g && !g->intro_shown(); },
       [](Host&) {}, 60},
      {"popup", always,
       [](Host& h) {
         // Used without a null check because the step before waits until gui_of() gives a GameUI.
         // The text is filled in by hand, so no stage has to be played to get the popup.
         GameUI* g = gui_of(h);
         g->stage_popup->title = "Um abrigo para Eva";
         g->stage_popup->text =
             "Fora do jardim, as noites são frias. Junte galhos secos e pedras e erga uma cabana antes que "
             "o sol se ponha.";
         g->stage_popup->ref = "Gênesis 3:23";
         g->stage_popup->set_opacity(1.0f);
         g->stage_popup->show();
         g->hold_menu(true);
       },
       10},
      {"", always, [&](Host&) { shot("stage_popup"); }},
      {"", always, [](Host& h) { gui_of(h)->_close_stage_popup(); }, 5},
      {"pause", always,
       [&](Host& h) {
         // Press and release are posted together, so the key is not left held when the unpause
         // step sends it again.
         key(h, SDL_SCANCODE_ESCAPE);
         h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f)));  // no tooltip under the pointer
       },
       6},
      {"", always, [&](Host&) { shot("pause"); }},
      {"unpause", always, [&](Host& h) { key(h, SDL_SCANCODE_ESCAPE); }, 6},
      {"end card", always, [](Host& h) { gui_of(h)->show_end_card(); }, 1},
      {"", frames(100), [&](Host&) { shot("end_card"); }},
  };

  // With no GiveUp passed, the limit is 20000 frames for the whole run and none for a single step.
  return flow.run(std::move(steps), Options(std::vector<std::string>{"--width=1280", "--height=720"}));
}
