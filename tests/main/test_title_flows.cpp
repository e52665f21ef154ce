// The title's flows around a save: a game left just after its last quest, what the way back to the
// title clears (popups, a prayer's clock), the hero a continued scene is built with, a new game
// over a save, and a save that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "actors/player.h"
#include "engine/io/files.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "world/sky_system.h"

namespace {

using namespace lum;
using lum_test::Harness;
namespace fs = std::filesystem;

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void begin_new_game(Harness& h) {
  h.main()->_on_new_game_pressed(h.game->phase, h.game->hero);
  ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
  h.key(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The last quest done, then the title before its end card's moment: the phase is finished at
// once, and Continue shows the card that was missed, once.
TEST(TitleFlow, AGameLeftBeforeItsEndCardShowsTheCardOnContinue) {
  const fs::path dir = lum_test::scratch_dir();
  {
    Harness h(dir, Options(std::vector<std::string>{"--fase=galileia"}));
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    begin_new_game(h);
    h.game->quests = Main::_qs(h.game->quest_order(), "tempestade", 4);
    h.game->complete_quest("tempestade");  // asks for the card, saves
    h.step(30);
    h.main()->_to_title();
    h.step(240);  // past the card's moment
    EXPECT_TRUE(has(h.game->phases_done, "galileia"));
    EXPECT_FALSE(h.gui()->end_card_shown());
  }
  Harness h(dir, Options(std::vector<std::string>{"--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  EXPECT_TRUE(has(h.game->phases_done, "galileia"));  // kept in the settings
  h.main()->_on_continue_pressed();
  ASSERT_TRUE(h.until([&] { return h.gui()->end_card_shown(); }, 60));
  EXPECT_TRUE(h.game->is_done("tempestade"));
  // Seen now: the next save no longer asks for it.
  EXPECT_FALSE(h.game->has_flag(Game::END_CARD_FLAG));
  ASSERT_TRUE(h.game->save_game());
  h.main()->_to_title();
  h.main()->_on_continue_pressed();
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 60));
  h.step(200);
  EXPECT_FALSE(h.gui()->end_card_shown());
}

// A popup queued during the play, and a prayer held when the title comes: neither outlives it.
TEST(TitleFlow, TheTitleClearsThePopupQueueAndKeepsItsSkyStill) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  begin_new_game(h);
  while (h.gui()->has_pending_popup()) {
    h.gui()->_close_stage_popup();
    h.step(20);
  }
  Main* m = h.main();
  ASSERT_TRUE(h.until([&] { return m->player->is_on_floor(); }, 120));
  h.input->post(InputEvent::key(SDL_SCANCODE_F, true));
  ASSERT_TRUE(h.until([&] { return m->player->praying; }, 30));
  ASSERT_DOUBLE_EQ(m->sky->time_scale, 40.0);
  // A popup waiting behind a dialogue.
  h.gui()->_popup_queue.push_back(h.game->first_quest());
  m->_to_title();
  h.input->post(InputEvent::key(SDL_SCANCODE_F, false));
  EXPECT_TRUE(h.gui()->_popup_queue.empty());
  h.step(120);
  EXPECT_FALSE(m->player->praying);
  EXPECT_DOUBLE_EQ(m->sky->time_scale, 0.0);
  EXPECT_NEAR(m->sky->get_time(), 17.2, 1e-9);
  // The next game's intro is followed by its own first popup alone.
  begin_new_game(h);
  ASSERT_TRUE(h.until([&] { return h.gui()->stage_popup_shown(); }, 120));
  h.gui()->_close_stage_popup();
  h.step(60);
  EXPECT_FALSE(h.gui()->has_pending_popup());
}

// A new game over a save asks first; starting anew keeps the old save beside it, each copy
// under a number of its own; continuing resumes it.
TEST(TitleFlow, ANewGameOverASaveAsksAndKeepsTheSaveAside) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  begin_new_game(h);
  h.game->quests = Main::_qs(h.game->quest_order(), "batismo", 1);
  ASSERT_TRUE(h.game->save_game());
  const fs::path save = h.game->save_path();
  const std::string first = bytes_of(save);
  h.main()->_to_title();
  auto ask = [&] {
    h.gui()->new_game_pressed.emit("galileia", "jesus");
    h.step(3);
    return h.shows("SaveChoice");
  };
  // Back out: nothing changes.
  ASSERT_TRUE(ask());
  EXPECT_FALSE(h.gui()->intro_shown());
  ASSERT_TRUE(h.click("Voltar"));
  EXPECT_FALSE(h.shows("SaveChoice"));
  EXPECT_EQ(bytes_of(save), first);
  // Continue: the save's own game.
  ASSERT_TRUE(ask());
  ASSERT_TRUE(h.click("Continuar o jogo salvo"));
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 60));
  EXPECT_TRUE(h.game->is_done("nazare"));
  EXPECT_FALSE(fs::exists(save.string() + ".anterior-1"));
  // Anew, twice: two copies, the first never written over.
  h.main()->_to_title();
  ASSERT_TRUE(ask());
  ASSERT_TRUE(h.click("Começar de novo"));
  ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
  EXPECT_EQ(bytes_of(save.string() + ".anterior-1"), first);
  h.key(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
  EXPECT_FALSE(h.game->is_done("nazare"));
  ASSERT_TRUE(h.game->save_game());
  const std::string second = bytes_of(save);
  h.main()->_to_title();
  ASSERT_TRUE(ask());
  ASSERT_TRUE(h.click("Começar de novo"));
  ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
  EXPECT_EQ(bytes_of(save.string() + ".anterior-1"), first);
  EXPECT_EQ(bytes_of(save.string() + ".anterior-2"), second);
}

// Copies are numbered past every name already taken, by a file or a folder.
TEST(TitleFlow, ACopyOfASaveTakesTheFirstFreeNumber) {
  const fs::path dir = lum_test::scratch_dir();
  SceneTree tree;
  Game* g = Game::install(tree, {}, Game::Config{dir, {}});
  g->set_phase("noe");
  ASSERT_TRUE(write_file_atomic(g->save_path(), "{\"quests\": {}}"));
  ASSERT_TRUE(write_file_atomic(g->save_path().string() + ".anterior-1", "one"));
  fs::create_directories(g->save_path().string() + ".anterior-2");
  const auto copy = g->keep_save_aside();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->filename().string(), g->save_path().filename().string() + ".anterior-3");
  EXPECT_EQ(bytes_of(*copy), "{\"quests\": {}}");
  EXPECT_EQ(bytes_of(g->save_path().string() + ".anterior-1"), "one");
  // Nothing to copy: no copy.
  fs::remove(g->save_path());
  EXPECT_FALSE(g->keep_save_aside());
}

// The last phase's save cannot be read: the title says so and Continue offers no other phase's;
// a last phase the game does not know leads to no save of another.
TEST(TitleFlow, ADamagedLastSaveIsToldAtTheTitle) {
  struct Case {
    const char* what;
    std::string last;
    bool damaged;            // the last phase's save is damaged (else missing)
    std::string continues;   // what Continue offers
    bool note;
  };
  const std::vector<Case> cases = {
      {"damaged last save", "galileia", true, "", true},
      {"no last save", "galileia", false, "eden", false},
      {"an unknown last phase", "atlantida", false, "eden", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = lum_test::scratch_dir();
    {
      SceneTree tree;
      Game* g = Game::install(tree, {}, Game::Config{dir, {}});
      g->set_phase("eden");
      g->new_game();
      g->playing = true;
      ASSERT_TRUE(g->save_game());
      g->playing = false;
      if (c.damaged) ASSERT_TRUE(write_file_atomic(g->save_path("galileia"), "{ \"quests\": [ damaged"));
      // The unknown name would fall to Galilee's save file.
      if (c.last == "atlantida") ASSERT_TRUE(write_file_atomic(g->save_path("galileia"), "{\"quests\": {}}"));
      g->last_phase = c.last;
      ASSERT_TRUE(g->save_settings());
    }
    Harness h(dir);
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    EXPECT_EQ(h.game->continue_phase(), c.continues);
    const auto* title = h.gui()->title;
    EXPECT_EQ(title->continue_enabled, !c.continues.empty());
    EXPECT_EQ(!title->note.empty(), c.note) << title->note;
    if (c.note) EXPECT_NE(title->note.find("Fase 7"), std::string::npos) << title->note;
  }
}

}  // namespace
