// The flood tour's choice of shots and the story moments it forces, headless (the pictures
// themselves need a renderer: every save is an error here, and the lines are still printed).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "engine/render/camera.h"
#include "engine/io/scratch_dir.h"
#include "main/harness.h"
#include "phases/run_report.h"
#include "missions/locations.h"
#include "phases/noe/noe_director.h"
#include "phases/noe/noe_runs.h"
#include "ui/play_screens.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;
using lum_test::shot_lines;

void tour(Harness& h, const std::string& folder, const std::string& only) {
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  m.start(noe::shots(m, folder, only));
  ASSERT_TRUE(h.until([&] { return h.tree->quit_requested(); }, 3000));
}

TEST(NoeTour, TheTagOfTheCabinTakesTheRainbowToo) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=noe"}));
  const std::string dir = (lum_test::scratch_dir() / "fotos").string();
  tour(h, dir, "03,07");
  EXPECT_EQ(shot_lines(*h.main()), (std::vector<std::string>{"SHOT " + dir + "/03_arca_animais.png",
                                                              "SHOT " + dir + "/07_ararat_cabana_arco.png",
                                                              "SHOT " + dir + "/08_arco_iris.png"}));
  const Game& g = *h.game;
  for (const char* q : {"arca", "animais", "diluvio", "recomeco", "cultivo"}) EXPECT_TRUE(g.is_done(q)) << q;
  EXPECT_EQ(g.quests.find("cultivo")->stage, 6);
  // The flags of shot 03 stay; the land of shot 07 is dry with its rainbow.
  EXPECT_TRUE(g.has_flag("embarcou_camelo"));
  Node3D* arc = h.main()->loc->nodes.node<Node3D>("arco_iris");
  ASSERT_TRUE(arc);
  EXPECT_TRUE(arc->is_visible());
  EXPECT_FLOAT_EQ(h.main()->world->flood_level, 0.0f);
}

TEST(NoeTour, ATagWithNoPictureOfItsOwnTakesNothingAndStillQuits) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=noe"}));
  tour(h, (lum_test::scratch_dir() / "nada").string(), "08");
  EXPECT_TRUE(shot_lines(*h.main()).empty());
  EXPECT_EQ(h.main()->_report.errors(), 0);
  EXPECT_EQ(h.game->stage_of("arca"), 0);  // no story moment forced
}

TEST(NoeTour, TheDoveOfThePictureFliesNoFurther) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=noe"}));
  const std::string dir = (lum_test::scratch_dir() / "pomba").string();
  tour(h, dir, "6");
  EXPECT_EQ(shot_lines(*h.main()), std::vector<std::string>{"SHOT " + dir + "/06_pomba_ararat.png"});
  EXPECT_EQ(h.game->stage_of("diluvio"), 4);
  h.step(2);
  auto* d = dynamic_cast<NoeDirector*>(h.main()->director);
  ASSERT_TRUE(d);
  for (const auto& c : d->children()) EXPECT_NE(c->name(), "PombaFoto");
  // The picture's camera stood over the mountain, not inside its flank.
  auto* cam = dynamic_cast<Camera3D*>(d->find_child("CenaCamera", false));
  ASSERT_TRUE(cam);
  const vec3 eye = cam->global_position();
  EXPECT_GT(eye.y, h.main()->world->get_height(eye.x, eye.z) + 1.5f);
  // Afloat over Ararat: the ark rests on the mountain's top above a sinking sea.
  ASSERT_TRUE(d->nl && d->nl->ark);
  EXPECT_GT(d->nl->ark->global_position().y, h.main()->world->flood_level);
}

// A pair that never reaches the ramp is told as failed, and the next species is called all the same.
TEST(NoeWalk, APairThatNeverBoardsFailsAndTheNextIsCalled) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=noe"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  const AnimalPair* elephants = m.loc->groups.get<LocMap>("animals")->get<AnimalPair>("elefante");
  ASSERT_TRUE(elephants && elephants->m.get());
  elephants->m.get()->queue_free();
  m.start(noe::playtest(m));
  ASSERT_TRUE(h.until([&] { return h.tree->quit_requested(); }, 60 * 60 * 20));
  const std::vector<std::string>& lines = m._report.lines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  const auto failed = at("PLAYTEST embarcou elefante -> FALHOU"), camels = at("PLAYTEST embarcou camelo -> OK");
  EXPECT_LT(failed, camels);
  EXPECT_LT(camels, std::ptrdiff_t(lines.size()));
  EXPECT_EQ(at("PLAYTEST embarcou cervo -> OK") - camels, 4);
}

}  // namespace
