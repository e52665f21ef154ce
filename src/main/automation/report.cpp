/*
 * Keeps the record of a run and derives its verdict: each printed line is stored, scanned for a
 * failure word and handed to a sink, while expected tags are compared with the stored lines only
 * when the verdict is asked for. Around that record stand helpers that build report texts, match
 * shot tags, pick dialogue choices and measure waits. The data folder is announced through an
 * environment variable, so it has to be set up before other code looks for that folder.
 */
#include "main/automation/report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "data/content.h"
#include "game/game.h"
#include "main/flow.h"

namespace lum {

RunReport::RunReport(Sink out, Sink err) : out_(std::move(out)), err_(std::move(err)) {
  if (!out_)
    out_ = [](const std::string& s) {
      std::fputs(s.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  if (!err_)
    err_ = [](const std::string& s) {
      std::fputs(s.c_str(), stderr);
      std::fputc('\n', stderr);
      std::fflush(stderr);
    };
}

bool is_failure_line(const std::string& text) {
  return text.find("FALHOU") != std::string::npos || text.find("FALHA") != std::string::npos;
}

void RunReport::line(const std::string& text) {
  lines_.push_back(text);
  // The flag latches: no later line clears it.
  if (is_failure_line(text)) failed_ = true;
  out_(text);
}

void RunReport::error(const std::string& text) {
  ++errors_;
  err_(text);
}

void RunReport::expect(const std::string& tag) { expected_.push_back(tag); }

std::vector<std::string> RunReport::missing() const {
  std::vector<std::string> out;
  for (const std::string& tag : expected_) {
    const bool seen = std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) {
      // Only the start of a line counts. A line shorter than the tag compares unequal, and an
      // empty tag matches any line.
      return l.compare(0, tag.size(), tag) == 0;
    });
    if (!seen) out.push_back(tag);
  }
  return out;
}

std::string position_text(const vec3& p) { return strf("(%.2f, %.2f, %.2f)", p.x, p.y, p.z); }

std::string quest_table_text(const Game& game) {
  std::string s = "[";
  bool first = true;
  for (const auto& e : game.quests.entries()) {
    if (!first) s += ", ";
    first = false;
    s += e.first + " " + std::to_string(e.second.stage) + " " + e.second.state();
  }
  return s + "]";
}

std::string list_text(const std::vector<std::string>& items) {
  std::string s = "[";
  for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
  return s + "]";
}

std::string virtues_text(const Game& game) {
  std::string s = "{";
  bool first = true;
  for (const auto& [id, n] : game.virtues.entries()) {
    s += (first ? "" : ", ") + id + ": " + std::to_string(n);
    first = false;
  }
  return s + "}";
}

namespace {
// "007" gives "7"; "00" and an empty tag both give "0".
std::string bare_tag(const std::string& t) {
  const std::size_t i = t.find_first_not_of('0');
  return i == std::string::npos ? std::string("0") : t.substr(i);
}
}  // namespace

ShotFilter::ShotFilter(const std::string& only) {
  std::size_t from = 0;
  while (from <= only.size()) {
    // Without a further comma the end of the text closes the last tag. "05, 7" yields "05", then "
    // 7", and ends with `from` at 6, past the size of 5.
    const std::size_t comma = std::min(only.find(',', from), only.size());
    std::string t = only.substr(from, comma - from);
    // A piece of blanks only is erased whole here, since npos as a count means the rest.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (!t.empty()) tags_.push_back(bare_tag(t));
    from = comma + 1;
  }
}

bool ShotFilter::takes(const std::string& tag) const {
  if (tags_.empty()) return true;
  const std::string b = bare_tag(tag);
  for (const std::string& t : tags_)
    if (t == b) return true;
  return false;
}

bool expect_holds(int wanted, bool done, int stage) { return wanted < 0 ? done : stage == wanted; }

std::string expect_line(const std::string& quest, int wanted, bool done, int stage, const std::string& state) {
  std::string s = "PLAYTEST " + quest + " esperado " + (wanted < 0 ? std::string("concluída") : std::to_string(wanted)) +
                  " -> ";
  if (expect_holds(wanted, done, stage)) return s + "OK";
  return s + strf("FALHOU (estágio %d, estado %s)", stage, state.c_str());
}

int auto_choice(const DialogueLine& line) {
  if (line.choices.empty()) return -1;
  // The scan does not stop at a hit, so with marks on choices 1 and 2 it returns 2. An unset mark
  // counts as not right.
  int pick = 0;
  for (std::size_t i = 0; i < line.choices.size(); ++i)
    if (line.choices[i].ok.value_or(false)) pick = int(i);
  return pick;
}

double Stopwatch::real_seconds() {
  // Zero is the moment of the first call; `waited` uses only differences.
  static const auto t0 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Stopwatch::Stopwatch(Clock clock) : clock_(clock ? std::move(clock) : Clock(&Stopwatch::real_seconds)) {}

bool Stopwatch::waited(double seconds) {
  const double now = clock_();
  // A negative start means idle, so the clock must not return negative values. With 2 seconds
  // wanted, calls at 10, 11 and 12 give false, false, true.
  if (start_ < 0.0) start_ = now;
  if (now - start_ >= seconds) {
    start_ = -1.0;
    return true;
  }
  return false;
}

float stand_height(float terrain, float centre_y) { return std::max(terrain, centre_y); }

RunDataDir::~RunDataDir() {
  // A folder named by the caller stays; a moved-from object owns nothing and removes nothing.
  if (!owned || path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::optional<RunDataDir> automation_data_dir(const Options& args) {
  if (!has_automation(args)) return std::nullopt;
  RunDataDir d;
  // Set but empty counts as unset.
  if (const char* set = std::getenv("LUMAREL_DATA_HOME"); set && *set) {
    d.path = set;
    return d;
  }
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "lumarel-run-XXXXXX").string();
  // The six X are replaced in place, so `templ` holds the real path afterwards.
  if (!::mkdtemp(templ.data())) return std::nullopt;
  d.path = templ;
  d.owned = true;
  // Everything that asks for the user data folder finds the run's own.
  ::setenv("LUMAREL_DATA_HOME", templ.c_str(), 1);
  // Moved out, which clears `owned` in the local; otherwise its destructor would delete the new
  // folder.
  return d;
}

}  // namespace lum
