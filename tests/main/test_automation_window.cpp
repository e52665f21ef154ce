// An automation run with a window steps on a fixed 1/60 s of game time each frame, however long
// the frame took to draw, and ends with its report's status; and the dialogue box played by the
// keyboard in a window.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "engine/render/image.h"
#include "game/game.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"

namespace {

using namespace lum;

TEST(AutomationWindow, OneFixedStepEveryFrame) {
  int frames = 0, uneven = 0;
  const int code = run_game(Options(std::vector<std::string>{"--smoke", "--fase=galileia", "--width=320", "--height=180"}),
                            {}, [&](Host& h) {
                              ++frames;
                              if (h.tree.physics_frame_count() != h.tree.frame_count()) ++uneven;
                            });
  EXPECT_EQ(code, 0);
  EXPECT_GT(frames, 150);  // the smoke run's 150 steps at least
  EXPECT_EQ(uneven, 0);
}

Task<void> shoot(Main* m, std::string dir, bool* done) {
  co_await m->_shot(dir, "01_teste", vec3(40.0f, 0.0f, -180.0f), vec3(40.0f, 2.0f, -200.0f), -0.2f, 10.0, 6.5f);
  *done = true;
}

TEST(AutomationWindow, AShotSavesTheRenderedFrame) {
  const std::string dir = (lum_test::scratch_dir() / "shots" / "galileia").string();
  bool started = false, done = false;
  Main* main = nullptr;
  run_game(Options(std::vector<std::string>{"--fase=galileia", "--width=320", "--height=180", "--frames=3000"}), {},
           [&](Host& h) {
             main = dynamic_cast<Main*>(h.tree.current_scene());
             if (!started && main && main->assembled()) {
               started = true;
               main->_run_start();
               main->start(shoot(main, dir, &done));
             }
             if (done) {
               EXPECT_EQ(main->_report.errors(), 0);
               EXPECT_EQ(main->_report.lines().back(), "SHOT " + dir + "/01_teste.png");
               h.tree.quit(0);
             }
           });
  ASSERT_TRUE(done);
  const Image img = Image::load_png(dir + "/01_teste.png");
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(img.width(), 320);
  EXPECT_EQ(img.height(), 180);
}

}  // namespace

namespace {

using namespace lum;

void push_key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

// A typing line is shown whole by the first press that reaches it, whatever the keyboard does:
// the press that opened the dialogue held with its repeats, a press that lands just after the
// line finished typing by itself, a press and release in one frame, and a tap that opens a
// one-line reply. Played in a window at the real frame rate, driven by
// keyboard events through the window's own queue.
TEST(AutomationWindow, NoKeyPressSkipsALineStillTyping) {
  enum Step { TITLE, INTRO, PLAYING, NEAR, HELD, WAIT_WHOLE, LATE, TAP, TAPPED, FINISH, TALK_AGAIN, REPLY, DONE };
  Step step = TITLE;
  int wait = 0, frames = 0;
  std::vector<std::string> faults;
  std::string first_line;
  run_game(Options(std::vector<std::string>{"--fase=galileia", "--width=320", "--height=180", "--frames=6000"}), {},
           [&](Host& h) {
             Main* m = dynamic_cast<Main*>(h.tree.current_scene());
             if (!m || !m->ui) return;
             gui::DialogueBox& box = *m->ui->dialogue;
             auto fault = [&](const std::string& what) {
               faults.push_back(what);
               h.tree.quit(1);
             };
             ++frames;
             switch (step) {
               case TITLE:
                 if (m->assembled() && m->ui->title_shown() && !m->ui->loading_shown()) {
                   m->_on_new_game_pressed("galileia", Game::get()->hero);
                   step = INTRO;
                 }
                 break;
               case INTRO:
                 if (m->ui->intro_shown()) {
                   push_key(SDL_SCANCODE_SPACE, true);
                   push_key(SDL_SCANCODE_SPACE, false);
                 }
                 if (Game::get()->playing && !m->ui->intro_shown()) step = PLAYING;
                 break;
               case PLAYING:
                 if (m->ui->stage_popup_shown()) m->ui->_close_stage_popup();
                 if (NPC* maria = m->loc->npc("maria")) {
                   m->player->teleport(maria->global_position() + vec3(1.2f, 0.3f, 0.0f));
                   step = NEAR;
                   wait = 0;
                 }
                 break;
               case NEAR:
                 if (m->ui->stage_popup_shown()) m->ui->_close_stage_popup();
                 if (++wait > 20 && m->player->interact_target.get() == m->loc->npc("maria")) {
                   push_key(SDL_SCANCODE_E, true);  // held from here
                   step = HELD;
                   wait = 0;
                 }
                 break;
               case HELD:
                 // The key held down: the system repeats it every frame.
                 if (box.is_visible() && first_line.empty()) first_line = box.text;
                 if (!first_line.empty() && box.text != first_line) fault("a held key's repeat skipped the first line");
                 if (++wait < 12) {
                   push_key(SDL_SCANCODE_E, true, true);
                 } else {
                   push_key(SDL_SCANCODE_E, false);
                   step = WAIT_WHOLE;
                 }
                 break;
               case WAIT_WHOLE:
                 if (!box.is_visible()) fault("the dialogue closed by itself");
                 else if (box.text != first_line) fault("the first line was skipped");
                 else if (!box.typing()) {
                   // The line has just finished typing by itself: a press now was aimed at it
                   // typing, and keeps it up. On a machine so loaded that one frame outlasts the
                   // settling time there is no such moment to press in; the rest still runs.
                   if (box.whole_for() < gui::DialogueBox::SETTLE_TIME) {
                     push_key(SDL_SCANCODE_E, true);
                     push_key(SDL_SCANCODE_E, false);
                   } else {
                     std::printf("frames too slow to press within the settling time\n");
                   }
                   step = LATE;
                 }
                 break;
               case LATE:
                 if (box.text != first_line) fault("a press just after the typing ended skipped the line");
                 else if (box.whole_for() > gui::DialogueBox::SETTLE_TIME + 0.1) {
                   push_key(SDL_SCANCODE_E, true);
                   push_key(SDL_SCANCODE_E, false);
                   step = TAP;
                 }
                 break;
               case TAP:
                 // The second line types; a press and release in one frame shows it whole.
                 if (box.text != first_line && box.typing()) {
                   first_line = box.text;
                   push_key(SDL_SCANCODE_E, true);
                   push_key(SDL_SCANCODE_E, false);
                   step = TAPPED;
                 }
                 break;
               case TAPPED:
                 if (box.text != first_line) fault("a press and release in one frame skipped a typing line");
                 else if (!box.typing()) step = FINISH;
                 break;
               case FINISH:
                 // Through the rest of the dialogue, each line whole first.
                 if (!box.is_visible() && !Game::get()->in_dialogue) {
                   step = TALK_AGAIN;
                   wait = 0;
                 } else if (box.is_visible() && !box.typing() && ++wait % 3 == 0) {
                   push_key(SDL_SCANCODE_E, true);
                   push_key(SDL_SCANCODE_E, false);
                 }
                 break;
               case TALK_AGAIN:
                 if (m->ui->stage_popup_shown()) m->ui->_close_stage_popup();
                 if (++wait > 20 && !Game::get()->in_dialogue &&
                     m->player->interact_target.get() == m->loc->npc("maria")) {
                   // A quick tap opens her one-line reply.
                   push_key(SDL_SCANCODE_E, true);
                   push_key(SDL_SCANCODE_E, false);
                   step = REPLY;
                   wait = 0;
                   first_line.clear();
                 }
                 break;
               case REPLY:
                 if (box.is_visible() && first_line.empty()) first_line = box.text;
                 if (!first_line.empty() && !box.is_visible()) fault("the tap that opened the reply also closed it");
                 if (++wait > 90) step = DONE;
                 break;
               case DONE:
                 h.tree.quit(0);
                 break;
             }
           });
  EXPECT_EQ(step, DONE) << "stopped at step " << int(step) << " after " << frames << " frames";
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
