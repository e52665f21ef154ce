// The guard against soft-locks after a load, for Eden: the phase is played once from a new game
// and saved at every stage of every quest; then, for every save, a new scene is started from it
// through the title's "Continuar" and the walk-through is finished from there. Every start must
// finish all four quests, and the end card must follow whenever the promise was still ahead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/scratch_dir.h"
#include "phases/eden/eden_runs.h"
#include "main/harness.h"

namespace {

namespace fs = std::filesystem;
using namespace lum;
using lum_test::Harness;

Options eden() { return Options(std::vector<std::string>{"--fase=eden"}); }

std::vector<std::string> stages(const Game& g) {
  std::vector<std::string> out;
  for (const auto& [id, q] : g.quests.entries())
    if (!q.done) out.push_back(id + ":" + std::to_string(q.stage));
  return out;
}

bool every_quest_done(const Game& g) {
  for (const std::string& id : g.quest_order())
    if (!g.is_done(id)) return false;
  return true;
}

Task<void> finish(Main& m, bool* over) {
  co_await eden::finish(m);
  *over = true;
}

struct Snapshot {
  std::string label;                // the stages first reached there
  fs::path dir;                     // the user folder as it was after the save
  std::vector<std::string> stages;  // every active quest's stage in that save
  bool promise_ahead = true;        // the end card is still to come
};

// Two minutes of game time: far more than the walk-through needs from any stage.
constexpr int MAX_FRAMES = 60 * 120;

TEST(EdenResume, EveryStageSavedAndContinuedFinishesThePhase) {
  const fs::path root = lum_test::scratch_dir();
  const fs::path first = root / "jogo";
  fs::create_directories(first);
  std::vector<Snapshot> snaps;
  std::vector<std::string> seen;  // quest:stage, as first reached
  {
    Harness h(first, eden());
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    Main& m = *h.main();
    m._run_start();
    bool over = false;
    m.start(finish(m, &over));
    auto take = [&] {
      std::string label;
      for (const std::string& mark : stages(*h.game))
        if (std::find(seen.begin(), seen.end(), mark) == seen.end()) {
          seen.push_back(mark);
          label += (label.empty() ? "" : "+") + mark;
        }
      if (label.empty()) return;
      ASSERT_TRUE(h.game->save_game()) << label;
      Snapshot s{label, root / ("salvo_" + std::to_string(snaps.size())), stages(*h.game), !h.game->is_done("perdao")};
      fs::copy(first, s.dir, fs::copy_options::recursive);
      snaps.push_back(s);
    };
    take();
    for (int i = 0; i < MAX_FRAMES && !over; ++i) {
      h.step();
      take();
    }
    ASSERT_TRUE(over && every_quest_done(*h.game)) << "the walk-through from a new game never finished the phase";
    EXPECT_TRUE(h.gui()->end_card_shown());
    std::size_t all = 0;
    for (const auto& [id, def] : h.game->quest_defs().entries()) all += def.stages.size();
    EXPECT_EQ(seen.size(), all);  // every stage of every quest was saved at
  }

  int reached = 0;
  std::vector<std::string> stuck;
  for (const Snapshot& s : snaps) {
    Harness h(s.dir, eden());
    ASSERT_TRUE(h.until([&] { return h.title_ready(); })) << s.label;
    ASSERT_TRUE(h.gui()->title->continue_enabled) << s.label;
    ASSERT_TRUE(h.click("Continuar")) << s.label;
    ASSERT_TRUE(h.until([&] { return h.game->playing; }, 600)) << s.label;
    // The saved story came back, not a new game.
    for (const std::string& mark : s.stages) {
      const std::string id = mark.substr(0, mark.find(':'));
      const QuestState* q = h.game->quests.find(id);
      ASSERT_TRUE(q) << s.label << ": " << id << " is gone";
      EXPECT_TRUE(q->done || q->stage >= std::stoi(mark.substr(mark.find(':') + 1))) << s.label << ": " << id;
    }
    Main& m = *h.main();
    bool over = false;
    m.start(finish(m, &over));
    h.until([&] { return over; }, MAX_FRAMES);
    const bool ok = over && every_quest_done(*h.game) && (!s.promise_ahead || h.gui()->end_card_shown());
    std::printf("RESUME %-26s -> %s\n", s.label.c_str(), ok ? "OK" : "FALHOU");
    if (ok) ++reached;
    else stuck.push_back(s.label + " (" + quest_table_text(*h.game) + ")");
  }
  std::printf("RESUME %d/%d saves continued to the end of the phase\n", reached, int(snaps.size()));
  for (const std::string& l : stuck) ADD_FAILURE() << "soft-lock after continuing at " << l;
}

}  // namespace
