#pragma once
// What the phases' director suites share: the whole scene with what the game said kept, one scene
// for a suite while the phase's content is there, a new game at the spawn before every test, a
// load at any stage of the main line and the hero's use of an interaction point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
#include "phases/phase_scene.h"

namespace lum_test {

using Strings = std::vector<std::string>;
// The story's main quests in order, with their stage counts.
using MainLine = std::vector<std::pair<std::string, int>>;

// A phase's scene with the events the game emitted, the talks it asked for and its notices.
template <class WorldT, class PlacesT, class DirectorT>
struct DirectorScene : PhaseScene<WorldT, PlacesT, DirectorT> {
  Strings events, dialogues, toasts;
  explicit DirectorScene(const std::string& phase, SceneParts parts = SceneParts{.ui = false})
      : PhaseScene<WorldT, PlacesT, DirectorT>(phase, parts) {
    this->game->event_emitted.connect([this](std::string e) { events.push_back(e); });
    this->game->dialogue_requested.connect([this](std::string d, Node*) { dialogues.push_back(d); });
    this->game->notify.connect([this](std::string t, std::string) { toasts.push_back(t); });
  }
  void clear_logs() {
    events.clear();
    dialogues.clear();
    toasts.clear();
  }
};

// The suite's SetUpTestSuite opens the scene for its phase and main line; without the phase's
// quests every test is skipped.
template <class SceneT>
class DirectorSuite : public ::testing::Test {
 protected:
  static void open(const std::string& phase, const MainLine& main) {
    phase_ = phase;
    main_ = &main;
    if (std::filesystem::exists(kGameData / phase / "quests.json")) s_ = std::make_unique<SceneT>(phase);
  }
  static void TearDownTestSuite() {
    s_.reset();
    Game::set_platform("");
  }
  void SetUp() override {
    if (!s_) GTEST_SKIP() << "the content of " << phase_ << " is not there";
    game().playing = false;
    game().new_game();
    S().player->teleport(S().loc->spawn_pos);
    dir().time_mult = 8.0;
    dir().apply_state();
    game().playing = true;
    clear_logs();
  }
  static SceneT& S() { return *s_; }
  static Game& game() { return *s_->game; }
  static auto& loc() { return *s_->loc; }
  static auto& dir() { return *s_->director; }
  static void seconds(double s) { s_->frames(int(s * 60.0 + 0.5)); }
  static void clear_logs() { s_->clear_logs(); }
  static NPC* npc(const std::string& k) { return loc().npc(k); }
  static Interactable* it(const std::string& id) { return loc().nodes.template node<Interactable>(id); }
  static Node3D* node(const std::string& k) { return loc().nodes.template node<Node3D>(k); }
  static int count(const Strings& l, const std::string& x) { return int(std::count(l.begin(), l.end(), x)); }

  // A saved game at that quest and stage of the main line (-1: all done), the quests before it
  // done, with the flags such a game has set by then; then a load.
  static void load_at(const std::string& quest, int stage, const Strings& flags = {}) {
    game().playing = false;
    game().quests.clear();
    game().flags.clear();
    for (const auto& [q, n] : *main_) {
      if (q == quest) {
        game().quests.set(q, QuestState{stage, {}, false});
        break;
      }
      game().quests.set(q, QuestState{n, {}, true});
    }
    for (const std::string& f : flags) game().set_flag(f);
    dir().apply_state();
    game().playing = true;
  }
  // Uses an interaction point as the hero does: its effects, then its event.
  static void use(const std::string& id) {
    Interactable* i = it(id);
    ASSERT_TRUE(i) << id;
    ASSERT_TRUE(i->can_interact()) << id << ": " << i->condition;
    game().apply_effects(i->fx);
    game().emit_event(i->event.empty() ? "interact:" + id : i->event);
  }

  // Where the listed characters and the herd stand and how they move: what a second load of the
  // same save must leave as it was.
  template <class Keys>
  static Strings caravan_snapshot(const Keys& keys, const std::vector<Animal*>& herd) {
    Strings out;
    for (const char* k : keys) {
      NPC* n = npc(k);
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f %s %s", k, n->home.x, n->home.y, n->home.z, n->mode.c_str(),
                    n->idle_anim.c_str());
      out.push_back(buf);
    }
    for (Animal* a : herd) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.2f %.2f %d", a->home.x, a->home.z, a->follow.get() ? 1 : 0);
      out.push_back(buf);
    }
    return out;
  }
  // A second apply_state leaves what `snapshot` sees as it was, and counts as a new scene.
  static void expect_reapply_keeps(const std::function<Strings()>& snapshot) {
    const Strings once = snapshot();
    const int scene = dir()._scene;
    dir().apply_state();
    EXPECT_EQ(snapshot(), once);
    EXPECT_EQ(dir()._scene, scene + 1);
  }

  static inline std::unique_ptr<SceneT> s_;
  static inline std::string phase_;
  static inline const MainLine* main_ = nullptr;
};

}  // namespace lum_test
