/*
 * Checks how the settings file is written, read back, mended and kept aside when damaged, and how
 * the settings then act on quality, input and the mouse. The usual path is to write
 * configuracoes.cfg into the fixture's directory, call make_game(), which reads it while the game
 * is created, and then look at the fields of game. A value set by hand must be saved before
 * make_game(), or it is lost with the old game. Notices are compared through log.take(), which
 * hands over what was logged since the last take, so the order of the calls matters. The platform
 * is shared state set on Game itself and must be chosen before the call that depends on it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/input.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/render/render_server.h"
#include "game/services.h"
#include "game_fixture.h"

namespace {

using namespace lum;
using lum_test::GameTest;
using Lines = std::vector<std::string>;

// Adds nothing to GameTest; TEST_F takes the suite name from a class, so this one makes the tests
// report as SettingsTest.
class SettingsTest : public GameTest {};

// Binary mode keeps the bytes exactly as given, which the later comparisons with the damaged
// copies need. The stream is a temporary, so the file is flushed and closed before the function
// returns and make_game() can read it at once.
void write_text(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

TEST_F(SettingsTest, RoundTripOfEveryKey) {
  game->click_to_move = false;
  game->always_run = true;
  game->mouse_sens = 0.0041;
  game->touch_sens = 0.0099;
  game->touch_scale = 1.25;
  game->quality = "baixa";
  game->last_phase = "moises";
  game->phases_done = {"eden", "noe"};
  // The accented theme names also check that UTF-8 text passes through the file unchanged.
  game->quiz_stats = QuizStats{14, 20, {3, 17, 40}, {{"Gênesis", 4}, {"Êxodo", 1}}};
  ASSERT_TRUE(game->save_settings());

  // The file holds every section and key in order.
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(dir / "configuracoes.cfg"));
  // Comparing whole vectors checks the order too: a missing, extra or moved section fails here.
  EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"controles", "grafico", "progresso", "quiz"}));
  EXPECT_EQ(cfg.keys("controles"), (std::vector<std::string>{"andar_com_clique", "correr_sempre", "sensibilidade_mouse",
                                                             "sensibilidade_toque", "tamanho_botoes"}));
  EXPECT_EQ(cfg.keys("quiz"), (std::vector<std::string>{"acertos", "respondidas", "acertadas", "por_tema"}));

  make_game();  // a restart reads them back
  EXPECT_FALSE(game->click_to_move);
  EXPECT_TRUE(game->always_run);
  EXPECT_DOUBLE_EQ(game->mouse_sens, 0.0041);
  EXPECT_DOUBLE_EQ(game->touch_sens, 0.0099);
  EXPECT_DOUBLE_EQ(game->touch_scale, 1.25);
  EXPECT_EQ(game->quality, "baixa");
  EXPECT_EQ(game->last_phase, "moises");
  EXPECT_EQ(game->phase, "moises");  // the last phase is selected at creation
  EXPECT_EQ(game->hero, "moises");
  EXPECT_EQ(game->phases_done, (std::vector<std::string>{"eden", "noe"}));
  EXPECT_EQ(game->quiz_stats, (QuizStats{14, 20, {3, 17, 40}, {{"Gênesis", 4}, {"Êxodo", 1}}}));
  // A saved fixed level counts as a decision, so no frame-rate probe is pending; with "auto" it
  // would be, as the next test shows.
  EXPECT_TRUE(game->probe_decided());
}

// Uses the fixture's game just as it was created, with no settings file written by the test.
TEST_F(SettingsTest, MissingFileGivesDefaults) {
  EXPECT_TRUE(game->click_to_move);
  EXPECT_FALSE(game->always_run);
  EXPECT_DOUBLE_EQ(game->mouse_sens, 0.0028);
  EXPECT_DOUBLE_EQ(game->touch_sens, 0.0055);
  EXPECT_DOUBLE_EQ(game->touch_scale, 1.0);
  EXPECT_EQ(game->quality, "auto");
  EXPECT_FALSE(game->probe_decided());
  EXPECT_EQ(game->phase, "eden");
  EXPECT_EQ(game->hero, "adao");
  EXPECT_EQ(game->quiz_stats, QuizStats{});
}

// Text values that are unknown or of the wrong kind fall back to their default, while numbers out
// of range move to the nearest end: a button size of 9.5 becomes 1.4 and 0.1 becomes 0.8.
TEST_F(SettingsTest, BadValuesAreMended) {
  struct Case {
    const char* file;
    std::string quality;
    double scale;
    std::string phase;
  };
  // The row with "davi" and "media" is sound and must come through untouched; without it, a loader
  // that always returned defaults could pass most rows. The last row is no settings text at all
  // and must still give a working game.
  const Case cases[] = {
      {"[grafico]\nqualidade=\"ultra\"\n", "auto", 1.0, "eden"},
      {"[grafico]\nqualidade=3\n", "auto", 1.0, "eden"},
      {"[controles]\ntamanho_botoes=9.5\n", "auto", 1.4, "eden"},
      {"[controles]\ntamanho_botoes=0.1\n", "auto", 0.8, "eden"},
      {"[progresso]\nultima_fase=\"atlantida\"\n", "auto", 1.0, "eden"},
      {"[progresso]\nultima_fase=\"davi\"\n[grafico]\nqualidade=\"media\"\n", "media", 1.0, "davi"},
      {"\x01\x02 not a settings file {{{", "auto", 1.0, "eden"},
  };
  for (const Case& c : cases) {
    write_text(dir / "configuracoes.cfg", c.file);
    // The file is read during creation, so it has to be written before this call.
    make_game();
    EXPECT_EQ(game->quality, c.quality) << c.file;
    EXPECT_DOUBLE_EQ(game->touch_scale, c.scale) << c.file;
    EXPECT_EQ(game->phase, c.phase) << c.file;
  }
}

// The sensitivities stay within the ranges of their sliders.
TEST_F(SettingsTest, SensitivitiesHeldToTheirSliders) {
  struct Case {
    const char* file;
    double mouse;
    double touch;
  };
  // The rows take a value inside the range, above it, below it and exactly on an end. The mouse
  // range is 0.0008 to 0.006 and the touch range 0.002 to 0.012, so 5.0 becomes 0.006 and -1.0
  // becomes 0.0008. The whole number 2 is read as a number too and is then cut to 0.012.
  const Case cases[] = {
      {"[controles]\nsensibilidade_mouse=0.0041\nsensibilidade_toque=0.0099\n", 0.0041, 0.0099},
      {"[controles]\nsensibilidade_mouse=5.0\nsensibilidade_toque=2\n", 0.006, 0.012},
      {"[controles]\nsensibilidade_mouse=-1.0\nsensibilidade_toque=0.0\n", 0.0008, 0.002},
      {"[controles]\nsensibilidade_mouse=0.0008\nsensibilidade_toque=0.012\n", 0.0008, 0.012},
  };
  for (const Case& c : cases) {
    write_text(dir / "configuracoes.cfg", c.file);
    make_game();
    EXPECT_DOUBLE_EQ(game->mouse_sens, c.mouse) << c.file;
    EXPECT_DOUBLE_EQ(game->touch_sens, c.touch) << c.file;
  }
}

// A settings file read only in part: the damaged line reads as its default, the rest loads,
// and the file is kept as a numbered damaged copy (never over an earlier one) before the
// next write replaces it.
TEST_F(SettingsTest, DamagedLinesAreKeptAsNumberedCopies) {
  struct Case {
    const char* name;
    std::string file;
    int64_t correct;  // quiz.acertos as loaded
  };
  // This sound part stands before the damage in each row. Its phase differs from the default
  // "eden", so reading "davi" proves that the damage did not cost the lines above it.
  const std::string good = "[progresso]\nultima_fase=\"davi\"\n";
  // A counter that cannot be read gives 0, even where it starts with digits: "5abc" is not taken
  // as 5, and neither is 5 in quotes. Under the broken header, acertos=5 does not reach the quiz
  // either. A number that is merely too large is held at MAX_COUNT instead of being dropped.
  const Case cases[] = {
      {"broken header", good + "[quiz\nacertos=5\n", 0},
      {"letters after a number", good + "[quiz]\nacertos=5abc\nrespondidas=7\n", 0},
      {"a line that is no key", good + "[quiz]\nacertos 5\nrespondidas=7\n", 0},
      {"a counter past its limit", good + "[quiz]\nacertos=9223372036854775807\n", QuizStats::MAX_COUNT},
      {"a negative counter", good + "[quiz]\nacertos=-4\n", 0},
      {"a value of another kind", good + "[quiz]\nacertos=\"5\"\n", 0},
  };
  const auto path = dir / "configuracoes.cfg";
  // Runs on across the rows because the directory is not emptied between them, so each row must
  // produce the next free number.
  int copies = 0;
  for (const Case& c : cases) {
    write_text(path, c.file);
    // The message is printed while the game loads the file, so the capture has to surround
    // make_game(). Each capture must be ended before the next begins, as googletest allows one
    // stderr capture at a time.
    testing::internal::CaptureStderr();
    make_game();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kept aside"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(game->phase, "davi") << c.name;
    EXPECT_EQ(game->quiz_stats.correct, c.correct) << c.name;
    testing::internal::CaptureStderr();
    // The first write after a damaged load is what makes the copy. Until then the damaged file
    // still lies in its own place.
    game->set_always_run(true);
    testing::internal::GetCapturedStderr();
    ++copies;
    // The first copy has no number and later ones count from 2: .danificado, then .danificado.2,
    // up to .danificado.6 in the last row.
    const std::string copy = "configuracoes.cfg.danificado" + (copies > 1 ? "." + std::to_string(copies) : "");
    // The notice about the copy comes before the toast of the setting itself, since the copy is
    // made while the setting is being saved.
    EXPECT_EQ(log.take(), (Lines{"toast info As configurações estavam danificadas. Uma cópia foi guardada como " +
                                     copy + ".",
                                 "toast info Correr sempre: ligado"}))
        << c.name;
    // The copy must hold the damaged text byte for byte, not the mended settings that were just
    // written.
    EXPECT_EQ(read_file(dir / copy), c.file) << c.name;
    // The file written is sound: the next write simply replaces it.
    game->set_always_run(false);
    // A single toast proves that no second copy was announced for the same damage.
    EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: desligado"})) << c.name;
    // A restart on the rewritten file must find nothing damaged, so the next change again gives
    // only its own toast.
    make_game();
    game->set_always_run(true);
    EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: ligado"})) << c.name;
  }
  // A sound file with keys it does not know is no damaged file.
  write_text(path, good + "[outra]\nchave=1\n");
  // One capture covers both the load and the write, and neither may print anything for an unknown
  // section.
  testing::internal::CaptureStderr();
  make_game();
  game->set_always_run(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: desligado"}));
}

// The quiz's counters stop at their limit, whatever the file held.
TEST_F(SettingsTest, QuizCountersNeverOverflow) {
  const std::string max = std::to_string(QuizStats::MAX_COUNT);
  // All three counters start exactly at the limit, so any further count would pass it.
  write_text(dir / "configuracoes.cfg",
             "[quiz]\nacertos=" + max + "\nrespondidas=" + max + "\npor_tema={\"Gênesis\": " + max + "}\n");
  make_game();
  // A right and a wrong answer are both recorded at the limit. Afterwards every counter must still
  // read MAX_COUNT, neither wrapped round nor reset.
  game->record_answer(3, "Gênesis", true);
  game->record_answer(4, "Gênesis", false);
  EXPECT_EQ(game->quiz_stats.correct, QuizStats::MAX_COUNT);
  EXPECT_EQ(game->quiz_stats.answered, QuizStats::MAX_COUNT);
  EXPECT_EQ(game->quiz_stats.cats.at("Gênesis"), QuizStats::MAX_COUNT);
  // The level must still be worked out from counters this large; with correct and answered equal
  // it comes to 3.
  EXPECT_EQ(game->quiz_level(), 3);
}

// A settings file that could not be read is kept beside it before it is replaced.
TEST_F(SettingsTest, UnreadableFileIsKeptAside) {
  // These two bytes are the little-endian UTF-16 byte order mark. The loop then follows each ASCII
  // character with a zero byte; the braces matter, as they build a string of exactly those two
  // characters.
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("[progresso]\r\nultima_fase=\"davi\"\r\n")) utf16 += std::string{ch, '\0'};
  // The second text starts with a sound section, but kMaxFile bytes of filler push it past the
  // limit. The file is then refused whole, not read up to the limit.
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-16", utf16},
      {"garbage past the size limit", "[progresso]\nultima_fase=\"davi\"\n" + std::string(ConfigFile::kMaxFile, '\x01')},
  };
  const auto path = dir / "configuracoes.cfg";
  auto aside = path;
  // Appending with += adds to the file name itself, whereas / would make a new path component
  // below it.
  aside += ".danificado";
  for (const auto& [name, text] : cases) {
    // Clears the copy of the previous row; otherwise the second row would get the name ending in
    // .2 and the expected toast would not match.
    std::filesystem::remove(aside);
    write_text(path, text);
    make_game();
    // Both texts name "davi", so "eden" shows that nothing was taken from the unreadable file.
    EXPECT_EQ(game->phase, "eden") << name;
    testing::internal::CaptureStderr();
    game->set_always_run(true);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.take(), (Lines{"toast info As configurações estavam danificadas. Uma cópia foi guardada como "
                                 "configuracoes.cfg.danificado.",
                                 "toast info Correr sempre: ligado"}))
        << name;
    // The copy must be complete, with the zero bytes of the first text and the oversized tail of
    // the second.
    EXPECT_EQ(read_file(aside, text.size()), text) << name;
    EXPECT_EQ(ConfigFile::inspect(path), ConfigFile::FileState::ok) << name;
    // The new file is sound: the next write simply replaces it.
    game->set_always_run(false);
    EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: desligado"})) << name;
  }
}

// set_always_run() saves by itself: the game made straight afterwards already reads the new value,
// with no call to save_settings().
TEST_F(SettingsTest, AlwaysRunWritesAndToasts) {
  game->set_always_run(true);
  EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: ligado"}));
  make_game();
  EXPECT_TRUE(game->always_run);
  game->set_always_run(false);
  EXPECT_EQ(log.take(), (Lines{"toast info Correr sempre: desligado"}));
}

// Stands in for a scene node that reacts to quality changes. It needs both bases, Node to live in
// the tree and its groups, and QualityListener to be told the level.
struct QualityNode : Node, QualityListener {
  std::vector<std::string> told;
  void apply_quality(const std::string& level) override { told.push_back(level); }
};

TEST_F(SettingsTest, QualityLevels) {
  struct Case {
    const char* platform;
    const char* level;
    double scale;
    int cap;
  };
  // The same level means different things by platform: "baixa" renders at 0.75 on linux but at 0.7
  // with a cap of 30 on android, and "media" is 1.0 on linux but 0.85 with a cap of 60 on ios.
  const Case cases[] = {
      {"linux", "baixa", 0.75, 0}, {"linux", "media", 1.0, 0},  {"linux", "alta", 1.0, 0},
      {"android", "baixa", 0.7, 30}, {"ios", "media", 0.85, 60}, {"web_android", "alta", 1.0, 0},
  };
  RenderSettings& r = render_server().settings;
  auto* q = tree->root()->add<QualityNode>();
  // Must happen before the first apply_quality(), since told.back() below needs at least one
  // entry.
  q->add_to_group("quality");
  for (const Case& c : cases) {
    // The game is not made again here, so apply_quality() has to look up the platform at each
    // call.
    Game::set_platform(c.platform);
    game->apply_quality(c.level);
    EXPECT_EQ(game->quality_level, c.level);
    EXPECT_FLOAT_EQ(r.render_scale, float(c.scale)) << c.platform << " " << c.level;
    EXPECT_EQ(r.max_fps, c.cap) << c.platform << " " << c.level;
    EXPECT_EQ(q->told.back(), c.level);
  }
  // An unknown level name ends at "alta", which is also the level the last row left behind.
  game->apply_quality("ultra");
  EXPECT_EQ(game->quality_level, "alta");
}

TEST_F(SettingsTest, FirstStartAppliesTheDefaultLevel) {
  // With nothing saved the setting is "auto", so the level comes from the platform: "alta" here
  // and "media" on android.
  game->apply_saved_quality();
  EXPECT_EQ(game->quality_level, "alta");
  Game::set_platform("android");
  // Emptied so that the next check cannot pass on the level left by the call above.
  game->quality_level.clear();
  game->apply_saved_quality();
  EXPECT_EQ(game->quality_level, "media");
  EXPECT_FLOAT_EQ(render_server().settings.render_scale, 0.85f);
  EXPECT_EQ(render_server().settings.max_fps, 60);
  // Baixa, then Automática: the default level again, probing again.
  game->set_quality("baixa");
  EXPECT_EQ(game->quality_level, "baixa");
  // Picking a level by hand settles the matter and stops the probe; going back to "auto" below
  // opens it again.
  EXPECT_TRUE(game->probe_decided());
  game->set_quality("auto");
  EXPECT_EQ(game->quality_level, "media");
  EXPECT_FALSE(game->probe_decided());
  // An unknown name does not become the setting, which still reads "auto" as chosen just before.
  game->set_quality("ultra");
  EXPECT_EQ(game->quality, "auto");
}

TEST_F(SettingsTest, FrameRateProbe) {
  struct Case {
    double fps;
    bool menus;
    const char* level;
    int toasts;
  };
  // Android starts at "media". At 20 frames a second the probe lowers it to "baixa" with one
  // toast; at 30 it keeps the level silently, yet has still decided.
  const Case cases[] = {
      {20, false, "baixa", 1},
      {30, false, "media", 0},
      {20, true, "media", 0},  // a minute in menus and dialogues is not counted
  };
  for (const Case& c : cases) {
    Game::set_platform("android");
    make_game();
    game->apply_saved_quality();
    game->playing = true;
    const double dt = 1.0 / c.fps;
    int toasts = 0;
    // Connected after the saved quality was applied, so only notices sent during the steps below
    // are counted.
    game->notify.connect([&](std::string, std::string) { ++toasts; });
    // Simulates 60 seconds whatever the rate: 1200 steps of 0.05 s at 20 frames a second, 1800 at
    // 30.
    for (int i = 0; i < int(60 * c.fps); ++i) {
      // Menu and dialogue take turns so that exactly one of them is open in every step, and no
      // step counts as play.
      if (c.menus) {
        game->menu_open = (i % 2) == 0;
        game->in_dialogue = !game->menu_open;
      }
      tree->step(dt);
    }
    EXPECT_EQ(game->quality_level, c.level) << c.fps;
    EXPECT_EQ(toasts, c.toasts) << c.fps;
    EXPECT_EQ(game->probe_decided(), !c.menus) << c.fps;
  }
}

// Waits 60 simulated seconds (1200 x 0.05) out of play and another 60 paused. Had either been
// counted, the slow 20 frames a second would already have settled the probe.
TEST_F(SettingsTest, ProbeWaitsWhilePausedOrNotPlaying) {
  Game::set_platform("android");
  make_game();
  game->apply_saved_quality();
  for (int i = 0; i < 1200; ++i) tree->step(0.05);  // not playing
  EXPECT_FALSE(game->probe_decided());
  game->playing = true;
  tree->set_paused(true);
  for (int i = 0; i < 1200; ++i) tree->step(0.05);
  EXPECT_FALSE(game->probe_decided());
  tree->set_paused(false);
  // Only 20 seconds of real play follow, and they must be enough for the probe to finish and lower
  // the level.
  for (int i = 0; i < 400; ++i) tree->step(0.05);
  EXPECT_TRUE(game->probe_decided());
  EXPECT_EQ(game->quality_level, "baixa");
}

// The bindings that the controls popup and the touch controls rely on.
TEST_F(SettingsTest, InputActionsOnTheActionMap) {
  // The Input has to exist before make_game(), which adds the game's actions to its map.
  Input input;
  input.actions().add_action("jump", 0.5f);  // already there: keeps its own (none)
  make_game();
  ActionMap& map = input.actions();
  // The order counts: "jump" comes first because it was added by hand, and the rest follow as the
  // game adds them.
  const std::vector<std::string> names = {
      "jump",         "move_forward", "move_back", "move_left", "move_right", "cam_left",
      "cam_right",    "cam_up",       "cam_down",  "sprint",    "toggle_run", "interact",
      "pray",         "journal",      "map",       "pause",     "choice_1",   "choice_2",
      "choice_3",     "choice_4",     "bag",       "build",     "rotate_build"};
  EXPECT_EQ(map.actions(), names);
  EXPECT_TRUE(map.bindings("jump").empty());
  EXPECT_FLOAT_EQ(map.dead_zone("jump"), 0.5f);
  // Starts at 1 to leave out "jump", which keeps the dead zone of 0.5 it was given above.
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_FLOAT_EQ(map.dead_zone(names[i]), 0.25f) << names[i];

  using K = InputBinding::Kind;
  auto key = [](SDL_Scancode sc) { return InputBinding{K::Key, int(sc), 1}; };
  auto pad = [](SDL_GameControllerButton b) { return InputBinding{K::PadButton, int(b), 1}; };
  // The sign picks the half of the axis that triggers the action. SDL stick axes grow to the right
  // and downward, so pushing the stick up, to move forward, is -1.
  auto axis = [](SDL_GameControllerAxis a, int sign) { return InputBinding{K::PadAxis, int(a), sign}; };
  struct Case {
    const char* action;
    std::vector<InputBinding> want;
  };
  const Case cases[] = {
      {"move_forward", {key(SDL_SCANCODE_W), key(SDL_SCANCODE_UP), axis(SDL_CONTROLLER_AXIS_LEFTY, -1)}},
      {"move_back", {key(SDL_SCANCODE_S), key(SDL_SCANCODE_DOWN), axis(SDL_CONTROLLER_AXIS_LEFTY, 1)}},
      {"move_left", {key(SDL_SCANCODE_A), key(SDL_SCANCODE_LEFT), axis(SDL_CONTROLLER_AXIS_LEFTX, -1)}},
      {"move_right", {key(SDL_SCANCODE_D), key(SDL_SCANCODE_RIGHT), axis(SDL_CONTROLLER_AXIS_LEFTX, 1)}},
      {"cam_left", {axis(SDL_CONTROLLER_AXIS_RIGHTX, -1)}},
      {"cam_right", {axis(SDL_CONTROLLER_AXIS_RIGHTX, 1)}},
      {"cam_up", {axis(SDL_CONTROLLER_AXIS_RIGHTY, -1)}},
      {"cam_down", {axis(SDL_CONTROLLER_AXIS_RIGHTY, 1)}},
      {"sprint", {key(SDL_SCANCODE_LSHIFT), key(SDL_SCANCODE_RSHIFT), pad(SDL_CONTROLLER_BUTTON_LEFTSTICK),
                  pad(SDL_CONTROLLER_BUTTON_B)}},
      {"toggle_run", {key(SDL_SCANCODE_R), pad(SDL_CONTROLLER_BUTTON_RIGHTSTICK)}},
      {"interact", {key(SDL_SCANCODE_E), key(SDL_SCANCODE_RETURN), pad(SDL_CONTROLLER_BUTTON_X)}},
      {"pray", {key(SDL_SCANCODE_F), pad(SDL_CONTROLLER_BUTTON_Y)}},
      {"journal", {key(SDL_SCANCODE_J), key(SDL_SCANCODE_TAB), pad(SDL_CONTROLLER_BUTTON_BACK)}},
      {"map", {key(SDL_SCANCODE_M), pad(SDL_CONTROLLER_BUTTON_DPAD_UP)}},
      {"pause", {key(SDL_SCANCODE_ESCAPE), pad(SDL_CONTROLLER_BUTTON_START)}},
      {"choice_1", {key(SDL_SCANCODE_1)}},
      {"choice_2", {key(SDL_SCANCODE_2)}},
      {"choice_3", {key(SDL_SCANCODE_3)}},
      {"choice_4", {key(SDL_SCANCODE_4)}},
      {"bag", {key(SDL_SCANCODE_I), pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT)}},
      {"build", {key(SDL_SCANCODE_C), pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}},
      {"rotate_build", {key(SDL_SCANCODE_Q), pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}},
  };
  // Compares whole lists, so a binding that is missing, extra or out of order fails.
  for (const Case& c : cases) EXPECT_EQ(map.bindings(c.action), c.want) << c.action;

  // The stick presses an action past the dead zone of 0.25 only.
  auto stick = [&](float v) {
    InputEvent ev;
    ev.type = InputType::PadAxis;
    ev.device = 0;
    ev.axis = SDL_CONTROLLER_AXIS_LEFTY;
    ev.axis_value = v;
    input.dispatch(ev);
  };
  stick(-0.2f);
  EXPECT_FALSE(map.is_pressed("move_forward"));
  stick(-0.3f);
  EXPECT_TRUE(map.is_pressed("move_forward"));
  // Both actions read the same axis, so the sign alone must keep them apart.
  EXPECT_FALSE(map.is_pressed("move_back"));
  // Return is the second binding of "interact", so this also shows that bindings after the first
  // take effect.
  input.dispatch(InputEvent::key(SDL_SCANCODE_RETURN, true));
  EXPECT_TRUE(map.is_pressed("interact"));
}

// Touch mode comes from the --touch option or from the platform alone, as with ios. The mouse is
// captured only when both touch mode and click-to-move are off.
TEST_F(SettingsTest, TouchModeAndMouseCapture) {
  EXPECT_FALSE(game->touch_mode);
  make_game(Options(std::vector<std::string>{"--touch"}));
  EXPECT_TRUE(game->touch_mode);
  Game::set_platform("ios");
  make_game();
  EXPECT_TRUE(game->touch_mode);
  // Returns to a desktop platform, as the ios game would be in touch mode and hide the effect of
  // click-to-move.
  Game::set_platform("linux");
  make_game();
  Input input;
  // Starts from a mode that none of the checks expect, so Visible below must come from
  // capture_mouse().
  input.set_mouse_mode(MouseMode::Hidden);
  game->capture_mouse();
  EXPECT_EQ(input.mouse_mode(), MouseMode::Visible);  // click-to-move keeps the cursor visible
  game->click_to_move = false;
  game->capture_mouse();
  EXPECT_EQ(input.mouse_mode(), MouseMode::Captured);
  game->touch_mode = true;
  game->capture_mouse();
  EXPECT_EQ(input.mouse_mode(), MouseMode::Visible);
}

}  // namespace
