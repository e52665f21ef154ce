// Moses' content in its fixed shape: how many quests, stages, dialogues, rules and teachings
// there are, what the rewards add up to, and the six questions that are asked until the first
// choice is taken.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "phases/phase_content.h"

namespace {

using namespace lum;

const PhaseContent& content() { return lum_test::phase_content("moises"); }

TEST(MoisesContent, QuestsAndStageCounts) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "sarca");
  const std::vector<std::string> order = {"sarca", "farao",   "pascoa", "mar",   "deserto",
                                          "sinai", "alianca", "amalec", "jetro"};
  EXPECT_EQ(c.order, order);
  const lum_test::QuestRow rows[] = {{"sarca", 6, false}, {"farao", 7, false},   {"pascoa", 5, false},
                                     {"mar", 5, false},   {"deserto", 8, false}, {"sinai", 4, false},
                                     {"alianca", 6, false}, {"amalec", 3, true}, {"jetro", 2, true}};
  ASSERT_EQ(c.quests.size(), std::size(rows));
  for (const lum_test::QuestRow& r : rows) {
    const QuestDef* q = lum_test::expect_quest(c, r);
    if (!q) continue;
    // No stage of this phase changes anything on its own, and no two tasks of a stage share an event.
    for (const QuestStage& s : q->stages) {
      EXPECT_TRUE(s.fx.empty()) << r.id;
      for (std::size_t i = 0; i < s.tasks.size(); ++i)
        for (std::size_t k = i + 1; k < s.tasks.size(); ++k) EXPECT_NE(s.tasks[i].event, s.tasks[k].event) << r.id;
    }
  }
  // The desert's end opens both side quests before the mountain follows.
  const QuestDef* deserto = c.quests.find("deserto");
  ASSERT_TRUE(deserto);
  EXPECT_EQ(deserto->rewards.fx, (std::vector<std::string>{"start:amalec", "start:jetro"}));
  EXPECT_EQ(deserto->next, std::vector<std::string>{"sinai"});
}

TEST(MoisesContent, RewardsGrantEveryTeachingOnceAndTheVirtueTotals) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.teachings.size(), 17u);
  lum_test::expect_rewards(c, {{"fe", 13}, {"compaixao", 7}, {"sabedoria", 7}});
}

TEST(MoisesContent, DialoguesRulesAndQuestions) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.dialogues.size(), 85u);
  EXPECT_EQ(c.rules.size(), 15u);
  // Dialogue and question line: three choices, the first right, both wrong ones the same reply.
  const std::pair<const char*, std::size_t> questions[] = {{"pastores_rudes", 1}, {"sarca", 4},
                                                          {"cordeiro", 1},       {"povo_com_fome", 4},
                                                          {"jetro_visita", 3},   {"intercessao", 1}};
  std::size_t asked = 0;
  for (const auto& [id, lines] : c.dialogues)
    for (const DialogueLine& l : lines) {
      asked += l.is_question();
      EXPECT_EQ(l.t ? l.t->find('{') : std::string::npos, std::string::npos) << id;
    }
  EXPECT_EQ(asked, std::size(questions));
  for (const auto& [id, at] : questions) {
    const Dialogue& d = lum_test::dialogue_of(c, id);
    ASSERT_GT(d.size(), at) << id;
    const DialogueLine& q = d[at];
    ASSERT_TRUE(q.is_question()) << id;
    ASSERT_EQ(q.choices.size(), 3u) << id;
    EXPECT_TRUE(q.choices[0].ok.value_or(false)) << id;
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_FALSE(q.choices[i].ok.value_or(true)) << id;
      ASSERT_EQ(q.choices[i].reply.size(), 1u) << id;
      EXPECT_EQ(q.choices[i].reply[0].t, q.choices[1].reply[0].t) << id;
    }
    for (const DialogueChoice& ch : q.choices) EXPECT_TRUE(ch.fx.empty()) << id;
  }
}

}  // namespace
