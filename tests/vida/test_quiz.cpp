/*
 * Checks how quiz rounds are drawn, prepared and rewarded. Most tests use a bank of nine made-up
 * questions whose ids the expected sets name; those about real content use the shipped bank.
 * Because draws are random, a test repeats them over many seeds and compares everything seen with
 * the exact set wanted, and the fixed seeds make each run repeat the last. The first slot of a
 * round has rules of its own, the theme above all, so first_ids() probes it alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "vida/quiz.h"
#include "vida/vida_check.h"

namespace {

using namespace lum;

// The right option is stored first, at index 0. With no options given, four distinct ones are made
// from the id: question 3 gets "certa 3" and "errada a3" to "errada c3".
QuizQuestion q(int64_t id, const std::string& cat, int lvl, const std::string& text,
               std::vector<std::string> o = {}) {
  if (o.empty()) {
    const std::string n = std::to_string(id);
    o = {"certa " + n, "errada a" + n, "errada b" + n, "errada c" + n};
  }
  return {id, text, std::move(o), 0, cat, lvl};
}

// Two categories with level-1 questions, one category with none, and texts for the theme.
QuizBank fixture() {
  QuizBank b;
  b.questions = {
      q(1, "Bíblia", 1, "Quem governou o reino de Israel?"),  // "rei" inside a word
      q(2, "Bíblia", 1, "Quantos reis teve Judá?"),
      q(3, "Bíblia", 1, "Quem escreveu os Salmos?"),
      q(4, "Santos", 1, "Qual santo de Assis?"),
      q(5, "Santos", 1, "O que lembra o ÊXODO?"),  // accented capital
      q(6, "Bíblia", 2, "Pergunta média?"),
      q(7, "Santos", 2, "Outra média?"),
      q(8, "História da Igreja", 3, "Difícil?"),
      q(9, "História da Igreja", 2, "Média da história?"),
  };
  return b;
}

// Returns a pointer into the bank, good only while that bank lives, or null when no question has
// the id.
const QuizQuestion* by_id(const QuizBank& b, int64_t id) {
  for (const QuizQuestion& x : b.questions)
    if (x.id == id) return &x;
  return nullptr;
}

// The ids that slot 0 of a one-question round gives over many seeds.
std::set<int64_t> first_ids(const QuizBank& b, int wisdom, std::vector<int64_t> seen, std::vector<std::string> cats,
                            std::vector<std::string> keywords = {}) {
  // A set equal to the wanted one proves two things: nothing outside the pool is drawn, and every
  // member of it can be. With nine candidates at most, 300 seeds leave almost no chance of missing
  // one in an even draw.
  std::set<int64_t> out;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    Rng rng(seed);
    auto round = Quiz::pick_round(b, wisdom, seen, cats, 1, keywords, &rng);
    if (!round.empty()) out.insert(round[0].id);
  }
  return out;
}

TEST(QuizPick, RelaxationLadderOrder) {
  const QuizBank b = fixture();
  struct Case {
    const char* name;
    int wisdom;
    std::vector<int64_t> seen;
    std::vector<std::string> cats;
    std::set<int64_t> want;
  };
  // Each case blocks the steps before the one it names. In "step 3 keeps fresh ones first", the
  // category has no level-1 question, so the pool widens to ids 1 to 5; taking away the seen 1, 2
  // and 3 leaves 4 and 5. Wisdom 2 loses only id 8, the one level-3 question.
  const Case cases[] = {
      {"step 1: asked category, wanted level, fresh", 1, {2}, {"Bíblia"}, {1, 3}},
      {"step 2: every fresh one used up, seen ones of the category again", 1, {1, 2, 3}, {"Bíblia"}, {1, 2, 3}},
      {"step 3: no level-1 question in the category, any category", 1, {}, {"História da Igreja"}, {1, 2, 3, 4, 5}},
      {"step 3 keeps fresh ones first", 1, {1, 2, 3}, {"História da Igreja"}, {4, 5}},
      {"step 4: all level 1 seen", 1, {1, 2, 3, 4, 5}, {"História da Igreja"}, {1, 2, 3, 4, 5}},
      {"empty list means any category", 1, {}, {}, {1, 2, 3, 4, 5}},
      {"wisdom 2 never asks level 3", 2, {}, {}, {1, 2, 3, 4, 5, 6, 7, 9}},
      {"wisdom 3 reaches every level", 3, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(first_ids(b, c.wisdom, c.seen, c.cats), c.want) << c.name;
}

TEST(QuizPick, RoundNeverRepeatsAndGrowsShortWhenTheBankRunsOut) {
  const QuizBank b = fixture();
  for (int wisdom = 1; wisdom <= 3; ++wisdom)
    for (uint64_t seed = 1; seed <= 100; ++seed) {
      Rng rng(seed);
      // Twelve are asked for from a bank of nine, with two already seen and one category wanted,
      // so a single round has to go through all the relaxations and still stop at the level limit.
      const auto round = Quiz::pick_round(b, wisdom, std::vector<int64_t>{1, 4}, {"Santos"}, 12, {}, &rng);
      std::set<int64_t> ids;
      for (const QuizItem& it : round) {
        EXPECT_TRUE(ids.insert(it.id).second) << "repeat " << it.id;
        EXPECT_LE(it.lvl, wisdom);
      }
      // Level 1 has five questions, wisdom 2 adds three, wisdom 3 one more: the round takes them all.
      const std::size_t all = wisdom == 1 ? 5 : wisdom == 2 ? 8 : 9;
      EXPECT_EQ(round.size(), all) << "wisdom " << wisdom;
    }
}

TEST(QuizPick, WisdomOneAsksOnlyEasyQuestionsWithThreeOptions) {
  const QuizBank& bank = quiz_bank();
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    Rng rng(seed);
    for (const QuizItem& it : Quiz::pick_round(bank, 1, {}, {}, 3, {}, &rng)) {
      EXPECT_EQ(it.lvl, 1);
      EXPECT_EQ(it.options.size(), 3u);
    }
    // At wisdom 2 a round may mix levels, so the number of options follows each question's own
    // level and not the player's wisdom.
    for (const QuizItem& it : Quiz::pick_round(bank, 2, {}, {"Evangelhos"}, 3, {}, &rng)) {
      EXPECT_LE(it.lvl, 2);
      EXPECT_EQ(it.options.size(), it.lvl == 1 ? 3u : 4u);
    }
  }
}

TEST(QuizPick, OnlyTheFirstSlotIsThemed) {
  const QuizBank b = fixture();
  const std::vector<std::string> rei = {"rei"};
  const std::vector<std::string> lowered = {"rei"};
  std::set<int64_t> later;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Rng rng(seed);
    const auto round = Quiz::pick_round(b, 1, {}, {}, 3, rei, &rng);
    ASSERT_EQ(round.size(), 3u);
    EXPECT_TRUE(round[0].id == 1 || round[0].id == 2) << "'rei' inside 'reino' and 'reis'";
    // Ids 1 and 2 can still turn up here: when 2 takes the first slot, 1 stays in the pool for the
    // second.
    later.insert(round[1].id);
  }
  // Were later slots themed too, the second question would always be the other match.
  EXPECT_EQ(later, (std::set<int64_t>{1, 2, 3, 4, 5}));
}

TEST(QuizPick, ThemeMatchesAccentedCapitalsAndFallsBackWhenNothingMatches) {
  const QuizBank b = fixture();
  // The keyword is "Êxodo" and the question has "ÊXODO", so both sides must be folded to lower
  // case before they are compared.
  EXPECT_EQ(first_ids(b, 1, {}, {}, {"Êxodo"}), (std::set<int64_t>{5}));
  EXPECT_EQ(first_ids(b, 1, {}, {}, {"êxodo", "salmo"}), (std::set<int64_t>{3, 5}));
  // A keyword that matches no member of the pool leaves the pool whole.
  EXPECT_EQ(first_ids(b, 1, {}, {}, {"Golias"}), (std::set<int64_t>{1, 2, 3, 4, 5}));
  // The theme works inside the pool of the deciding step: a match outside it is not taken.
  EXPECT_EQ(first_ids(b, 1, {}, {"Santos"}, {"reino"}), (std::set<int64_t>{4, 5}));
}

TEST(QuizPick, LowerFoldsAccentedCapitals) {
  EXPECT_EQ(Quiz::lower("ÊXODO, Água, CORAÇÃO, Ñ, Ü"), "êxodo, água, coração, ñ, ü");
  EXPECT_EQ(Quiz::lower("já minúsculo"), "já minúsculo");
  // 0xC3 opens a two-byte UTF-8 sequence. Here the string ends after it, so there is no second
  // byte to fold.
  EXPECT_EQ(Quiz::lower("\xC3"), "\xC3");  // a broken byte stays
  // The temporary bank lives until the end of the full expression, so the pointer into it still
  // holds inside matches().
  EXPECT_TRUE(Quiz::matches(*by_id(fixture(), 5), {"êxodo"}));
  EXPECT_FALSE(Quiz::matches(*by_id(fixture(), 2), {"êxodo"}));
}

TEST(QuizPick, ZeroCountDrawsNothing) {
  const QuizBank b = fixture();
  for (int count : {0, -3}) {
    // Two generators with one seed stay in step only if neither is used more than the other. Equal
    // next values show that a zero or negative count took no random number.
    Rng rng(77), twin(77);
    EXPECT_TRUE(Quiz::pick_round(b, 2, {}, {}, count, {"rei"}, &rng).empty());
    EXPECT_EQ(rng.next_u32(), twin.next_u32()) << "count " << count;
  }
}

TEST(QuizPick, EmptyBankGivesAnEmptyRound) {
  Rng rng(1);
  EXPECT_TRUE(Quiz::pick_round(QuizBank{}, 1, {}, {}, 3, {}, &rng).empty());
  EXPECT_TRUE(Quiz::pick_round(QuizBank{}, 1, {}, {}, 3).empty());
}

TEST(QuizPick, SameSeedSameRound) {
  Rng a(9), b(9);
  const auto ra = Quiz::pick_round(quiz_bank(), 3, {}, {}, 3, {"Jesus"}, &a);
  const auto rb = Quiz::pick_round(quiz_bank(), 3, {}, {}, 3, {"Jesus"}, &b);
  ASSERT_EQ(ra.size(), 3u);
  ASSERT_EQ(rb.size(), 3u);
  // The options are compared as well as the ids, since their order comes from the same generator.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ra[i].id, rb[i].id);
    EXPECT_EQ(ra[i].options, rb[i].options);
  }
}

// The right option sits at index 2 in the source, so a prepare() that assumed index 0 would fail.
// Level 1 shows three of the four options, which means one wrong option is dropped and the right
// one must never be.
TEST(QuizPrepare, KeepsTheRightOptionAndPointsAtIt) {
  for (int lvl = 1; lvl <= 3; ++lvl) {
    QuizQuestion src{42, "Qual?", {"um", "dois", "três", "quatro"}, 2, "Doutrina", lvl};
    std::map<int, int> at;
    std::map<std::string, int> shown;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
      Rng rng(seed);
      const QuizItem it = Quiz::prepare(src, rng);
      ASSERT_EQ(it.options.size(), lvl == 1 ? 3u : 4u);
      ASSERT_GE(it.correct, 0);
      ASSERT_LT(it.correct, static_cast<int>(it.options.size()));
      EXPECT_EQ(it.options[static_cast<std::size_t>(it.correct)], "três");
      // A set drops duplicates, so equal sizes mean that no option is shown twice.
      EXPECT_EQ(std::set<std::string>(it.options.begin(), it.options.end()).size(), it.options.size());
      for (const std::string& o : it.options) {
        EXPECT_NE(std::find(src.o.begin(), src.o.end(), o), src.o.end());
        ++shown[o];
      }
      ++at[it.correct];
      EXPECT_EQ(it.id, 42);
      EXPECT_EQ(it.q, "Qual?");
      EXPECT_EQ(it.cat, "Doutrina");
      EXPECT_EQ(it.lvl, lvl);
    }
    // The right option lands on every position, and every wrong option is shown sometimes.
    EXPECT_EQ(at.size(), lvl == 1 ? 3u : 4u) << "level " << lvl;
    // At level 1 each round leaves one wrong option out; seeing all four over the seeds shows that
    // it is not always the same one.
    EXPECT_EQ(shown.size(), 4u) << "level " << lvl;
    EXPECT_EQ(shown["três"], 400);
  }
}

TEST(QuizReward, TableAndLevelNames) {
  struct Case {
    int lvl;
    bool second;
    int coins;
  };
  // Levels outside 1 to 3 are held to the nearest end: 0 pays like level 1, and 7 on a second try
  // pays 3 coins, not the 6 of level 3.
  const Case cases[] = {{1, false, 5}, {1, true, 3}, {2, false, 8}, {2, true, 4},
                        {3, false, 12}, {3, true, 6}, {0, false, 5}, {7, true, 3}};
  for (const Case& c : cases) EXPECT_EQ(Quiz::reward(c.lvl, c.second), c.coins) << c.lvl << " " << c.second;
  const std::pair<int, const char*> names[] = {{-1, "Fácil"}, {0, "Fácil"}, {1, "Fácil"},
                                               {2, "Médio"},  {3, "Desafio"}, {7, "Desafio"}};
  for (const auto& [lvl, name] : names) EXPECT_EQ(Quiz::level_name(lvl), name) << lvl;
}

// These counts are pinned to the shipped file, so adding or removing a question there means
// updating them here.
TEST(QuizBankFile, CompositionAndCounts) {
  const std::filesystem::path file = content_root() / kVidaFolder / kQuizFile;
  QuizBankLoad load = load_quiz_bank(file);
  for (const ContentIssue& i : load.issues) ADD_FAILURE() << format_issue(i);
  for (const ContentIssue& i : check_quiz_bank(load.bank, file.string())) ADD_FAILURE() << format_issue(i);
  const QuizBank& bank = quiz_bank();
  EXPECT_EQ(bank.total_questions(), 297u);
  const auto by_cat = bank.count_by_cat();
  ASSERT_EQ(by_cat.size(), 10u);
  EXPECT_EQ(by_cat[0], (std::pair<std::string, int>{"Bíblia", 29}));
  EXPECT_EQ(by_cat[8], (std::pair<std::string, int>{"História da Igreja", 31}));
  EXPECT_EQ(by_cat[9], (std::pair<std::string, int>{"Liturgia", 28}));
  // The stored right index is spread evenly.
  std::array<int, 4> spread{};
  for (const QuizQuestion& x : bank.questions) ++spread[static_cast<std::size_t>(x.a)];
  // Integer division gives 74, so each index may hold 73 to 75 questions; 297 splits as 75 + 74 +
  // 74 + 74.
  for (int n : spread) EXPECT_NEAR(n, 297 / 4, 1);
}

TEST(QuizBankFile, EveryPhaseThemesItsOwnStoryAtLevelOne) {
  const VidaTables& t = vida_tables();
  ASSERT_EQ(t.people.size(), 7u);
  for (const auto& [phase, row] : t.people)
    EXPECT_GE(keyword_matches(quiz_bank(), row.keywords)[0], 3) << phase;
  // The giver's first question at level 1 is then always themed.
  const PhasePeople* noe = t.people_for("noe");
  // matches() is handed keywords already in lower case, while pick_round() below takes them as the
  // table has them.
  std::vector<std::string> lowered;
  for (const std::string& k : noe->keywords) lowered.push_back(Quiz::lower(k));
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    Rng rng(seed);
    const auto round = Quiz::pick_round(quiz_bank(), 1, {}, noe->fixed.cats, 3, noe->keywords, &rng);
    ASSERT_FALSE(round.empty());
    // A round's item carries shuffled options and a new right index, so the stored question is
    // looked up by id for matches().
    const QuizQuestion* src = by_id(quiz_bank(), round[0].id);
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(Quiz::matches(*src, lowered)) << src->q;
  }
}

}  // namespace
