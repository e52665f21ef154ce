// The screens: title and its overlays, the options box, the pause menu, the end card and the
// intro card.

#include <fstream>

#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;

// Joins n copies with single spaces, so the number of words is exactly n and 0 gives an empty
// string.
std::string words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " palavra" : "palavra";
  return s;
}

// The expected times fit 0.24 s a word, held between 5.5 and 13 s: 30 words give 7.2, 10 words
// would give 2.4 and are raised to 5.5, 80 would give 19.2 and are cut to 13. The empty text still
// gets the minimum.
TEST(IntroCard, ShowingTime) {
  struct Case {
    std::string text;
    double seconds;
  };
  const std::vector<Case> cases = {
      {words(30), 7.2}, {words(10), 5.5}, {words(80), 13.0}, {"", 5.5}, {"a  b", 5.5}, {words(50), 12.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(gui::IntroCard::showing_time(c.text), c.seconds, 1e-9) << c.text.size();
}

TEST_F(UiTest, IntroWaitsItsTimeOrASkipThenFades) {
  gui->hide_loading();
  // Lets the loading screen finish its fade before the intro starts.
  step(60);
  bool done = false;
  // The coroutine takes its pointers as parameters because those are copied into its frame, while
  // captures would stay behind in the lambda object.
  auto run = [](GameUI* g, bool* d) -> Task<void> {
    co_await g->play_intro();
    *d = true;
  };
  // The checks right after this run without a step, so the coroutine must show the card before it
  // first suspends.
  scene_root->start(run(gui, &done));
  EXPECT_TRUE(gui->intro_shown());
  EXPECT_TRUE(game->menu_open);
  const double t = gui::IntroCard::showing_time(gui->intro->text);
  // Stops 0.2 s before the reading time ends, when the card must still be fully opaque.
  step(int((t - 0.2) * 60));
  EXPECT_FLOAT_EQ(gui->intro->opacity(), 1.0f);
  // 12 frames finish the wait, and the other 87 fall just short of the 90 that a 1.5 s fade takes
  // at 60 frames a second. The 10 frames after the check carry it past the end.
  step(int(0.2 * 60) + 2 + 85);
  EXPECT_FALSE(done);  // fading out over 1.5 s
  step(10);
  EXPECT_TRUE(done);
  EXPECT_FALSE(gui->intro_shown());
  EXPECT_FALSE(game->menu_open);

  // A press of E ends the wait at once.
  done = false;
  // Without the key the wait alone would last at least 5.5 s, or 330 frames. Here the card is gone
  // about 90 frames after the press, so only the fade is left to run.
  scene_root->start(run(gui, &done));
  step(10);
  press("interact");
  step(84);
  EXPECT_FALSE(done);
  step(6);
  EXPECT_TRUE(done);
}

TEST(EndCard, StatsText) {
  // The three virtue counts differ, so swapping two arguments would show in the text.
  EXPECT_EQ(gui::EndCard::stats_text(5, 12, 3, 2, 4),
            "Ensinamentos aprendidos: 5 de 12\nFé 3  •  Compaixão 2  •  Sabedoria 4");
}

// The card's button goes to the next phase in both passes. What changes is the pending mode:
// "continue" when that phase has a save, "new" when it has none. The unsaved case runs first,
// before the other pass writes a save for the next phase.
TEST_F(UiTest, EndCardMarksThePhaseAndGoesOnByTheNextPhasesSave) {
  for (bool next_saved : {false, true}) {
    SCOPED_TRACE(next_saved);
    make_ui();
    play();
    const std::string next = game->phase_info().end.next;
    ASSERT_FALSE(next.empty());
    if (next_saved) {
      // A save belongs to the phase that is current when it is written, so the game moves to the
      // next phase for the write and then back.
      const std::string here = game->phase;
      game->set_phase(next);
      ASSERT_TRUE(game->save_game());
      game->set_phase(here);
    }
    gui->show_end_card();
    step(100);
    EXPECT_TRUE(game->menu_open);
    // The end card holds the menu flag but leaves the tree running, unlike the pause menu.
    EXPECT_FALSE(tree->is_paused());
    EXPECT_NE(std::find(game->phases_done.begin(), game->phases_done.end(), "eden"), game->phases_done.end());
    // A phase without an end title of its own falls back to the general one.
    EXPECT_EQ(gui->end_card->title, game->phase_info().end.title.empty() ? "Fim da fase" : game->phase_info().end.title);
    ASSERT_TRUE(click("Próxima fase"));
    EXPECT_EQ(game->phase, next);
    EXPECT_EQ(game->pending.mode, next_saved ? "continue" : "new");
    EXPECT_EQ(game->pending.hero, "");
    EXPECT_TRUE(game->has_save("eden"));  // the phase left was saved
    // The click left a pending start and moved the game to the next phase. Both are put back so
    // that the second pass starts from eden again.
    game->pending = {};
    game->set_phase("eden");
  }
}

TEST_F(UiTest, EndCardOfTheLastPhaseOffersOnlyToExplore) {
  // The phase is chosen before the interface is built and play begins, so that the end card is
  // shown for this phase.
  game->set_phase("galileia");
  make_ui();
  play();
  gui->show_end_card();
  step(100);
  EXPECT_TRUE(gui->end_card->next_phase.empty());
  EXPECT_FALSE(has_control("Próxima fase"));
  ASSERT_TRUE(click("Continuar explorando"));
  EXPECT_FALSE(gui->end_card_shown());
  EXPECT_FALSE(game->menu_open);
}

// Makes every save of the phase fail: a folder stands where the file goes.
void break_saves(Game& g) { std::filesystem::create_directories(g.save_path() / "x"); }

// Each of the three pause menu buttons saves first. When the save fails, the player must get the
// failure notice and no success notice, and "Sair do jogo" must quit all the same.
TEST_F(UiTest, FailedSavesAreReportedAndQuitStillQuits) {
  struct Case {
    const char* button;
    bool quits;
  };
  // The quitting button comes last, so the quit count is still 0 when the other two rows check it.
  for (const Case& c : {Case{"Salvar jogo", false}, Case{"Menu principal", false}, Case{"Sair do jogo", true}}) {
    SCOPED_TRACE(c.button);
    make_ui();
    play();
    break_saves(*game);
    press("pause");
    ASSERT_TRUE(click(c.button));
    const auto t = toasts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Não foi possível salvar o jogo."), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "Jogo salvo."), t.end());
    EXPECT_EQ(quits, c.quits ? 1 : 0);
    // Takes the blocking folder away, so that the save after the loop can succeed.
    std::filesystem::remove_all(game->save_path());
  }
  // The good case, for contrast: a successful save also closes the pause menu and lets the tree
  // run again.
  make_ui();
  play();
  press("pause");
  ASSERT_TRUE(click("Salvar jogo"));
  const auto t = toasts();
  EXPECT_NE(std::find(t.begin(), t.end(), "Jogo salvo."), t.end());
  EXPECT_FALSE(gui->pause_shown());
  EXPECT_FALSE(tree->is_paused());
}

// Leaving for the title from a pause over a dialogue has to undo both: the box closes, in_dialogue
// and the tree's pause are cleared, the signal comes exactly once and the phase is saved.
TEST_F(UiTest, MenuPrincipalDuringADialogueClosesIt) {
  play();
  int to_title = 0;
  gui->quit_to_title.connect([&] { ++to_title; });
  game->request_dialogue("abrigo_fim");
  step();
  ASSERT_TRUE(game->in_dialogue);
  press("pause");
  ASSERT_TRUE(click("Menu principal"));
  EXPECT_EQ(to_title, 1);
  EXPECT_FALSE(gui->dialogue_shown());
  EXPECT_FALSE(game->in_dialogue);
  EXPECT_FALSE(tree->is_paused());
  EXPECT_TRUE(game->has_save());
}

TEST_F(UiTest, ContinueButtonNamesThePhaseToResume) {
  // Writes a save for the given phase, with playing raised just for the write. An ASSERT inside a
  // lambda returns from the lambda only, so the test itself goes on after a failure here.
  auto save = [&](const std::string& id) {
    game->set_phase(id);
    game->playing = true;
    ASSERT_TRUE(game->save_game());
    game->playing = false;
  };
  gui->show_title();
  // With no save at all, the button is disabled and names no phase.
  EXPECT_FALSE(gui->title->continue_enabled);
  EXPECT_EQ(gui->title->continue_text, "Continuar");
  save("noe");
  save("moises");
  game->last_phase = "moises";
  gui->show_title();
  EXPECT_TRUE(gui->title->continue_enabled);
  EXPECT_EQ(gui->title->continue_text, "Continuar — Fase 4");
  game->last_phase = "davi";  // no save there: the first phase in order that has one
  // noe is phase 2 and moises phase 4, and both have saves, so the earlier one is offered.
  gui->show_title();
  EXPECT_EQ(gui->title->continue_text, "Continuar — Fase 2");
}

TEST_F(UiTest, PhaseAndHeroChoice) {
  gui->hide_loading();
  step(60);
  gui->show_title();
  // Records each phase and hero pair the title sends, in order, so that a start sent twice or too
  // early shows in the count.
  std::vector<std::pair<std::string, std::string>> chosen;
  gui->new_game_pressed.connect([&](std::string p, std::string h) { chosen.emplace_back(p, h); });
  step();
  ASSERT_TRUE(click("Novo jogo"));
  ASSERT_TRUE(has_control("Jogar eden"));
  ASSERT_TRUE(click("Voltar"));
  EXPECT_FALSE(has_control("Jogar eden"));  // back on the bare title
  ASSERT_TRUE(click("Novo jogo"));
  ASSERT_TRUE(click("Jogar eden"));
  EXPECT_TRUE(has_control("Adão"));
  EXPECT_TRUE(has_control("Eva"));
  ASSERT_TRUE(click("Voltar"));
  EXPECT_TRUE(has_control("Jogar noe"));  // the phase list again
  // noe offers no choice of hero: its card starts the phase at once, with the phase's own id as
  // the hero.
  ASSERT_TRUE(click("Jogar noe"));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], std::make_pair(std::string("noe"), std::string("noe")));
  // Nothing in this test takes the title down after a start, so the same title can be used for a
  // second one.
  ASSERT_TRUE(click("Novo jogo"));
  ASSERT_TRUE(click("Jogar eden"));
  ASSERT_TRUE(click("Eva"));
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1], std::make_pair(std::string("eden"), std::string("eva")));
  EXPECT_TRUE(game->menu_open);  // the title still holds it
}

// A phase whose story is not built yet keeps its card, but nothing starts it: its card's button is
// "Em breve" and does nothing, Continue does not offer its save, and no end card leads there.
TEST_F(UiTest, APhaseNotPlayableIsShownButNotStarted) {
  // Stands in for the list of finished stories: eden and galileia can be played, all other phases
  // cannot.
  gui->playable = [](const std::string& id) { return id == "eden" || id == "galileia"; };
  game->set_phase("noe");
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  game->playing = false;
  // noe has a save and is also the last phase played, the strongest reason Continue could have to
  // offer it. It must still stay disabled.
  game->last_phase = "noe";
  game->set_phase("eden");
  gui->hide_loading();
  step(60);
  gui->show_title();
  step();
  EXPECT_FALSE(gui->title->continue_enabled);
  EXPECT_EQ(gui->title->continue_text, "Continuar");
  std::vector<std::string> chosen;
  gui->new_game_pressed.connect([&](std::string p, std::string) { chosen.push_back(p); });
  ASSERT_TRUE(click("Novo jogo"));
  ASSERT_TRUE(has_control("Jogar noe"));
  // The result of the click is not checked. What counts is that no start was sent and that the
  // list is still there.
  click("Jogar noe");
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(has_control("Jogar noe"));  // the list stays
  ASSERT_TRUE(click("Jogar eden"));  // a playable card still opens its hero choice
  EXPECT_TRUE(has_control("Adão"));

  make_ui();
  // make_ui() gives a new interface, which needs the rule set again before the end card looks for
  // a next phase.
  gui->playable = [](const std::string& id) { return id == "eden" || id == "galileia"; };
  play();
  gui->show_end_card();
  step(100);
  EXPECT_TRUE(gui->end_card->next_phase.empty());  // eden's next, noe, is not built
  EXPECT_FALSE(has_control("Próxima fase"));
}

// The pause key acts as a back key on the title and closes one layer for each press: hero choice,
// phase list, bare title. On the bare title it neither opens the pause menu nor hides the title.
TEST_F(UiTest, EscBacksOutOfTheTitleOverlays) {
  gui->hide_loading();
  step(60);
  gui->show_title();
  step();
  auto esc = [&] {
    press("pause");
    step(2);
  };
  ASSERT_TRUE(click("Novo jogo"));
  ASSERT_TRUE(click("Jogar eden"));
  ASSERT_TRUE(has_control("Eva"));
  esc();  // the hero choice goes back to the phase list, as its Voltar does
  EXPECT_FALSE(has_control("Eva"));
  EXPECT_TRUE(has_control("Jogar eden"));
  esc();
  EXPECT_FALSE(has_control("Jogar eden"));
  EXPECT_TRUE(has_control("Novo jogo"));
  // "Qualidade" is found only inside the options box, so its presence tells whether the box is
  // open.
  ASSERT_TRUE(click("Controles"));
  ASSERT_TRUE(has_control("Qualidade"));
  esc();
  EXPECT_FALSE(has_control("Qualidade"));
  esc();  // nothing open: the bare title stays
  EXPECT_TRUE(has_control("Novo jogo"));
  EXPECT_TRUE(gui->title_shown());
}

TEST_F(UiTest, TheMapFitsASmallWindow) {
  // The map shrinks rather than push its close button off the screen.
  for (const vec2 size : {vec2(1280, 720), vec2(1024, 600), vec2(800, 600)}) {
    SCOPED_TRACE(size.x);
    // The size is set before the interface is built, so the map is laid out for this window from
    // the start.
    input->set_window_size(size);
    make_ui();
    play();
    gui->open_map();
    step(2);
    const auto r = ui->control_rect("Fechar");
    // Stops here if the map has no close button, since the checks below read the rectangle.
    ASSERT_TRUE(r.has_value());
    EXPECT_GE(r->pos.x, 0.0f);
    EXPECT_GE(r->pos.y, 0.0f);
    EXPECT_LE(r->end().x, size.x);
    EXPECT_LE(r->end().y, size.y);
  }
  input->set_window_size(vec2(1280, 720));
}

TEST_F(UiTest, ToastsLieAboveTheMenusAndFadeWithTheHud) {
  play();
  const std::vector<Screen*> order = ui->screens_in_order();
  // The place in the drawing order, where a higher index lies on top. A toast column missing from
  // the list would get the index past the end and so fail the second loop.
  auto at = [&](const Screen* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  const Screen* toasts = gui->hud->toast_column;
  ASSERT_NE(toasts, nullptr);
  // A place not yet visited, clicked on the map, is answered by a toast: it must not lie under it.
  for (const Screen* menu : std::initializer_list<const Screen*>{gui->hud, gui->dialogue, gui->journal, gui->map,
                                                                  gui->pause_menu})
    EXPECT_GT(at(toasts), at(menu));
  for (const Screen* popup : std::initializer_list<const Screen*>{gui->end_card, gui->stage_popup, gui->title})
    EXPECT_LT(at(toasts), at(popup));
  // The toast column is a screen of its own in the order, so it has to follow the opacity and the
  // hiding of the hud.
  gui->hud->set_opacity(0.4f);
  step();
  EXPECT_FLOAT_EQ(toasts->opacity(), 0.4f);
  gui->hud->hide();
  EXPECT_FALSE(toasts->is_visible_in_tree());
}

// Over the pause menu and under a teaching card, in a small window and a large one, no toast
// lies over a button or the card.
TEST_F(UiTest, ToastsKeepClearOfTheMenusButtonsAndTheTeachingCard) {
  // Two rectangles are apart when one ends before the other begins on either axis. Touching edges
  // count as apart: one ending at x = 100 and another starting there do not overlap.
  auto apart = [](const Rect& a, const Rect& b) {
    return a.end().x <= b.pos.x || b.end().x <= a.pos.x || a.end().y <= b.pos.y || b.end().y <= a.pos.y;
  };
  for (const vec2 size : {vec2(1280, 720), vec2(1024, 600)}) {
    SCOPED_TRACE(size.x);
    input->set_window_size(size);
    make_ui();
    play();
    gui->hud->toast_top = 196.0f;  // where the life layer puts the column
    gui->hud->cards.unlock("crescer");
    step(2);
    // The card's rectangle exists only once the card has been laid out, and the comparisons below
    // read it.
    ASSERT_TRUE(gui->hud->card_rect);
    gui->open_pause();
    step(2);
    for (int i = 0; i < 3; ++i) game->notify.emit("Um aviso que ocupa a linha " + std::to_string(i), "info");
    step(2);
    ASSERT_TRUE(has_control("Mapa"));
    // The list keeps one entry for each toast. An entry without a rectangle is a toast that found
    // no room, and the loop below skips it.
    ASSERT_EQ(gui->hud->toast_rects.size(), 3u);
    ASSERT_TRUE(gui->hud->toast_rects.front()) << "the first toast has room";
    for (const auto& t : gui->hud->toast_rects) {
      if (!t) continue;
      EXPECT_TRUE(apart(*t, *gui->hud->card_rect));
      for (const std::string& name : ui->control_names()) EXPECT_TRUE(apart(*t, *ui->control_rect(name))) << name;
    }
  }
  input->set_window_size(vec2(1280, 720));
}

TEST_F(UiTest, FinishedPhaseCardsEndWithACheck) {
  game->phases_done = {"noe"};
  EXPECT_EQ(gui::PhaseChoice::card_title("noe"), "Fase 2 — " + PhaseData::info("noe").title + "  ✔");
  EXPECT_EQ(gui::PhaseChoice::card_title("eden"), "Fase 1 — " + PhaseData::info("eden").title);
}

// Leaving from the title writes no save, unlike "Sair do jogo" in the pause menu.
TEST_F(UiTest, TitleSairQuitsWithoutSaving) {
  gui->hide_loading();
  step(60);
  gui->show_title();
  step();
  ASSERT_TRUE(click("Sair"));
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(game->has_save());
}

TEST_F(UiTest, ControlsPopupByMode) {
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch);
    // The mode is set before make_ui(), so the interface is built for it. The two click-and-key
    // options and the two touch sliders must never appear in the same box.
    game->touch_mode = touch;
    make_ui();
    gui->hide_loading();
    step(60);
    gui->show_title();
    step();
    ASSERT_TRUE(click("Controles"));
    const auto& rows = touch ? GameUI::TOUCH_CONTROLS() : GameUI::CONTROLS();
    EXPECT_EQ(rows.size(), touch ? 10u : 18u);
    EXPECT_EQ(has_control("Andar clicando com o mouse"), !touch);
    EXPECT_EQ(has_control("Correr sempre"), touch);
    EXPECT_EQ(has_control("Correr sempre (tecla R)"), !touch);
    EXPECT_EQ(has_control("touch_sens"), touch);
    EXPECT_EQ(has_control("touch_scale"), touch);
    EXPECT_TRUE(has_control("Qualidade"));
    ASSERT_TRUE(click("Fechar"));
    EXPECT_FALSE(has_control("Qualidade"));
  }
  // Pins both the wording and the position of this row, so a row added above it fails the test.
  EXPECT_EQ(GameUI::CONTROLS()[8].second, "Ligar / desligar \"correr sempre\"");
}

TEST_F(UiTest, OptionsApplyAtOnceAndAreSaved) {
  gui->hide_loading();
  step(60);
  gui->show_title();
  step();
  ASSERT_TRUE(click("Controles"));
  // The starting values are read instead of assumed, so the test holds whatever the defaults are.
  const bool run = game->always_run;
  ASSERT_TRUE(click("Correr sempre (tecla R)"));
  EXPECT_EQ(game->always_run, !run);
  EXPECT_TRUE(toasts().empty());  // no notice, unlike the R key
  const bool walk = game->click_to_move;
  ASSERT_TRUE(click("Andar clicando com o mouse"));
  EXPECT_EQ(game->click_to_move, !walk);
  // The first click opens the list of levels and the second picks one. The label "Baixa" is stored
  // as the id "baixa".
  ASSERT_TRUE(click("Qualidade"));
  ASSERT_TRUE(click("Baixa"));
  EXPECT_EQ(game->quality, "baixa");
  // Saved: a new Game over the same folder reads them back.
  std::ifstream in(game->settings_path());
  // Reads the whole file as text and looks for the id, so the check does not depend on how the
  // settings are laid out.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("baixa"), std::string::npos);
}

TEST_F(UiTest, PauseMenuShowsTheCurrentSettings) {
  play();
  // The values change after the interface was built, so the menu has to read them when it opens.
  // They are doubles in the game and floats in the menu, hence the float comparison.
  game->touch_scale = 1.25;
  game->mouse_sens = 0.004;
  game->always_run = true;
  press("pause");
  EXPECT_FLOAT_EQ(gui->pause_menu->options->touch_scale, 1.25f);
  EXPECT_FLOAT_EQ(gui->pause_menu->mouse_sens, 0.004f);
  EXPECT_TRUE(gui->pause_menu->options->always_run);
}

// Checks the names that must be in the credit line and two that must stay out of it.
TEST(TitleScreen, CreditLineNamesTheEngineAndLibraries) {
  const std::string c = gui::TitleScreen::credit_line();
  for (const char* name : {"Lumarel", "SDL2", "Dear ImGui", "Bullet", "DejaVu"})
    EXPECT_NE(c.find(name), std::string::npos) << name;
  EXPECT_EQ(c.find("KayKit"), std::string::npos);
  EXPECT_EQ(c.find("CC0"), std::string::npos);
}

}  // namespace
