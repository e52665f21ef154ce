// The game played through its screens headless: title, new game, the intro, play, the pause
// menu, back to the title and Continue; and the same across a reload into another phase and
// hero (Game survives, the old scene's coroutines never resume).

#include <gtest/gtest.h>

#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "engine/render/camera.h"
#include "harness.h"
#include "missions/mission_director.h"
#include "world/sky_system.h"

namespace {

using namespace lum;
using lum_test::Harness;

void play_until_pause_and_back(Harness& h) {
  ASSERT_TRUE(h.until([&] { return h.gui() && h.gui()->intro_shown() && !h.gui()->loading_shown(); }));
  EXPECT_TRUE(h.game->menu_open);
  h.key(SDL_SCANCODE_E);  // skips the intro's wait; the card fades out over 1.5 s
  ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
  EXPECT_TRUE(h.shows("HUD"));
  EXPECT_FALSE(h.game->menu_open);
  EXPECT_FALSE(h.main()->title_cam->is_current());

  h.key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(h.gui()->pause_shown());
  EXPECT_TRUE(h.tree->is_paused());
  EXPECT_TRUE(h.game->menu_open);

  ASSERT_TRUE(h.click("Menu principal"));
  ASSERT_TRUE(h.until([&] { return h.gui()->title_shown(); }, 10));
  EXPECT_FALSE(h.game->playing);
  EXPECT_FALSE(h.tree->is_paused());
  EXPECT_FALSE(h.gui()->pause_shown());
  EXPECT_TRUE(h.main()->title_cam->is_current());
  EXPECT_DOUBLE_EQ(h.main()->sky->time_scale, 0.0);
  EXPECT_TRUE(h.game->has_save());
}

TEST(ScriptedRun, TitleNewGameGalileePauseTitleContinue) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  EXPECT_EQ(h.game->phase, "eden");
  EXPECT_EQ(h.game->hero, "adao");
  EXPECT_FALSE(h.gui()->title->continue_enabled);
  EXPECT_EQ(h.gui()->title->continue_text, "Continuar");
  EXPECT_NEAR(h.main()->sky->get_time(), 17.2, 1e-6);

  ASSERT_TRUE(h.click("Novo jogo"));
  ASSERT_TRUE(h.shows("PhaseChoice"));
  Main* first = h.main();
  Game* game = h.game;
  ASSERT_TRUE(h.scroll_to({640, 360}, "Jogar galileia"));
  ASSERT_TRUE(h.click("Jogar galileia"));
  ASSERT_TRUE(h.until([&] { return h.main() && h.main() != first; }, 10));  // reloaded
  EXPECT_EQ(Game::get(), game);
  EXPECT_EQ(h.game->phase, "galileia");
  EXPECT_EQ(h.game->hero, "jesus");

  play_until_pause_and_back(h);
  EXPECT_EQ(h.gui()->title->continue_text, "Continuar — Fase 7");

  Main* same = h.main();
  const vec3 before = h.main()->player->global_position();
  ASSERT_TRUE(h.click("Continuar"));
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 10));
  EXPECT_EQ(h.main(), same);  // resumed in place, no reload
  EXPECT_FALSE(h.gui()->intro_shown());
  EXPECT_FALSE(h.gui()->title_shown());
  EXPECT_NEAR(h.main()->player->global_position().y, before.y + 0.3f, 0.5f);
}

TEST(ScriptedRun, SwitchToEdenAsEva) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main* first = h.main();
  ASSERT_TRUE(h.click("Novo jogo"));
  ASSERT_TRUE(h.click("Jogar eden"));
  ASSERT_TRUE(h.shows("HeroChoice"));
  EXPECT_FALSE(h.shows("PhaseChoice"));
  // A scene of the old phase still running coroutines: none of them may resume after the reload.
  int resumed_after_reload = 0;
  bool reloaded = false;
  first->start([](int* resumed, bool* gone) -> Task<void> {
    for (;;) {
      co_await next_frame();
      if (*gone) ++*resumed;
    }
  }(&resumed_after_reload, &reloaded));
  ASSERT_TRUE(h.click("Eva"));
  ASSERT_TRUE(h.until([&] { return h.main() != first; }, 10));
  reloaded = true;
  EXPECT_EQ(h.game->phase, "eden");
  EXPECT_EQ(h.game->hero, "eva");
  play_until_pause_and_back(h);
  EXPECT_EQ(resumed_after_reload, 0);
  EXPECT_EQ(h.game->saved_hero("eden"), "eva");
  EXPECT_EQ(h.gui()->title->continue_text, "Continuar — Fase 1");
  Main* same = h.main();
  ASSERT_TRUE(h.click("Continuar"));
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 10));
  EXPECT_EQ(h.main(), same);
  EXPECT_EQ(h.game->hero, "eva");
}

}  // namespace
