// The guard against soft-locks after a load, for every registered phase: the phase is played once
// from a new game by its finishing steps and saved at every stage of every quest; then, for every
// save, a new scene is started from it through the title's "Continuar" and the steps are run from
// there. Every start must finish every quest, and the end card must follow wherever it was still
// ahead when the save was made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/scratch_dir.h"
#include "main/automation/report.h"
#include "main/harness.h"
#include "main/phase_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace lum;
using lum_test::Harness;

std::vector<std::string> stages(const Game& g) {
  std::vector<std::string> out;
  for (const auto& [id, q] : g.quests.entries())
    if (!q.done) out.push_back(id + ":" + std::to_string(q.stage));
  return out;
}

// The end card is still ahead while a quest whose rewards end the chapter is not done.
bool end_card_ahead(const Game& g) {
  for (const auto& [id, def] : g.quest_defs().entries())
    if (std::find(def.rewards.fx.begin(), def.rewards.fx.end(), "action:chapter_end") != def.rewards.fx.end() &&
        !g.is_done(id))
      return true;
  return false;
}

bool every_quest_done(const Game& g) {
  for (const std::string& id : g.quest_order())
    if (!g.is_done(id)) return false;
  return true;
}

Task<void> finish(const PhaseModule& mod, Main& m, bool* over) {
  co_await mod.finish(m);
  *over = true;
}

// The stage a continued game may take up a quest at: the saved one, or earlier where the phase
// rebuilds it so.
int resumed_at(const PhaseModule& mod, const std::string& quest, int saved) {
  for (const PhaseModule::Rewind& r : mod.resume_rewinds)
    if (r.quest == quest && saved >= r.from) return r.to;
  return saved;
}

struct Snapshot {
  std::string label;                // the stages first reached there
  fs::path dir;                     // the user folder as it was after the save
  std::vector<std::string> stages;  // every active quest's stage in that save
  bool card_ahead = true;           // the quest that ends the chapter was not done yet
};

// About 3 minutes of game time: far more than the finishing steps need from any stage.
constexpr int MAX_FRAMES = 60 * 200;

class PhaseResume : public ::testing::TestWithParam<std::string> {};

TEST_P(PhaseResume, EveryStageSavedAndContinuedFinishesThePhase) {
  const PhaseModule& mod = *find_phase_module(GetParam());
  ASSERT_TRUE(mod.finish);
  const Options opts(std::vector<std::string>{"--fase=" + mod.id});
  const fs::path root = lum_test::scratch_dir();
  const fs::path first = root / "jogo";
  fs::create_directories(first);
  std::vector<Snapshot> snaps;
  std::vector<std::string> seen;  // quest:stage, as first reached
  {
    Harness h(first, opts);
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    Main& m = *h.main();
    m._run_start();
    bool over = false, card_seen = false;
    m.start(finish(mod, m, &over));
    // A save as the game stands the moment a quest reaches a stage it had not reached before.
    auto take = [&] {
      card_seen = card_seen || h.gui()->end_card_shown();
      std::string label;
      for (const std::string& mark : stages(*h.game))
        if (std::find(seen.begin(), seen.end(), mark) == seen.end()) {
          seen.push_back(mark);
          label += (label.empty() ? "" : "+") + mark;
        }
      if (label.empty()) return;
      ASSERT_TRUE(h.game->save_game()) << label;
      Snapshot s{label, root / ("salvo_" + std::to_string(snaps.size())), stages(*h.game), end_card_ahead(*h.game)};
      fs::copy(first, s.dir, fs::copy_options::recursive);
      snaps.push_back(s);
    };
    take();
    for (int i = 0; i < MAX_FRAMES && !over; ++i) {
      h.step();
      take();
    }
    ASSERT_TRUE(over && every_quest_done(*h.game)) << "the steps from a new game never finished the phase";
    EXPECT_TRUE(card_seen);
    std::size_t all = 0;
    for (const auto& [id, def] : h.game->quest_defs().entries()) all += def.stages.size();
    EXPECT_EQ(seen.size(), all);  // every stage of every quest was saved at
  }

  int reached = 0;
  std::vector<std::string> stuck;
  for (const Snapshot& s : snaps) {
    Harness h(s.dir, opts);
    ASSERT_TRUE(h.until([&] { return h.title_ready(); })) << s.label;
    ASSERT_TRUE(h.gui()->title->continue_enabled) << s.label;
    ASSERT_TRUE(h.click("Continuar")) << s.label;
    ASSERT_TRUE(h.until([&] { return h.game->playing; }, 600)) << s.label;
    // The saved story came back, not a new game: no quest stands before the stage it resumes at
    // (the hero may stand in a place that moves one on at once).
    for (const std::string& mark : s.stages) {
      const std::string id = mark.substr(0, mark.find(':'));
      const QuestState* q = h.game->quests.find(id);
      ASSERT_TRUE(q) << s.label << ": " << id << " is gone";
      const int at = resumed_at(mod, id, std::stoi(mark.substr(mark.find(':') + 1)));
      EXPECT_TRUE(q->done || q->stage >= at) << s.label << ": " << id;
    }
    Main& m = *h.main();
    bool over = false, card_seen = false;
    m.start(finish(mod, m, &over));
    h.until([&] {
      card_seen = card_seen || h.gui()->end_card_shown();
      return over;
    }, MAX_FRAMES);
    const bool ok = over && every_quest_done(*h.game) && (!s.card_ahead || card_seen);
    std::printf("RESUME %-26s -> %s\n", s.label.c_str(), ok ? "OK" : "FALHOU");
    if (ok) ++reached;
    else stuck.push_back(s.label + " (" + quest_table_text(*h.game) + ")");
  }
  std::printf("RESUME %s: %d/%d saves continued to the end of the phase\n", mod.id.c_str(), reached, int(snaps.size()));
  for (const std::string& l : stuck) ADD_FAILURE() << "soft-lock after continuing at " << l;
}

INSTANTIATE_TEST_SUITE_P(Registered, PhaseResume, ::testing::ValuesIn(playable_phases()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
