// The Eden tour's choice of shots and the story moments it forces, headless (the pictures
// themselves need a renderer: every save is an error here, and the lines are still printed).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/scratch_dir.h"
#include "phases/eden/eden_runs.h"
#include "main/automation/report.h"
#include "main/harness.h"
#include "phases/run_report.h"
#include "phases/eden/eden_director.h"
#include "ui/play_screens.h"

namespace {

using namespace lum;
using lum_test::Harness;
using lum_test::shot_lines;

// Runs the tour headless with `only` until it quits.
Harness* toured(Harness& h, const std::string& folder, const std::string& only) {
  EXPECT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  m.start(eden::shots(m, folder, only));
  EXPECT_TRUE(h.until([&] { return h.tree->quit_requested(); }, 3000));
  return &h;
}

TEST(EdenTour, OnlyTheLastShotStillForcesTheStateOfTheOneBefore) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=eden"}));
  const std::string dir = (lum_test::scratch_dir() / "fotos").string();
  toured(h, dir, "10");
  const Game& g = *h.game;
  EXPECT_EQ(shot_lines(*h.main()), std::vector<std::string>{"SHOT " + dir + "/10_altar_luz.png"});
  // The farming flags come from the moment of shot 09, the rest from shot 10.
  for (const char* f : {"arado_0", "plantado_1", "regado_2"}) EXPECT_TRUE(g.has_flag(f)) << f;
  EXPECT_TRUE(g.is_done("abrigo"));
  EXPECT_TRUE(g.is_done("sustento"));
  EXPECT_TRUE(g.is_done("perdao"));
  EXPECT_EQ(g.quests.find("sustento")->stage, 7);
  EXPECT_EQ(g.quests.find("perdao")->stage, 4);
  EXPECT_EQ(g.tracked, "");
  // The altar stands in its light, with the partner beside it.
  EdenDirector* d = dynamic_cast<EdenDirector*>(h.main()->director);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->_altar_beam);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(EdenTour, ATagTheTourLacksTakesNothingAndStillQuits) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=eden"}));
  const std::string dir = (lum_test::scratch_dir() / "nada").string();
  toured(h, dir, "12");
  EXPECT_TRUE(shot_lines(*h.main()).empty());
  EXPECT_EQ(h.main()->_report.errors(), 0);
  EXPECT_EQ(h.game->stage_of("abrigo"), 0);  // no story moment forced
}

TEST(EdenTour, TheListShotShowsTheWholeLineOfTheListWithTheCountsUnderWay) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=eden"}));
  const std::string dir = (lum_test::scratch_dir() / "lista").string();
  EXPECT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  // What the box shows the moment the picture is taken.
  bool shown = false, typing = true;
  std::string text;
  m._report = RunReport([&](const std::string& line) {
    if (line.rfind("SHOT", 0) != 0) return;
    shown = m.ui->dialogue_shown();
    typing = m.ui->dialogue->typing();
    text = m.ui->dialogue->text;
  }, [](const std::string&) {});
  m.start(eden::shots(m, dir, "08"));
  ASSERT_TRUE(h.until([&] { return h.tree->quit_requested(); }, 3000));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(typing);
  EXPECT_NE(text.find("(4/10)"), std::string::npos) << text;
  EXPECT_NE(text.find("(2/5)"), std::string::npos) << text;
  EXPECT_FALSE(m.ui->dialogue_shown());  // played out after the picture
}

}  // namespace
