// The collider outlines drawn over a rendered scene through the offscreen driver.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/debug_draw.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "support/gl_scene.h"

using namespace lum;

namespace {

constexpr int W = 320, H = 240;

std::shared_ptr<Material> flat(Color c) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  return m;
}

enum class Hue { Red, Green, Blue, Other };

// A channel must lead both others to name the hue, so a grey such as (0.5, 0.5, 0.5) is Other and
// at most one test can pass. Blue needs a lead of only 0.05 over green, so (0.3, 0.6, 0.7) still
// counts as Blue.
Hue hue(Color c) {
  if (c.r > c.g + 0.15f && c.r > c.b + 0.15f) return Hue::Red;
  if (c.g > c.r + 0.15f && c.g > c.b + 0.15f) return Hue::Green;
  if (c.b > c.r + 0.15f && c.b > c.g + 0.05f) return Hue::Blue;
  return Hue::Other;
}

class DebugViewGl : public OffscreenGlTest<W, H> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so draw() is not reached
    // without a renderer.
    ASSERT_NE(window_, nullptr) << "no offscreen GL context";
    renderer_ = std::make_unique<Renderer>();
    scene_.look(vec3(0.0f, 3.0f, 8.0f), vec3(0.0f, 1.0f, 0.0f));
    root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(30.0f)))->material_override =
        flat(Color(0.5f, 0.5f, 0.5f, 1.0f));
    // A red block with a collider of its own size, and a smaller collider hidden behind it.
    root_->add<MeshInstance3D>("Block", make_box_mesh(vec3(2.0f)))->set_position(vec3(0.0f, 1.0f, 0.0f));
    root_->find<MeshInstance3D>("Block")->material_override = flat(Color(0.9f, 0.1f, 0.1f, 1.0f));
    block_ = root_->add<StaticBody3D>("BlockBody");
    block_->set_position(vec3(0.0f, 1.0f, 0.0f));
    block_->add_box(vec3(0.0f), vec3(2.0f));
    hidden_ = root_->add<StaticBody3D>("Hidden");
    // The body stays at the origin and the shape carries the offset: the box spans z -3.4 to -2.6,
    // wholly behind the block's back face at z = -1.
    hidden_->add_box(vec3(0.0f, 1.0f, -3.0f), vec3(0.8f));
  }

  // Steps the tree before rendering, so changes made since the last frame get one fixed step
  // before they are captured.
  Image draw() {
    tree_.step_fixed();
    renderer_->render(tree_, W, H, false);
    return renderer_->capture();
  }
  // The hues found within a pixel or two of a world point's screen position.
  std::vector<Hue> hues_near(const Image& img, const vec3& world) {
    // Projects with the camera as it stands now, so the image must have been taken from the same
    // view.
    vec2 p = camera_->unproject_position(world, vec2(W, H));
    std::vector<Hue> out;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        // Clamping keeps the 5 x 5 samples inside the image; a point off screen reads border
        // pixels instead.
        out.push_back(hue(img.get_pixel(std::clamp(int(p.x) + dx, 0, W - 1), std::clamp(int(p.y) + dy, 0, H - 1))));
      }
    }
    return out;
  }
  // One matching sample of the 25 is enough, so a false result means that none of them has the
  // hue.
  bool shows(const Image& img, const vec3& world, Hue h) {
    auto v = hues_near(img, world);
    return std::find(v.begin(), v.end(), h) != v.end();
  }

  // Must stay ahead of the three members below, whose initialisers read it; renderer_, declared
  // last, is destroyed before the scene.
  GlTestScene scene_;
  SceneTree& tree_ = scene_.tree;
  Node3D* root_ = scene_.root;
  Camera3D* camera_ = scene_.camera;
  StaticBody3D* block_ = nullptr;
  StaticBody3D* hidden_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};


TEST_F(DebugViewGl, OutlinesEveryColliderOverTheSceneInItsLayerColour) {
  const vec3 block_edge(0.0f, 2.0f, 1.0f);       // middle of the block's top front edge
  const vec3 hidden_edge(0.4f, 1.0f, -2.6f);  // behind the block, seen through it
  // The capsule's left side at mid-height: centre x -3 less the radius 0.35, and half of the
  // height 1.75.
  const vec3 hero_side(-3.0f - 0.35f, 0.875f, 0.0f);

  // The control frame: no green at either edge yet, so green found later comes from the debug
  // view.
  Image plain = draw();
  EXPECT_FALSE(shows(plain, block_edge, Hue::Green));
  EXPECT_FALSE(shows(plain, hidden_edge, Hue::Green));

  auto* hero = root_->add<CharacterBody3D>("Hero");
  hero->set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
  hero->set_collision_layer(2);
  hero->set_position(vec3(-3.0f, 0.0f, 0.0f));
  root_->add<CollisionDebugView>();
  Image img = draw();
  EXPECT_TRUE(shows(img, block_edge, Hue::Green));
  EXPECT_TRUE(shows(img, hidden_edge, Hue::Green));
  EXPECT_TRUE(shows(img, hero_side, Hue::Blue));
  // Away from any outline the scene is untouched.
  EXPECT_EQ(hue(img.get_pixel(int(camera_->unproject_position(vec3(0.5f, 1.0f, 1.0f), vec2(W, H)).x),
                              int(camera_->unproject_position(vec3(0.5f, 1.0f, 1.0f), vec2(W, H)).y))),
            Hue::Red);

  // Switched off, a collider's outline goes with the next frame.
  hidden_->set_disabled(true);
  // The block's edge is checked again as well, to show that only the disabled collider lost its
  // outline.
  Image off = draw();
  EXPECT_FALSE(shows(off, hidden_edge, Hue::Green));
  EXPECT_TRUE(shows(off, block_edge, Hue::Green));
}

}  // namespace
