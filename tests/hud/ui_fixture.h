/*
 * Builds a small phase of quests, teachings and dialogues in memory, then runs the game and its
 * interface over it in a scene tree that the test steps by hand. Short builder functions make the
 * dialogue lines and choices that play_content combines, and the fixture installs that content
 * before it adds the interface. Tests send keys and step frames, then look at the game, the
 * interface, or the notices and events gathered as text. Everything hangs on one tree, so the
 * set-up order matters.
 */
#pragma once
// A headless scene with an input hub, Game over a small phase built here, and the interface.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"

namespace lum_test {

inline lum::DialogueLine say(std::string s, std::string t) {
  lum::DialogueLine l;
  l.s = std::move(s);
  l.t = std::move(t);
  return l;
}
inline lum::DialogueLine fx_line(std::vector<std::string> fx) {
  lum::DialogueLine l;
  l.fx = std::move(fx);
  return l;
}
// ok has three states: true and false mark a right or a wrong answer, while nullopt leaves the
// choice unmarked, as in a plain yes or no.
inline lum::DialogueChoice pick(std::string t, std::optional<bool> ok, std::vector<lum::DialogueLine> reply,
                                std::vector<std::string> fx = {}) {
  lum::DialogueChoice c;
  c.t = std::move(t);
  c.ok = ok;
  c.reply = std::move(reply);
  c.fx = std::move(fx);
  return c;
}

inline lum::PhaseContent play_content() {
  using namespace lum;
  PhaseContent c;
  QuestDef q;
  q.title = "O chamado";
  q.ref = "Mc 1,16-20";
  q.summary = "Jesus chama os primeiros discípulos.";
  QuestStage s0;
  s0.tasks = {{"Falar com Maria", "talk:maria", 1}};
  s0.target = "maria";
  QuestStage s1;
  s1.tasks = {{"Puxar as redes", "redes", 3}, {"Falar com Pedro", "talk:pedro", 1}};
  q.stages = {s0, s1};
  // These keys must match the ones the loop below builds, t1 to t3.
  q.rewards.teachings = {"t1", "t2", "t3"};
  QuestDef lista;
  lista.title = "Preparar a festa";
  lista.checklist = true;
  lista.side = true;
  lista.summary = "Ajude nas bodas.";
  QuestStage l0;
  l0.tasks = {{"Trazer água", "agua", 3}};
  QuestStage l1;
  l1.tasks = {{"Falar com o mestre-sala", "talk:mestre", 1}};
  lista.stages = {l0, l1};
  c.quests.set("chamado", q);
  c.quests.set("festa", lista);
  c.order = {"chamado", "festa"};
  c.first_quest = "chamado";
  for (int i = 1; i <= 3; ++i)
    c.teachings.set("t" + std::to_string(i), TeachingDef{"Ensino " + std::to_string(i), "Mt 5," + std::to_string(i),
                                                           "Texto " + std::to_string(i), "Pense " + std::to_string(i)});

  DialogueLine pergunta = say("Jesus", "Quem é o teu próximo?");
  // The two answers carry different effects, so a test can tell from the game's state which one
  // was taken.
  pergunta.choices = {pick("Só o meu irmão", false, {say("Jesus", "Pense de novo.")}, {"virtue:fe:5"}),
                      pick("Todo aquele que precisa", true, {say("Jesus", "Isso mesmo.")}, {"virtue:sabedoria:1"})};
  DialogueLine escolha = say("Pedro", "Vamos pescar?");
  escolha.choices = {pick("Sim", std::nullopt, {say("Pedro", "Ótimo!")}, {"flag:sim"}),
                     pick("Não", std::nullopt, {}, {"flag:nao"})};
  // The middle line has effects but no text, so the conversation must pass through it between two
  // spoken lines.
  c.dialogues.set("saudacao", Dialogue{say("Maria", "Olá, {heroi}!"), fx_line({"flag:falou"}),
                                          say("Narrador", "Ela sorri.")});
  c.dialogues.set("pergunta", Dialogue{pergunta, say("Jesus", "Vai em paz.")});
  c.dialogues.set("escolha", Dialogue{escolha});
  // The whole dialogue is one line without text, so there is nothing to show, only an effect to
  // apply.
  c.dialogues.set("vazio", Dialogue{fx_line({"flag:vazio"})});
  c.dialogues.set("extra1", Dialogue{say("André", "Primeiro extra.")});
  c.dialogues.set("extra2", Dialogue{say("Tiago", "Segundo extra.")});
  // 400 letters with no space give text wrapping no word break to use.
  c.dialogues.set("longa", Dialogue{say("Narrador", std::string(400, 'a'))});
  c.dialogues.set("objetivo", Dialogue{say("Maria", "Agora: {objetivo}.")});
  c.dialogues.set("morador", Dialogue{say("Moradora", "Quem é fraco que se cuide.")});
  return c;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lum::Game::set_platform("linux");
    dir = scratch_dir();
    input.set_window_size({1280, 720});
    input.attach(tree);
    game = lum::Game::install(tree, {}, lum::Game::Config{dir, dir / "none"});
    // The content is registered under its name before set_phase asks for that name.
    game->set_phase_content("galileia", play_content());
    game->set_phase("galileia");
    ui = tree.root()->add_child(std::make_unique<lum::GameUI>());
    game->ui = lum::Weak<lum::Node>(ui);
    game->notify.connect([this](std::string t, std::string k) { notes.push_back(k + ": " + t); });
    game->event_emitted.connect([this](std::string e) { log.push_back("event " + e); });
    ui->hide_loading();
    // 60 frames of 1/60 s let one second pass before play is switched on.
    frames(60);
    game->playing = true;
  }
  void TearDown() override { lum::Game::set_platform(""); }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) tree.step(dt);
  }
  // Press and release are dispatched with no step between them, so both fall within the same
  // frame.
  void key(SDL_Scancode sc) {
    input.dispatch(lum::InputEvent::key(sc, true));
    input.dispatch(lum::InputEvent::key(sc, false));
  }
  lum::gui::DialogueBox& box() { return *ui->dialogue; }

  std::filesystem::path dir;
  // Declared before input and so destroyed after it, because members go in reverse order.
  lum::SceneTree tree;
  lum::Input input;
  lum::Game* game = nullptr;
  lum::GameUI* ui = nullptr;
  std::vector<std::string> notes, log;
};

}  // namespace lum_test
