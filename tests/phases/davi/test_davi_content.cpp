// David's content in its fixed shape: how many quests, stages, dialogues and teachings there
// are, what the rewards add up to, who may speak, and how the questions are asked.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "phases/phase_content.h"

namespace {

using namespace lum;

const PhaseContent& content() { return lum_test::phase_content("davi"); }

std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

TEST(DaviContent, QuestsAndStageCounts) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "pastor");
  const std::vector<std::string> order = {"pastor", "uncao",  "palacio", "golias",
                                          "caverna", "rei", "salmos", "mefibosete"};
  EXPECT_EQ(c.order, order);
  const lum_test::QuestRow rows[] = {{"pastor", 5, false}, {"uncao", 4, false}, {"palacio", 4, false}, {"golias", 7, false},
                                     {"caverna", 6, false}, {"rei", 8, false},  {"salmos", 1, true},   {"mefibosete", 3, true}};
  ASSERT_EQ(c.quests.size(), std::size(rows));
  for (const lum_test::QuestRow& r : rows) {
    const QuestDef* q = lum_test::expect_quest(c, r);
    if (!q) continue;
    if (q->popup) {
      // "Etapa 1: X" shows as "Etapa 1 — X" over a quotation, a blank line and what to do.
      std::string title = q->title;
      title.replace(title.find(": "), 2, " — ");
      EXPECT_EQ(q->popup->title, title);
      const std::size_t gap = q->popup->text.find("\n\n");
      ASSERT_NE(gap, std::string::npos) << r.id;
      EXPECT_LT(q->popup->text.find("“"), gap) << r.id;
    }
  }
  // Stage 4 of the Ark's quest waits for the dances and the arrival, in either order.
  const QuestStage& ark = c.quests.find("rei")->stages[4];
  ASSERT_EQ(ark.tasks.size(), 2u);
  EXPECT_EQ(ark.tasks[0].count, 3);
  EXPECT_EQ(ark.tasks[1].event, "arca:chegou");
}

TEST(DaviContent, RewardsGrantEveryTeachingOnceAndTheVirtueTotals) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.teachings.size(), 14u);
  lum_test::expect_rewards(c, {{"fe", 10}, {"compaixao", 10}, {"sabedoria", 4}});
  std::vector<std::string> stage_fx;
  for (const auto& [id, q] : c.quests)
    for (const QuestStage& s : q.stages) stage_fx.insert(stage_fx.end(), s.fx.begin(), s.fx.end());
  for (const auto& [id, t] : c.teachings) {
    // A paragraph the journal card holds, and a short resolution under it.
    EXPECT_GE(chars(t.text), 170u) << id;
    EXPECT_LE(chars(t.text), 235u) << id;
    EXPECT_GE(chars(t.reflection), 70u) << id;
    EXPECT_LE(chars(t.reflection), 115u) << id;
  }
  // The kindness quest opens with the first steps in Jerusalem, and no other stage does anything.
  EXPECT_EQ(stage_fx, std::vector<std::string>{"start:mefibosete"});
  EXPECT_EQ(c.quests.find("rei")->stages[1].fx, stage_fx);
  EXPECT_EQ(c.quests.find("pastor")->rewards.fx, std::vector<std::string>{"start:salmos"});
  EXPECT_EQ(c.quests.find("rei")->rewards.fx, std::vector<std::string>{"action:chapter_end"});
}

TEST(DaviContent, DialoguesRulesSpeakersAndTheOneEffect) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.dialogues.size(), 68u);
  EXPECT_EQ(c.rules.size(), 18u);
  const std::set<std::string> speakers = {
      "Narrador",          "Davi",        "Servo de Jessé",     "Samuel",      "Voz de Deus",
      "Jessé",             "Servo de Saul", "Saul",             "Golias",      "Eliabe",
      "Jônatas",           "Soldado de Israel", "Companheiro",  "Obed-Edom",   "Levita Asaf",
      "Levita Hemã",       "Levita Etã",  "Levita",             "Natã",        "Mulher de Jerusalém",
      "Homem de Jerusalém", "Menino de Jerusalém", "Ziba",      "Mefibosete",  "Irmão de Davi",
      "Moradora de Belém", "Morador de Belém"};
  std::vector<std::string> fx;
  for (const auto& [id, lines] : c.dialogues)
    lum_test::each_line(lines, [&, id = id](const DialogueLine& l) {
      fx.insert(fx.end(), l.fx.begin(), l.fx.end());
      for (const DialogueChoice& ch : l.choices) fx.insert(fx.end(), ch.fx.begin(), ch.fx.end());
      if (l.is_effect_line()) return;
      EXPECT_TRUE(speakers.count(l.s)) << id << ": " << l.s;
      EXPECT_EQ(l.t->find('{'), std::string::npos) << id;
    });
  // Goliath falls while the narrator still tells of it, right after the right answer.
  EXPECT_EQ(fx, std::vector<std::string>{"action:golias_cai"});
  const Dialogue& g = lum_test::dialogue_of(c, "golias");
  ASSERT_EQ(g.size(), 6u);
  EXPECT_TRUE(g[2].is_question());
  EXPECT_TRUE(g[3].is_effect_line());
}

TEST(DaviContent, QuestionsHaveTheRightAnswerFirstAndAskAgain) {
  const PhaseContent& c = content();
  struct Row {
    const char* dialogue;
    std::size_t line;
    std::size_t choices;
  };
  const Row rows[] = {{"harpa", 2, 3},         {"uncao", 1, 3},         {"saul_armadura", 4, 2},
                      {"golias", 2, 3},        {"saul_dormindo", 1, 3}, {"oracao_davi", 3, 3}};
  std::size_t questions = 0;
  for (const auto& [id, lines] : c.dialogues)
    for (const DialogueLine& l : lines) questions += l.is_question();
  EXPECT_EQ(questions, std::size(rows));
  for (const Row& r : rows) {
    const Dialogue& d = lum_test::dialogue_of(c, r.dialogue);
    ASSERT_GT(d.size(), r.line) << r.dialogue;
    const DialogueLine& q = d[r.line];
    ASSERT_TRUE(q.is_question()) << r.dialogue;
    ASSERT_EQ(q.choices.size(), r.choices) << r.dialogue;
    EXPECT_TRUE(q.choices[0].ok.value_or(false)) << r.dialogue;
    EXPECT_TRUE(q.choices[0].reply.empty()) << r.dialogue;
    for (std::size_t i = 1; i < q.choices.size(); ++i) {
      EXPECT_FALSE(q.choices[i].ok.value_or(true)) << r.dialogue << " " << i;
      EXPECT_FALSE(q.choices[i].reply.empty()) << r.dialogue << " " << i;
    }
  }
  // Over the sleeping king the two wrong answers meet two different replies: David's own
  // refusal, and a companion's whisper about the guards.
  const DialogueLine& saul = lum_test::dialogue_of(c, "saul_dormindo")[1];
  EXPECT_EQ(saul.choices[1].reply.at(0).s, "Davi");
  EXPECT_EQ(saul.choices[2].reply.at(0).s, "Companheiro");
  const DialogueLine& armour = lum_test::dialogue_of(c, "saul_armadura")[4];
  EXPECT_EQ(armour.choices[1].reply.size(), 2u);
}

}  // namespace
