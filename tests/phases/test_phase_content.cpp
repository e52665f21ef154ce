// What holds for every registered phase's content: it loads clean and passes the checker, no
// line, choice or teaching is left without words, and the rewards grant every teaching once.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "phases/phase_content.h"
#include "phases/registered_ids.h"

namespace {

using namespace lum;
using lum_test::phase_content;

// The parameter is a phase id and the fixture keeps no state, so each test looks its phase up
// again through GetParam().
class PhaseContentTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PhaseContentTest, LoadsCleanAndPassesTheChecker) {
  // An issue becomes its own non-fatal failure, so one run reports the whole list; an empty list
  // passes.
  for (const ContentIssue& i : check_phase_dir(lum_test::phase_content_dir(GetParam()))) ADD_FAILURE() << format_issue(i);
}

TEST_P(PhaseContentTest, EveryLineChoiceAndTeachingHasWords) {
  const PhaseContent& c = phase_content(GetParam());
  ASSERT_FALSE(c.dialogues.empty());
  for (const auto& [id, d] : c.dialogues) {
    EXPECT_FALSE(d.empty()) << id;
    lum_test::each_line(d, [&](const DialogueLine& l) {
      // Leaves the lambda for this line alone; the walk over the dialogue goes on.
      if (l.is_effect_line()) return;
      EXPECT_TRUE(l.t && !l.t->empty()) << id;
      EXPECT_FALSE(l.s.empty()) << id;
      for (const DialogueChoice& ch : l.choices) EXPECT_FALSE(ch.t.empty()) << id;
    });
  }
  for (const auto& [id, t] : c.teachings)
    for (const std::string* s : {&t.title, &t.ref, &t.text, &t.reflection}) EXPECT_FALSE(s->empty()) << id;
}

TEST_P(PhaseContentTest, RewardsGrantEveryTeachingOnce) {
  const PhaseContent& c = phase_content(GetParam());
  std::map<std::string, int> granted;
  for (const auto& [id, q] : c.quests)
    for (const std::string& t : q.rewards.teachings) ++granted[t];
  ASSERT_FALSE(c.teachings.empty());
  // Must run before the loop below, where granted[id] inserts a zero for a teaching nobody grants.
  // Both checks are needed: with teachings a, b and rewards a, c the sizes agree at 2, and only
  // the count of 0 for b fails.
  EXPECT_EQ(granted.size(), c.teachings.size());
  for (const auto& [id, t] : c.teachings) EXPECT_EQ(granted[id], 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Registered, PhaseContentTest, ::testing::ValuesIn(registered_phase_ids()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
