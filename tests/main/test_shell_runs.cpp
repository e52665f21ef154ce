// The switch and touch runs, headless in the real scenes: the reload into Eden with Eva (or the
// same scene when it is Eden with Eva already), a failed check ending with status 1, the touch
// run without touch controls, and the stick held while a second finger turns the camera.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "ui/touch_controls.h"

namespace {

using namespace lum;
using lum_test::Harness;

bool quit(Harness& h, int frames = 6000) { return h.until([&] { return h.tree->quit_requested(); }, frames); }

std::vector<std::string> lines_of(const Harness& h) { return h.main() ? h.main()->_report.lines() : std::vector<std::string>{}; }

bool begins(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Steps to the end, counting the scenes the run went through (a new one starts unassembled) and
// keeping the first scene's lines.
int scenes_until_quit(Harness& h, std::vector<std::string>& first_lines) {
  int scenes = 1;
  bool was_assembled = false;
  for (int i = 0; i < 6000 && !h.tree->quit_requested(); ++i) {
    if (const Main* m = h.main()) {
      if (was_assembled && !m->assembled()) ++scenes;
      was_assembled = m->assembled();
      if (scenes == 1) first_lines = m->_report.lines();
    }
    h.step();
  }
  return scenes;
}

TEST(SwitchRun, FromAnotherPhaseReloadsIntoEdenWithEvaAndPlaysItsNewGame) {
  struct Case {
    std::vector<std::string> args;
    std::string first_phase;
    int scenes;
  };
  const std::vector<Case> cases = {
      {{"--switchtest", "--fase=galileia"}, "galileia", 2},
      // Eden with the other hero is a switch too.
      {{"--switchtest", "--fase=eden", "--heroi=adao"}, "eden", 2},
      // Already Eden with Eva: the new game in the same scene.
      {{"--switchtest", "--fase=eden", "--heroi=eva"}, "eden", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Harness h(lum_test::scratch_dir(), Options(c.args));
    std::vector<std::string> first;
    EXPECT_EQ(scenes_until_quit(h, first), c.scenes);
    ASSERT_TRUE(h.tree->quit_requested());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "SWITCHTEST início na fase " + c.first_phase);
    const std::vector<std::string> last = lines_of(h);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), "SWITCHTEST depois da troca: fase=eden herói=Eva parceiro=Adão jogando=true -> OK");
    // The reloaded scene took the request and ignored the command line's phase and hero.
    EXPECT_EQ(h.game->phase, "eden");
    EXPECT_EQ(h.game->hero, "eva");
    EXPECT_TRUE(h.game->is_active("abrigo"));
    EXPECT_FALSE(h.gui()->intro_shown());
    EXPECT_FALSE(h.gui()->title_shown());
    EXPECT_EQ(h.tree->exit_code(), 0);
  }
}

// A run asked for in a phase whose story is not built yet runs nothing of another phase: it says
// so and ends with 2.
TEST(AutomationRun, InAPhaseNotBuiltEndsWithTwo) {
  std::string unbuilt;
  for (const std::string& id : PhaseData::order())
    if (!find_phase_module(id)) unbuilt = id;
  if (unbuilt.empty()) GTEST_SKIP() << "every phase is built";
  for (const char* run : {"--switchtest", "--playtest", "--smoke"}) {
    SCOPED_TRACE(run);
    Harness h(lum_test::scratch_dir(), Options({run, "--fase=" + unbuilt}));
    ASSERT_TRUE(quit(h));
    EXPECT_EQ(h.tree->exit_code(), 2);
    EXPECT_EQ(lines_of(h), std::vector<std::string>{"RUN: a fase " + unbuilt + " ainda não pode ser jogada"});
    EXPECT_FALSE(h.game->playing);
  }
}

TEST(SwitchRun, AFailedCheckEndsWithStatusOne) {
  Harness h(lum_test::scratch_dir(), Options({"--switchtest", "--fase=galileia"}));
  // The second half's new game is under way (its intro plays): the hero is changed under it.
  ASSERT_TRUE(h.until([&] { return h.game->phase == "eden" && h.gui() && h.gui()->intro_shown(); }, 6000));
  h.game->hero = "adao";
  ASSERT_TRUE(quit(h));
  const std::vector<std::string> last = lines_of(h);
  ASSERT_FALSE(last.empty());
  EXPECT_TRUE(begins(last.back(), "SWITCHTEST depois da troca: fase=eden ")) << last.back();
  EXPECT_NE(last.back().find("-> FALHOU"), std::string::npos) << last.back();
  EXPECT_EQ(h.tree->exit_code(), 1);
}

TEST(SwitchRun, ASwitchThatNeverReloadsFailsInsteadOfRunningOn) {
  Harness h(lum_test::scratch_dir(), Options({"--switchtest", "--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.main() && h.main()->assembled(); }));
  // Nobody answers the title's request now.
  h.gui()->new_game_pressed.disconnect_all();
  ASSERT_TRUE(quit(h, 2000));
  EXPECT_EQ(lines_of(h), (std::vector<std::string>{"SWITCHTEST início na fase galileia",
                                                   "SWITCHTEST depois da troca: a cena não foi recarregada -> FALHOU"}));
  EXPECT_EQ(h.tree->exit_code(), 1);
}

TEST(TouchRun, WithoutTouchControlsOneLineAndStatusOne) {
  Harness h(lum_test::scratch_dir(), Options({"--touchtest", "--fase=eden"}));
  ASSERT_TRUE(quit(h));
  EXPECT_EQ(lines_of(h), std::vector<std::string>{"TOUCHTEST FALHOU: sem TouchControls"});
  EXPECT_EQ(h.tree->exit_code(), 1);
}

TEST(TouchRun, EveryCheckHoldsInEdenAndTheStickWalksWhileTheLookTurns) {
  Harness h(lum_test::scratch_dir(), Options({"--touchtest", "--touch", "--fase=eden"}));
  // While finger 1 turns the camera, finger 0 still holds the stick and the hero walks on.
  bool turned_while_walking = false;
  float yaw0 = 0.0f;
  bool look_seen = false;
  vec3 at_look{0.0f};
  for (int i = 0; i < 6000 && !h.tree->quit_requested(); ++i) {
    h.step();
    auto* tc = h.main() ? dynamic_cast<TouchControls*>(h.main()->find_child("TouchControls")) : nullptr;
    Player* p = h.main() ? h.main()->player : nullptr;
    if (!tc || !p) continue;
    if (tc->look_finger == 1 && !look_seen) {
      look_seen = true;
      yaw0 = p->yaw;
      at_look = p->global_position();
    }
    if (look_seen && tc->look_finger == 1 && std::abs(p->yaw - yaw0) > 0.5f && tc->stick_finger == 0 &&
        h.input->actions().is_pressed("move_forward") && glm::length(p->global_position() - at_look) > 0.05f)
      turned_while_walking = true;
  }
  ASSERT_TRUE(h.tree->quit_requested());
  EXPECT_TRUE(turned_while_walking);
  const std::vector<std::string> lines = lines_of(h);
  ASSERT_EQ(lines.size(), 16u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(begins(lines[i], "  ok  ")) << lines[i];
  EXPECT_EQ(lines.back(), "TOUCHTEST OK");
  EXPECT_EQ(h.tree->exit_code(), 0);
}

TEST(TouchRun, WithoutAPartnerItsChecksFailAndTheSummaryCountsThem) {
  // Galilee has no partner to talk to with the Use button.
  Harness h(lum_test::scratch_dir(), Options({"--touchtest", "--touch", "--fase=galileia"}));
  ASSERT_TRUE(quit(h));
  const std::vector<std::string> lines = lines_of(h);
  ASSERT_EQ(lines.size(), 16u);
  int failed = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (begins(lines[i], "FALHA ")) ++failed;
  EXPECT_GE(failed, 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FALHA botão Usar fala com o parceiro"), lines.end());
  EXPECT_EQ(lines.back(), "TOUCHTEST " + std::to_string(failed) + " FALHA(S)");
  EXPECT_EQ(h.tree->exit_code(), 1);
}

}  // namespace
