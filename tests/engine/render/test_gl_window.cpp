// The context the game draws with: Mesa's own GL thread does the driver's work, and asking
// for it leaves nothing on standard error.

#include <cstdlib>
#include <string>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gl/gl_clock.h"
#include "engine/render/gl/window.h"

namespace lum {
namespace {

TEST(GlWindow, TheDriverWorksOnMesasOwnThreadAndSaysNothingOfIt) {
  if (std::getenv("mesa_glthread")) GTEST_SKIP() << "mesa_glthread is set in the environment";
  testing::internal::CaptureStderr();
  auto win = GlWindow::create_offscreen(64, 64);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(win);
  EXPECT_EQ(said.find("mesa_glthread"), std::string::npos) << said;
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_GT(gl_thread_ms(), 0.0);
}

}  // namespace
}  // namespace lum
