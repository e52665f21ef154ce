// The start-up's decisions: the options the program accepts, the phase and hero of a loaded
// scene, what it hands over to, and the title camera.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "main/flow.h"

namespace {

using namespace lum;

TEST(MainOptions, ParseAndCheck) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string names;  // what the error line must name
  };
  const std::vector<Case> cases = {
      {{"--headless", "--frames=120"}, true, ""},
      {{"--fase=davi", "heroi=davi"}, true, ""},  // the leading dashes are optional
      {{"--frames=abc"}, false, "--frames"},
      {{"--frames=-1"}, false, "--frames"},
      {{"--frames="}, false, "--frames"},
      {{"--frames"}, false, "--frames"},
      {{"--width=0"}, false, "--width"},
      {{"--height=99999999999999999999"}, false, "--height"},
      {{"--frames=10x"}, false, "--frames"},
      {{"--bogus"}, false, "--bogus"},
      {{"--headless", "--fase=eden", "--shots=/tmp/x", "--only=a,b", "--qualidade=baixa"}, true, ""},
      {{"--fase=galileia", "--heroi=eva", "--qualidade=auto", "--vidatest"}, true, ""},
      {{"--vidatest=/tmp/v"}, true, ""},
      // Values that name nothing: the line lists the valid ones.
      {{"--fase=atlantida"}, false, "eden, noe, abraao, moises, davi, natal, galileia"},
      {{"--fase"}, false, "--fase"},
      {{"--heroi=maria"}, false, "adao, eva"},
      {{"--qualidade=ultra"}, false, "auto, baixa, media, alta"},
      // A flag takes no value, not even an empty one.
      {{"--headless=no"}, false, "--headless takes no value"},
      {{"--smoke="}, false, "--smoke"},
      // Named as written, not with dashes of its own added.
      {{"-x"}, false, "option -x"},
      {{"bogus"}, false, "option bogus"},
      {{"--shots"}, false, "--shots needs"},
      {{"--shots="}, false, "--shots needs"},
      {{"--only"}, false, "--only"},
  };
  for (const Case& c : cases) {
    Options o(c.args);
    auto problem = o.check(main_options());
    EXPECT_EQ(!problem.has_value(), c.ok) << c.args.front();
    if (problem) {
      EXPECT_NE(problem->find(c.names), std::string::npos) << *problem;
      EXPECT_EQ(problem->find('\n'), std::string::npos);
    }
  }
}

// A long argument is cut in the line, which stays one line whatever the argument holds.
TEST(MainOptions, LongOrOddArgumentsAreCutInTheLine) {
  const std::string digits(5000, '9');
  const std::string accents = std::string(47, 'a') + "çãoçãoção";  // the cut falls inside the ç
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--frames=" + digits}, {"--" + std::string(3000, 'z')}, {"--fase=" + digits},
           {"--fase=" + std::string(40, 'b') + "\n" + accents}, {"--heroi=" + accents}}) {
    auto problem = Options(args).check(main_options());
    ASSERT_TRUE(problem);
    EXPECT_LT(problem->size(), 400u) << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
    EXPECT_NE(problem->find("..."), std::string::npos) << *problem;
    // Cut on a character's boundary: every lead byte has its continuation bytes.
    for (std::size_t i = 0; i < problem->size(); ++i) {
      const unsigned char c = static_cast<unsigned char>((*problem)[i]);
      if (c >= 0xC0) {
        ASSERT_LT(i + 1, problem->size());
        EXPECT_EQ(static_cast<unsigned char>((*problem)[i + 1]) & 0xC0, 0x80);
      }
    }
  }
}

TEST(MainOptions, LaterArgumentReplacesEarlier) {
  Options o(std::vector<std::string>{"--fase=noe", "--fase=davi", "--smoke"});
  EXPECT_EQ(o.get("fase"), "davi");
  EXPECT_TRUE(o.has("smoke"));
  EXPECT_EQ(o.value("smoke"), std::string());
}

class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::set_platform("linux");
    dir = lum_test::scratch_dir();
    restart();
  }
  void TearDown() override { Game::set_platform(""); }
  void restart() {
    game = nullptr;
    tree.reset();
    tree = std::make_unique<SceneTree>();
    game = Game::install(*tree, {}, Game::Config{dir, {}});
  }
  // A save of the phase played as this hero, last played.
  void save_as(const std::string& phase, const std::string& hero) {
    game->set_phase(phase);
    game->hero = hero;
    game->new_game();
    game->playing = true;
    ASSERT_TRUE(game->save_game());
    game->playing = false;
    game->last_phase = phase;
    game->save_settings();
    restart();
  }
  std::filesystem::path dir;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
};

TEST_F(HeroTest, SelectionTable) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    PendingRequest pending;
    std::string save_phase, save_hero;  // a save made first, when given
    std::string phase, hero;
  };
  const std::vector<Case> cases = {
      {"first start", {}, {}, "", "", "eden", "adao"},
      {"pending hero", {}, {"new", "eva"}, "", "", "eden", "eva"},
      {"fase and heroi", {"--fase=davi", "--heroi=davi"}, {}, "", "", "davi", "davi"},
      {"unknown phase", {"--fase=atlantida"}, {}, "", "", "eden", "adao"},
      {"hero not offered", {"--fase=noe", "--heroi=eva"}, {}, "", "", "noe", "noe"},
      {"the Eden save as Eva", {}, {}, "eden", "eva", "eden", "eva"},
      {"a save's hero beats heroi", {"--heroi=adao"}, {}, "eden", "eva", "eden", "eva"},
      {"options ignored under a request", {"--fase=davi", "--heroi=davi"}, {"continue", ""}, "", "", "eden", "adao"},
      {"a save of another phase", {"--fase=eden"}, {}, "noe", "noe", "eden", "adao"},
      // A save's hero that the phase does not offer: the body its load will give, not heroi's.
      {"a save's hero not offered", {"--heroi=eva"}, {}, "eden", "jesus", "eden", "adao"},
      {"continue request, save's hero not offered", {}, {"continue", "jesus"}, "eden", "jesus", "eden", "adao"},
      {"continue request names another hero", {}, {"continue", "adao"}, "eden", "eva", "eden", "eva"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    restart();
    if (!c.save_phase.empty()) save_as(c.save_phase, c.save_hero);
    if (!c.save_phase.empty() && c.save_phase != "eden") game->set_phase("eden");
    game->pending = c.pending;
    const PendingRequest taken = select_phase_and_hero(*game, Options(c.args));
    EXPECT_EQ(taken.mode, c.pending.mode);
    EXPECT_TRUE(game->pending.empty());
    EXPECT_EQ(game->phase, c.phase);
    EXPECT_EQ(game->hero, c.hero);
  }
}

TEST_F(HeroTest, ContinuePhaseAndSavedHero) {
  save_as("eden", "eva");
  EXPECT_EQ(game->continue_phase(), "eden");
  EXPECT_EQ(game->saved_hero("eden"), "eva");
}

TEST(MainDispatch, FirstThatApplies) {
  struct Case {
    std::vector<std::string> args;
    PendingRequest pending;
    Dispatch want;
  };
  const std::vector<Case> cases = {
      {{}, {}, Dispatch::Title},
      {{}, {"new", ""}, Dispatch::NewGame},
      {{}, {"continue", "eva"}, Dispatch::Continue},
      {{"--touchtest", "--smoke"}, {"new", ""}, Dispatch::Smoke},
      {{"--perf", "--vidatest", "--clicktest"}, {}, Dispatch::Perf},
      {{"--vidatest", "--clicktest", "--touchtest"}, {}, Dispatch::Vidatest},
      {{"--clicktest", "--touchtest"}, {}, Dispatch::Clicktest},
      {{"--touchtest"}, {"continue", ""}, Dispatch::Touchtest},
      {{"--playtest", "--smoke"}, {}, Dispatch::Playtest},
      {{"--shots=/tmp/s", "--playtest"}, {}, Dispatch::Shots},
      {{"--switchtest", "--shots=/tmp/s"}, {"new", ""}, Dispatch::Switchtest},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch_name(dispatch_for(Options(c.args), c.pending)), std::string(dispatch_name(c.want)));
    EXPECT_EQ(has_automation(Options(c.args)), c.want != Dispatch::Title && c.want != Dispatch::NewGame &&
                                                   c.want != Dispatch::Continue);
  }
}

TEST(TitleCamera, OrbitsAndRidesAboveRisingGround) {
  const vec3 focus(40, 3, -186);
  const auto flat = [](float, float) { return 0.0f; };
  vec3 p = title_camera_position(focus, 0.0, flat);
  EXPECT_NEAR(p.x, 74.0f, 1e-4f);  // due east first
  EXPECT_NEAR(p.y, 16.0f, 1e-4f);
  EXPECT_NEAR(p.z, -186.0f, 1e-4f);
  p = title_camera_position(focus, 1.5707963, flat);
  EXPECT_NEAR(p.z, -152.0f, 1e-3f);  // then toward the south (+z)
  // Ground rising above the focus height + 7 m: 6 m above the ground instead.
  const auto hill = [](float x, float) { return x > 60.0f ? 14.0f : 0.0f; };
  p = title_camera_position(focus, 0.0, hill);
  EXPECT_NEAR(p.y, 20.0f, 1e-4f);
  // Ground just below that line leaves the orbit at its height.
  const auto knoll = [](float, float) { return 9.5f; };
  EXPECT_NEAR(title_camera_position(focus, 0.0, knoll).y, 16.0f, 1e-4f);
  EXPECT_NEAR(TITLE_ORBIT_SPEED * 180.0, 6.3, 0.05);  // about one turn in 180 s
}

}  // namespace
