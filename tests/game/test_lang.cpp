/*
 * Checks the small text language that content uses to steer a Game: conditions, effects, dialogue
 * choice and the filling of texts. Most tests start from the state that LangTest sets up, make one
 * call and compare either its answer or the signals it sent, read back through the log. Taking the
 * log also empties it, so a table of cases can run on one Game and still see each row's signals
 * apart. The Game itself is not reset between rows, so in Effects a row acts on what the rows
 * before it left behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include <set>

#include "game_fixture.h"

namespace {

using namespace lum;
using lum_test::GameTest;
using Lines = std::vector<std::string>;

class LangTest : public GameTest {
 protected:
  // abrigo active on stage 0 with 3 wood, fogueira done, flag fogo true, flag frio false.
  void SetUp() override {
    GameTest::SetUp();
    game->new_game();
    events("coletar:madeira", 3);
    // The record is written straight into the table: stage 2, no counts, done. This skips the
    // start, the rewards and the signals that playing the quest through would bring.
    game->quests.set("fogueira", QuestState{2, {}, true});
    game->set_flag("fogo");
    // A flag stored as false is a case of its own: the key exists, yet the condition flag:frio
    // must fail just as it does for a name that was not set.
    game->set_flag("frio", false);
    log.take();
  }
};

TEST_F(LangTest, Conditions) {
  struct Case {
    const char* cond;
    bool holds;
  };
  // Blanks around a condition and around & are dropped. An empty condition holds, but an empty
  // part beside & makes the whole false, as in "active:abrigo&". The bar is no "or":
  // "flag:fogo|flag:frio" fails although fogo is set. A done quest passes stage_ge for 9 even
  // though its record says 2.
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"always", true},
      {"never", false},
      {"flag:fogo", true},
      {"flag:frio", false},
      {"flag:nunca", false},
      {"!flag:frio", true},
      {" !flag:fogo ", false},
      {"active:abrigo", true},
      {"active:fogueira", false},
      {"done:fogueira", true},
      {"done:abrigo", false},
      {"started:abrigo", true},
      {"started:fogueira", true},
      {"started:poco", false},
      {"stage:abrigo:0", true},
      {"stage:abrigo:1", false},
      {"stage:fogueira:2", false},  // done quests are on no stage
      {"stage_ge:fogueira:9", true},
      {"stage_ge:abrigo:0", true},
      {"stage_ge:abrigo:1", false},
      {"stage_ge:poco:0", false},
      {"need:abrigo:coletar:madeira", true},
      {"need:abrigo:coletar:palha", false},
      {"need:fogueira:talk:parceiro", false},
      {"active:abrigo&flag:fogo", true},
      {"active:abrigo & flag:frio", false},
      {"active:abrigo&&flag:fogo", false},
      {"active:abrigo&", false},
      {"flag:fogo|flag:frio", false},
      {"quando:sempre", false},
      {"stage:abrigo:zero", false},
  };
  for (const Case& c : cases) EXPECT_EQ(game->check(c.cond), c.holds) << '"' << c.cond << '"';
}

TEST_F(LangTest, NeedTurnsFalseWhenTheTaskIsFull) {
  // SetUp counted 3, so 7 more make the 10 that the task wants. The stones are still missing,
  // which keeps the quest on stage 0.
  events("coletar:madeira", 7);
  EXPECT_FALSE(game->check("need:abrigo:coletar:madeira"));
  EXPECT_TRUE(game->check("stage:abrigo:0&need:abrigo:coletar:pedra"));
  EXPECT_TRUE(game->task_needed("abrigo", "coletar:pedra"));
  EXPECT_FALSE(game->task_needed("nunca", "coletar:pedra"));
}

TEST_F(LangTest, Effects) {
  struct Case {
    std::vector<std::string> fx;
    Lines log;
  };
  // Effects that cannot be carried out send nothing and do not stop the list. An action is cut at
  // its first two colons, so "action:follow:a:b" asks for "follow" with the argument "a:b".
  // Without an argument the log line ends in a blank, as after chapter_end.
  const Case cases[] = {
      {{"virtue:fe:2"}, {"virtues", "toast virtue +2 Fé"}},
      {{"virtue:coragem:2", "virtue:fe", "virtue:fe:x"}, {}},
      {{"flag:visited:lago"}, {"flags"}},
      {{"unflag:fogo"}, {"flags"}},
      {{"teach:descanso", "teach:descanso", "teach:nada"}, {"teaching descanso", "toast teaching Ensinamento: O descanso"}},
      {{"start:vizinho"}, {"started vizinho", "toast side Missão secundária: O vizinho"}},
      {{"event:talk:tiago"}, {"event talk:tiago"}},
      {{"action:sonho:on", "action:chapter_end", "action:follow:a:b"},
       {"action sonho on", "action chapter_end ", "action follow a:b"}},
      {{"notify:Olá, {heroi}"}, {"toast info Olá, {heroi}"}},
      {{"explodir:tudo", "", "start:nada"}, {}},
  };
  // The failure text reads the first effect, so a row needs at least one.
  for (const Case& c : cases) {
    game->apply_effects(c.fx);
    EXPECT_EQ(log.take(), c.log) << c.fx.front();
  }
  // A virtue at the limit stays there.
  game->virtues.set("sabedoria", std::numeric_limits<int>::max());
  // Adding 5 to the largest int would overflow, so the sum has to be held at the limit.
  game->apply_effects({"virtue:sabedoria:5"});
  EXPECT_EQ(game->virtue("sabedoria"), std::numeric_limits<int>::max());
  EXPECT_TRUE(game->flags.contains("visited:lago"));
  EXPECT_TRUE(game->has_flag("visited:lago"));
  EXPECT_FALSE(game->check("flag:visited:lago"));  // a condition cannot test it
  // Clearing a flag stores false under its name and does not remove the key. Code that asks
  // contains() instead of has_flag() would take fogo for set.
  EXPECT_TRUE(game->flags.contains("fogo"));
  EXPECT_FALSE(game->has_flag("fogo"));
}

TEST_F(LangTest, EffectEventCompletesAnotherQuestBeforeTheNextEffect) {
  // With the 3 from SetUp the wood reaches 10, and the 5 stones move abrigo to its last stage,
  // where talk:parceiro is all it waits for.
  events("coletar:madeira", 7);
  events("coletar:pedra", 5);
  log.take();
  game->apply_effects({"event:talk:parceiro", "flag:depois"});
  const Lines l = log.take();
  // Stops the test before l[1] is read from a log that may be too short.
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[1], "completed abrigo");
  EXPECT_EQ(l.back(), "flags");
  EXPECT_TRUE(game->is_done("abrigo"));
}

TEST_F(LangTest, DialogueSelection) {
  // The first holding rule decides.
  EXPECT_EQ(game->dialogue_for("parceiro"), "parceiro_oi");
  // An empty result makes the character silent even when a later rule names a dialogue.
  EXPECT_EQ(game->dialogue_for("mudo"), "");
  EXPECT_EQ(game->dialogue_for("ninguem"), "");
  game->set_flag("abrigo_pronto");
  EXPECT_EQ(game->dialogue_for("parceiro"), "pergunta");
}

TEST_F(LangTest, AlternativesAreDrawnAnewOnEveryLookup) {
  game->quests.set("abrigo", QuestState{2, {}, true});
  // The fixed seed makes the draws repeatable, and 64 of them leave ample room for both
  // alternatives to turn up.
  game->seed_random(7);
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) seen.insert(game->dialogue_for("parceiro"));
  EXPECT_EQ(seen, (std::set<std::string>{"parceiro_a", "parceiro_b"}));
}

TEST_F(LangTest, RequestDialogueOnlyForDialoguesOfThePhase) {
  Node speaker;
  Node* got = nullptr;
  // The log drops the speaker, so a second listener catches it. That listener keeps a reference to
  // a local, so the signal must not be sent after this body ends.
  game->dialogue_requested.connect([&](std::string, Node* s) { got = s; });
  game->request_dialogue("", nullptr);
  game->request_dialogue("sumido", nullptr);
  EXPECT_TRUE(log.take().empty());
  game->request_dialogue("pergunta", &speaker);
  EXPECT_EQ(log.take(), (Lines{"dialogue pergunta"}));
  EXPECT_EQ(got, &speaker);
}

TEST_F(LangTest, TouchPhrases) {
  struct Case {
    const char* in;
    const char* out;
  };
  // "(ou clique)" vanishes after a replaced key, while "(ou clique nele)" survives as "(ou toque
  // nele)". The capital of the replaced verb is kept: "Pressione E" gives "Toque em Usar",
  // "pressione J" gives "toque em Diário".
  const Case cases[] = {
      {"Chegue perto e aperte E (ou clique) para recolher. Segure F para orar.",
       "Chegue perto e toque em Usar para recolher. Segure o botão Orar para orar."},
      {"Vá até ele e aperte E (ou clique nele).", "Vá até ele e toque em Usar (ou toque nele)."},
      {"aperte E (ou clique nela)", "toque em Usar (ou toque nela)"},
      {"aperte E perto deles e aperte E", "toque em Usar perto deles e toque em Usar"},
      {"Pressione E para usar", "Toque em Usar para usar"},
      {"Depois pressione J para abrir o Diário e M para ver o mapa.",
       "Depois toque em Diário e em Mapa, no alto da tela."},
      {"segure F", "segure o botão Orar"},
      {"Fale com eles (E)", "Fale com eles (botão Usar)"},
      {"Canteiro (C)", "Canteiro (botão Construir)"},
      {"Veja no Diário (J).", "Veja no Diário."},
      {"Nada a trocar", "Nada a trocar"},
  };
  for (const Case& c : cases) EXPECT_EQ(game->touch_text(c.in), c.out) << c.in;
}

TEST_F(LangTest, FillingTexts) {
  const char* text = "{heroi}, aperte E (ou clique) com {parceiro}.";
  EXPECT_EQ(game->fill_text(text), "Adão, aperte E (ou clique) com Eva.");
  game->touch_mode = true;
  EXPECT_EQ(game->fill_text(text), "Adão, toque em Usar com Eva.");
  game->touch_mode = false;
  // Set directly, this hero has no partner, so {parceiro} becomes nothing and the blank before the
  // full stop stays.
  game->hero = "jose";
  EXPECT_EQ(game->fill_text("{heroi} e {parceiro}."), "José e .");
  game->hero = "adao";
  // {objetivo} stands for the progress of the tracked quest, here abrigo with 3 of 10 wood. With
  // nothing tracked, a general phrase takes its place.
  EXPECT_EQ(game->fill_dialogue_text("Vamos: {objetivo}"), "Vamos: Junte madeira (3/10) • Junte pedras (0/5)");
  game->tracked.clear();
  EXPECT_EQ(game->fill_dialogue_text("Vamos: {objetivo}"), "Vamos: explorar esta terra");
  // Task texts are filled; quest titles are not.
  EXPECT_EQ(game->quest_def("abrigo")->title, "Um abrigo para {heroi}");
}

}  // namespace
