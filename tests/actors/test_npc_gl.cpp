// A character of the game drawn offscreen: its parts merged into a draw call or two, the same
// pixels as a twin drawn part by part, with or without the glow that twin sets for the look.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_server.h"
#include "support/gl_scene.h"

using namespace lum;

namespace {

constexpr int W = 240, H = 320;

class NpcGl : public OffscreenGlTest<W, H> {};

// Both figures must hold the same pose for a pixel comparison, so the animation is stopped first
// and can't move the bones again between renders.
void hold_rest_pose(CharacterModel& m) {
  m.anim->set_active(false);
  m.skeleton->reset_pose();
  m.skeleton->update();
}

}  // namespace

TEST_F(NpcGl, ACharacterDrawsMergedAsItsPartsWithTheLooksGlow) {
  ASSERT_NE(window_, nullptr) << "no offscreen GL context";
  for (const CharacterSpec& spec : {Characters::pedro(), Characters::abraao()}) {
    GlTestScene scene(vec3(0, 1.2f, 3.2f), vec3(0, 0.9f, 0));
    scene.root->add<DirectionalLight3D>("Sun")->set_rotation_degrees(vec3(-50, 30, 0));
    Renderer renderer;
    auto made = std::make_unique<NPC>();
    made->spec = spec;
    made->talkable = false;
    made->show_name = false;
    NPC* npc = scene.root->add_child(std::move(made));
    ASSERT_TRUE(npc->model && npc->model->merged());
    auto* twin = scene.root->add<CharacterModel>("Gemeo");
    twin->setup(spec);
    ASSERT_FALSE(twin->merged());
    hold_rest_pose(*npc->model);
    hold_rest_pose(*twin);
    // 0 shows the NPC, 1 the twin, and -1 neither, which gives the bare background. The figures
    // share one spot, so they are never shown together.
    auto shot = [&](int shown) {
      npc->set_visible(shown == 0);
      twin->set_visible(shown == 1);
      renderer.render(scene.tree, W, H, false);
      renderer.render(scene.tree, W, H, false);
      return std::make_pair(renderer.capture(), render_server().stats);
    };
    auto [none, none_stats] = shot(-1);
    // Subtracting the empty scene's count leaves the figure's own draw calls.
    const auto draws = [&](const RenderStats& s) { return s.draw_calls - none_stats.draw_calls; };
    // Filled by the glow 0 pass and read by the 0.5 pass, so 0 has to come first.
    Image plain;
    for (float glow : {0.0f, 0.5f}) {
      SCOPED_TRACE(glow);
      // Only the twin is set, yet the NPC's merged image must change too: the glow reaches it
      // through what both figures share.
      twin->set_glow(glow);
      auto [merged, merged_stats] = shot(0);
      auto [parts, parts_stats] = shot(1);
      int differ = 0, figure = 0, glowing = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const Color a = parts.get_pixel(x, y), b = merged.get_pixel(x, y);
          if (a != none.get_pixel(x, y)) ++figure;
          // Summed over three channels: two levels off in each gives 6/255 and counts, one level
          // in a single channel doesn't.
          if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 3.0f / 255.0f) ++differ;
          if (glow > 0.0f && b != plain.get_pixel(x, y)) {
            ++glowing;
          }
        }
      // Two blank frames would match perfectly; this rules them out.
      EXPECT_GT(figure, 2000);
      // Integer division: 2500 figure pixels allow at most 24 to differ.
      EXPECT_LT(differ, figure / 100);  // rounding at a few edge pixels at most
      if (glow > 0.0f) {
        EXPECT_GT(glowing, figure / 2);
      }
      EXPECT_LT(draws(merged_stats), draws(parts_stats));
      EXPECT_LE(draws(merged_stats), 3u);  // the merged figure, and its hair apart
      // Merging may save draw calls but not drop or repeat geometry.
      EXPECT_EQ(merged_stats.primitives, parts_stats.primitives);
      if (glow == 0.0f) plain = merged;
    }
    twin->set_glow(0.0f);
  }
}
