#pragma once
// The parts of the automation runs that need no scene: the report that turns check lines into
// the exit status, the texts of the report lines, the stopwatch, the dialogue's choice pick, the
// standing height and the run's own data folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/options.h"
#include "engine/core/strf.h"

namespace lum {

class Game;
struct DialogueLine;

// Every line a run prints goes through here: a line holding "FALHOU" or "FALHA", an error of a
// step, or an expected tag never printed makes the run fail. Exit status 0 only when all held.
class RunReport {
 public:
  using Sink = std::function<void(const std::string&)>;
  // Without sinks the lines go to stdout and the errors to stderr.
  explicit RunReport(Sink out = {}, Sink err = {});

  // Prints one report line (a newline is added).
  void line(const std::string& text);
  // A step that could not be done: told on stderr, and the run fails.
  void error(const std::string& text);
  // A line beginning with this tag must be printed before the run ends.
  void expect(const std::string& tag);
  void fail() { failed_ = true; }

  int errors() const { return errors_; }
  // The tags expected and never printed.
  std::vector<std::string> missing() const;
  bool ok() const { return !failed_ && errors_ == 0 && missing().empty(); }
  int exit_code() const { return ok() ? 0 : 1; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  Sink out_, err_;
  std::vector<std::string> lines_;
  std::vector<std::string> expected_;
  int errors_ = 0;
  bool failed_ = false;
};

// A line fails when it tells a failure.
bool is_failure_line(const std::string& text);

// "true" / "false".
inline const char* tf(bool b) { return b ? "true" : "false"; }
// "(x, y, z)" with two decimals.
std::string position_text(const vec3& p);
// The quest table in one fixed form: "[" id " " stage " " state, joined by ", ", "]"; in the
// table's order; counts are left out; an empty table is "[]".
std::string quest_table_text(const Game& game);
// "[a, b]"; an empty list is "[]".
std::string list_text(const std::vector<std::string>& items);
// The virtues in the table's order: "{fe: 1, compaixao: 0}".
std::string virtues_text(const Game& game);

// The shots a tour takes, from the option "only" (comma-separated tags; empty takes every shot).
// A tag matches with or without its leading zeros ("5" and "05").
class ShotFilter {
 public:
  explicit ShotFilter(const std::string& only);
  bool takes(const std::string& tag) const;

 private:
  std::vector<std::string> tags_;
};

// The check line of a quest's stage (negative: done). `stage` and `state` are the quest's own
// (-1 and "-" for one never started).
std::string expect_line(const std::string& quest, int wanted, bool done, int stage, const std::string& state);
bool expect_holds(int wanted, bool done, int stage);

// The choice a run picks on a line: the last that carries the right-answer mark, else the first;
// -1 when the line has no choices.
int auto_choice(const DialogueLine& line);

// One stopwatch for every caller: started by the first call, idle again only when it fires.
class Stopwatch {
 public:
  using Clock = std::function<double()>;  // seconds
  explicit Stopwatch(Clock clock = {});
  bool waited(double seconds);
  bool idle() const { return start_ < 0.0; }
  // Real seconds since the program started.
  static double real_seconds();

 private:
  Clock clock_;
  double start_ = -1.0;
};

// Where the hero stands over a ground point: the terrain there, or the area centre's own height
// when it stands higher (a raised floor), so the hero never starts inside one.
float stand_height(float terrain, float centre_y);

// The data folder of an automation run: $LUMAREL_DATA_HOME when set, else a fresh temporary one
// that the run owns and removes at its end. A run never reads or writes the player's folder.
struct RunDataDir {
  std::filesystem::path path;
  bool owned = false;
  RunDataDir() = default;
  RunDataDir(const RunDataDir&) = delete;
  RunDataDir& operator=(const RunDataDir&) = delete;
  RunDataDir(RunDataDir&& o) noexcept : path(std::move(o.path)), owned(o.owned) { o.owned = false; }
  ~RunDataDir();
};
// Empty (no path) when the options start no automation run, or when no folder could be made.
std::optional<RunDataDir> automation_data_dir(const Options& args);

}  // namespace lum
