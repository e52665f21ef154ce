// Plays the Galilee chapter through the real flow (title, new game, intro) in an offscreen window
// at 1280x720 and saves a picture of each screen of play: the HUD (objective, arrow, prompt,
// banner, toasts, a teaching card), the dialogue box typing and at a question, the journal's
// three tabs, the map, and with "--touch" the touch controls. On the way it checks what a player
// would: Maria in Nazareth is talked to by the prompt, her lines type, "talk:maria" is counted
// and the objective moves on; in the temptations in the desert (started straight away, as its
// stage would) a wrong answer asks again and the right ones go on; J and M open and close their
// screens, and a visited place is travelled to.
//   lum_play_shots OUT_DIR [--touch]

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "main/app.h"
#include "shot_flow/shot_flow.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "ui/touch_controls.h"
#include "world/world.h"

namespace {

using namespace lum;
using shots::Flow;
using shots::gui_of;
using shots::hero_of;
using shots::Step;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lum_play_shots OUT_DIR [--touch]\n");
    return 2;
  }
  const bool touch = argc > 2 && std::strcmp(argv[2], "--touch") == 0;
  Flow flow(argv[1], touch ? "home_touch" : "home");
  auto check = [&](bool ok, const char* what) { flow.check(ok, what); };
  auto shot = [&](const std::string& name) { flow.shot(name); };
  auto click = [&](Host& h, const std::string& name) {
    if (!flow.click(h, name)) ++flow.failures;
  };
  auto key = &Flow::key;
  auto always = &Flow::always;
  int talks_to_maria = 0, desert_done = 0;
  vec3 before_travel{0.0f};
  std::string travel_to;

  std::vector<Step> steps = {
      {"title", [](Host& h) { GameUI* g = gui_of(h); return g && g->title_shown() && !g->loading_shown(); },
       [](Host&) {}, 10},
      // The Galilee card lies below the list's fold: choose it as its button does.
      {"new game", always, [&](Host& h) { gui_of(h)->new_game_pressed.emit("galileia", "jesus"); }, 6},
      {"intro", [](Host& h) { GameUI* g = gui_of(h); return g && g->intro_shown() && !g->loading_shown(); },
       [&](Host& h) { key(h, SDL_SCANCODE_E); }, 10},
      {"play", [](Host& h) { GameUI* g = gui_of(h); return Game::get()->playing && g && !g->intro_shown(); },
       [](Host&) {}, 100},
      // Onto dry land in a town, where Maria can stand beside the hero.
      // Beside Maria in Nazareth, facing her, as a player walking up to her would stand.
      {"maria", [](Host& h) {
         for (Node* n : h.tree.nodes_in_group("interactable"))
           if (auto* m = dynamic_cast<NPC*>(n); m && m->npc_id == "maria") return true;
         return false;
       },
       [&](Host& h) {
         Game* game = Game::get();
         GameUI* g = gui_of(h);
         Player* p = hero_of(h);
         g->_close_stage_popup();
         check(game->tracked == "nazare", "the first quest is tracked");
         NPC* maria = nullptr;
         for (Node* n : h.tree.nodes_in_group("interactable"))
           if (auto* m = dynamic_cast<NPC*>(n); m && m->npc_id == "maria") maria = m;
         World* w = g->world.get();
         const vec3 mp = maria->global_position();
         const vec3 mf(-std::sin(maria->home_yaw), 0.0f, -std::cos(maria->home_yaw));
         const vec2 q(mp.x - mf.x * 1.9f, mp.z - mf.z * 1.9f);
         p->teleport(vec3(q.x, w->get_height(q.x, q.y) + 0.2f, q.y));
         p->yaw = std::atan2(-(mp.x - q.x), -(mp.z - q.y));
         // Villagers wander at random: one passing between the hero and Maria would take the prompt.
         for (Node* n : h.tree.nodes_in_group("interactable"))
           if (auto* o = dynamic_cast<NPC*>(n); o && o != maria) {
             const vec3 d = o->global_position() - mp;
             if (d.x * d.x + d.z * d.z < 10.0f * 10.0f) o->set_visible(false);
           }
         g->_refresh_objective();
       },
       150},
      {"prompt", [](Host& h) { GameUI* g = gui_of(h); return g->hud->prompt_shown; },
       [&](Host& h) {
         GameUI* g = gui_of(h);
         check(g->hud->prompt == (touch ? "Usar:  Falar com Maria" : "[E]  Falar com Maria"), "the prompt names Maria");
         check(g->hud->arrow_shown && !g->hud->distance.empty(), "the arrow and distance show");
         check(g->hud->objective.text.find("Fale com Maria") != std::string::npos, "the objective asks for Maria");
         g->show_place("Nazaré");
         Game::get()->notify.emit("Nova missão: O carpinteiro de Nazaré", "quest");
         Game::get()->unlock_teaching("crescia_em_sabedoria");
         h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f)));
       },
       4},
      {"", [](Host& h) { GameUI* g = gui_of(h); return g->hud->cards.alpha() >= 1.0f && g->hud->banner.alpha >= 1.0f; },
       [&](Host&) { shot(touch ? "touch_controls" : "hud"); }},
      // Talk to her by the prompt: a click on it, or E.
      {"talk", [&](Host& h) { return gui_of(h)->hud->prompt == (touch ? "Usar:  Falar com Maria" : "[E]  Falar com Maria"); },
       [&](Host& h) {
         if (auto r = h.ui.control_rect("prompt")) {
           const vec2 c = r->center();
           h.input.post(InputEvent::mouse_motion(c, vec2(0.0f)));
           h.input.post(InputEvent::mouse_button(MOUSE_LEFT, true, c));
           h.input.post(InputEvent::mouse_button(MOUSE_LEFT, false, c));
         } else {
           key(h, SDL_SCANCODE_E);
         }
       },
       2},
      {"typing", [](Host& h) { return gui_of(h)->dialogue_shown(); },
       [&](Host& h) {
         GameUI* g = gui_of(h);
         check(g->dialogue->typing(), "the first line types");
         check(g->dialogue->name == "Maria", "Maria speaks");
       },
       0},
      // The frame just drawn, while the line is still typing.
      {"", [](Host& h) { return gui_of(h)->dialogue->visible_chars() > 20; },
       [&](Host& h) {
         GameUI* g = gui_of(h);
         check(g->dialogue->typing() && std::size_t(g->dialogue->visible_chars()) < g->_dlg_current()->t.value_or("").size(),
               "the line is shown part by part");
         if (!touch && g->dialogue->typing()) shot("dialogue_typing");
       }, 0},
      // E finishes each line's typing, then moves on, to the end of her four lines.
      {"after maria", [](Host& h) { return !gui_of(h)->dialogue_shown(); }, [&](Host&) {}, 20,
       [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"", always,
       [&](Host& h) {
         Game* game = Game::get();
         check(talks_to_maria == 1, "talk:maria was counted once");
         check(game->stage_of("nazare") == 1, "talk:maria moved the quest on");
         check(gui_of(h)->hud->objective.text.find("Termine a mesa") != std::string::npos,
               "the objective shows the next stage");
         // The desert's questions, started as their stage starts them.
         gui_of(h)->start_dialogue("tentacoes", nullptr);
       },
       2},
      {"question", [](Host& h) { return gui_of(h)->_dlg_waiting_choice(); },
       [&](Host& h) { h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f))); }, 4,
       [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"", always, [&](Host&) { if (!touch) shot("dialogue_question"); }},
      {"wrong", always, [&](Host& h) {
         check(gui_of(h)->_dlg_current()->choices.size() == 3, "the first temptation offers three answers");
         key(h, SDL_SCANCODE_1);
       }, 2},
      {"again", [](Host& h) { return gui_of(h)->_dlg_waiting_choice(); },
       [&](Host& h) {
         check(gui_of(h)->_dlg_current()->choices.size() == 3, "the question comes again whole");
         check(gui_of(h)->_dlg_current()->t.value_or("").find("pedras") != std::string::npos, "the same question");
         key(h, SDL_SCANCODE_2);
       },
       2, [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"second", [](Host& h) {
         GameUI* g = gui_of(h);
         return g->_dlg_waiting_choice() && g->_dlg_current()->t.value_or("").find("Templo") != std::string::npos;
       },
       [&](Host& h) { key(h, SDL_SCANCODE_1); }, 2, [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"third", [](Host& h) {
         GameUI* g = gui_of(h);
         return g->_dlg_waiting_choice() && g->_dlg_current()->t.value_or("").find("reinos") != std::string::npos;
       },
       [&](Host& h) { key(h, SDL_SCANCODE_2); }, 2, [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"after desert", [](Host& h) { return !gui_of(h)->dialogue_shown(); },
       [&](Host&) { check(desert_done == 1, "the temptations ran to their end"); }, 20,
       [&](Host& h) { key(h, SDL_SCANCODE_E); }},
      {"journal", always, [&](Host& h) { key(h, SDL_SCANCODE_J); }, 8},
      {"", always, [&](Host& h) {
         check(gui_of(h)->journal_shown(), "J opens the journal");
         h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f)));
       }, 4},
      {"", always, [&](Host&) { if (!touch) shot("journal_missoes"); }},
      {"", always, [&](Host& h) { click(h, "Ensinamentos"); }, 6},
      {"", always, [&](Host& h) { click(h, "Crescer em sabedoria"); }, 6},
      {"", always, [&](Host& h) { h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f))); }, 4},
      {"", always, [&](Host&) { if (!touch) shot("journal_ensinamentos"); }},
      {"", always, [&](Host& h) { click(h, "Controles"); }, 6},
      {"", always, [&](Host& h) { h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f))); }, 4},
      {"", always, [&](Host&) { if (!touch) shot("journal_controles"); }},
      {"map", always,
       [&](Host& h) {
         GameUI* g = gui_of(h);
         Game* game = Game::get();
         int n = 0;
         for (const auto& [id, def] : g->world->places)
           if (n++ % 2 == 0) {
             game->set_flag("visited:" + id);
             if (travel_to.empty() && glm::length(def.pos - vec2(hero_of(h)->global_position().x, hero_of(h)->global_position().z)) > 60.0f)
               travel_to = id;
           }
         key(h, SDL_SCANCODE_M);
       },
       8},
      {"", always, [&](Host& h) {
         check(gui_of(h)->map_shown() && !gui_of(h)->journal_shown(), "M switches to the map");
         h.input.post(InputEvent::mouse_motion(vec2(8.0f), vec2(0.0f)));
       }, 4},
      {"", always, [&](Host&) { if (!touch) shot("map"); }},
      {"travel", always,
       [&](Host& h) {
         before_travel = hero_of(h)->global_position();
         check(!travel_to.empty(), "a visited place far enough to travel to");
         if (!travel_to.empty()) gui_of(h)->map->on_place_clicked(travel_to);
       },
       90},
      {"arrived", always,
       [&](Host& h) {
         GameUI* g = gui_of(h);
         check(!g->map_shown(), "travelling closes the map");
         const vec3 now = hero_of(h)->global_position();
         check(glm::length(vec2(now.x - before_travel.x, now.z - before_travel.z)) > 30.0f, "the hero travelled");
         key(h, SDL_SCANCODE_J);
       },
       6},
      {"", always, [&](Host& h) {
         key(h, SDL_SCANCODE_J);
       }, 6},
      {"", always, [&](Host& h) { check(!gui_of(h)->journal_shown() && !Game::get()->menu_open, "J closes the journal"); }, 1},
  };

  const auto on_start = [&](Host&) {
    if (Game* g = Game::get())
      g->event_emitted.connect([&](std::string ev) {
        if (ev == "talk:maria") ++talks_to_maria;
        if (ev == "dialog:tentacoes") ++desert_done;
      });
  };
  shots::GiveUp give_up;
  give_up.total_frames = 0;
  give_up.step_frames = 900;
  give_up.report = [](Host& h, const Step& s) {
    const Game* game = Game::get();
    const Player* p = hero_of(h);
    std::fprintf(stderr, "gave up waiting for: %s (playing %d, menu %d, dialogue %d, target %d)\n", s.what.c_str(),
                 int(game->playing), int(game->menu_open), int(game->in_dialogue), int(p && p->interact_target.get()));
    for (Node* n : h.tree.nodes_in_group("interactable"))
      if (auto* m = dynamic_cast<NPC*>(n))
        std::fprintf(stderr, "  %s %s d=%.2f dy=%.2f visible %d can %d\n", m->name().c_str(), m->npc_id.c_str(),
                     glm::length(vec2(m->global_position().x - p->global_position().x,
                                      m->global_position().z - p->global_position().z)),
                     m->global_position().y - p->global_position().y, int(m->is_visible()), int(m->can_interact()));
    if (p && p->world)
      std::fprintf(stderr, "  hero y %.2f ground %.2f\n", p->global_position().y,
                   p->world->get_height(p->global_position().x, p->global_position().z));
  };
  std::vector<std::string> args = {"--width=1280", "--height=720"};
  if (touch) args.push_back("--touch");
  return flow.run(std::move(steps), Options(args), give_up, on_start);
}
