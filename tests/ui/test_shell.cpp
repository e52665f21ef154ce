// The interface shell: input routing between the screens, the pause refusals, the menu flag's
// holders, the fade, the loading screen and the stage popups' gating.

#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;

// The table rows below fill these flags by position, so their order here must match the order in
// the rows.
struct Shown {
  bool pause, journal, map, end, popup;
};

Shown shown(const GameUI& g) {
  return {g.pause_shown(), g.journal_shown(), g.map_shown(), g.end_card_shown(), g.stage_popup_shown()};
}

// Each row starts fresh play, brings up an optional card or popup, presses the keys in order and
// compares all five screens. The pause key first closes whatever lies on top and opens the menu
// only when nothing does. The journal and map keys replace each other, the end card or the popup,
// but do nothing under the pause menu.
TEST_F(UiTest, InputRoutingTable) {
  struct Case {
    const char* what;
    std::function<void(UiTest&)> setup;
    std::vector<std::string> presses;
    Shown want;
    bool paused;
  };
  auto none = [](UiTest&) {};
  auto end = [](UiTest& t) { t.gui->show_end_card(); };
  // The popup comes up in a later frame than the quest's start, hence the two steps before any key
  // is pressed.
  auto popup = [](UiTest& t) { t.game->start_quest("abrigo"); t.step(2); };
  const std::vector<Case> cases = {
      {"pause opens the menu", none, {"pause"}, {true, false, false, false, false}, true},
      {"pause again closes it", none, {"pause", "pause"}, {false, false, false, false, false}, false},
      {"pause over the stage popup closes it", popup, {"pause"}, {false, false, false, false, false}, false},
      {"a second pause then opens the menu", popup, {"pause", "pause"}, {true, false, false, false, false}, true},
      {"pause over the end card closes it", end, {"pause"}, {false, false, false, false, false}, false},
      {"journal then map switches", none, {"journal", "map"}, {false, false, true, false, false}, false},
      {"map then journal switches", none, {"map", "journal"}, {false, true, false, false, false}, false},
      {"journal twice closes it", none, {"journal", "journal"}, {false, false, false, false, false}, false},
      {"journal does nothing under pause", none, {"pause", "journal"}, {true, false, false, false, false}, true},
      {"map does nothing under pause", none, {"pause", "map"}, {true, false, false, false, false}, true},
      {"journal over the end card", end, {"journal"}, {false, true, false, false, false}, false},
      {"map over the stage popup", popup, {"map"}, {false, false, true, false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the quest started by an earlier row, so that the popup rows can start it again.
    game->reset_state();
    make_ui();
    play();
    c.setup(*this);
    for (const std::string& p : c.presses) press(p);
    const Shown s = shown(*gui);
    EXPECT_EQ(s.pause, c.want.pause);
    EXPECT_EQ(s.journal, c.want.journal);
    EXPECT_EQ(s.map, c.want.map);
    EXPECT_EQ(s.end, c.want.end);
    EXPECT_EQ(s.popup, c.want.popup);
    // In every row the tree is paused exactly when the pause menu is the screen shown.
    EXPECT_EQ(tree->is_paused(), c.paused);
    // The menu flag must be the sum of the five screens: left on after the last one closes, or off
    // while one is open, it fails here.
    EXPECT_EQ(game->menu_open, s.pause || s.journal || s.map || s.end || s.popup);
  }
}

// In the loading row the game already counts as playing while the loading screen is still up, so
// playing alone is not enough to let a key through.
TEST_F(UiTest, LateKeysDoNothingWhilePlayCannotTakeThem) {
  struct Case {
    const char* what;
    std::function<void(UiTest&)> setup;
  };
  const std::vector<Case> cases = {
      {"loading", [](UiTest& t) { t.game->playing = true; }},
      {"title", [](UiTest& t) { t.play(); t.gui->show_title(); }},
      {"not playing", [](UiTest& t) { t.play(); t.game->playing = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_ui();
    c.setup(*this);
    for (const char* a : {"pause", "journal", "map"}) press(a);
    EXPECT_FALSE(gui->any_menu_open());
    EXPECT_FALSE(tree->is_paused());
  }
}

TEST_F(UiTest, PauseOpensOverADialogueWhichWaitsForIt) {
  play();
  game->request_dialogue("abrigo_fim");
  step();
  ASSERT_TRUE(gui->dialogue_shown());
  // The line shown and the number of lines left are noted here, to prove that a key pressed under
  // the menu moves neither of them.
  const std::string line = gui->dialogue->text;
  const std::size_t left = gui->dialogue->_dlg_queue.size();
  // A dialogue refuses the journal and the map, while the pause menu may open over it.
  press("journal");
  press("map");
  EXPECT_FALSE(gui->any_menu_open());
  press("pause");
  ASSERT_TRUE(gui->pause_shown());
  press("interact");  // the dialogue takes no input under the menu
  EXPECT_EQ(gui->dialogue->text, line);
  EXPECT_EQ(gui->dialogue->_dlg_queue.size(), left);
  ASSERT_TRUE(click("Continuar"));
  EXPECT_FALSE(gui->pause_shown());
  press("interact");  // the first press may only finish the typing
  press("interact");
  // Either the next line is showing or, if this was the last one, the box has closed.
  EXPECT_TRUE(gui->dialogue->text != line || !gui->dialogue_shown());
}

// open_pause() is stricter than the pause key: it refuses during a dialogue and a cut-scene, where
// the key does open the menu.
TEST_F(UiTest, OpenPauseRefusals) {
  struct Case {
    const char* what;
    std::function<void(UiTest&)> setup;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"plain play", [](UiTest&) {}, true},
      {"title", [](UiTest& t) { t.gui->show_title(); }, false},
      {"loading", [](UiTest& t) { t.gui->loading->show(); t.gui->loading->set_opacity(1); }, false},
      {"intro", [](UiTest& t) { t.gui->intro->show(); }, false},
      {"dialogue", [](UiTest& t) { t.game->request_dialogue("abrigo_fim"); }, false},
      {"a menu open", [](UiTest& t) { t.gui->open_journal(); }, false},
      {"cut-scene", [](UiTest& t) { t.gui->cinematic = [] { return true; }; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_ui();
    play();
    c.setup(*this);
    // One frame lets a requested dialogue appear before the pause is tried.
    step();
    gui->open_pause();
    EXPECT_EQ(gui->pause_shown(), c.opens);
  }
  // The key still opens it during a cut-scene.
  make_ui();
  play();
  gui->cinematic = [] { return true; };
  press("pause");
  EXPECT_TRUE(gui->pause_shown());
}

TEST_F(UiTest, ComingBackFromTheBackgroundOpensPause) {
  play();
  game->on_resume();
  EXPECT_TRUE(gui->pause_shown());
}

// The flag stays on while at least one named holder keeps it, so one owner closing its panel
// cannot release the game under another's. Both orders are tried: the interface lets go first,
// then the life layer does.
TEST_F(UiTest, MenuFlagHasOneHolderPerOwner) {
  play();
  gui::hold_menu(*game, "VidaUI", true);
  press("pause");
  EXPECT_TRUE(game->menu_open);
  press("pause");  // the interface lets go; the life layer's panel still holds it
  EXPECT_TRUE(game->menu_open);
  gui::hold_menu(*game, "VidaUI", false);
  EXPECT_FALSE(game->menu_open);
  gui::hold_menu(*game, "VidaUI", true);
  gui->open_journal();
  gui::hold_menu(*game, "VidaUI", false);
  EXPECT_TRUE(game->menu_open);  // and the other way round
}

TEST_F(UiTest, FadeThereAndBackEndsClearAndRunsUnderPause) {
  play();
  bool done = false;
  // The lambda is a temporary that is gone after this statement, while the coroutine runs on for
  // many frames. Its pointers are therefore parameters, which live in the coroutine's frame.
  // Captures would be left dangling.
  scene_root->start([](GameUI* g, bool* d) -> Task<void> {
    co_await g->fade(1.0f, 0.5);
    co_await g->fade(0.0f, 0.6);
    *d = true;
  }(gui, &done));
  // The first fade takes 30 frames and the second 36. Frame 20 is still on the way to black, and
  // frame 80 is past the end of both.
  step(20);
  EXPECT_GT(gui->fade_alpha(), 0.3f);
  step(60);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(gui->fade_alpha(), 0.0f);
  // A fade to black that nobody undoes stays, also under the pause menu.
  gui->start(gui->fade(1.0f, 0.5));
  press("pause");
  ASSERT_TRUE(tree->is_paused());
  // 40 frames cover the 30 the fade needs, all of them with the tree paused.
  step(40);
  EXPECT_FLOAT_EQ(gui->fade_alpha(), 1.0f);
  // Clears the screen at once, with no frame in between.
  gui->reset_fade();
  EXPECT_FLOAT_EQ(gui->fade_alpha(), 0.0f);
}

TEST_F(UiTest, LoadingShowsThePhaseOfItsCreationAndFadesOut) {
  EXPECT_TRUE(gui->loading_shown());
  EXPECT_EQ(gui->loading->status, "Preparando...");
  // The number is fixed when the screen is created, so a later change of phase must not alter what
  // is already shown.
  const int number = gui->loading->phase_number;
  game->set_phase("noe");
  EXPECT_EQ(gui->loading->phase_number, number);
  gui->set_loading(0.56f, "Montando o acampamento...");
  EXPECT_FLOAT_EQ(gui->loading->fraction, 0.56f);
  gui->set_loading(1.0f, "Pronto!");
  gui->hide_loading();
  step(30);
  EXPECT_TRUE(gui->loading_shown());  // 0.8 s
  step(30);
  EXPECT_FALSE(gui->loading_shown());
}

// A started quest's popup goes into a queue and opens only when no dialogue, menu, intro or title
// is in the way. Until then it stays queued and is not lost.
TEST_F(UiTest, StagePopupGating) {
  play();
  // During a dialogue the popup waits until the box has closed.
  game->request_dialogue("abrigo_fim");
  game->start_quest("abrigo");
  step(3);
  EXPECT_TRUE(gui->has_pending_popup());
  EXPECT_FALSE(gui->stage_popup_shown());
  gui->close_dialogue();
  step(2);
  ASSERT_TRUE(gui->stage_popup_shown());
  EXPECT_TRUE(game->menu_open);
  EXPECT_EQ(gui->stage_popup->ref, "Gênesis 3:23");
  // The hero's name appears in the text, which shows that its placeholders were replaced before
  // display.
  EXPECT_NE(gui->stage_popup->text.find(game->hero_name()), std::string::npos);  // filled
  EXPECT_EQ(gui->stage_popup->title, game->fill_text(game->quest_def("abrigo")->title));  // the quest's title
  // The jump key closes the popup too, as its button and the pause key do.
  press("jump");
  EXPECT_FALSE(gui->stage_popup_shown());
  EXPECT_FALSE(gui->has_pending_popup());
  EXPECT_FALSE(game->menu_open);

  // Two at once show one after the other; none opens over a menu, the intro or the title.
  gui->_popup_queue = {"abrigo", "abrigo"};
  gui->open_journal();
  step(3);
  EXPECT_FALSE(gui->stage_popup_shown());
  // With the journal gone the first entry opens by itself, which leaves one of the two in the
  // queue.
  gui->_close_all();
  step(2);
  ASSERT_TRUE(gui->stage_popup_shown());
  EXPECT_EQ(gui->_popup_queue.size(), 1u);
  ASSERT_TRUE(click("Continuar"));
  // The second popup follows the click directly, with no step in between.
  ASSERT_TRUE(gui->stage_popup_shown());
  EXPECT_TRUE(gui->_popup_queue.empty());
  gui->_close_stage_popup();
  gui->_popup_queue = {"abrigo"};
  gui->intro->show();
  step(3);
  EXPECT_FALSE(gui->stage_popup_shown());
  // The intro is hidden before the title comes up, so each of them is tested as the only thing
  // holding the popup back.
  gui->intro->hide();
  gui->show_title();
  step(3);
  EXPECT_FALSE(gui->stage_popup_shown());
}

TEST_F(UiTest, ATeachingCardHoldsItsTimeUnderAStagePopup) {
  play();
  // A reference, so the age and the current card read below are the live values.
  const lum::hud::TeachingCards& cards = gui->hud->cards;
  int overlaps = 0;
  // Steps one frame at a time and counts those in which the popup and the card are both drawn. The
  // count must end at 0.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      step();
      if (gui->stage_popup_shown() && gui->hud->card_rect) ++overlaps;
    }
  };
  game->unlock_teaching("trabalho");
  run(60);
  ASSERT_TRUE(gui->hud->card_rect);
  // The next quest's popup opens at once, as ever; the card under it is not drawn and keeps its time.
  game->start_quest("abrigo");
  run(2);
  ASSERT_TRUE(gui->stage_popup_shown());
  const double age = cards.age;
  // 600 frames are 10 s. The age is compared as an exact value, so the card's clock must stand
  // still and not merely run slower.
  run(600);
  EXPECT_DOUBLE_EQ(cards.age, age);
  EXPECT_EQ(cards.current, "trabalho");
  // Closed, the card is read for the rest of its time, no less.
  gui->_close_stage_popup();
  run(2);
  EXPECT_TRUE(gui->hud->card_rect);
  // Stops about 8 frames before the card's time is up, counting the 2 already run, when it must
  // still be busy. The next 20 frames go about 12 past the end.
  run(int((lum::hud::CARD_TIME - age) * 60.0) - 10);
  EXPECT_TRUE(cards.busy);
  run(20);
  EXPECT_FALSE(cards.busy);
  EXPECT_EQ(overlaps, 0);
}

}  // namespace
