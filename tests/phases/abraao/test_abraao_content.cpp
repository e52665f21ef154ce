// Abraham's content in its fixed shape: how many quests, stages, dialogues and teachings there
// are, what the rewards add up to, who may speak, and the quarrel question with Lot.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "phases/phase_content.h"

namespace {

using namespace lum;

// Compares the "abraao" phase content with expected values written out here, so a deliberate
// change to that content needs the matching table, count or total changed too. Each test fetches
// the content through content() and only reads it, so no test depends on another having run.
// Shared helpers in lum_test look up quests, check rewards and walk the dialogue lines.
const PhaseContent& content() { return lum_test::phase_content("abraao"); }

TEST(AbraaoContent, QuestsAndStageCounts) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "partida");
  const std::vector<std::string> order = {"partida", "travessia", "lo", "alianca", "visitantes", "rebanho", "poco"};
  EXPECT_EQ(c.order, order);
  const lum_test::QuestRow rows[] = {{"partida", 4, false},    {"travessia", 7, false}, {"lo", 7, false}, {"alianca", 4, false},
                                     {"visitantes", 4, false}, {"rebanho", 1, true},    {"poco", 2, true}};
  // Equal sizes matter because the loop only visits the listed rows; an eighth quest would
  // otherwise go unnoticed.
  ASSERT_EQ(c.quests.size(), std::size(rows));
  for (const lum_test::QuestRow& r : rows) {
    const QuestDef* q = lum_test::expect_quest(c, r);
    if (!q) continue;
    // A main quest's popup holds two paragraphs.
    if (q->popup) {
      EXPECT_NE(q->popup->text.find("\n\n"), std::string::npos) << r.id;
    }
  }
}

TEST(AbraaoContent, RewardsGrantEveryTeachingOnceAndTheVirtueTotals) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.teachings.size(), 12u);
  lum_test::expect_rewards(c, {{"fe", 7}, {"compaixao", 7}, {"sabedoria", 3}});
}

TEST(AbraaoContent, DialoguesRulesAndSpeakers) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.dialogues.size(), 62u);
  EXPECT_EQ(c.rules.size(), 10u);
  const std::set<std::string> speakers = {
      "Narrador",       "Voz de Deus",      "Abrão",           "Abraão", "Sarai",           "Sara",
      "Ló",             "Eliézer",          "Servo",           "Serva",  "Pastor",          "Morador de Harã",
      "Moradora de Harã", "Menino",         "Pastor de Abrão", "Pastor de Ló", "Visitante", "Pastor de Gerar"};
  // The init-capture copies the id because C++17 lambdas cannot capture a structured binding
  // directly.
  for (const auto& [id, lines] : c.dialogues)
    lum_test::each_line(lines, [&, id = id](const DialogueLine& l) {
      // Effect lines leave before the speaker check and before l.t is dereferenced.
      if (l.is_effect_line()) return;
      EXPECT_TRUE(speakers.count(l.s)) << id << ": " << l.s;
      // The names change mid-story, so every line names its speakers itself.
      EXPECT_EQ(l.t->find('{'), std::string::npos) << id;
    });
}

TEST(AbraaoContent, QuarrelQuestionAsksAgainUntilPeace) {
  const Dialogue& d = lum_test::dialogue_of(content(), "lo_escolha");
  ASSERT_EQ(d.size(), 6u);
  const DialogueLine& q = d[1];
  ASSERT_TRUE(q.is_question());
  ASSERT_EQ(q.choices.size(), 3u);
  // The fallbacks are opposite on purpose: an unset ok counts as false here and as true in the
  // loop, so it fails either check.
  EXPECT_TRUE(q.choices[0].ok.value_or(false));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_FALSE(q.choices[i].ok.value_or(true)) << i;
    ASSERT_EQ(q.choices[i].reply.size(), 1u) << i;
    EXPECT_EQ(q.choices[i].reply[0].s, "Narrador");
    // Index 1 is compared with itself first, after its reply size is asserted, so index 2 can read
    // it.
    EXPECT_EQ(q.choices[i].reply[0].t, q.choices[1].reply[0].t);
  }
  for (const DialogueChoice& ch : q.choices) EXPECT_TRUE(ch.fx.empty());
  // Lot's departure hangs on the closing line, not on an answer.
  EXPECT_EQ(d.back().fx, std::vector<std::string>{"action:lo_parte"});
}

}  // namespace
