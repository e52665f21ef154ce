// The dialogue box over Game: typing, advancing, choices by key, questions, effect lines,
// appended dialogues and the order of the end notices, the in-dialogue countdown.

#include <gtest/gtest.h>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/core/node3d.h"
#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;

// A speaker that writes down when its dialogue finished.
struct Speaker : Node3D, InteractionTarget {
  // Not owned. It points at the fixture's log, which also receives the game's events, so the order
  // between speakers and events can be checked in one list.
  std::vector<std::string>* log;
  Speaker(std::string name, std::vector<std::string>* l) : Node3D(std::move(name)), InteractionTarget(2.0f), log(l) {}
  bool can_interact() override { return true; }
  void interact(Player*) override {}
  void dialogue_finished(const std::string& id) override { log->push_back(name() + " finished " + id); }
};

// Frames here are 1/60 s. The first press completes a line that is still typing, and a further
// press is needed to leave it.
TEST_F(UiTest, LinesTypeAtTheirSpeedAndEPressesFinishThenMoveOn) {
  game->request_dialogue("saudacao");
  ASSERT_TRUE(ui->dialogue_shown());
  EXPECT_TRUE(game->in_dialogue);
  ASSERT_NE(ui->_dlg_current(), nullptr);
  EXPECT_EQ(box().name, "Maria");
  EXPECT_EQ(box().text, "Olá, Jesus!");
  EXPECT_EQ(box().hint, "[E] continuar");
  // Typing runs at 55 characters a second but lasts at least 0.3 s: these 11 characters would take
  // 0.2 s and are held to 0.3.
  EXPECT_DOUBLE_EQ(box().typing_time, 0.3);
  EXPECT_EQ(box().visible_chars(), 0u);
  frames(9);  // 0.15 s: half of the line
  // Halfway through 11 characters is 5.5, which is cut to 5, the same as the integer division.
  EXPECT_EQ(box().visible_chars(), box().text_chars / 2);
  key(SDL_SCANCODE_E);  // shows the whole line, does not move on
  EXPECT_FALSE(box().typing());
  EXPECT_EQ(box().text, "Olá, Jesus!");
  key(SDL_SCANCODE_E);  // the effect line applies unseen; the narration comes
  EXPECT_TRUE(game->has_flag("falou"));
  EXPECT_EQ(box().text, "Ela sorri.");
  EXPECT_FALSE(box().name_shown);
  EXPECT_TRUE(box().look.italic);
  frames(45);  // typed out and settled: a press now moves on
  key(SDL_SCANCODE_SPACE);
  EXPECT_FALSE(ui->dialogue_shown());
  EXPECT_TRUE(game->in_dialogue) << "held 0.25 s after the box closes";
  // The hold of 0.25 s is 15 frames: after 10 the flag is still set, and after 6 more, 16 in all,
  // it has gone.
  frames(10);
  EXPECT_TRUE(game->in_dialogue);
  frames(6);
  EXPECT_FALSE(game->in_dialogue);
}

TEST_F(UiTest, NumberKeysPickOnlyOnceTheChoicesShow) {
  game->request_dialogue("escolha");
  ASSERT_TRUE(box().typing());
  key(SDL_SCANCODE_1);
  // The early press is dropped, not stored: once typing ends, the box is still waiting for a
  // choice.
  EXPECT_FALSE(game->has_flag("sim")) << "still typing";
  EXPECT_FALSE(ui->_dlg_waiting_choice());
  frames(30);
  ASSERT_TRUE(ui->_dlg_waiting_choice());
  EXPECT_EQ(box().choice_labels, (std::vector<std::string>{"1.  Sim", "2.  Não"}));
  EXPECT_EQ(box().hint, "Escolha com 1-2 ou clique");
  key(SDL_SCANCODE_3);
  EXPECT_TRUE(ui->_dlg_waiting_choice()) << "no third choice";
  key(SDL_SCANCODE_E);
  EXPECT_TRUE(ui->_dlg_waiting_choice()) << "advance waits for a pick";
  key(SDL_SCANCODE_1);
  EXPECT_TRUE(game->has_flag("sim"));
  EXPECT_FALSE(game->has_flag("nao"));
  EXPECT_EQ(box().text, "Ótimo!");
  // A plain choice has no right answer, so picking one must not announce a result.
  EXPECT_TRUE(notes.empty()) << "no question, no notice";
}

TEST_F(UiTest, AWrongAnswerRepeatsTheQuestionAndTheRightOneToasts) {
  game->request_dialogue("pergunta");
  frames(60);
  ASSERT_TRUE(ui->_dlg_waiting_choice());
  // _choose() counts from 0, unlike the number keys and labels, which count from 1.
  ui->_choose(0);  // wrong
  EXPECT_EQ(box().text, "Pense de novo.");
  EXPECT_EQ(game->virtue("fe"), 0) << "a wrong answer's effects are not applied";
  EXPECT_TRUE(notes.empty());
  // Two calls are needed for a fresh line: the first completes the typing, the second moves on.
  // The other tests use the same pair.
  ui->_advance();
  ui->_advance();
  EXPECT_EQ(box().text, "Quem é o teu próximo?");
  frames(60);
  ASSERT_TRUE(ui->_dlg_waiting_choice());
  EXPECT_EQ(box().choice_labels.size(), 2u);
  // Compared with the earlier value, as only the gain of one belongs to this answer.
  const int before = game->virtue("sabedoria");
  ui->_choose(1);  // right: effects, then the reply, then the notice
  EXPECT_EQ(game->virtue("sabedoria"), before + 1);
  EXPECT_EQ(box().text, "Isso mesmo.");
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "info: Resposta certa!");
  ui->_advance();
  ui->_advance();
  EXPECT_EQ(box().text, "Vai em paz.");
}

TEST_F(UiTest, AppendedDialoguesPlayInOrderAndEndNoticesComeInRequestOrder) {
  auto* maria = tree.root()->add_child(std::make_unique<Speaker>("maria", &log));
  auto* andre = tree.root()->add_child(std::make_unique<Speaker>("andre", &log));
  // The first request opens the box at once; the two that follow are added behind it instead of
  // replacing it. The last has no speaker, so just its event is expected in the log.
  game->request_dialogue("extra1", maria);
  game->request_dialogue("extra2", andre);
  game->request_dialogue("saudacao", nullptr);
  EXPECT_EQ(box().text, "Primeiro extra.");
  std::vector<std::string> texts;
  // The limit of 10 turns ends the loop even if the box never closes, so a fault shows as a failed
  // comparison and not as a hang.
  for (int i = 0; i < 10 && ui->dialogue_shown(); ++i) {
    if (box().typing()) ui->_advance();
    texts.push_back(box().text);
    ui->_advance();
  }
  // The greeting has an effect line between its two texts; it must not show up here as a line of
  // its own.
  EXPECT_EQ(texts, (std::vector<std::string>{"Primeiro extra.", "Segundo extra.", "Olá, Jesus!", "Ela sorri."}));
  // For each dialogue the speaker is told first and the event follows, and one dialogue is
  // finished with before the next.
  EXPECT_EQ(log, (std::vector<std::string>{"maria finished extra1", "event dialog:extra1", "andre finished extra2",
                                           "event dialog:extra2", "event dialog:saudacao"}));
}

// A resident's line written for "Moradora" is labelled by the speaking villager's own sex.
TEST_F(UiTest, AResidentsLabelTakesTheVillagersSex) {
  // The label changes only when the villager's sex is known; left unset, the label stays as
  // written.
  const std::vector<std::pair<std::optional<bool>, std::string>> cases = {
      {false, "Morador"}, {true, "Moradora"}, {std::nullopt, "Moradora"}};
  for (const auto& [female, label] : cases) {
    auto* n = tree.root()->add_child(std::make_unique<NPC>("Resident"));
    n->female = female;
    game->request_dialogue("morador", n);
    ASSERT_TRUE(ui->dialogue_shown());
    EXPECT_EQ(box().name, label);
    EXPECT_EQ(box().text, "Quem é fraco que se cuide.");
    ui->_advance();
    ui->_advance();
    // Half a second lets the 0.25 s hold run out, so the next row starts with no dialogue pending.
    frames(30);
    n->queue_free();
    // queue_free() removes the node later, so a frame must pass before the next villager is added.
    frames(1);
  }
  // A point of interaction riding on a villager speaks with the villager's sex.
  auto* v = tree.root()->add_child(std::make_unique<NPC>("Villager"));
  v->female = false;
  // The point is no NPC itself, so the sex has to be found on the villager it is attached to.
  auto* point = v->add_child(std::make_unique<Speaker>("ponto", &log));
  game->request_dialogue("morador", point);
  EXPECT_EQ(box().name, "Morador");
  ui->_advance();
  ui->_advance();
  frames(30);
  // The change works both ways and covers irregular pairs such as Mulher and Homem. A describing
  // word changes along with the first ("Menino hebreu" to "Menina hebreia"), while a place after
  // "de" or "da" and a proper name such as Maria stay as they are.
  EXPECT_EQ(hud::resident_label("Aldeã", false), "Aldeão");
  EXPECT_EQ(hud::resident_label("Servo", true), "Serva");
  EXPECT_EQ(hud::resident_label("Moradora de Belém", false), "Morador de Belém");
  EXPECT_EQ(hud::resident_label("Mulher de Jerusalém", false), "Homem de Jerusalém");
  EXPECT_EQ(hud::resident_label("Menino de Jerusalém", true), "Menina de Jerusalém");
  EXPECT_EQ(hud::resident_label("Hebreu", true), "Hebreia");
  EXPECT_EQ(hud::resident_label("Menino hebreu", true), "Menina hebreia");
  EXPECT_EQ(hud::resident_label("Moradora da Judeia", false), "Morador da Judeia");
  EXPECT_EQ(hud::resident_label("Vizinho de Nazaré", true), "Vizinha de Nazaré");
  EXPECT_EQ(hud::resident_label("Peregrino", true), "Peregrina");
  EXPECT_EQ(hud::resident_label("Peregrino de Nazaré", true), "Peregrina de Nazaré");
  EXPECT_EQ(hud::resident_label("Egípcia", false), "Egípcio");
  EXPECT_EQ(hud::resident_label("Maria", true), "Maria");
}

TEST_F(UiTest, AGoneSpeakerIsSkippedButTheEventStillComes) {
  auto* maria = tree.root()->add_child(std::make_unique<Speaker>("maria", &log));
  game->request_dialogue("extra1", maria);
  maria->queue_free();
  // Lets the queued removal happen while the dialogue is still open, so its end must cope with a
  // speaker that no longer exists.
  frames(1);
  ui->_advance();
  ui->_advance();
  EXPECT_EQ(log, (std::vector<std::string>{"event dialog:extra1"}));
}

// A dialogue made only of effects applies them and sends its event without opening the box, yet it
// still holds in_dialogue for the usual 0.25 s, which 20 frames outlast.
TEST_F(UiTest, EffectOnlyAndMissingDialogues) {
  game->request_dialogue("vazio");
  EXPECT_TRUE(game->has_flag("vazio"));
  EXPECT_FALSE(ui->dialogue_shown());
  EXPECT_TRUE(game->in_dialogue);
  EXPECT_EQ(log, (std::vector<std::string>{"event dialog:vazio"}));
  frames(20);
  EXPECT_FALSE(game->in_dialogue);
  log.clear();
  ui->start_dialogue("nao_existe", nullptr);
  EXPECT_FALSE(ui->dialogue_shown());
  EXPECT_TRUE(log.empty());
  // start_dialogue() already noted this id, so noting it again returns false; an id not seen
  // before returns true.
  EXPECT_FALSE(Game::note_missing_dialogue("galileia", "nao_existe")) << "told once already";
  EXPECT_TRUE(Game::note_missing_dialogue("galileia", "outra_que_falta"));
}

TEST_F(UiTest, ADialogueWithinTheCountdownKeepsTheFlagSet) {
  game->request_dialogue("extra1");
  ui->_advance();
  ui->_advance();
  ASSERT_FALSE(ui->dialogue_shown());
  // Five frames use up about 0.08 s of the 0.25 s countdown, so the second dialogue starts while
  // it is still running.
  frames(5);
  game->request_dialogue("extra2");
  frames(30);
  EXPECT_TRUE(game->in_dialogue);
  // The new dialogue must cancel the old countdown; otherwise it would run out during these 30
  // frames and clear the flag under an open box.
  EXPECT_DOUBLE_EQ(box()._dlg_close_time, 0.0);
}

TEST_F(UiTest, TypingIsClampedAndTheObjectiveIsFilledWhenShown) {
  game->request_dialogue("longa");
  // The upper limit: at 55 characters a second, any line of 220 or more takes 4 s.
  EXPECT_DOUBLE_EQ(box().typing_time, 4.0);
  ui->close_dialogue();
  // close_dialogue() clears the flag at once, without the hold that follows advancing past the
  // last line.
  EXPECT_FALSE(game->in_dialogue);
  game->request_dialogue("objetivo");
  // The text is filled in on each showing, so the same dialogue names the current stage once a
  // quest has been started.
  EXPECT_EQ(box().text, "Agora: explorar esta terra.");
  ui->close_dialogue();
  game->start_quest("chamado");
  game->request_dialogue("objetivo");
  EXPECT_EQ(box().text, "Agora: Falar com Maria.");
}

TEST_F(UiTest, TheDialogueTakesNoKeysWhileTheMenuIsOver) {
  ui->show_hud();
  game->request_dialogue("saudacao");
  frames(45);  // the line typed out and settled
  key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(ui->pause_shown());
  key(SDL_SCANCODE_E);
  EXPECT_EQ(box().text, "Olá, Jesus!");
  // Closes the menu but leaves the dialogue open on the same line, which the next press then
  // leaves.
  ui->_close_all();
  key(SDL_SCANCODE_E);
  EXPECT_EQ(box().text, "Ela sorri.");
}

}  // namespace
