#pragma once
// Rendered tests: one offscreen GL context per suite, and a scene whose root holds an
// environment and the current camera.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/window.h"

namespace lum {

struct GlTestScene {
  SceneTree tree;
  Node3D* root = nullptr;
  Environment* env = nullptr;
  Camera3D* camera = nullptr;

  GlTestScene() {
    auto scene = std::make_unique<Node3D>("Scene");
    root = scene.get();
    tree.set_scene(std::move(scene));
    env = root->add<WorldEnvironment>()->environment.get();
    camera = root->add<Camera3D>("Camera");
    camera->make_current();
  }
  explicit GlTestScene(const vec3& eye, const vec3& target = vec3(0)) : GlTestScene() { look(eye, target); }
  void look(const vec3& eye, const vec3& target) {
    camera->set_position(eye);
    camera->look_at(target);
  }
};

// A suite whose tests share one W x H offscreen context (making one per test is slow).
template <int W, int H>
class OffscreenGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = GlWindow::create_offscreen(W, H).release(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  static inline GlWindow* window_ = nullptr;
};

}  // namespace lum
