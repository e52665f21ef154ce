// An automation run with a window steps on a fixed 1/60 s of game time each frame, however long
// the frame took to draw, and ends with its report's status.

#include <gtest/gtest.h>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "main/app.h"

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

}  // namespace
