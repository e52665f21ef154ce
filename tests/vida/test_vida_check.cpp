/*
 * Runs the quiz checks twice over: on the game's own bank, which must give no issue, and on copies
 * changed in one way each, where a given message must turn up. Issues are compared as formatted
 * text, so a failing test prints the whole report. The last tests feed the loader small JSON
 * documents, count keyword hits in a hand-made bank and check the fixed tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vida/vida_check.h"

namespace {

using namespace lum;

// Reads the file again on each call, so a case can damage its copy without touching the next one.
// Issues found while loading are dropped here.
QuizBank game_bank() { return load_quiz_bank(content_root() / kVidaFolder / kQuizFile).bank; }

// Looks up by id, not by position, and hands out a reference into the bank so a case can edit the
// record in place. The reference must not be kept across an erase.
QuizQuestion& by_id(QuizBank& b, int64_t id) {
  for (QuizQuestion& x : b.questions)
    if (x.id == id) return x;
  throw std::runtime_error("no question " + std::to_string(id));
}

// One line per issue, each closed by a newline; no issues give an empty string, which is what the
// tests for a faultless bank compare with.
std::string joined(const std::vector<ContentIssue>& issues) {
  std::string s;
  for (const ContentIssue& i : issues) s += format_issue(i) + "\n";
  return s;
}

// n code points of a two-byte letter, so that bytes and code points differ.
std::string accented(std::size_t n, const char* tail = "") { 
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "é";
  return s + tail;
}

TEST(VidaCheck, GameBankIsClean) {
  EXPECT_EQ(joined(check_quiz_bank(game_bank(), "quiz.json")), "");
}

TEST(VidaCheck, ReportsEveryBrokenForm) {
  struct Case {
    const char* name;
    std::function<void(QuizBank&)> change;
    const char* expect;  // empty: no issue
  };
  // Limits come in pairs, one value just allowed and one just over: accented(84, "?") is 85 code
  // points and passes, accented(85, "?") is 86 and fails.
  const Case cases[] = {
      {"85 code points (170 bytes) is allowed", [](QuizBank& b) { by_id(b, 0).q = accented(84, "?"); }, ""},
      {"86 code points is too long", [](QuizBank& b) { by_id(b, 0).q = accented(85, "?"); },
       "question 0: the question is 86 code points long"},
      {"no question mark", [](QuizBank& b) { by_id(b, 1).q = "Qual é o primeiro livro."; },
       "question 1: the question does not end in a question mark"},
      {"74 code points is allowed", [](QuizBank& b) { by_id(b, 2).o[3] = accented(74); }, ""},
      {"75 code points is too long", [](QuizBank& b) { by_id(b, 2).o[3] = accented(75); },
       "question 2: option 3 is 75 code points long"},
      {"empty option", [](QuizBank& b) { by_id(b, 3).o[1] = " "; }, "question 3: option 1 is empty"},
      {"options the same but for case", [](QuizBank& b) { by_id(b, 4).o[2] = Quiz::lower(by_id(b, 4).o[0]); },
       "question 4: options 0 and 2 are the same"},
      {"answer index out of range", [](QuizBank& b) { by_id(b, 5).a = 4; }, "question 5: the answer index 4"},
      {"unknown category", [](QuizBank& b) { by_id(b, 6).cat = "Biblia"; }, "the category 'Biblia' is not one"},
      {"missing id", [](QuizBank& b) { b.questions.erase(b.questions.begin() + 7); },
       "question 7: is missing from the bank"},
      {"absent id present", [](QuizBank& b) { by_id(b, 24).id = 25; }, "question 25: the id is not one of the bank's ids"},
      {"level moved", [](QuizBank& b) { by_id(b, 0).lvl = 2; }, "Bíblia: holds 6 questions of level 1, not 7"},
      {"question out of its block", [](QuizBank& b) { by_id(b, 30).cat = "Bíblia"; },
       "question 30: stands in the block of 'Antigo Testamento'"},
      {"three options", [](QuizBank& b) { by_id(b, 31).o.pop_back(); }, "question 31: has 3 options, not 4"},
  };
  for (const Case& c : cases) {
    QuizBank b = game_bank();
    c.change(b);
    const std::string got = joined(check_quiz_bank(b, "quiz.json"));
    // An empty expectation demands a report without issues. Otherwise the text only has to occur
    // somewhere, because one change may break several rules at once.
    if (std::string(c.expect).empty())
      EXPECT_EQ(got, "") << c.name;
    else
      EXPECT_NE(got.find(c.expect), std::string::npos) << c.name << "\n" << got;
  }
}

TEST(VidaCheck, LoaderLeavesOutRecordsWithoutAUsableAnswer) {
  // Six records, of which only the first may survive. The second record with id 0 is dropped
  // rather than replacing the first, and the bare text has no id, so its issue names the position,
  // QUESTIONS[5].
  const OrderedJson doc = OrderedJson::parse(R"({"QUESTIONS": [
    {"id": 0, "q": "Boa?", "o": ["a", "b", "c", "d"], "a": 1, "cat": "Bíblia", "lvl": 1},
    {"id": 1, "q": "Índice?", "o": ["a", "b", "c", "d"], "a": 4, "cat": "Bíblia", "lvl": 1},
    {"id": 2, "q": "Poucas?", "o": ["a", "b"], "a": 0, "cat": "Bíblia", "lvl": 1},
    {"id": 0, "q": "Repetida?", "o": ["a", "b", "c", "d"], "a": 0, "cat": "Bíblia", "lvl": 1},
    {"id": 3, "q": "Nível?", "o": ["a", "b", "c", 5], "a": 0, "cat": "Bíblia", "lvl": 1},
    "texto"]})");
  QuizBankLoad load = read_quiz_json(doc, "q.json");
  ASSERT_EQ(load.bank.questions.size(), 1u);
  EXPECT_EQ(load.bank.questions[0].id, 0);
  const std::string got = joined(load.issues);
  for (const char* want : {"question 1: 'a' is not an option index", "question 2: 'o' is not a list of four",
                           "question 0: the id is used twice", "question 3: an option is not a text",
                           "QUESTIONS[5]: is not an object"})
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
  // A document without the list and a file that does not exist both come back as issues, not as
  // exceptions.
  EXPECT_FALSE(read_quiz_json(OrderedJson::parse("{}"), "q.json").issues.empty());
  EXPECT_FALSE(load_quiz_bank("/no/such/quiz.json").issues.empty());
}

TEST(VidaCheck, KeywordReportCountsPerLevel) {
  QuizBank b;
  b.questions = {{1, "Quem reinou?", {"a", "b", "c", "d"}, 0, "Bíblia", 1},
                 {2, "Outra?", {"o REI", "b", "c", "d"}, 0, "Bíblia", 3},
                 {3, "Nada?", {"a", "b", "c", "d"}, 0, "Bíblia", 1}};
  // The counts stand for levels 1, 2 and 3. "Rei" is found inside "reinou" at level 1 and as "REI"
  // in an option at level 3, so case is ignored, part of a word is enough and options count too.
  EXPECT_EQ(keyword_matches(b, {"Rei"}), (std::array<int, 3>{1, 0, 1}));
  VidaTables t;
  t.people.set("davi", PhasePeople{{}, {}, {}, {"rei"}});
  t.people.set("noe", PhasePeople{{}, {}, {}, {"Arca"}});
  const std::string got = joined(check_keywords(b, t, "vida.json"));
  // The whole report is compared: "rei" meets the level-1 question "Quem reinou?", so davi must
  // not be mentioned, while "Arca" meets nothing.
  EXPECT_EQ(got, "vida.json: PEOPLE.noe: its theme keywords match no level-1 question\n");
}

TEST(VidaCheck, FixedTablesCrossReferencesHold) { EXPECT_EQ(joined(check_vida_constants()), ""); }

}  // namespace
