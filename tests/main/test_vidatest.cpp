// The life-layer run, headless in the Galilee scene: every check holds, and what it changed in
// its data folder (the quiz counters, the phase's save) is back as it was, also after a run that
// was stopped half-way. Its pictures, its check table and its backup files on their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/io/files.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "main/automation/vida_runs.h"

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

bool quit(Harness& h, int frames = 20000) { return h.until([&] { return h.tree->quit_requested(); }, frames); }

// A player's history: some answers, some right, two categories.
QuizStats history() {
  QuizStats q;
  q.correct = 7;
  q.answered = 11;
  q.seen = {3, 14, 15};
  q.cats = {{"Evangelhos", 4}, {"Santos", 3}};
  return q;
}

// Writes the settings file of `dir` with these counters (through a Game, as the game writes it).
void write_settings(const fs::path& dir, const QuizStats& q) {
  Game g(Options{}, Game::Config{dir, {}});
  g.quiz_stats = q;
  ASSERT_TRUE(g.save_settings());
}

QuizStats settings_quiz(const fs::path& dir) {
  Game g(Options{}, Game::Config{dir, {}});
  g.load_settings();
  return g.quiz_stats;
}

// A real Galilee save, written by a game in progress.
std::string a_galilee_save(const fs::path& dir) {
  Harness h(dir, Options(std::vector<std::string>{"--fase=galileia"}));
  EXPECT_TRUE(h.until([&] { return h.title_ready(); }));
  h.game->new_game();
  h.game->playing = true;
  h.game->add_item("madeira", 5);
  EXPECT_TRUE(h.game->save_game());
  h.game->playing = false;
  return bytes_of(h.game->save_path());
}

// Where Galilee's save lies in `dir`.
fs::path galilee_save_path(const fs::path& dir) {
  Game g(Options{}, Game::Config{dir, {}});
  return g.save_path("galileia");
}

Options vidatest_opts(const std::string& folder = {}) {
  return Options(std::vector<std::string>{folder.empty() ? "--vidatest" : "--vidatest=" + folder, "--fase=galileia"});
}

void expect_all_held(const Harness& h) {
  const auto& lines = h.main()->_report.lines();
  ASSERT_FALSE(lines.empty());
  int checks = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.rfind("FALHA ", 0), std::string::npos) << l;
    EXPECT_EQ(l.rfind("SHOT", 0), std::string::npos) << l;  // no folder, no pictures
    if (l.rfind("  ok  ", 0) == 0) ++checks;
  }
  EXPECT_GE(checks, 8);
  EXPECT_EQ(lines.back().rfind("VIDATEST fase=galileia OK  moedas=", 0), 0u) << lines.back();
  EXPECT_EQ(h.main()->_report.errors(), 0);
  EXPECT_EQ(h.tree->exit_code(), 0);
}

// ---------------------------------------------------------------- the whole run

TEST(LifeRun, PassesAndPutsBackTheCountersAndTheSave) {
  struct Case {
    const char* name;
    bool had_save;
  };
  for (const Case c : {Case{"no save before", false}, Case{"a save before", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = lum_test::scratch_dir();
    std::string save;
    if (c.had_save) save = a_galilee_save(dir);
    write_settings(dir, history());
    const fs::path save_path = galilee_save_path(dir);
    {
      Harness h(dir, vidatest_opts());
      ASSERT_EQ(fs::exists(h.game->save_path()), c.had_save);
      ASSERT_EQ(h.game->save_path(), save_path);
      ASSERT_TRUE(quit(h));
      expect_all_held(h);
      // The run's own answers counted from zero.
      bool from_zero = false;
      for (const std::string& l : h.main()->_report.lines())
        from_zero = from_zero || l == "  ok  estatísticas do quiz (3 respondidas, 2 certas)";
      EXPECT_TRUE(from_zero);
      EXPECT_EQ(h.game->quiz_stats, history());
    }
    EXPECT_EQ(settings_quiz(dir), history());
    EXPECT_EQ(fs::exists(save_path), c.had_save);
    if (c.had_save) {
      EXPECT_EQ(bytes_of(save_path), save);
    }
    EXPECT_FALSE(fs::exists(vida_backup_path(dir)));
    EXPECT_FALSE(fs::exists(vida_backup_save_path(dir)));
  }
}

// A run killed half-way left its backup: the next run puts it back before it takes its own.
TEST(LifeRun, ABackupLeftByAnInterruptedRunIsPutBackFirst) {
  const fs::path dir = lum_test::scratch_dir();
  const std::string save = a_galilee_save(dir);
  const fs::path save_path = galilee_save_path(dir);
  VidaBackup left;
  left.phase = "galileia";
  left.quiz = history();
  left.save = save;
  ASSERT_TRUE(write_vida_backup(dir, left));
  // What the killed run had changed: its own counters and a save of its own.
  QuizStats theirs;
  theirs.correct = 1;
  theirs.answered = 2;
  write_settings(dir, theirs);
  ASSERT_TRUE(write_file_atomic(save_path, "{\"the\": \"run's own\"}"));
  {
    Harness h(dir, vidatest_opts());
    ASSERT_TRUE(quit(h));
    expect_all_held(h);
  }
  EXPECT_EQ(settings_quiz(dir), history());
  EXPECT_EQ(bytes_of(save_path), save);
  EXPECT_FALSE(fs::exists(vida_backup_path(dir)));
}

// A run stopped by the frame limit half-way: one failure line, and the counters and the save
// are back as they were, the backup gone.
TEST(LifeRun, ARunCutShortByTheFrameLimitPutsBackWhatItChanged) {
  const fs::path dir = lum_test::scratch_dir();
  const std::string save = a_galilee_save(dir);
  write_settings(dir, history());
  const fs::path save_path = galilee_save_path(dir);
  {
    Harness h(dir, vidatest_opts());
    // Well into the run: the backup is taken and the round has changed the counters.
    ASSERT_TRUE(h.until([&] { return fs::exists(vida_backup_path(dir)) && !(h.game->quiz_stats == history()); }, 20000));
    ASSERT_FALSE(h.tree->quit_requested());
    EXPECT_EQ(h.main()->_cut_short(1234), 1);
    const std::string last = h.main()->_report.lines().back();
    EXPECT_EQ(last.rfind("FALHOU: --frames=1234 encerrou a execução vidatest antes do fim", 0), 0u) << last;
    EXPECT_EQ(h.game->quiz_stats, history());
  }
  EXPECT_EQ(settings_quiz(dir), history());
  EXPECT_EQ(bytes_of(save_path), save);
  EXPECT_FALSE(fs::exists(vida_backup_path(dir)));
  EXPECT_FALSE(fs::exists(vida_backup_save_path(dir)));
}

// A backup that cannot be read is never written over: the run changes nothing and fails.
TEST(LifeRun, AnUnreadableBackupStopsTheRunBeforeAnythingChanges) {
  const fs::path dir = lum_test::scratch_dir();
  write_settings(dir, history());
  ASSERT_TRUE(write_file_atomic(vida_backup_path(dir), "{ not json"));
  const std::string settings = bytes_of(dir / Game::SETTINGS_FILE);
  {
    Harness h(dir, vidatest_opts());
    ASSERT_TRUE(quit(h));
    EXPECT_EQ(h.tree->exit_code(), 1);
    EXPECT_EQ(h.main()->_report.errors(), 1);
  }
  EXPECT_EQ(bytes_of(dir / Game::SETTINGS_FILE), settings);
  EXPECT_EQ(bytes_of(vida_backup_path(dir)), "{ not json");
  EXPECT_FALSE(fs::exists(galilee_save_path(dir)));
}

// A picture folder that cannot be made: every picture is a step's error, the checks still run,
// and the exit status is 1.
TEST(LifeRun, APictureFolderThatCannotBeMadeFailsTheRun) {
  const fs::path dir = lum_test::scratch_dir();
  ASSERT_TRUE(write_file_atomic(dir / "arquivo", "x"));
  {
    Harness h(dir, vidatest_opts((dir / "arquivo" / "fotos").string()));
    ASSERT_TRUE(quit(h));
    const auto& lines = h.main()->_report.lines();
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("SHOT", 0), std::string::npos) << l;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("VIDATEST fase=galileia ", 0), 0u);
    EXPECT_GE(h.main()->_report.errors(), 4);
    EXPECT_EQ(h.tree->exit_code(), 1);
  }
  EXPECT_FALSE(fs::exists(vida_backup_path(dir)));  // put back all the same
}

// ---------------------------------------------------------------- pictures

struct Done {
  bool done = false;
};
Task<void> shot_body(std::shared_ptr<Done> d, Main* m, std::string file) {
  co_await vida_shot(*m, std::move(file));
  d->done = true;
}
// Frames the picture step took.
int take_shot(Harness& h, const std::string& file) {
  auto d = std::make_shared<Done>();
  const std::uint64_t f0 = h.tree->frame_count();
  h.main()->start(shot_body(d, h.main(), file));
  EXPECT_TRUE(h.until([&] { return d->done; }, 200));
  return int(h.tree->frame_count() - f0);
}

TEST(LifeRunShot, OnlyWithAFolderAndAnUnmadeFolderIsAnError) {
  const fs::path dir = lum_test::scratch_dir();
  // A folder below a plain file cannot be made.
  ASSERT_TRUE(write_file_atomic(dir / "arquivo", "x"));
  struct Case {
    const char* name;
    std::string folder;
    int frames;  // waited
    int errors;
    bool made;
  };
  const Case cases[] = {
      {"no folder", "", 0, 0, false},
      {"a folder that cannot be made", (dir / "arquivo" / "fotos").string(), 0, 1, false},
      // Headless: the folder is made and the wait taken, but there is no frame to save.
      {"a folder, no renderer", (dir / "a" / "b").string(), 20, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options only: a scene that is built and stays at the title.
    Harness h(dir / "home", Options(std::vector<std::string>{"--fase=galileia"}));
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    h.main()->_args = c.folder.empty() ? Options(std::vector<std::string>{"--vidatest"})
                                       : Options(std::vector<std::string>{"--vidatest=" + c.folder});
    EXPECT_NEAR(take_shot(h, "01_mercado"), c.frames, 1);
    EXPECT_TRUE(h.main()->_report.lines().empty());  // never a SHOT line without the picture
    EXPECT_EQ(h.main()->_report.errors(), c.errors);
    if (!c.folder.empty()) {
      EXPECT_EQ(fs::is_directory(c.folder), c.made);
    }
  }
}

// ---------------------------------------------------------------- table, summary, backup files

TEST(LifeRunChecks, InsertionOrderLinesAndSummary) {
  VidaChecks c;
  c.set("moedas iniciais = 10", true);
  c.set("vender trigo", false);
  c.set("banco com 297 perguntas", true);
  c.set("vender trigo", true);  // keeps its place
  c.set("codornas no campo", false);
  EXPECT_EQ(c.failures(), 1);
  const std::vector<std::string> want = {"  ok  moedas iniciais = 10", "  ok  vender trigo",
                                         "  ok  banco com 297 perguntas", "FALHA codornas no campo"};
  EXPECT_EQ(c.lines(), want);

  OrderedMap<int64_t> bag;
  EXPECT_EQ(vida_summary("eden", 0, 18, bag), "VIDATEST fase=eden OK  moedas=18 itens={}");
  bag.set("enxada", 1);
  bag.set("trigo", 3);
  EXPECT_EQ(vida_summary("galileia", 2, 212, bag),
            "VIDATEST fase=galileia 2 FALHA(S)  moedas=212 itens={enxada: 1, trigo: 3}");
}

TEST(LifeRunBackup, RoundTripKeepsTheSaveByteForByte) {
  const fs::path dir = lum_test::scratch_dir();
  EXPECT_FALSE(read_vida_backup(dir).has_value());
  struct Case {
    const char* name;
    std::optional<std::string> save;
  };
  const Case cases[] = {
      {"no save", std::nullopt},
      {"an empty save", std::string()},
      {"bytes that are not text", std::string("\xff\xfe{\0\x80", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VidaBackup b;
    b.phase = "eden";
    b.quiz = history();
    b.save = c.save;
    ASSERT_TRUE(write_vida_backup(dir, b));
    const std::optional<VidaBackup> r = read_vida_backup(dir);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->phase, "eden");
    EXPECT_EQ(r->quiz, history());
    EXPECT_EQ(r->save, c.save);
  }
  // A record whose save copy is gone cannot be trusted.
  VidaBackup b;
  b.phase = "eden";
  b.save = "x";
  ASSERT_TRUE(write_vida_backup(dir, b));
  fs::remove(vida_backup_save_path(dir));
  EXPECT_FALSE(read_vida_backup(dir).has_value());
}

}  // namespace
