// The Nativity's content in its fixed shape: how many quests, stages, dialogues and teachings there
// are, what the rewards add up to, who may speak, and how every question and director cue stands.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "phases/phase_content.h"

namespace {

using namespace lum;

const PhaseContent& content() { return lum_test::phase_content("natal"); }

TEST(NatalContent, QuestsAndStageCounts) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "anunciacao");
  struct Row {
    const char* id;
    std::size_t stages;
    bool side;
    const char* next;
  };
  const Row rows[] = {{"anunciacao", 4, false, "visitacao"}, {"visitacao", 6, false, "sonho"},
                      {"sonho", 4, false, "recenseamento"},   {"recenseamento", 6, false, "pastores"},
                      {"pastores", 5, false, "templo"},       {"templo", 6, false, "magos"},
                      {"magos", 6, false, "egito"},           {"egito", 7, false, "doze_anos"},
                      {"doze_anos", 8, false, ""},            {"carpinteiro", 1, true, ""},
                      {"peregrinos", 1, true, ""}};
  ASSERT_EQ(c.quests.size(), std::size(rows));
  std::vector<std::string> order;
  for (const Row& r : rows) {
    order.push_back(r.id);
    const QuestDef* q = c.quests.find(r.id);
    ASSERT_TRUE(q) << r.id;
    EXPECT_EQ(q->stages.size(), r.stages) << r.id;
    EXPECT_EQ(q->side, r.side) << r.id;
    EXPECT_EQ(q->checklist, !r.side) << r.id;
    EXPECT_EQ(q->next, *r.next ? std::vector<std::string>{r.next} : std::vector<std::string>{}) << r.id;
    ASSERT_EQ(q->popup.has_value(), !r.side) << r.id;
    if (q->popup) {
      // "Etapa N: Título" becomes "Etapa N — Título"; the verse stands quoted before the first step.
      std::string title = q->title;
      title.replace(title.find(": "), 2, " — ");
      EXPECT_EQ(q->popup->title, title);
      EXPECT_EQ(q->popup->text.rfind("“", 0), 0u) << r.id;
      EXPECT_NE(q->popup->text.find("”\n\n"), std::string::npos) << r.id;
    }
  }
  EXPECT_EQ(c.order, order);
}

TEST(NatalContent, RewardsGrantEveryTeachingOnceAndTheVirtueTotals) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.teachings.size(), 21u);
  lum_test::expect_rewards(c, {{"fe", 17}, {"compaixao", 11}, {"sabedoria", 8}});
  // The side quests start from the chain itself: one from a reward, one from a stage's opening.
  EXPECT_EQ(c.quests.find("sonho")->rewards.fx, std::vector<std::string>{"start:carpinteiro"});
  EXPECT_EQ(c.quests.find("recenseamento")->stages[2].fx, std::vector<std::string>{"start:peregrinos"});
  EXPECT_EQ(c.quests.find("doze_anos")->rewards.fx, std::vector<std::string>{"action:chapter_end"});
}

TEST(NatalContent, DialoguesSpeakersQuestionsAndCues) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.dialogues.size(), 92u);
  EXPECT_EQ(c.rules.size(), 30u);
  std::set<std::string> speakers;
  std::size_t questions = 0;
  std::vector<std::string> cues;
  for (const auto& [id, lines] : c.dialogues) {
    for (const DialogueLine& l : lines) {
      if (l.is_effect_line()) {
        // Each cue is one director action and nothing else.
        ASSERT_EQ(l.fx.size(), 1u) << id;
        EXPECT_EQ(l.fx[0].rfind("action:", 0), 0u) << id;
        cues.push_back(id + " " + l.fx[0]);
        continue;
      }
      EXPECT_TRUE(l.fx.empty()) << id;
      if (!l.is_question()) continue;
      ++questions;
      // Three choices, the first right; both wrong ones play the same single line.
      ASSERT_EQ(l.choices.size(), 3u) << id;
      EXPECT_TRUE(l.choices[0].ok.value_or(false)) << id;
      EXPECT_TRUE(l.choices[0].reply.empty()) << id;
      for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(l.choices[i].ok.value_or(true)) << id;
        ASSERT_EQ(l.choices[i].reply.size(), 1u) << id;
        EXPECT_EQ(l.choices[i].reply[0].s, l.choices[1].reply[0].s) << id;
        EXPECT_EQ(l.choices[i].reply[0].t, l.choices[1].reply[0].t) << id;
      }
      for (const DialogueChoice& ch : l.choices) EXPECT_TRUE(ch.fx.empty()) << id;
    }
    lum_test::each_line(lines, [&, id = id](const DialogueLine& l) {
      if (l.is_effect_line()) return;
      speakers.insert(l.s);
      // José is written by name and no line names a key.
      EXPECT_EQ(l.t->find('{'), std::string::npos) << id;
      EXPECT_EQ(l.t->find("aperte"), std::string::npos) << id;
    });
  }
  EXPECT_EQ(questions, 14u);
  EXPECT_EQ(speakers.size(), 40u);
  const std::vector<std::string> expected_cues = {
      "sonho_jose action:sonho:on",         "sonho_jose action:sonho:off",
      "nascimento action:nasceu",           "pastor_chefe_anjos action:coro_anjos",
      "pastor_chefe_anjos action:coro_fim", "sonho_fuga action:sonho:on",
      "sonho_fuga action:sonho:off",        "sonho_volta action:sonho:on",
      "sonho_volta action:sonho:off"};
  EXPECT_EQ(cues, expected_cues);
}

}  // namespace
