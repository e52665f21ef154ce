// One frame of the interface in play, headless: the HUD with its objective checklist, arrow,
// time and virtues, five toasts, the place banner and a teaching card, and the dialogue box
// typing a line, all over Game, as the real screens draw them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"

namespace {

using namespace lum;

PhaseContent content() {
  PhaseContent c;
  QuestDef q;
  q.title = "As bodas de Caná";
  q.checklist = true;
  QuestStage s0;
  s0.tasks = {{"Encher as talhas de água", "agua", 6}, {"Chamar os servos", "servos", 1}};
  QuestStage s1;
  s1.tasks = {{"Levar o vinho ao mestre-sala", "talk:mestre", 1}};
  QuestStage s2;
  s2.tasks = {{"Celebrar com os noivos", "festa", 1}};
  q.stages = {s0, s1, s2};
  c.quests.set("bodas", q);
  c.order = {"bodas"};
  c.first_quest = "bodas";
  c.teachings.set("sinal", TeachingDef{"O primeiro sinal", "João 2:11",
                                       "Em Caná da Galileia Jesus fez o seu primeiro sinal, e os discípulos creram nele.",
                                       "Onde você já viu Deus transformar o pouco em muito?"});
  DialogueLine l;
  l.s = "Maria";
  l.t = "Fazei tudo o que ele vos disser. As talhas estão vazias, e a festa mal começou; os noivos ainda não sabem.";
  c.dialogues.set("maria", Dialogue{l});
  return c;
}

void BM_PlayInterfaceFrame(benchmark::State& state) {
  const std::filesystem::path home = user_data_dir() / "bench_play_ui";
  SceneTree tree;
  Input input;
  input.set_window_size({1280, 720});
  input.attach(tree);
  Ui ui;
  ui.attach(tree, input, GameUI::WIDGETS_INPUT_ORDER);
  Game* game = Game::install(tree, {}, Game::Config{home, home / "none"});
  game->set_phase_content("galileia", content());
  game->set_phase("galileia");
  auto* gui = tree.root()->add_child(std::make_unique<GameUI>());
  game->ui = Weak<Node>(gui);
  gui->hide_loading();
  for (int i = 0; i < 60; ++i) tree.step(1.0 / 60.0);
  game->playing = true;
  game->start_quest("bodas");
  game->emit_event("agua");
  gui->show_hud();
  gui->show_place("Caná");
  gui->hud->cards.unlock("sinal");
  game->request_dialogue("maria");
  auto refill = [&] {
    // Keep five toasts, the card and the banner up, and the line typing.
    while (gui->hud->toasts.items.size() < 5) gui->toast("Nova missão: As bodas de Caná", "quest");
    for (auto& t : gui->hud->toasts.items) t.age = 1.0;
    gui->hud->cards.age = 1.0;
    gui->hud->banner.show_place("Caná");
    gui->dialogue->typing_elapsed = gui->dialogue->typing_time * 0.5;
  };
  refill();
  tree.step(1.0 / 60.0);
  for (auto _ : state) {
    refill();
    tree.step(1.0 / 60.0);
  }
  state.counters["screens"] = double(gui->visible_screens().size());
}
BENCHMARK(BM_PlayInterfaceFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
