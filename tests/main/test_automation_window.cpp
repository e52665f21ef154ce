// An automation run with a window steps on a fixed 1/60 s of game time each frame, however long
// the frame took to draw, and ends with its report's status.

#include <gtest/gtest.h>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "engine/render/image.h"
#include "main/app.h"
#include "main/main_scene.h"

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
