// The life layer played headless in Galilee: the hero walks up to the resident quiz-giver, talks
// with the interact key, answers a round by the keys, and the coins reach the life HUD and the
// counters the settings file.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_npc.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;

TEST(VidaRun, AGalileeRoundWithTheResidentGiver) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  h.game->start_phase("galileia", "new", "");
  ASSERT_TRUE(h.until([&] { return h.gui() && h.gui()->intro_shown() && !h.gui()->loading_shown(); }));
  h.key(SDL_SCANCODE_E);
  ASSERT_TRUE(h.until([&] { return h.playing() && !h.game->menu_open; }, 300));
  auto* vida = dynamic_cast<VidaNoCampo*>(h.main()->vida);
  auto* vui = dynamic_cast<VidaUI*>(h.main()->vida_ui);
  ASSERT_TRUE(vida && vui && vida->fixed_npc);
  vida->visitors_enabled = false;
  EXPECT_EQ(vui->coin_label, "10 moedas");

  // Up to the giver, on the side of the stall's front.
  Player* hero = h.main()->player;
  const vec3 g = vida->fixed_npc->global_position();
  vec3 d = vida->hub - g;
  d.y = 0.0f;
  const vec3 at = g + glm::normalize(d) * 1.6f;
  hero->teleport(h.main()->world->ground(at.x, at.z) + vec3(0.0f, 0.3f, 0.0f));
  h.step(30);

  // The press that opens the round does not also start it.
  h.key(SDL_SCANCODE_E);
  ASSERT_EQ(vui->shown(), VidaUI::QUIZ);
  EXPECT_EQ(vui->q_stage, "intro");
  h.key(SDL_SCANCODE_E);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(vui->q_stage, "question") << i;
    const int right = vui->q_items[std::size_t(vui->q_index)].correct;
    h.key(SDL_Scancode(SDL_SCANCODE_1 + right));
    EXPECT_TRUE(vui->q_locked);
    h.key(SDL_SCANCODE_E);
  }
  ASSERT_EQ(vui->q_stage, "summary");
  h.key(SDL_SCANCODE_E);
  EXPECT_FALSE(vui->any_open());
  h.step(12);
  EXPECT_FALSE(h.game->menu_open);

  // Three at level 1 and the perfect round's bonus.
  EXPECT_EQ(h.game->coins(), 10 + 3 * 5 + 5);
  EXPECT_EQ(vui->coin_label, "30 moedas");
  EXPECT_EQ(vui->wisdom_label, "Sabedoria nível 1  •  3 acertos");
  EXPECT_FALSE(vida->fixed_npc->sign_shown());
  std::ifstream in(h.game->settings_path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("acertos=3"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("respondidas=3"), std::string::npos);
}

}  // namespace
