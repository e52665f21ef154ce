#pragma once
// A phase's content as the game loads it from data/<folder>, for the content tests: loaded once,
// every load issue a test failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "data/phases.h"

namespace lum_test {

inline const std::filesystem::path kGameDataDir = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "data";

inline std::filesystem::path phase_content_dir(const std::string& phase) {
  return kGameDataDir / lum::PhaseData::info(phase).content_dir;
}

inline const lum::PhaseContent& phase_content(const std::string& phase) {
  static std::map<std::string, lum::PhaseContent> cache;
  auto it = cache.find(phase);
  if (it == cache.end()) {
    lum::ContentLoad load = lum::load_phase_content(phase_content_dir(phase));
    for (const lum::ContentIssue& i : load.issues) ADD_FAILURE() << lum::format_issue(i);
    it = cache.emplace(phase, std::move(load.content)).first;
  }
  return it->second;
}

// A dialogue of the content; a test failure and an empty one when it is not there.
inline const lum::Dialogue& dialogue_of(const lum::PhaseContent& c, const std::string& id) {
  const lum::Dialogue* d = c.dialogues.find(id);
  if (!d) {
    static const lum::Dialogue none;
    ADD_FAILURE() << "no dialogue " << id;
    return none;
  }
  return *d;
}

// Walks every line, replies included.
inline void each_line(const std::vector<lum::DialogueLine>& ls, const std::function<void(const lum::DialogueLine&)>& fn) {
  for (const lum::DialogueLine& l : ls) {
    fn(l);
    for (const lum::DialogueChoice& c : l.choices) each_line(c.reply, fn);
  }
}

// Every teaching granted once by the quests' rewards, nothing granted that is not a teaching, these
// virtue totals, and no reward sets a flag.
inline void expect_rewards(const lum::PhaseContent& c, const std::map<std::string, int>& virtues) {
  std::map<std::string, int> granted, totals;
  for (const auto& [id, q] : c.quests) {
    for (const std::string& t : q.rewards.teachings) ++granted[t];
    for (const auto& [v, n] : q.rewards.virtues) totals[v] += n;
    EXPECT_TRUE(q.rewards.flags.empty()) << id;
  }
  for (const auto& [id, t] : c.teachings) EXPECT_EQ(granted[id], 1) << id;
  EXPECT_EQ(granted.size(), c.teachings.size());
  EXPECT_EQ(totals, virtues);
}

struct QuestRow {
  const char* id;
  std::size_t stages;
  bool side;
};

// The quest of a row with its stage count and kind: a main quest carries a checklist and a popup,
// a side quest neither. Null, and a failure, when the quest is not there.
inline const lum::QuestDef* expect_quest(const lum::PhaseContent& c, const QuestRow& r) {
  const lum::QuestDef* q = c.quests.find(r.id);
  if (!q) {
    ADD_FAILURE() << "no quest " << r.id;
    return nullptr;
  }
  EXPECT_EQ(q->stages.size(), r.stages) << r.id;
  EXPECT_EQ(q->side, r.side) << r.id;
  EXPECT_EQ(q->checklist, !r.side) << r.id;
  EXPECT_EQ(q->popup.has_value(), !r.side) << r.id;
  return q;
}

}  // namespace lum_test
