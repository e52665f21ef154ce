// The guard against soft-locks after a load: the chapter is played once from a new game and
// saved at every stage of every quest; then, for every save, a new scene is started from it
// through the title's "Continuar" and the walk-through is finished from there. Every start must
// reach the end card.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/scratch_dir.h"
#include "phases/galileia/galileia_runs.h"
#include "main/harness.h"
#include "missions/locations.h"

namespace {

namespace fs = std::filesystem;
using namespace lum;
using lum_test::Harness;

Options galilee() { return Options(std::vector<std::string>{"--fase=galileia"}); }

// The stage each active quest stands at, one mark per quest.
std::vector<std::string> stages(const Game& g) {
  std::vector<std::string> out;
  for (const auto& [id, q] : g.quests.entries())
    if (!q.done) out.push_back(id + ":" + std::to_string(q.stage));
  return out;
}

struct Snapshot {
  std::string label;                // the stages first reached there
  fs::path dir;                     // the user folder as it was after the save
  std::vector<std::string> stages;  // every active quest's stage in that save
};

// About 3 minutes of game time: far more than the walk-through needs from any stage.
constexpr int MAX_FRAMES = 60 * 200;

TEST(GalileeResume, EveryStageSavedAndContinuedReachesTheEndCard) {
  const fs::path root = lum_test::scratch_dir();
  const fs::path first = root / "jogo";
  fs::create_directories(first);
  std::vector<Snapshot> snaps;
  std::vector<std::string> seen;  // quest:stage, as first reached
  {
    Harness h(first, galilee());
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    Main& m = *h.main();
    m._run_start();
    m.start(galileia::finish(m));
    // A save as the game stands the moment a quest reaches a stage it had not reached before.
    auto take = [&] {
      std::string label;
      for (const std::string& mark : stages(*h.game))
        if (std::find(seen.begin(), seen.end(), mark) == seen.end()) {
          seen.push_back(mark);
          label += (label.empty() ? "" : "+") + mark;
        }
      if (label.empty()) return;
      ASSERT_TRUE(h.game->save_game()) << label;
      Snapshot s{label, root / ("salvo_" + std::to_string(snaps.size())), stages(*h.game)};
      fs::copy(first, s.dir, fs::copy_options::recursive);
      snaps.push_back(s);
    };
    take();
    for (int i = 0; i < MAX_FRAMES && !h.gui()->end_card_shown(); ++i) {
      h.step();
      take();
    }
    ASSERT_TRUE(h.gui()->end_card_shown()) << "the walk-through from a new game never reached the end card";
    std::size_t all = 0;
    for (const auto& [id, def] : h.game->quest_defs().entries()) all += def.stages.size();
    EXPECT_EQ(seen.size(), all);  // every stage of every quest was saved at
  }

  int reached = 0;
  std::vector<std::string> stuck;
  for (const Snapshot& s : snaps) {
    Harness h(s.dir, galilee());
    ASSERT_TRUE(h.until([&] { return h.title_ready(); })) << s.label;
    ASSERT_TRUE(h.gui()->title->continue_enabled) << s.label;
    ASSERT_TRUE(h.click("Continuar")) << s.label;
    ASSERT_TRUE(h.until([&] { return h.game->playing; }, 600)) << s.label;
    // The saved story came back, not a new game: no quest stands before its saved stage (the
    // hero may stand in a place that moves one on at once).
    for (const std::string& mark : s.stages) {
      const std::string id = mark.substr(0, mark.find(':'));
      const QuestState* q = h.game->quests.find(id);
      ASSERT_TRUE(q) << s.label << ": " << id << " is gone";
      int saved = std::stoi(mark.substr(mark.find(':') + 1));
      if (id == "tempestade" && saved >= 2) saved = 1;  // a save made on the lake resumes ashore, boarding
      EXPECT_TRUE(q->done || q->stage >= saved) << s.label << ": " << id;
    }
    Main& m = *h.main();
    m.start(galileia::finish(m));
    const bool ok = h.until([&] { return h.gui()->end_card_shown(); }, MAX_FRAMES);
    std::printf("RESUME %-22s -> %s\n", s.label.c_str(), ok ? "OK" : "FALHOU");
    if (ok) ++reached;
    else stuck.push_back(s.label);
  }
  std::printf("RESUME %d/%d saves continued to the end card\n", reached, int(snaps.size()));
  for (const std::string& l : stuck) ADD_FAILURE() << "soft-lock after continuing at " << l;
}

}  // namespace
