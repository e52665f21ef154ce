// The world drawn through the offscreen driver: its shaders build, the ground shows its vertex
// colours, and the sky is dark at midnight and under a storm.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "world/sky_system.h"
#include "world/world.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

constexpr int W = 160, H = 120;

float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class WorldGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = GlWindow::create_offscreen(W, H).release(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(window_, nullptr) << "no offscreen GL context"; }
  static GlWindow* window_;
};

GlWindow* WorldGl::window_ = nullptr;

TEST_F(WorldGl, ShadersBuild) {
  Renderer r;
  for (const char* name : {"terrain", "water", "sky", "grass", "vertex_color", "unshaded_color"})
    EXPECT_TRUE(r.shader_ok(name)) << name;
}

TEST_F(WorldGl, GroundShowsItsColoursAndTheSkyFollowsTheHourAndTheStorm) {
  test::GeneratedWorld<test::PlainWorld> g;
  Node* scene = g.tree.current_scene();
  auto* sky = scene->add<SkySystem>();
  auto* cam = scene->add<Camera3D>("Camera");
  cam->make_current();
  Renderer r;
  auto draw = [&] {
    r.render(g.tree, W, H, false);
    r.render(g.tree, W, H, false);
    return r.capture();
  };

  sky->set_time(12.0);
  cam->set_position(vec3(0, 40, 0.1f));
  cam->look_at(vec3(0, 5, 0), vec3(0, 0, -1));
  const Color ground = draw().get_pixel(W / 2, H / 2);
  EXPECT_GT(ground.g, ground.r) << "grass green, not the standard shader's white";
  EXPECT_GT(ground.g, ground.b);

  cam->set_position(vec3(0, 10, 0));
  cam->look_at(vec3(0, 60, -40));
  const float noon = luma(draw().get_pixel(W / 2, H / 4));
  sky->set_time(0.0);
  const float midnight = luma(draw().get_pixel(W / 2, H / 4));
  EXPECT_LT(midnight, 0.5f * noon);
  sky->set_time(12.0);
  sky->set_storm(1.0f, 100.0f);
  sky->process(0.1);
  const Color storm = draw().get_pixel(W / 2, H / 4);
  EXPECT_LT(luma(storm), noon);
  EXPECT_LT(storm.b - storm.r, 0.15f) << "a grey storm sky, not a blue one";
}

}  // namespace
}  // namespace lum
