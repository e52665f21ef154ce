// The automation runs and their step routines, headless: the report's texts and exit status,
// the stopwatch, the dialogue's pick, the run's own data folder, and the smoke, perf and click
// runs played in a small scene of their own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "data/content.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "main/automation/report.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;

// ---------------------------------------------------------------- pieces without a scene

TEST(RunReport, ExitStatusTable) {
  // One report to play through: the lines printed, the prefixes promised beforehand, the number of
  // errors logged, and the exit status wanted.
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    int errors;
    int code;
  };
  // The status becomes 1 for a line that tells of a failure, for a promised prefix that no line
  // starts with, or for a logged error. In the second row SMOKE_FALHOU does satisfy the prefix
  // SMOKE_, yet the status is 1 because of the word itself. An empty report that promised nothing
  // gives 0.
  const std::vector<Case> cases = {
      {{"SMOKE_OK quests=[] player=(0.00, 0.00, 0.00)"}, {"SMOKE_"}, 0, 0},
      {{"SMOKE_FALHOU quests=[] player=(0.00, 0.00, 0.00)"}, {"SMOKE_"}, 0, 1},
      {{"PLAYTEST a esperado 1 -> OK", "PLAYTEST b esperado 2 -> FALHOU (estágio -1, estado -)"}, {}, 0, 1},
      {{"  ok  primeiro", "FALHA segundo"}, {}, 0, 1},
      {{"PERF nós=10 malhas=2 luzes=0"}, {"PERF nós=", "PERF_FIM"}, 0, 1},  // a line never printed
      {{"PERF nós=10 malhas=2 luzes=0", "PERF_FIM pior=3"}, {"PERF nós=", "PERF_FIM"}, 0, 0},
      {{"CLICKTEST pulo: vel.y=1.00 no_chão=false anim=Jump -> OK"}, {}, 1, 1},  // a step's error
      {{}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out, err;
    // Lines and errors go to separate sinks, so the test can check that each arrives in its own
    // and that lines pass through unchanged.
    RunReport r([&](const std::string& s) { out.push_back(s); }, [&](const std::string& s) { err.push_back(s); });
    for (const auto& t : c.expected) r.expect(t);
    for (const auto& l : c.lines) r.line(l);
    for (int i = 0; i < c.errors; ++i) r.error("PLAYTEST: não dá para usar x (cond always)");
    EXPECT_EQ(r.exit_code(), c.code) << (c.lines.empty() ? "" : c.lines.back());
    EXPECT_EQ(out, c.lines);
    EXPECT_EQ(int(err.size()), c.errors);
  }
}

TEST(RunReport, ExpectLine) {
  struct Case {
    int wanted;
    bool done;
    int stage;
    std::string state;
    std::string line;
  };
  // A wanted stage of -1 means the quest must be done, and the text then says concluída in place
  // of a number. The last row shows that a done quest doesn't satisfy a numbered stage: 2 is
  // wanted, the quest is done at stage 3, and the result is FALHOU.
  const std::vector<Case> cases = {
      {2, false, -1, "-", "PLAYTEST q esperado 2 -> FALHOU (estágio -1, estado -)"},
      {-1, false, -1, "-", "PLAYTEST q esperado concluída -> FALHOU (estágio -1, estado -)"},
      {-1, true, 3, "done", "PLAYTEST q esperado concluída -> OK"},
      {1, false, 1, "active", "PLAYTEST q esperado 1 -> OK"},
      {0, false, 1, "active", "PLAYTEST q esperado 0 -> FALHOU (estágio 1, estado active)"},
      {2, true, 3, "done", "PLAYTEST q esperado 2 -> FALHOU (estágio 3, estado done)"},
  };
  for (const Case& c : cases) EXPECT_EQ(expect_line("q", c.wanted, c.done, c.stage, c.state), c.line);
}

TEST(RunReport, QuestTableAndPositionTexts) {
  Game game({}, Game::Config{lum_test::scratch_dir(), {}});
  EXPECT_EQ(quest_table_text(game), "[]");
  game.quests.set("nazare", QuestState{1, {{"talk:maria", 1}}, false});
  game.quests.set("abrigo", QuestState{4, {}, true});
  // The table keeps the order in which the quests were set, so nazare comes before abrigo, and
  // task counts are left out of the text.
  EXPECT_EQ(quest_table_text(game), "[nazare 1 active, abrigo 4 done]");
  // Coordinates are rounded to two decimals, not cut: 30.126 becomes 30.13.
  EXPECT_EQ(position_text(vec3(1.0f, -2.5f, 30.126f)), "(1.00, -2.50, 30.13)");
}

DialogueChoice choice(std::optional<bool> ok) {
  DialogueChoice c;
  c.t = "x";
  c.ok = ok;
  return c;
}

TEST(ShotFilter, TagsWithOrWithoutLeadingZeros) {
  const std::vector<std::string> tour = {"01", "02", "03", "07", "08", "09", "10", "11"};
  struct Case {
    const char* only;
    std::vector<std::string> taken;
  };
  // Tags match by number, so 3 takes 03 and 010 takes 10. Blanks and empty items between commas
  // are ignored, and an item with no match in the tour is dropped without harming the others: 5,07
  // gives only 07. An empty filter takes the whole tour, while a filter that matches nothing takes
  // none.
  const std::vector<Case> cases = {
      {"", tour},
      {"10", {"10"}},
      {"5,07", {"07"}},
      {"3,7", {"03", "07"}},
      {" 08 ,, 11", {"08", "11"}},
      {"010", {"10"}},
      {"99", {}},
      {"0", {}},
  };
  for (const Case& c : cases) {
    const ShotFilter f(c.only);
    std::vector<std::string> got;
    for (const std::string& t : tour)
      if (f.takes(t)) got.push_back(t);
    EXPECT_EQ(got, c.taken) << "only=\"" << c.only << "\"";
  }
}

TEST(AutoDialogue, ChoicePick) {
  struct Case {
    std::vector<std::optional<bool>> marks;
    int pick;
  };
  // -1 stands for a line without choices. Otherwise the result is an index: with right answers at
  // 0 and 2 it is 2, and with no right answer it falls back to 0.
  const std::vector<Case> cases = {
      {{}, -1},
      {{std::nullopt, std::nullopt, std::nullopt}, 0},  // no mark: the first
      {{false, true, false}, 1},
      {{true, false, true, false}, 2},  // the last right answer
      {{false, false}, 0},              // marks but none right: the first
  };
  for (const Case& c : cases) {
    DialogueLine l;
    for (const auto& m : c.marks) l.choices.push_back(choice(m));
    EXPECT_EQ(auto_choice(l), c.pick);
  }
}

TEST(Waited, FiresOnceThenIdleAndAnEarlyGiveUpLeavesItRunning) {
  // The clock is a plain variable, so the test sets the time exactly and never has to sleep.
  double now = 10.0;
  Stopwatch w([&] { return now; });
  EXPECT_TRUE(w.idle());
  EXPECT_FALSE(w.waited(2.0));  // starts it
  EXPECT_FALSE(w.idle());
  // The watch started at 10.0, so 1.9 s have passed here and it must not fire. At 12.0 exactly 2.0
  // s have passed and it does, so the limit itself counts as reached.
  now = 11.9;
  EXPECT_FALSE(w.waited(2.0));
  now = 12.0;
  EXPECT_TRUE(w.waited(2.0));
  EXPECT_TRUE(w.idle());
  // A drain that gave up after 1.5 s leaves the watch running: the next use fires early.
  EXPECT_FALSE(w.waited(2.0));
  // The watch was started again at 12.0, so only 1.5 s have passed.
  now = 13.5;
  EXPECT_FALSE(w.waited(2.0));
  now = 14.0;
  EXPECT_TRUE(w.waited(2.0));  // only 0.5 s into the second wait
  EXPECT_GE(Stopwatch::real_seconds(), 0.0);
}

TEST(StandHeight, TheHigherOfTerrainAndCentre) {
  EXPECT_FLOAT_EQ(stand_height(3.0f, 7.5f), 7.5f);  // a raised floor
  EXPECT_FLOAT_EQ(stand_height(3.0f, 0.0f), 3.0f);  // a centre given at sea level
  // A height below zero is kept as it is, not raised to sea level.
  EXPECT_FLOAT_EQ(stand_height(-1.0f, -1.0f), -1.0f);
}

// Puts the data folder variable back as it was when the test ends, even if an assertion returns
// early. Without it, later tests in the same process would inherit whatever folder this one left
// set.
struct EnvGuard {
  std::optional<std::string> old;
  EnvGuard() {
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the variable is changed. An empty optional means the variable was not set at all, so the
    // destructor removes it instead of setting it to an empty text.
    if (const char* v = std::getenv("LUMAREL_DATA_HOME")) old = v;
  }
  ~EnvGuard() {
    if (old) ::setenv("LUMAREL_DATA_HOME", old->c_str(), 1);
    else ::unsetenv("LUMAREL_DATA_HOME");
  }
};

TEST(RunDataDir, OwnFolderForEveryRun) {
  EnvGuard guard;
  // Without an automation run among the options there is no folder to give.
  EXPECT_FALSE(automation_data_dir(Options(std::vector<std::string>{"--headless"})).has_value());

  ::setenv("LUMAREL_DATA_HOME", "/tmp/given-home", 1);
  {
    auto d = automation_data_dir(Options(std::vector<std::string>{"--smoke"}));
    ASSERT_TRUE(d.has_value());
    // A folder named from outside is used as given and isn't owned, so the run doesn't take charge
    // of it.
    EXPECT_EQ(d->path, std::filesystem::path("/tmp/given-home"));
    EXPECT_FALSE(d->owned);
  }

  ::unsetenv("LUMAREL_DATA_HOME");
  std::filesystem::path made;
  {
    auto a = automation_data_dir(Options(std::vector<std::string>{"--perf"}));
    ::unsetenv("LUMAREL_DATA_HOME");
    // The first call leaves the variable pointing at its own new folder. It is cleared again
    // before this call, or the second run would take that folder as one given from outside and the
    // two paths would be equal.
    auto b = automation_data_dir(Options(std::vector<std::string>{"--perf"}));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->owned);
    EXPECT_NE(a->path, b->path);  // fresh each time
    EXPECT_TRUE(std::filesystem::is_directory(a->path));
    // Everything that asks for the data folder finds the run's own.
    ASSERT_NE(std::getenv("LUMAREL_DATA_HOME"), nullptr);
    EXPECT_EQ(std::filesystem::path(std::getenv("LUMAREL_DATA_HOME")), b->path);
    // The path is copied out because a and b go away at the end of this block, and the check after
    // it needs to know which folder should have vanished.
    made = a->path;
  }
  EXPECT_FALSE(std::filesystem::exists(made));  // removed with the run
}

// ---------------------------------------------------------------- runs in a small scene

constexpr float kRaise = 2.0f;

// Maria, a reach area on the ground, one on a raised floor, and a jar to use.
struct RunPlaces : Locations {
  // Dry land by the lake (the water lies to +z), so the hero walks rather than wades.
  vec3 at(float x, float z) const { return g(40.0f + x, -186.0f + z); }
  // Only the first of the three steps has work to do; the other two are empty. Mesh preparation is
  // switched off too, which keeps the scene small.
  BuildPlan _plan() override {
    BuildPlan p;
    p.seed = 2024;
    p.prepare_meshes = false;
    p.steps = {{"", [this] { _build(); }}, {"", {}}, {"", {}}};
    return p;
  }
  void _build() {
    spawn_pos = at(0.0f, 0.0f) + vec3(0.0f, 0.3f, 0.0f);
    auto look = Characters::look("maria");
    _npc("maria", "maria", "Maria", look ? *look : CharacterSpec{}, at(10.0f, -6.0f), 0.0f);
    _area("poco", at(-8.0f, 6.0f), 3.0f);
    // The cylinder and the area share this point, and the area's centre is then lifted by the same
    // kRaise. That puts the centre well above the terrain, which lets the reach test tell the
    // raised floor from the ground under it.
    const vec3 floor_at = at(14.0f, -14.0f);  // up the slope, away from the water
    _cylinder_col(floor_at, 4.0f, kRaise);
    _area("telhado", floor_at + vec3(0.0f, kRaise, 0.0f), 2.0f);
    _interact("jarro", "Usar", "always", at(-4.0f, -4.0f) + vec3(0.0f, 0.7f, 0.0f));
    groups.set("talhas", LocList{});
    // Five pickups 3 m apart, from x = -12 to x = 0 relative to the base point. Their ids, talha_0
    // to talha_4, come back in the flags that the collecting test reads.
    for (int i = 0; i < 5; ++i)
      _pickup("talhas", "talha_" + std::to_string(i), nullptr, at(-12.0f + 3.0f * float(i), 12.0f), 0.0f, "Encher",
              "always", "fill:talha", "Interact");
  }
};

// The registered row is copied and only its places are replaced, so the registry itself stays as
// it was. The harness keeps a bare pointer to the row for rebuilding the scene, so a test must
// declare the row before the harness to make it live longer.
PhaseModule run_row() {
  PhaseModule row = *find_phase_module("galileia");
  row.places = [] { return std::make_unique<RunPlaces>(); };
  return row;
}

Options run_opts(std::vector<std::string> args) {
  args.push_back("--fase=galileia");
  return Options(args);
}

// Steps until the run itself asks to quit; false means it was still going after the given number
// of frames.
bool quit(Harness& h, int frames = 4000) { return h.until([&] { return h.tree->quit_requested(); }, frames); }

// rfind with position 0 can match only at the very start, so this is a prefix test and text
// further into the line doesn't count.
bool has_line(const Main* m, const std::string& prefix) {
  for (const std::string& l : m->_report.lines())
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(AutomationRun, PlaytestWithSmokeRunsThePlaytestAndSwitchtestWinsOverAll) {
  const PhaseModule row = run_row();
  {
    Harness h(lum_test::scratch_dir(), run_opts({"--playtest", "--smoke"}), &row);
    ASSERT_TRUE(quit(h));
    EXPECT_EQ(h.main()->dispatched(), Dispatch::Playtest);
  }
  {
    // All the run options are given at once with switchtest last, so the result shows which one is
    // chosen when they compete.
    Harness h(lum_test::scratch_dir(),
              run_opts({"--touchtest", "--clicktest", "--vidatest", "--perf", "--smoke", "--playtest", "--shots=/tmp/x",
                        "--switchtest"}),
              &row);
    ASSERT_TRUE(quit(h));
    EXPECT_EQ(h.main()->dispatched(), Dispatch::Switchtest);
  }
}

TEST(AutomationRun, SmokeSaysWhatItSaw) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({"--smoke"}), &row);
  ASSERT_TRUE(quit(h));
  // The run prints its single result line and nothing else, which makes reading index 0 below
  // valid.
  ASSERT_EQ(h.main()->_report.lines().size(), 1u);
  const std::string l = h.main()->_report.lines()[0];
  EXPECT_EQ(l.rfind("SMOKE_OK quests=[", 0), 0u) << l;
  EXPECT_NE(l.find(" player=("), std::string::npos);
  EXPECT_TRUE(h.game->playing);
  EXPECT_EQ(h.tree->exit_code(), 0);
  EXPECT_EQ(h.tree->physics_frame_count(), h.tree->frame_count());  // one fixed step a frame
}

TEST(AutomationRun, SmokeWithAnErrorLoggedFails) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({"--smoke"}), &row);
  // The error has to be logged while the run is under way, after play has started and before the
  // run writes its result. It then turns both the printed line and the exit status, though the
  // scene itself is the same as in the passing test.
  ASSERT_TRUE(h.until([&] { return h.game->playing; }));
  h.main()->_report.error("PLAYTEST: não dá para falar com ninguem");
  ASSERT_TRUE(quit(h));
  ASSERT_EQ(h.main()->_report.lines().size(), 1u);
  EXPECT_EQ(h.main()->_report.lines()[0].rfind("SMOKE_FALHOU quests=", 0), 0u);
  EXPECT_EQ(h.tree->exit_code(), 1);
}

TEST(AutomationRun, ClickRunsItsFourChecks) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({"--clicktest"}), &row);
  ASSERT_TRUE(quit(h));
  const auto& lines = h.main()->_report.lines();
  // The count and the prefixes work together: four lines and four different prefixes found mean
  // that each check printed exactly once.
  ASSERT_EQ(lines.size(), 4u);
  for (const char* p : {"CLICKTEST chão: alvo aceito=true distância final=", "CLICKTEST clicar na Maria: correu=true diálogo=true",
                        "CLICKTEST pulo: vel.y=", "CLICKTEST correr sempre: ligado=true desligado=false"})
    EXPECT_TRUE(has_line(h.main(), p)) << p;
  for (const std::string& l : lines) EXPECT_NE(l.find(" -> OK"), std::string::npos) << l;
  EXPECT_EQ(h.tree->exit_code(), 0);
  // In memory only: the settings file keeps the player's always-run.
  EXPECT_FALSE(h.game->always_run);
}

TEST(AutomationRun, PerfWithAnUnknownLevelKeepsTheSavedOneAndPrintsEveryArea) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({"--perf", "--qualidade=ultra"}), &row);
  ASSERT_TRUE(h.until([&] { return h.game->playing; }));
  // Read once play has begun, when the unknown level has already had its chance to be applied, and
  // compared again after the run.
  const std::string level = h.game->quality_level;
  ASSERT_TRUE(quit(h));
  EXPECT_EQ(h.game->quality_level, level);
  const auto& lines = h.main()->_report.lines();
  ASSERT_EQ(lines.size(), 4u);  // the scene, two areas, the end
  EXPECT_EQ(lines[0].rfind("PERF nós=", 0), 0u);
  // Area names are padded to a common width, so the draws= columns line up: poco is followed by
  // more blanks than telhado.
  EXPECT_EQ(lines[1].rfind("PERF poco           draws=", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("PERF telhado        draws=", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("PERF_FIM pior=", 0), 0u);
  EXPECT_EQ(h.tree->exit_code(), 0);
}

// A run that only drives the step routines (the walk-throughs' own are built on them). Its state
// lives on the heap, so a routine that outlives a failed wait never writes into a gone frame.
struct StepRun {
  bool done = false;
};
// The coroutine keeps its own copies of the shared state and of the body. The body must be kept
// because a lambda that is a coroutine reads its captures from the lambda object, which has to
// live until the last resume.
Task<void> step_body(std::shared_ptr<StepRun> r, Main* m, std::function<Task<void>(Main&)> body) {
  co_await body(*m);
  r->done = true;
}

// Starts the routine on the main scene and steps the game until it has finished or the frames run
// out. The assertion at the end returns from this function only, so after a timeout the failure is
// recorded and the calling test carries on.
void run_steps(Harness& h, std::function<Task<void>(Main&)> body, int max_frames = 3000) {
  auto r = std::make_shared<StepRun>();
  h.main()->start(step_body(r, h.main(), std::move(body)));
  ASSERT_TRUE(h.until([&] { return r->done; }, max_frames));
}

// Brings a harness without any run option from the title into play. _run_start is called by hand
// because no automation run was asked for, and two steps follow before the test looks at the
// scene.
Harness* started(Harness& h) {
  EXPECT_TRUE(h.until([&] { return h.title_ready(); }));
  h.main()->_run_start();
  h.step(2);
  return &h;
}

TEST(StepRoutines, ReachStandsOnARaisedFloorAndAnUnknownIdMovesNothing) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  Main& m = *h.main();
  const vec3 before = m.player->global_position();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_reach("nao_existe"); });
  EXPECT_NEAR(m.player->global_position().x, before.x, 0.05f);
  EXPECT_NEAR(m.player->global_position().z, before.z, 0.05f);

  // telhado is the last area that _build adds, so it is at the back of the list; the assertion
  // below catches a change in that order.
  const ReachArea roof = m.loc->areas.back();
  ASSERT_EQ(roof.id, "telhado");
  // The centre must be more than 1 m above the terrain. A hero put on the terrain would then miss
  // the height tolerance of 0.35 below, so the check can't pass by chance.
  ASSERT_GT(roof.center.y, m.world->get_height(roof.center.x, roof.center.z) + 1.0f);
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_reach("telhado"); });
  // On the floor, not under it.
  EXPECT_NEAR(m.player->global_position().y, roof.center.y, 0.35f);
  EXPECT_NEAR(m.player->global_position().x, roof.center.x, 0.05f);
}

TEST(StepRoutines, ExpectPrintsTheQuestsOwnStageAndState) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  Main& m = *h.main();
  // A quest that was never started reports stage -1 and state -, so any real stage fails.
  EXPECT_FALSE(m._pt_expect("nunca_iniciada", 2));
  EXPECT_EQ(m._report.lines().back(), "PLAYTEST nunca_iniciada esperado 2 -> FALHOU (estágio -1, estado -)");
  const std::string first = h.game->quests.entries().front().first;
  // The quest's own current stage is used as the wanted one, so this check passes whatever stage
  // the opening left it in.
  EXPECT_TRUE(m._pt_expect(first, h.game->stage_of(first)));
  EXPECT_EQ(m._report.lines().back(), "PLAYTEST " + first + " esperado " + std::to_string(h.game->stage_of(first)) + " -> OK");
  // The passing line that came last doesn't wipe out the earlier failure.
  EXPECT_EQ(m._report.exit_code(), 1);
}

TEST(StepRoutines, TalkUseAndTheirErrors) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  Main& m = *h.main();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._close_popups(); });
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_talk("maria"); });
  EXPECT_FALSE(m._dialogue_open());  // played out
  EXPECT_EQ(m._report.errors(), 0);
  std::vector<std::string> err;
  // The report is swapped for one that collects errors, after the first part has shown that there
  // were none so far.
  m._report = RunReport([](const std::string&) {}, [&](const std::string& s) { err.push_back(s); });
  run_steps(h, [](Main& mm) -> Task<void> {
    co_await mm._pt_talk("ninguem");
    co_await mm._pt_use("jarro");
    co_await mm._pt_use("nada");
  });
  // Three calls give two errors: the unknown person and the unknown object fail, while the jar
  // between them works. It also shows that one failed step doesn't stop the next.
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0], "PLAYTEST: não dá para falar com ninguem");
  EXPECT_EQ(err[1].rfind("PLAYTEST: não dá para usar nada (cond ", 0), 0u);
  // The jar was used standing 1 m east of it.
  const vec3 jar = m.loc->nodes.node<Interactable>("jarro")->global_position();
  EXPECT_NEAR(m.player->global_position().x, jar.x + 1.0f, 0.3f);
}

TEST(StepRoutines, WaitUntilCountsFixedStepsAndReturnsAtOnceWhenItHolds) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  const std::uint64_t f0 = h.tree->physics_frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._wait_until([] { return false; }, 0.5); });
  // 0.5 s at 60 fixed steps a second is 30 steps, with one step of leeway for the start and end of
  // the routine.
  EXPECT_NEAR(double(h.tree->physics_frame_count() - f0), 30.0, 1.0);
  const std::uint64_t f1 = h.tree->physics_frame_count();
  bool held = false;
  run_steps(h, [&held](Main& mm) -> Task<void> {
    co_await mm._wait_until([] { return true; }, 5.0);
    held = true;
  });
  EXPECT_TRUE(held);
  // A condition that already holds must not use up any of the 5 s.
  EXPECT_LE(h.tree->physics_frame_count() - f1, 1u);
}

TEST(StepRoutines, CollectAllTakesOnlyWhatTheStageStillNeeds) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._close_popups(); });
  // The jars of Cana: six to fill, three filled already; the group holds five.
  h.game->quests.set("cana", QuestState{2, {{"fill:talha", 3}}, false});
  ASSERT_TRUE(h.game->task_needed("cana", "fill:talha"));
  const std::uint64_t f0 = h.tree->frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._collect_all("talhas", "cana", "fill:talha"); });
  // Three of the six are still needed, so talha_0 to talha_2 are taken in order and the last two
  // stay untouched, even though they could be used.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.game->has_flag("col_talha_" + std::to_string(i)), i < 3) << i;
  EXPECT_EQ(h.game->stage_of("cana"), 3);
  // Each use: 5 frames, 2, the dialogue's one, 3, then 25.
  EXPECT_GE(h.tree->frame_count() - f0, 3u * 35u);
  EXPECT_EQ(h.main()->_report.errors(), 0);
}

TEST(StepRoutines, QuestTablesForAStoryMoment) {
  const std::vector<std::string> order = {"aviso", "nazare", "cana", "cafarnaum"};
  // Quests before the named one are entered as done, the named one is active at the given stage,
  // and later ones are left out. For cana at stage 2 that gives aviso and nazare done, cana
  // active, and no cafarnaum.
  const OrderedMap<QuestState> mid = Main::_qs(order, "cana", 2);
  ASSERT_EQ(mid.size(), 3u);
  EXPECT_EQ(*mid.find("aviso"), (QuestState{0, {}, true}));
  EXPECT_EQ(*mid.find("nazare"), (QuestState{0, {}, true}));
  EXPECT_EQ(*mid.find("cana"), (QuestState{2, {}, false}));
  // An empty id names no quest in the order, so the whole list counts as done.
  const OrderedMap<QuestState> all = Main::_qs(order, "", 0);
  ASSERT_EQ(all.size(), 4u);
  for (const auto& [id, q] : all.entries()) EXPECT_TRUE(q.done) << id;

  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  OrderedMap<QuestState> t = Main::_qs(order, "cana", 1);
  // This replaces the entry _qs made for aviso, so the table still has three quests, now with two
  // of them active.
  t.set("aviso", QuestState{0, {}, false});  // active, but never the one tracked
  h.main()->_noe_state(t, {"viu_jarros", "col_x"});
  EXPECT_EQ(h.game->tracked, "cana");
  EXPECT_TRUE(h.game->has_flag("viu_jarros"));
  EXPECT_EQ(h.game->stage_of("cana"), 1);
  EXPECT_EQ(h.game->quests.size(), 3u);
}

TEST(StepRoutines, AShotWithoutARendererIsAnError) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  // Two nested folders below the scratch folder, so taking the shot has to create more than one
  // level.
  const std::filesystem::path dir = lum_test::scratch_dir() / "a" / "b";
  run_steps(h, [dir](Main& mm) -> Task<void> {
    co_await mm._shot(dir.string(), "01_nazare", vec3(40.0f, 0.0f, -180.0f), vec3(40.0f, 0.0f, -190.0f), -0.2f, 9.5, 7.0f);
  });
  Main& m = *h.main();
  // The SHOT line is printed even though no picture could be made; the failure shows in the error
  // count and the exit status.
  EXPECT_EQ(m._report.lines().back(), "SHOT " + (dir / "01_nazare.png").string());
  EXPECT_EQ(m._report.errors(), 1);
  EXPECT_EQ(m._report.exit_code(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir));  // made with its parents
  // The clock of the sky is stopped, so the hour asked for, 9.5, still holds when it is read here.
  EXPECT_DOUBLE_EQ(m.sky->time_scale, 0.0);
  EXPECT_NEAR(m.sky->get_time(), 9.5, 1e-6);
  EXPECT_NEAR(m.player->yaw, 0.0f, 1e-4f);  // looking toward -z
}

TEST(StepRoutines, AutoDialogueGivesUpAfter2000Rounds) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  h.game->in_dialogue = true;  // a flag that nothing ever clears
  const std::uint64_t f0 = h.tree->frame_count();
  // 2100 frames leave 100 to spare beyond the routine's own 2000 rounds, so it is the routine that
  // ends the wait and not the test.
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._auto_dialogue(); }, 2100);
  EXPECT_NEAR(double(h.tree->frame_count() - f0), 2000.0, 2.0);
  // Giving up leaves the flag as it was, so the caller can still see that the dialogue never
  // closed.
  EXPECT_TRUE(h.game->in_dialogue);
}

TEST(StepRoutines, DrainSettleAndQuietStopAtTheirLimits) {
  const PhaseModule row = run_row();
  Harness h(lum_test::scratch_dir(), run_opts({}), &row);
  started(h);
  Main& m = *h.main();
  // A drain that never sees its condition stops after its seconds of frames.
  std::uint64_t f0 = h.tree->frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_drain([] { return false; }, 1.0); });
  EXPECT_NEAR(double(h.tree->frame_count() - f0), 60.0, 2.0);
  // Settle closes the popup and drains until the real-time stopwatch fires, at most 3 s of frames.
  ASSERT_TRUE(m._watch.idle());
  f0 = h.tree->frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_settle(); });
  // 180 frames are the 3 s at 60 a second; the 12 covers closing the popup and the 2 is leeway.
  EXPECT_LE(h.tree->frame_count() - f0, 12u + 180u + 2u);
  EXPECT_FALSE(m.ui->stage_popup_shown());
  EXPECT_FALSE(m.ui->has_pending_popup());
  // Quiet: at once when nothing holds the hero, to its limit while a cut-scene does.
  f0 = h.tree->frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_quiet(5.0); });
  EXPECT_LE(h.tree->frame_count() - f0, 2u);
  // Set by hand to stand for a cut-scene that doesn't end, so the routine runs its full 0.5 s, or
  // 30 frames.
  m.player->cinematic = true;
  f0 = h.tree->frame_count();
  run_steps(h, [](Main& mm) -> Task<void> { co_await mm._pt_quiet(0.5); });
  EXPECT_NEAR(double(h.tree->frame_count() - f0), 30.0, 2.0);
  // Cleared again so that the dialogue part below starts with a hero who isn't held.
  m.player->cinematic = false;
  // A dialogue that opens while waiting is played out.
  run_steps(h, [](Main& mm) -> Task<void> {
    // The dialogue is requested inside the same routine that then waits, so no frame passes
    // between the request and the start of the wait.
    Game::get()->request_dialogue(Game::get()->dialogue_for("maria"), mm.loc->npc("maria"));
    co_await mm._pt_wait_dialogue(2.0);
  });
  EXPECT_FALSE(m._dialogue_open());
}

}  // namespace
