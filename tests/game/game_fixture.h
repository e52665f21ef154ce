#pragma once
// A Game over the fixture phase in a scene tree, with its user folder in a fresh
// scratch folder, and a log of every signal it sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/content_loader.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"

namespace lum_test {

inline const std::filesystem::path kFixtureContent =
    std::filesystem::path(LUM_TEST_SOURCE_DIR) / "tests" / "data" / "content";

inline lum::PhaseContent fixture_content() {
  return lum::load_phase_content(kFixtureContent / "fixture").content;
}

// Connects to every signal and writes one line per emission.
struct SignalLog {
  std::vector<std::string> lines;
  void attach(lum::Game& g) {
    g.quest_started.connect([this](std::string id) { lines.push_back("started " + id); });
    g.quest_stage_changed.connect(
        [this](std::string id, int s) { lines.push_back("stage " + id + " " + std::to_string(s)); });
    g.quest_completed.connect([this](std::string id) { lines.push_back("completed " + id); });
    g.teaching_unlocked.connect([this](std::string id) { lines.push_back("teaching " + id); });
    g.virtues_changed.connect([this] { lines.push_back("virtues"); });
    g.flags_changed.connect([this] { lines.push_back("flags"); });
    g.notify.connect([this](std::string text, std::string kind) { lines.push_back("toast " + kind + " " + text); });
    g.event_emitted.connect([this](std::string ev) { lines.push_back("event " + ev); });
    g.action_requested.connect([this](std::string a, std::string arg) { lines.push_back("action " + a + " " + arg); });
    g.dialogue_requested.connect([this](std::string d, lum::Node*) { lines.push_back("dialogue " + d); });
    g.vida_changed.connect([this] { lines.push_back("vida"); });
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lum::Game::set_platform("linux");
    dir = scratch_dir();
    make_game();
  }
  void TearDown() override { lum::Game::set_platform(""); }

  // A new tree and Game over the same user folder (a restart of the program).
  void make_game(const lum::Options& opts = {}) {
    game = nullptr;
    tree.reset();
    tree = std::make_unique<lum::SceneTree>();
    game = lum::Game::install(*tree, opts, lum::Game::Config{dir, kFixtureContent / "none"});
    // The fixture phase stands in for the first phase; the phase chosen at creation stays.
    game->set_phase_content("eden", fixture_content());
    game->set_phase(game->phase);
    log = SignalLog{};
    log.attach(*game);
  }

  void events(const std::string& ev, int times) {
    for (int i = 0; i < times; ++i) game->emit_event(ev);
  }

  std::filesystem::path dir;
  std::unique_ptr<lum::SceneTree> tree;
  lum::Game* game = nullptr;
  SignalLog log;
};

}  // namespace lum_test
