/*
 * Plays a table of rows against Main, one coroutine step after another, and supplies the small
 * builders that make those rows and steps. A builder does no work when the table is written: it
 * returns a closure holding its arguments, and the routine of Main starts only when run_walk calls
 * and awaits it. The conditions at the end read Game's quests and flags afresh at each call, so a
 * table can be built once and still follow the play.
 */
#include "main/automation/walk.h"

#include <filesystem>

#include "game/game.h"
#include "main/automation/report.h"
#include "main/main_scene.h"
#include "ui/game_ui.h"

namespace lum {

Task<void> run_walk(Main& m, const std::vector<WalkRow>& rows, bool resume) {
  for (const WalkRow& r : rows) {
    // `when` is asked when the row's turn comes, not beforehand, so a row sees what earlier rows
    // changed. It is asked once per row: the steps of a row that has started run to the last, even
    // if the first of them makes the condition false.
    if (resume && (r.full_only || (r.when && !r.when()))) continue;
    for (const WalkStep& s : r.steps) co_await s(m);
  }
}

Task<void> close_walk(Main& m) {
  Game& g = *Game::get();
  m._report.line("PLAYTEST ensinamentos: " + std::to_string(g.teachings.size()) + "/" +
                 std::to_string(g.teaching_defs().size()) + " virtudes: " + virtues_text(g));
  co_await wait_seconds(3.0);
  // Without an interface the card counts as not shown.
  m._report.line("PLAYTEST cartão final visível=" + std::string(tf(m.ui && m.ui->end_card_shown())) +
                 " fases concluídas=" + list_text(g.phases_done));
  m._finish();
}

void start_tour(Main& m, const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  m._run_start();
  Game::get()->mouse_captured = false;
}

Task<void> finish_walk(Main& m, const std::vector<WalkRow>& rows, std::function<bool()> done) {
  co_await run_walk(m, rows, true);
  co_await m._wait_until([&m, done] { return done() && m.ui && m.ui->end_card_shown(); }, 10.0);
}

namespace walk {

namespace {
Task<void> wait_for(double s) { co_await wait_seconds(s); }
// Takes the name by value: the coroutine keeps its own copy, so the closure that called it need
// not outlive the call.
Task<void> expect_now(Main& m, std::string quest, int stage) {
  m._pt_expect(quest, stage);
  co_return;
}
Task<void> line_now(Main& m, std::function<std::string(Main&)> line) {
  m._report.line(line(m));
  co_return;
}
}  // namespace

WalkRow row(std::function<bool()> when, std::vector<WalkStep> steps) { return {std::move(when), std::move(steps)}; }
WalkRow always(std::vector<WalkStep> steps) { return {nullptr, std::move(steps)}; }
WalkRow full(std::vector<WalkStep> steps) { return {nullptr, std::move(steps), true}; }
WalkRow check(std::string quest, int stage) {
  return full({[quest, stage](Main& m) { return expect_now(m, quest, stage); }});
}
WalkRow print(std::function<std::string(Main&)> line) {
  return full({[line](Main& m) { return line_now(m, line); }});
}

WalkStep talk(std::string key) {
  return [key](Main& m) { return m._pt_talk(key); };
}
WalkStep use(std::string key) {
  return [key](Main& m) { return m._pt_use(key); };
}
WalkStep reach(std::string area) {
  return [area](Main& m) { return m._pt_reach(area); };
}
WalkStep frames(int n) {
  return [n](Main& m) { return m._frames(n); };
}
WalkStep seconds(double s) {
  return [s](Main&) { return wait_for(s); };
}
WalkStep dialogue() {
  return [](Main& m) { return m._auto_dialogue(); };
}
WalkStep close_popups() {
  return [](Main& m) { return m._close_popups(); };
}
WalkStep collect_all(std::string group, std::string quest, std::string event) {
  return [group, quest, event](Main& m) { return m._collect_all(group, quest, event); };
}
WalkStep wait_dialogue(double s) {
  return [s](Main& m) { return m._pt_wait_dialogue(s); };
}
WalkStep quiet(double s) {
  return [s](Main& m) { return m._pt_quiet(s); };
}
WalkStep until(std::function<bool()> cond, double s) {
  return [cond = std::move(cond), s](Main& m) { return m._wait_until(cond, s); };
}
WalkStep drain(double n, double s) {
  return [n, s](Main& m) { return m._pt_drain([&m, n] { return m._waited(n); }, s); };
}

bool need(const std::string& quest, const std::string& event) { return Game::get()->task_needed(quest, event); }
// A quest with no entry is not active, the same answer as for one that is done.
bool active(const std::string& quest) {
  const QuestState* q = Game::get()->quests.find(quest);
  return q && !q->done;
}
bool active_at(const std::string& quest, int stage) {
  const Game& g = *Game::get();
  return g.is_active(quest) && g.stage_of(quest) == stage;
}
bool flag(const std::string& name) { return Game::get()->has_flag(name); }

}  // namespace walk
}  // namespace lum
