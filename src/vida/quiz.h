#pragma once
// The Bible quiz: the question bank (data/vida/quiz.json) and the choice of a round's
// questions for the player's wisdom level, preferring questions not yet answered right
// and, for the first question, the running phase's theme.
//
//   {"QUESTIONS": [{"id": 0, "q": "..?", "o": [4 texts], "a": 0-3, "cat": "Bíblia", "lvl": 1-3}]}

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/content_loader.h"
#include "engine/core/random.h"
#include "engine/io/json.h"

namespace lum {

// One question of the bank.
struct QuizQuestion {
  int64_t id = 0;
  std::string q;
  std::vector<std::string> o;  // exactly four, all different
  int a = 0;                   // index of the right option in o
  std::string cat;
  int lvl = 1;
};

// One question prepared for a round: options shuffled, three at level 1.
struct QuizItem {
  int64_t id = 0;
  std::string q;
  std::vector<std::string> options;
  int correct = 0;  // index of the right option in options
  std::string cat;
  int lvl = 1;
};

struct QuizBank {
  std::vector<QuizQuestion> questions;  // in the file's order

  std::size_t total_questions() const { return questions.size(); }
  // Category -> number of questions, in the order of first appearance in the bank.
  std::vector<std::pair<std::string, int>> count_by_cat() const;
};

inline constexpr const char* kQuizFile = "quiz.json";

struct QuizBankLoad {
  QuizBank bank;
  std::vector<ContentIssue> issues;
};

// Never fails: a record without four text options and an answer index among them is
// left out; every problem is reported.
QuizBankLoad read_quiz_json(const OrderedJson& doc, const std::string& file);
QuizBankLoad load_quiz_bank(const std::filesystem::path& file);

// The game's own bank (content_root()/vida/quiz.json), read once on first use.
const QuizBank& quiz_bank();

class Quiz {
 public:
  // Up to `count` prepared questions, all different. `wisdom` is the player's level
  // (Game::quiz_level), `seen` the ids answered right before (QuizStats::seen); an empty
  // `cats` means any category; `keywords` theme only the first question. Without a
  // generator a fresh one seeded at random is used.
  static std::vector<QuizItem> pick_round(const QuizBank& bank, int wisdom, std::span<const int64_t> seen,
                                          const std::vector<std::string>& cats, int count,
                                          const std::vector<std::string>& keywords = {}, Rng* rng = nullptr);

  static QuizItem prepare(const QuizQuestion& question, Rng& rng);

  // Coins for a right answer; half of it, rounded up, on the second try.
  static int reward(int lvl, bool second_try);

  // "Fácil", "Médio" or "Desafio"; below 1 counts as 1, above 3 as 3.
  static std::string level_name(int lvl);

  // Whether the question's text or options contain any keyword, case folded.
  static bool matches(const QuizQuestion& question, const std::vector<std::string>& lowered_keywords);

  // Lower case of UTF-8 text, accented Latin capitals included.
  static std::string lower(std::string_view text);
};

// Code points of UTF-8 text (a broken byte counts as one).
std::size_t code_points(std::string_view text);

}  // namespace lum
