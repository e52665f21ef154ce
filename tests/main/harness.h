#pragma once
// The game as the program runs it headless, stepped by the test: input hub, interface toolkit,
// Game over a scratch user folder, and the root scene, rebuilt on every reload.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "main/phase_registry.h"
#include "ui/game_ui.h"
#include "ui/screens.h"

namespace lum_test {

struct Harness {
  std::unique_ptr<lum::SceneTree> tree;
  std::unique_ptr<lum::Input> input;
  std::unique_ptr<lum::Ui> ui;
  lum::Game* game = nullptr;

  explicit Harness(const std::filesystem::path& user_dir, const lum::Options& opts = {},
                   const lum::PhaseModule* classes = nullptr) {
    lum::Game::set_platform("linux");
    tree = std::make_unique<lum::SceneTree>();
    input = std::make_unique<lum::Input>();
    input->attach(*tree);
    ui = std::make_unique<lum::Ui>(lum::FontConfig::small());
    ui->attach(*tree, *input, lum::GameUI::WIDGETS_INPUT_ORDER);
    game = lum::Game::install(*tree, opts, lum::Game::Config{user_dir, {}});
    lum::connect_notices(*input, *tree);
    tree->set_scene_factory([opts, classes] { return std::make_unique<lum::Main>(opts, classes); });
    tree->set_scene(std::make_unique<lum::Main>(opts, classes));
  }
  ~Harness() {
    tree->set_scene(nullptr);
    tree->set_scene_factory({});
    lum::Game::set_platform("");
  }

  lum::Main* main() const { return dynamic_cast<lum::Main*>(tree->current_scene()); }
  lum::GameUI* gui() const { return main() ? main()->ui : nullptr; }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tree->step_fixed();
  }
  // Steps until cond holds; false after max_frames.
  bool until(const std::function<bool()>& cond, int max_frames = 3000) {
    for (int i = 0; i < max_frames; ++i) {
      if (cond()) return true;
      tree->step_fixed();
    }
    return cond();
  }
  bool title_ready() const { return gui() && gui()->title_shown() && !gui()->loading_shown(); }
  bool playing() const { return game->playing && gui() && !gui()->intro_shown(); }

  bool shows(const std::string& screen) const {
    if (!gui()) return false;
    for (const std::string& s : gui()->visible_screens())
      if (s == screen) return true;
    return false;
  }
  // Clicks a named control of the last drawn frame, then lets two frames pass.
  bool click(const std::string& name) {
    if (!ui->click_control(name, *input)) return false;
    step(4);
    return true;
  }
  // Turns the wheel at a point until a control shows (a scrolled list).
  bool scroll_to(lum::vec2 at, const std::string& wanted) {
    for (int i = 0; i < 40 && !ui->control_rect(wanted); ++i) {
      input->post(lum::InputEvent::mouse_motion(at, lum::vec2(0.0f)));
      input->post(lum::InputEvent::mouse_wheel(lum::vec2(0.0f, -1.0f), at));
      step(2);
    }
    step(2);
    return ui->control_rect(wanted).has_value();
  }
  void key(SDL_Scancode sc) {
    input->post(lum::InputEvent::key(sc, true));
    step();
    input->post(lum::InputEvent::key(sc, false));
    step();
  }
};

}  // namespace lum_test
