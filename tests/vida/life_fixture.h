// The scene the life layer's tests share: a mission scene with input, the interface toolkit and the
// toasts collected, and a few helpers all of them use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "missions/mission_fixture.h"

namespace lum_test {

inline float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

class LifeSceneTest : public MissionTest {
 protected:
  // Content is each test's own: call content() after this.
  void SetUp() override {
    MissionTest::SetUp();
    with_sky = false;
    input = std::make_unique<Input>();
    input->attach(*tree);
    Game::register_input_actions(input->actions());
    toolkit = std::make_unique<Ui>(FontConfig::small());
    toolkit->attach(*tree, *input, 20);
    game->notify.connect([this](std::string text, std::string kind) { toasts.push_back(kind + ": " + text); });
  }
  void TearDown() override {
    tree->set_scene(nullptr);
    MissionTest::TearDown();
  }
  bool toasted(const std::string& part) const {
    for (const std::string& t : toasts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::string last_toast() const { return toasts.empty() ? std::string() : toasts.back(); }
  void press(const std::string& action) {
    input->post(InputEvent::action_event(action, true));
    frames(1);
    input->post(InputEvent::action_event(action, false));
    frames(1);
  }

  std::unique_ptr<Input> input;
  std::unique_ptr<Ui> toolkit;
  std::vector<std::string> toasts;
};

}  // namespace lum_test
