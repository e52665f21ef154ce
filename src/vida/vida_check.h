#pragma once
// The life layer's content checks: the question bank's composition and form, the texts'
// tables, the fixed tables' cross references, and how the phases' theme keywords fall on
// the bank. The content checker runs them over data/vida/.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "vida/quiz.h"
#include "vida/vida_tables.h"

namespace lum {

// One category's block of ids and its number of questions per level.
struct QuizBlock {
  const char* cat;
  int first_id;
  int last_id;
  std::array<int, 3> per_level;
};
extern const std::array<QuizBlock, 10> kQuizComposition;
extern const std::array<int, 5> kQuizAbsentIds;
inline constexpr std::size_t kQuizQuestionMax = 85;  // code points
inline constexpr std::size_t kQuizOptionMax = 74;    // code points

std::vector<ContentIssue> check_quiz_bank(const QuizBank& bank, const std::string& file);
std::vector<ContentIssue> check_vida_tables(const VidaTables& tables, const std::string& file);
// Cross references of the fixed tables in data/vida_data.h.
std::vector<ContentIssue> check_vida_constants();

// Questions per level (1 to 3) that a keyword list themes.
std::array<int, 3> keyword_matches(const QuizBank& bank, const std::vector<std::string>& keywords);
// Every phase's level-1 theme must find at least one question.
std::vector<ContentIssue> check_keywords(const QuizBank& bank, const VidaTables& tables, const std::string& file);

// Checks root/vida when it exists: prints every problem and the keyword report to out,
// and returns the number of problems.
std::size_t run_vida_check(const std::filesystem::path& root, std::FILE* out);

}  // namespace lum
