/*
 * Builds the tree, the input hub, the toolkit and the Game in that order, since each takes the
 * tree made before it, then puts a fresh GameUI in a scene. Time passes only when the tree is
 * stepped, so press(), click() and play() advance it themselves to let their effects show. The
 * scene is owned by the tree and the GameUI by the scene, so scene_root and gui are borrowed
 * pointers, good until the scene is replaced.
 */
#pragma once
// A GameUI in a scene of its own, over a Game with the fixture content as its first phase, with
// an input hub and the interface toolkit run headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/content_loader.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/scratch_dir.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "ui/menu_hold.h"
#include "ui/screens.h"

namespace lum_test {

inline const std::filesystem::path kFixtureContent =
    std::filesystem::path(LUM_TEST_SOURCE_DIR) / "tests" / "data" / "content";

class UiTest : public ::testing::Test {
 public:
  void SetUp() override {
    lum::Game::set_platform("linux");
    dir = scratch_dir();
    tree = std::make_unique<lum::SceneTree>();
    input = std::make_unique<lum::Input>();
    input->attach(*tree);
    ui = std::make_unique<lum::Ui>(lum::FontConfig::small());
    ui->attach(*tree, *input, lum::GameUI::WIDGETS_INPUT_ORDER);
    game = lum::Game::install(*tree, {}, lum::Game::Config{dir, kFixtureContent / "none"});
    game->set_phase_content("eden", lum::load_phase_content(kFixtureContent / "fixture").content);
    game->set_phase("eden");
    make_ui();
  }
  void TearDown() override {
    // The scene goes first, while the toolkit and the input hub still exist; the members are
    // destroyed only after this.
    tree->set_scene(nullptr);
    lum::Game::set_platform("");
  }
  // Can be called again in a test: the new scene replaces the old one, and gui, game->ui and quits
  // all start afresh.
  void make_ui() {
    auto scene = std::make_unique<lum::Node>("Scene");
    scene_root = scene.get();
    tree->set_scene(std::move(scene));
    gui = scene_root->add<lum::GameUI>();
    game->ui = lum::Weak<lum::Node>(gui);
    quits = 0;
    gui->quit_app = [this] { ++quits; };
    step();
  }
  // The loading screen gone and play running with the HUD, as after a new game.
  void play() {
    gui->hide_loading();
    step(60);
    game->playing = true;
    gui->show_hud();
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tree->step_fixed();
  }
  // Press and release are stepped apart, so that the action is seen held before it ends.
  void press(const std::string& action) {
    input->post(lum::InputEvent::action_event(action, true));
    step();
    input->post(lum::InputEvent::action_event(action, false));
    step();
  }
  // Returns false without stepping when the click does not go through.
  bool click(const std::string& name) {
    if (!ui->click_control(name, *input)) return false;
    step(4);
    return true;
  }
  bool has_control(const std::string& name) const { return ui->control_rect(name).has_value(); }
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    for (const auto& t : gui->hud->toasts.items) out.push_back(t.text);
    return out;
  }

  std::filesystem::path dir;
  std::unique_ptr<lum::SceneTree> tree;
  std::unique_ptr<lum::Input> input;
  std::unique_ptr<lum::Ui> ui;
  lum::Game* game = nullptr;
  lum::Node* scene_root = nullptr;
  lum::GameUI* gui = nullptr;
  int quits = 0;
};

}  // namespace lum_test
