/*
 * Follows quests through a Game: starting, counting events, moving between stages, completing, and
 * what is tracked afterwards. Tests feed events in and compare the exact order of the signals that
 * come out, because rewards, effects and follow-up quests run inside the same emit_event call.
 * Some play the fixture phase, others write small quest tables in place and select them through
 * use(). The rest look at what hangs on a quest: checklist texts, map targets, the choice of phase
 * and hero, and a timed dialogue.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/node3d.h"
#include "game_fixture.h"

namespace {

using namespace lum;
using lum_test::GameTest;
using Lines = std::vector<std::string>;

// Content written in place, for cases that the fixture phase does not show.
PhaseContent quests_from(const std::string& json) {
  PhaseContent c;
  std::vector<ContentIssue> issues;
  // The parsed result is used unchecked, so the text handed in must be valid JSON.
  read_quests_json(*parse_ordered_json(json), "inline", c, issues);
  // The message is built when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(issues.empty()) << issues.front().message;
  return c;
}

class QuestTest : public GameTest {
 protected:
  // Places the table under "noe" and then selects that phase, in this order, so the quests are
  // there when the phase is entered. The log is emptied, since neither step is what the tests
  // measure.
  void use(const std::string& json) {
    game->set_phase_content("noe", quests_from(json));
    game->set_phase("noe");
    log.take();
  }
};

TEST_F(QuestTest, NewGameStartsTheFirstQuestInOrder) {
  game->new_game();
  // The vida line comes first because a new game clears the old state before it starts a quest.
  // The title goes out with {heroi} unfilled.
  EXPECT_EQ(log.take(), (Lines{"vida", "started abrigo", "toast quest Nova missão: Um abrigo para {heroi}"}));
  EXPECT_EQ(game->tracked, "abrigo");
  EXPECT_TRUE(game->is_active("abrigo"));
  EXPECT_EQ(game->stage_of("abrigo"), 0);
}

TEST_F(QuestTest, CountsOncePerEventAndAnnouncesTheSameStage) {
  game->new_game();
  log.take();
  for (int i = 0; i < 10; ++i) {
    game->emit_event("coletar:madeira");
    EXPECT_EQ(log.take(), (Lines{"event coletar:madeira", "stage abrigo 0"})) << i;
  }
  // The eleventh is not counted and announces nothing.
  game->emit_event("coletar:madeira");
  EXPECT_EQ(log.take(), (Lines{"event coletar:madeira"}));
  EXPECT_EQ(game->quests.find("abrigo")->counts.at("coletar:madeira"), 10);
  // The inline keys of a stage with a task list do not count.
  game->emit_event("coletar:palha");
  EXPECT_EQ(log.take(), (Lines{"event coletar:palha"}));
  events("coletar:pedra", 4);
  log.take();
  game->emit_event("coletar:pedra");
  EXPECT_EQ(log.take(), (Lines{"event coletar:pedra", "stage abrigo 1", "flags"}));
  // Counts belong to one stage. They are emptied on the move, so the next stage cannot begin with
  // events gathered for this one.
  EXPECT_TRUE(game->quests.find("abrigo")->counts.empty());
  EXPECT_TRUE(game->has_flag("abrigo_pronto"));
}

TEST_F(QuestTest, CompletionOrderRewardsFollowersAndTracking) {
  game->new_game();
  events("coletar:madeira", 10);
  events("coletar:pedra", 5);
  log.take();
  game->emit_event("talk:parceiro");
  // Listeners hear of the completion before the rewards arrive, and the quest named by next starts
  // last. Teachings, virtues, flags and effects follow one another in this fixed order, so a
  // reward effect may rely on the flags already being set.
  EXPECT_EQ(log.take(), (Lines{
                            "event talk:parceiro",
                            "completed abrigo",
                            "toast done Missão concluída: Um abrigo para {heroi}",
                            "teaching trabalho",
                            "toast teaching Ensinamento: O valor do trabalho",
                            "virtues",
                            "toast virtue +1 Sabedoria",
                            "virtues",
                            "toast virtue +2 Fé",
                            "flags",
                            // a reward effect starts the side quest while abrigo is still tracked
                            "started vizinho",
                            "toast side Missão secundária: O vizinho",
                            "started fogueira",
                            "toast quest Nova missão: A fogueira",
                        }));
  EXPECT_TRUE(game->is_done("abrigo"));
  // abrigo has the stages 0 and 1, so a done quest stands one past its last stage.
  EXPECT_EQ(game->stage_of("abrigo"), 2);
  EXPECT_EQ(game->tracked, "fogueira");
  // The event that completed abrigo is not counted by the quest that its next started.
  EXPECT_EQ(game->stage_of("fogueira"), 0);
  // fogueira waits for talk:parceiro too, so it would have a count here if the event were passed
  // on to quests started while it is being handled.
  EXPECT_TRUE(game->quests.find("fogueira")->counts.empty());
  EXPECT_EQ(game->virtue("fe"), 2);
  EXPECT_EQ(game->virtue("sabedoria"), 1);
  EXPECT_EQ(game->teachings, (std::vector<std::string>{"trabalho"}));
  // vizinho started first, yet fogueira is listed first: the list follows the order of the phase
  // and not the order of starting.
  EXPECT_EQ(game->active_quests(), (std::vector<std::string>{"fogueira", "vizinho"}));
  EXPECT_EQ(game->completed_quests(), (std::vector<std::string>{"abrigo"}));

  // A side quest started through next is tracked when nothing else is.
  game->emit_event("talk:parceiro");
  // The two events finish fogueira, and its next is poco. vizinho has been active all along but
  // does not take over the tracking.
  game->emit_event("pray");
  EXPECT_EQ(game->tracked, "poco");
  // Completing the tracked quest with an empty next tracks the first active quest of the order.
  log.take();
  events("draw:agua", 2);
  const Lines l = log.take();
  EXPECT_NE(std::find(l.begin(), l.end(), "action chapter_end "), l.end());
  // A notify effect's text is shown as written.
  EXPECT_NE(std::find(l.begin(), l.end(), "toast info Fim da água {heroi}"), l.end());
  EXPECT_EQ(game->tracked, "vizinho");
  game->emit_event("reach:vizinho");
  EXPECT_EQ(game->tracked, "");
}

TEST_F(QuestTest, StartingTwiceOrUndefinedDoesNothingAndSideQuestsLeaveTracking) {
  game->new_game();
  log.take();
  game->start_quest("abrigo");
  game->start_quest("nao_existe");
  EXPECT_TRUE(log.take().empty());
  game->start_quest("vizinho");
  EXPECT_EQ(game->tracked, "abrigo");
  // A main quest takes the tracking over even while the one tracked before is still active.
  game->start_quest("fogueira");
  EXPECT_EQ(game->tracked, "fogueira");
}

TEST_F(QuestTest, OneCounterPerEventTextSharedByTwoTasks) {
  use(R"({"FIRST_QUEST": "q", "ORDER": ["q"], "QUESTS": {"q": {"title": "Q", "ref": "", "summary": "",
        "stages": [{"tasks": [{"text": "dois", "event": "x", "count": 2}, {"text": "tres", "event": "x", "count": 3}]},
                   {"text": "fim", "event": "y"}]}}})");
  game->start_quest("q");
  // Both tasks read the one counter for x, so two events give 2 of 2 for the first and 2 of 3 for
  // the second. The third event fills the stage and moves it on.
  events("x", 2);
  auto tasks = game->stage_tasks("q");
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_TRUE(tasks[0].done);
  EXPECT_EQ(tasks[0].have, 2);
  EXPECT_FALSE(tasks[1].done);
  // Finished tasks are left out of this text, so "dois" does not show.
  EXPECT_EQ(game->stage_progress_text("q"), "tres (2/3)");
  EXPECT_EQ(game->stage_of("q"), 0);
  game->emit_event("x");
  EXPECT_EQ(game->stage_of("q"), 1);
}

TEST_F(QuestTest, OneEventServesTwoQuestsInTableOrder) {
  use(R"({"FIRST_QUEST": "a", "ORDER": ["a", "b"], "QUESTS": {
        "a": {"title": "A", "ref": "", "summary": "",
              "stages": [{"text": "", "event": "x"}, {"text": "", "event": "z", "fx": ["flag:a1"]}]},
        "b": {"title": "B", "ref": "", "summary": "", "stages": [{"text": "", "event": "x", "count": 2}]}}})");
  game->start_quest("a");
  game->start_quest("b");
  log.take();
  // One x ends the first stage of a but is just the first of two for b, which therefore announces
  // its stage 0 again.
  game->emit_event("x");
  // b is counted after a's new stage has begun (its effects included).
  EXPECT_EQ(log.take(), (Lines{"event x", "stage a 1", "flags", "stage b 0"}));
}

// An event effect in a stage's effects runs the whole completion it causes, rewards and
// save included, before the next effect of the list.
TEST_F(QuestTest, EventEffectOfAStageCompletesAnotherQuestFirst) {
  use(R"({"FIRST_QUEST": "a", "ORDER": ["a", "b"], "QUESTS": {
        "a": {"title": "A", "ref": "", "summary": "",
              "stages": [{"text": "", "event": "go"},
                         {"text": "", "event": "nunca", "fx": ["event:x", "flag:depois"]}]},
        "b": {"title": "B", "ref": "", "summary": "", "stages": [{"text": "", "event": "x"}],
              "rewards": {"flags": ["b_feito"]}}}})");
  game->start_quest("a");
  game->start_quest("b");
  // A completion is saved only during play, and the check on has_save() below depends on that.
  game->playing = true;
  bool saved_first = false, done_first = false;
  // The signal comes twice: first for b_feito, when depois is still unset and the listener passes,
  // then for depois. At that second call b must be done, rewarded and on disk.
  game->flags_changed.connect([&] {
    if (game->has_flag("depois") && !game->has_flag("visto")) {
      // Setting the flag in the table sends no signal. set_flag would call this listener again
      // from within itself and add a line to the log.
      game->flags.set("visto", true);
      saved_first = game->has_save();
      done_first = game->is_done("b") && game->has_flag("b_feito");
    }
  });
  log.take();
  game->emit_event("go");
  EXPECT_TRUE(done_first);
  EXPECT_TRUE(saved_first);
  EXPECT_EQ(log.take(), (Lines{"event go", "stage a 1", "event x", "completed b", "toast done Missão concluída: B",
                               "flags", "flags"}));
}

TEST_F(QuestTest, ListenerThatRemovesAQuestDuringAnEmit) {
  use(R"({"FIRST_QUEST": "a", "ORDER": ["a", "b", "c"], "QUESTS": {
        "a": {"title": "A", "ref": "", "summary": "", "stages": [{"text": "", "event": "x", "count": 3}]},
        "b": {"title": "B", "ref": "", "summary": "", "stages": [{"text": "", "event": "x", "count": 3}]},
        "c": {"title": "C", "ref": "", "summary": "", "stages": [{"text": "", "event": "x", "count": 3}]}}})");
  for (const char* q : {"a", "b", "c"}) game->start_quest(q);
  // While a is announced, b's record goes (as a director may do), and a is rewound.
  game->quest_stage_changed.connect([this](std::string id, int) {
    if (id == "a") {
      game->quests.erase("b");
      game->quests.erase("a");
    }
  });
  log.take();
  game->emit_event("x");
  EXPECT_EQ(log.take(), (Lines{"event x", "stage a 0", "stage c 0"}));
  EXPECT_FALSE(game->quests.contains("b"));
  EXPECT_EQ(game->quests.find("c")->counts.at("x"), 1);
  // A removed quest starts afresh later.
  game->start_quest("b");
  EXPECT_TRUE(game->is_active("b"));
}

TEST_F(QuestTest, QuestWithoutStagesStaysActive) {
  game->start_quest("vazia");
  game->emit_event("qualquer");
  EXPECT_TRUE(game->is_active("vazia"));
  EXPECT_EQ(game->current_stage("vazia"), nullptr);
  EXPECT_TRUE(game->stage_tasks("vazia").empty());
  // A quest that was not started answers -1, which sets it apart from one on stage 0.
  EXPECT_EQ(game->stage_of("nunca"), -1);
}

TEST_F(QuestTest, ResetStateEmitsOnlyVidaChanged) {
  game->new_game();
  game->add_virtue("fe", 3);
  game->set_flag("x");
  log.take();
  game->placing = true;
  game->reset_state();
  // Virtues, flags and quests are cleared as well, but their own signals stay silent. A view that
  // shows them has to refresh on vida_changed or by itself.
  EXPECT_EQ(log.take(), (Lines{"vida"}));
  EXPECT_EQ(game->virtue("fe"), 0);
  EXPECT_TRUE(game->quests.empty());
  EXPECT_TRUE(game->flags.empty());
  EXPECT_TRUE(game->tracked.empty());
  EXPECT_FALSE(game->placing);
}

TEST_F(QuestTest, ChecklistAndProgressText) {
  game->hero = "eva";
  game->new_game();
  events("coletar:madeira", 3);
  using Item = std::tuple<std::string, std::string, int, int>;
  // Reads the checklist anew at each call, so the same lambda shows the state before and after the
  // events.
  auto items = [&] {
    std::vector<Item> out;
    for (const ChecklistItem& c : game->quest_checklist("abrigo")) out.emplace_back(c.text, c.state, c.have, c.need);
    return out;
  };
  EXPECT_EQ(items(), (std::vector<Item>{{"Junte madeira", "current", 3, 10},
                                        {"Junte pedras", "current", 0, 5},
                                        {"Fale com Adão", "todo", 0, 1}}));
  EXPECT_EQ(game->stage_progress_text("abrigo"), "Junte madeira (3/10) • Junte pedras (0/5)");
  events("coletar:madeira", 7);
  EXPECT_EQ(std::get<1>(items()[0]), "done");
  events("coletar:pedra", 5);
  // The move to stage 1 emptied the counters, yet the finished tasks still show 10 of 10 and 5 of
  // 5. For a stage already passed, the need is given as the amount held.
  EXPECT_EQ(items(), (std::vector<Item>{{"Junte madeira", "done", 10, 10},
                                        {"Junte pedras", "done", 5, 5},
                                        {"Fale com Adão", "current", 0, 1}}));
  EXPECT_EQ(game->stage_progress_text("abrigo"), "Fale com Adão");
  game->emit_event("talk:parceiro");
  EXPECT_EQ(std::get<1>(items()[2]), "done");
  EXPECT_EQ(std::get<2>(items()[2]), 1);
  EXPECT_TRUE(game->quest_checklist("poco").empty());
}

TEST_F(QuestTest, TargetsAnswerGone) {
  game->new_game();
  auto* cabana = tree->root()->add<Node3D>("cabana");
  cabana->set_position(vec3(3, 0, -4));
  game->register_target("cabana", cabana);
  // The optional is checked before it is read, since reading an empty one is undefined.
  ASSERT_TRUE(game->tracked_target());
  EXPECT_EQ(*game->tracked_target(), vec3(3, 0, -4));
  EXPECT_FALSE(game->target_position("poco"));
  cabana->queue_free();
  // The queued node goes when the tree steps, so the step has to come before the checks. From here
  // on cabana points to a freed node, and the lookup by name must answer with nothing instead of
  // following it.
  tree->step_fixed();
  EXPECT_FALSE(game->target_position("cabana"));
  EXPECT_FALSE(game->tracked_target());
  auto* again = tree->root()->add<Node3D>("cabana2");
  game->register_target("cabana", again);
  EXPECT_TRUE(game->tracked_target());
  // The phase is already eden, yet selecting it again still empties the targets.
  game->set_phase("eden");
  EXPECT_TRUE(game->targets.empty());
}

TEST_F(QuestTest, SelectingAPhaseKeepsTheStoryAndFitsTheHero) {
  game->new_game();
  game->set_flag("f");
  game->hero = "eva";
  // An unknown phase is ignored and leaves phase and hero alone. phase_info() differs: for the
  // same id it answers with galileia.
  game->set_phase("atlantida");
  EXPECT_EQ(game->phase, "eden");
  EXPECT_EQ(game->hero, "eva");
  EXPECT_EQ(game->hero_look(), "eva");
  EXPECT_EQ(game->partner_name(), "Adão");
  game->set_phase("noe");
  EXPECT_EQ(game->hero, "noe");
  EXPECT_EQ(game->partner_id(), "sem");
  EXPECT_TRUE(game->quest_defs().empty());
  // Quest progress and flags stay until a new game or a load replaces them.
  EXPECT_TRUE(game->is_active("abrigo"));
  EXPECT_TRUE(game->has_flag("f"));
  game->set_phase("eden");
  // The earlier choice of eva is not remembered. Coming from noe, the hero does not fit eden and
  // is replaced by adao.
  EXPECT_EQ(game->hero, "adao");
  EXPECT_EQ(game->phase_info().id, "eden");
  EXPECT_EQ(game->phase_info("atlantida").id, "galileia");
  game->set_phase("galileia");
  EXPECT_EQ(game->hero_name(), "Jesus");
  EXPECT_EQ(game->partner_name(), "");
  EXPECT_EQ(game->hero_look(), "jesus");
}

// The timed stage dialogue fires after its delay in real time, under pause too, and
// never into a state that replaced the one it belongs to.
TEST_F(QuestTest, TimedStageDialogue) {
  struct Case {
    const char* name;
    std::function<void(Game&)> between;
    bool fires;
  };
  // ASSERT macros return from the function they stand in, so a failure in the load row leaves the
  // lambda and the loop goes on. In the last row the folder holds no save, and a load that fails
  // must leave the waiting dialogue alone.
  const Case cases[] = {
      {"nothing", [](Game&) {}, true},
      {"pause", [](Game& g) { g.tree()->set_paused(true); }, true},
      {"new game", [](Game& g) { g.new_game(); }, false},
      {"load", [](Game& g) {
         g.playing = true;
         ASSERT_TRUE(g.save_game());
         ASSERT_FALSE(g.load_game().empty());
       }, false},
      {"menu principal", [](Game& g) { g.end_play(); }, false},
      {"phase switch", [](Game& g) { g.start_phase("eden", "new", "eva"); }, false},
      {"failed load", [](Game& g) { g.load_game(); }, true},
  };
  for (const Case& c : cases) {
    // Removes the save that the load row wrote, which would otherwise turn the failed load of a
    // later row into one that succeeds.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    make_game();
    game->new_game();
    events("coletar:madeira", 10);
    events("coletar:pedra", 5);
    log.take();
    // The change in the middle happens after 1.0 s. The rows that expect silence can hold only if
    // the dialogue is still waiting then, and the rows that expect it need the delay to end within
    // the 2.2 s.
    tree->step(1.0);
    c.between(*game);
    for (int i = 0; i < 12; ++i) tree->step(0.1);  // 2.2 s in all
    const Lines l = log.take();
    const bool fired = std::find(l.begin(), l.end(), "dialogue abrigo_fim") != l.end();
    EXPECT_EQ(fired, c.fires) << c.name;
  }
}

}  // namespace
