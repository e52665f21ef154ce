#pragma once
// A phase played on Game alone, by the events its places, director and dialogue box would emit:
// for the suites that walk a phase's story without its scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/content.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "phases/phase_content.h"

namespace lum_test {

// Ends a dialogue as the dialogue box does: its effect lines applied on the way, then the
// speaker's own event (a character's talk, an interaction point's event), then "dialog:" + id.
inline void play_dialogue(lum::Game& game, const std::string& id, const std::string& own_event = {}) {
  ASSERT_TRUE(game.dialogues().contains(id)) << id;
  for (const lum::DialogueLine& l : *game.dialogues().find(id))
    if (l.is_effect_line()) game.apply_effects(l.fx);
  if (!own_event.empty()) game.emit_event(own_event);
  game.emit_event("dialog:" + id);
}

// The suite's SetUp opens Game on its phase's content, with a new game and every action it asks
// for kept.
class ContentPlay : public ::testing::Test {
 protected:
  void open(const std::string& phase) {
    lum::Game::set_platform("linux");
    game = lum::Game::install(tree, {}, lum::Game::Config{scratch_dir(), kGameDataDir});
    game->set_phase(phase);
    game->action_requested.connect([this](std::string a, std::string arg) { actions.push_back(a + ":" + arg); });
    game->new_game();
  }
  void TearDown() override { lum::Game::set_platform(""); }

  void play(const std::string& id, const std::string& own_event = {}) { play_dialogue(*game, id, own_event); }
  void expect_stage(const std::string& q, int stage) {
    EXPECT_TRUE(game->is_active(q)) << q;
    EXPECT_EQ(game->stage_of(q), stage) << q;
  }

  lum::SceneTree tree;
  lum::Game* game = nullptr;
  std::vector<std::string> actions;
};

}  // namespace lum_test
