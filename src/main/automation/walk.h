#pragma once
// A phase's walk-through as a table of rows, run by one runner over the step routines of Main.
// Played from a new game (the full walk) every row runs; played from a loaded game (a resumed
// walk) a row runs only while its condition holds and the full walk's own rows (its checks and
// prints) are passed over, which is how a saved game at any stage is finished.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"

namespace lum {

class Main;

// One step: a routine of Main run to its end.
using WalkStep = std::function<Task<void>(Main&)>;

struct WalkRow {
  std::function<bool()> when;  // in a resumed walk, the row runs only while this holds (none: always)
  std::vector<WalkStep> steps;
  bool full_only = false;      // only in the full walk
};

// Runs the rows in order; `resume`: the resumed walk.
Task<void> run_walk(Main& m, const std::vector<WalkRow>& rows, bool resume);
// A walk-through's closing lines (the teachings and virtues, then the end card and the phases
// finished, three seconds on), and the run's end.
Task<void> close_walk(Main& m);
// A tour's start: its folder made, the run started, the pointer free.
void start_tour(Main& m, const std::string& folder);
// The resumed walk, then a wait (10 s at most) until `done` holds and the end card shows.
Task<void> finish_walk(Main& m, const std::vector<WalkRow>& rows, std::function<bool()> done);

namespace walk {

// Rows.
WalkRow row(std::function<bool()> when, std::vector<WalkStep> steps);
WalkRow always(std::vector<WalkStep> steps);
WalkRow full(std::vector<WalkStep> steps);
// The full walk's check of a quest's stage (-1: done), as `PLAYTEST <quest> esperado … -> OK`.
WalkRow check(std::string quest, int stage);
// The full walk's print of a line made when the row runs.
WalkRow print(std::function<std::string(Main&)> line);

// Steps: the routines of Main (src/main/automation/steps.cpp).
WalkStep talk(std::string key);
WalkStep use(std::string key);
WalkStep reach(std::string area);
WalkStep frames(int n);
WalkStep seconds(double s);
WalkStep dialogue();  // lets the open dialogue run to its end
WalkStep close_popups();
WalkStep collect_all(std::string group, std::string quest, std::string event);
// Waits (at most s) for a dialogue to open, then lets it run to its end.
WalkStep wait_dialogue(double s);
// Waits (at most s) until no cut-scene, dialogue or pop-up holds the hero.
WalkStep quiet(double s);
WalkStep until(std::function<bool()> cond, double s);
// Lets the dialogues run until the stopwatch has seen n s go by, at most s.
WalkStep drain(double n, double s);

// Conditions on Game's quests.
bool need(const std::string& quest, const std::string& event);  // the task of that event is still to do
bool active(const std::string& quest);
bool active_at(const std::string& quest, int stage);
bool flag(const std::string& name);

}  // namespace walk
}  // namespace lum
