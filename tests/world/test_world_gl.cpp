// The world drawn through the offscreen driver: its shaders build, the ground shows its vertex
// colours, the sky is dark at midnight and under a storm, stars show only in a dark sky, and no
// gap in the world's edge lets the sky show below the mountains; walls read at midnight.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "phases/galileia/galileia_world.h"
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

// Pixels that stand out above their eight neighbours by more than a star's margin.
int stars_in(const Image& im) {
  int n = 0;
  for (int y = 1; y + 1 < im.height(); ++y)
    for (int x = 1; x + 1 < im.width(); ++x) {
      float around = 0.0f;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx || dy) around += luma(im.get_pixel(x + dx, y + dy));
      if (luma(im.get_pixel(x, y)) > around / 8.0f + 0.06f) ++n;
    }
  return n;
}

TEST_F(WorldGl, StarsShowOnlyInADarkSky) {
  test::GeneratedWorld<test::PlainWorld> g;
  Node* scene = g.tree.current_scene();
  auto* sky = scene->add<SkySystem>();
  auto* cam = scene->add<Camera3D>("Camera");
  cam->make_current();
  Renderer r;
  // High in the sky, away from the sun at both ends of the day.
  cam->set_position(vec3(0, 10, 0));
  cam->look_at(vec3(0, 80, -25));
  struct Case {
    double hour;
    bool stars;
  };
  for (Case c : {Case{0.0, true}, Case{6.0, false}, Case{12.0, false}, Case{18.0, false}, Case{21.0, true}}) {
    sky->set_time(c.hour);
    r.render(g.tree, W, H, false);
    r.render(g.tree, W, H, false);
    const int n = stars_in(r.capture());
    if (c.stars)
      EXPECT_GT(n, 5) << c.hour << ": the night sky shows its stars";
    else
      EXPECT_EQ(n, 0) << c.hour << ": no star brighter than the sky around it";
  }
}

// At midnight a white wall still reads beside the pale ground in front of it: turned to the moon
// at least half as bright, turned across or away from it not far below (they measured a fifth).
TEST_F(WorldGl, AMoonlitWallReadsAtMidnight) {
  test::GeneratedWorld<test::PlainWorld> g;
  Node* scene = g.tree.current_scene();
  auto* sky = scene->add<SkySystem>();
  auto* cam = scene->add<Camera3D>("Camera");
  cam->make_current();
  sky->set_time(0.0);
  const vec3 m = sky->lighting().moon_dir;
  ASSERT_TRUE(sky->lighting().moon_visible);
  const vec3 to_moon = glm::normalize(vec3(m.x, 0.0f, m.z));
  const vec3 foot = g.world->ground(0.0f, 0.0f);
  auto* wall = scene->add<MeshInstance3D>("Wall", make_box_mesh(vec3(8.0f, 4.0f, 0.5f)));
  auto white = std::make_shared<Material>();
  white->albedo = Color(0.88f, 0.86f, 0.8f, 1);
  wall->material_override = white;
  wall->set_position(foot + vec3(0, 2.0f, 0));
  // The open ground in front of it: the plaza's pale sand.
  auto* sand = scene->add<MeshInstance3D>("Sand", make_box_mesh(vec3(16.0f, 0.1f, 12.0f)));
  auto pale = std::make_shared<Material>();
  pale->albedo = Color(0.78f, 0.7f, 0.52f, 1);
  sand->material_override = pale;
  cam->near = 0.1f;
  Renderer r;
  // The wall's face turned to the moon, across it, and away from it: the first is moonlit, the
  // others have only the night's side fill.
  struct Case {
    float turn_deg;
    double least;
  };
  // A side fill that left the others at 0.55 still read dark beside the ground.
  for (Case c : {Case{0.0f, 0.5}, Case{90.0f, 0.6}, Case{180.0f, 0.6}}) {
    const vec3 n = rot_y(deg_to_rad(c.turn_deg)) * to_moon;
    const vec3 side = glm::cross(vec3(0, 1, 0), n);
    const float yaw = std::atan2(n.x, n.z);
    wall->set_rotation(vec3(0.0f, yaw, 0.0f));
    sand->set_position(foot + n * 6.3f + vec3(0, 0.05f, 0));
    sand->set_rotation(vec3(0.0f, yaw, 0.0f));
    cam->set_position(foot + n * 14.0f + vec3(0, 2.0f, 0));
    cam->look_at(foot + n * 2.0f + vec3(0, 1.2f, 0));
    r.render(g.tree, W, H, false);
    r.render(g.tree, W, H, false);
    const Image img = r.capture();
    auto mean = [&](auto&& point) {
      double sum = 0.0;
      int k = 0;
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          const vec2 p = cam->unproject_position(point(float(i) / 7.0f, float(j) / 7.0f), vec2(W, H));
          if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H) continue;
          sum += luma(img.get_pixel(int(p.x), int(p.y)));
          ++k;
        }
      EXPECT_GT(k, 32);
      return sum / std::max(k, 1);
    };
    const double on_wall = mean([&](float u, float v) { return foot + n * 0.26f + side * (u * 6.0f - 3.0f) + vec3(0, 0.6f + 2.8f * v, 0); });
    const double ground = mean([&](float u, float v) { return foot + n * (3.0f + 5.0f * v) + side * (u * 6.0f - 3.0f) + vec3(0, 0.1f, 0); });
    EXPECT_GE(on_wall, c.least * ground) << c.turn_deg << " degrees from the moon: wall " << on_wall * 255.0
                                         << ", ground " << ground * 255.0;
  }
}

// Two skies of flat, unlike colours: a pixel that changes between them shows the sky.
constexpr const char* FLAT_SKY_A = "vec3 sky(vec3 dir) { return vec3(1.0, 0.0, 1.0); }";
constexpr const char* FLAT_SKY_B = "vec3 sky(vec3 dir) { return vec3(0.0, 1.0, 0.0); }";

TEST_F(WorldGl, TheRiversGapInTheRimShowsNoSky) {
  test::GeneratedWorld<GalileiaWorld> g;
  Node* scene = g.tree.current_scene();
  auto* sky = scene->add<SkySystem>();
  auto* cam = scene->add<Camera3D>("Camera");
  cam->make_current();
  cam->far = 1500.0f;
  sky->set_time(12.0);
  Environment& env = *sky->environment();
  env.fog_enabled = false;
  env.ambient_sky_contribution = 0.0f;  // only the sky's own pixels follow its colour
  Renderer r;
  r.add_shader_source("flat_sky_a", FLAT_SKY_A);
  r.add_shader_source("flat_sky_b", FLAT_SKY_B);
  auto with_sky = [&](const char* name) {
    env.sky_material = std::make_shared<Material>(name);
    r.render(g.tree, W, H, false);
    r.render(g.tree, W, H, false);
    return r.capture();
  };
  // From the Capernaum shore, level, toward where the river leaves the square.
  const vec2 c = g.world->place_xz("cafarnaum");
  const vec3 eye = g.world->ground(c.x, c.y + 10.0f) + vec3(0.0f, 3.0f, 0.0f);
  cam->fov = 40.0f;
  cam->set_position(eye);
  cam->look_at(vec3(46.0f, eye.y, float(World::HALF)));
  const Image a = with_sky("flat_sky_a"), b = with_sky("flat_sky_b");
  // The rim stands at least 70 m high some 500 m away: about 8 degrees over the level line.
  // Count sky pixels from the level line to 5 degrees above it, across the whole view.
  const float px_per_degree = float(H) / cam->fov;
  const int top = H / 2 - int(5.0f * px_per_degree), bottom = H / 2 - 1;
  int sky_pixels = 0, checked = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < W; ++x) {
      const Color pa = a.get_pixel(x, y), pb = b.get_pixel(x, y);
      ++checked;
      if (std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) > 0.5f) ++sky_pixels;
    }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(sky_pixels, 0) << "sky seen through the edge below the mountains' line";
  // And the test sees the sky where there is one: high above the rim.
  const Color ha = a.get_pixel(W / 2, 2), hb = b.get_pixel(W / 2, 2);
  EXPECT_GT(std::abs(ha.g - hb.g), 0.5f);
}

}  // namespace
}  // namespace lum
