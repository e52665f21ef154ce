// A merged character drawn offscreen looks as its parts do, in two draw calls at most.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/character_model.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_server.h"
#include "support/gl_scene.h"

using namespace lum;

namespace {

// Draws the same character twice in one scene, once as separate parts and once merged, and
// compares the two pictures and their render statistics. Only one copy is visible per shot, and a
// shot with neither supplies the background and the base number of draw calls.
constexpr int W = 240, H = 320;

class CrowdGl : public OffscreenGlTest<W, H> {};

}  // namespace

TEST_F(CrowdGl, AMergedCharacterLooksAsItsPartsInAtMostTwoDrawCalls) {
  ASSERT_NE(window_, nullptr) << "no offscreen GL context";
  for (const CharacterSpec& spec : {Characters::pedro(), Characters::abraao(), Characters::maria()}) {
    GlTestScene scene(vec3(0, 1.2f, 3.2f), vec3(0, 0.9f, 0));
    scene.root->add<DirectionalLight3D>("Sun")->set_rotation_degrees(vec3(-50, 30, 0));
    Renderer renderer;
    CharacterModel* pair[2];
    for (int i = 0; i < 2; ++i) {
      pair[i] = scene.root->add<CharacterModel>("Person");
      pair[i]->setup(spec);
      // Both copies are stopped and put in the rest pose, so a difference in the pictures cannot
      // come from animation.
      pair[i]->anim->set_active(false);
      pair[i]->skeleton->reset_pose();
      pair[i]->skeleton->update();
    }
    pair[1]->merge_parts();
    ASSERT_TRUE(pair[1]->merged());
    auto shot = [&](int shown) {
      pair[0]->set_visible(shown == 0);
      pair[1]->set_visible(shown == 1);
      renderer.render(scene.tree, W, H, false);
      renderer.render(scene.tree, W, H, false);
      return std::make_pair(renderer.capture(), render_server().stats);
    };
    // -1 matches neither index, so both figures are hidden.
    auto [none, none_stats] = shot(-1);
    auto [parts, parts_stats] = shot(0);
    auto [one, one_stats] = shot(1);
    int differ = 0, figure = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Color a = parts.get_pixel(x, y), b = one.get_pixel(x, y), bg = none.get_pixel(x, y);
        if (a != bg) ++figure;
        // The three channel differences are summed, and a pixel counts only above 3/255 in total.
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 3.0f / 255.0f) ++differ;
      }
    EXPECT_GT(figure, 2000);          // the figure fills a good part of the frame
    EXPECT_LT(differ, figure / 100);  // rounding at a few edge pixels at most
    // Subtracting the empty shot leaves the draw calls of the figure alone.
    const auto draws = [&](const RenderStats& s) { return s.draw_calls - none_stats.draw_calls; };
    EXPECT_LE(draws(one_stats), 2u);
    EXPECT_LT(draws(one_stats), draws(parts_stats));
    // Merging must keep the geometry: fewer calls, but as many primitives.
    EXPECT_EQ(one_stats.primitives, parts_stats.primitives);
  }
}
