// The quest marker drawn through the offscreen driver: the beacon shader builds, its column
// glows in the marker's gold and fades with "intensity", and the diamond shows above the target.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/gl/renderer.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "missions/mission_director.h"
#include "support/gl_scene.h"

namespace lum {
namespace {

constexpr int W = 160, H = 120;

float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class MarkerGl : public OffscreenGlTest<W, H> {
 protected:
  void SetUp() override { ASSERT_NE(window_, nullptr) << "no offscreen GL context"; }
};

TEST_F(MarkerGl, BeaconShaderBuilds) {
  Renderer r;
  EXPECT_TRUE(r.shader_ok(MissionDirector::BEACON));
  EXPECT_TRUE(r.shader_ok(MissionDirector::UNSHADED));
}

TEST_F(MarkerGl, BeamGlowsGoldAndFadesWithIntensity) {
  GlTestScene s(vec3(0, 3, 14), vec3(0, 3, 0));
  s.env->sky_top_color = s.env->sky_horizon_color = s.env->ground_bottom_color = Color(0.02f, 0.02f, 0.05f, 1.0f);
  auto* d = s.root->add<MissionDirector>();
  d->_build_marker();
  d->marker->show();
  d->_diamond->set_position(vec3(0, 1.7f, 0));
  Renderer r;
  auto draw = [&] {
    r.render(s.tree, W, H, false);
    r.render(s.tree, W, H, false);
    return r.capture();
  };
  Image full = draw();
  if (const char* out = std::getenv("LUM_MARKER_PNG")) full.save_png(out);
  const Color beam = full.get_pixel(W / 2, H / 6);
  const Color beside = full.get_pixel(W / 8, H / 6);
  EXPECT_GT(luma(beam), luma(beside) + 0.2f);
  EXPECT_GT(beam.r, beam.b) << "gold, not white or blue";
  d->_beam->material_override->set("intensity", 0.0f);
  const Color off = draw().get_pixel(W / 2, H / 6);
  EXPECT_LT(luma(off), luma(beam) - 0.2f);
}

}  // namespace
}  // namespace lum
