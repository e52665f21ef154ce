// The Galilee spawn view drawn through the offscreen driver at each graphics level: what a level
// draws does not depend on the level set before it, and plants without sway never cost the
// renderer more than swaying ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_server.h"
#include "tools/world_view/galilee_view.h"
#include "world/props.h"
#include "world/vegetation.h"

namespace lum {
namespace {

// The game's shape at a small size: what is drawn follows the view's shape, not its pixels.
constexpr int W = 320, H = 180;

struct Drawn {
  std::uint64_t objects = 0, primitives = 0, draw_calls = 0, shadow_draw_calls = 0;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << d.objects << " objects, " << d.primitives << " triangles, " << d.draw_calls << " draws, "
            << d.shadow_draw_calls << " shadow draws";
}

class WorldDrawGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = GlWindow::create_offscreen(W, H).release();
    if (!window_) return;
    renderer_ = new Renderer();
    view_ = make_galilee_view().release();
    vec3 eye, target;
    spawn_camera(*view_->world, eye, target);
    view_->look(eye, target);
    view_->sky->set_time(10.0);
  }
  static void TearDownTestSuite() {
    delete view_;
    delete renderer_;
    delete window_;
    view_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(window_, nullptr) << "no offscreen GL context"; }

  // A few frames as the game makes them (a fixed step, then the draw); the last one's figures.
  static Drawn frames(int n = 3) {
    for (int i = 0; i < n; ++i) {
      view_->tree.step_fixed();
      renderer_->render(view_->tree, W, H, false);
    }
    const RenderStats& s = renderer_->stats();
    return {s.objects, s.primitives, s.draw_calls, s.shadow_draw_calls};
  }

  static GlWindow* window_;
  static Renderer* renderer_;
  static GalileeView* view_;
};

GlWindow* WorldDrawGl::window_ = nullptr;
Renderer* WorldDrawGl::renderer_ = nullptr;
GalileeView* WorldDrawGl::view_ = nullptr;

TEST_F(WorldDrawGl, ALevelsDrawIsTheSameWhateverTheLevelBeforeIt) {
  const char* levels[] = {"baixa", "media", "alta"};
  for (const char* level : levels) {
    view_->apply_quality(level);
    frames();
    view_->apply_quality(level);
    const Drawn fresh = frames();
    for (const char* before : levels) {
      view_->apply_quality(before);
      frames();
      view_->apply_quality(level);
      const Drawn d = frames();
      EXPECT_EQ(d.objects, fresh.objects) << level << " after " << before << ": " << d << " against " << fresh;
      EXPECT_EQ(d.primitives, fresh.primitives) << level << " after " << before << ": " << d << " against " << fresh;
      EXPECT_EQ(d.draw_calls, fresh.draw_calls) << level << " after " << before << ": " << d << " against " << fresh;
      EXPECT_EQ(d.shadow_draw_calls, fresh.shadow_draw_calls)
          << level << " after " << before << ": " << d << " against " << fresh;
    }
  }
  view_->apply_quality("media");
}

// Sway is a uniform of the plants' material: off, the same objects draw with the same calls, in
// the main pass and the shadows alike (no other program, no extra pass, nothing drawn again).
TEST_F(WorldDrawGl, SwitchingSwayOffNeverCostsMoreThanLeavingItOn) {
  auto set_wind = [](float wind) {
    for (auto* m : {Props::foliage_material().get(), view_->veg->closed_foliage_material().get()}) m->set("wind", wind);
  };
  for (const char* level : {"baixa", "media", "alta"}) {
    view_->apply_quality(level);
    const float wind = Props::foliage_material()->get_or("wind", 0.0f);
    ASSERT_GT(wind, 0.0f);
    frames();
    const Drawn on = frames();
    set_wind(0.0f);
    frames();
    const Drawn off = frames();
    set_wind(wind);
    const Drawn again = frames();
    EXPECT_EQ(off.objects, on.objects) << level;
    EXPECT_LE(off.primitives, on.primitives) << level;
    EXPECT_LE(off.draw_calls, on.draw_calls) << level;
    EXPECT_LE(off.shadow_draw_calls, on.shadow_draw_calls) << level;
    EXPECT_EQ(again.primitives, on.primitives) << level;
    EXPECT_EQ(again.draw_calls, on.draw_calls) << level;
  }
  view_->apply_quality("media");
}

}  // namespace
}  // namespace lum
