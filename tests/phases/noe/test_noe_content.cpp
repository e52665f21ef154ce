// The flood phase's content in its fixed form: how many quests, stages, dialogues, lines,
// rules and teachings there are, what the quests grant, and where keyboard phrases and the
// objective placeholder stand.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "data/content_check.h"
#include "game/game.h"
#include "phases/phase_content.h"

namespace {

using namespace lum;

const PhaseContent& content() { return lum_test::phase_content("noe"); }

// Takes the text by value because it counts by replacing: each phrase found is swapped for its
// touch wording and the search starts again from the beginning. The loop ends only if no
// replacement contains the phrase it stands for.
int touch_phrases_in(std::string text) {
  int n = 0;
  for (const auto& [from, to] : Game::touch_phrases())
    for (std::string::size_type at; (at = text.find(from)) != std::string::npos; ++n) text.replace(at, from.size(), to);
  return n;
}

TEST(NoeContent, TheFormHoldsItsCounts) {
  const PhaseContent& c = content();
  for (const ContentIssue& i : check_phase_dir(lum_test::phase_content_dir("noe"))) ADD_FAILURE() << format_issue(i);

  // Holds one entry for each name counted, built from the content itself, so a new quest or a new
  // character with rules brings in a key of its own.
  std::map<std::string, int> got;
  auto count = [&](const std::string& k, int n = 1) { got[k] += n; };

  count("quests", int(c.quests.size()));
  std::map<std::string, int> granted;
  for (const auto& [id, q] : c.quests) {
    count("stages " + id, int(q.stages.size()));
    for (const QuestStage& s : q.stages) {
      count("tasks " + id, int(s.tasks.size()));
      for (const QuestTask& t : s.tasks) count("touch phrases", touch_phrases_in(t.text));
    }
    if (q.popup) count("touch phrases", touch_phrases_in(q.popup->text));
    for (const std::string& t : q.rewards.teachings) ++granted[t];
    // Adds up the points, not the number of rewards, and keeps side quests apart from the main
    // story.
    for (const auto& [v, n] : q.rewards.virtues) count((q.side ? "side " : "main ") + v, n);
  }
  for (const auto& [id, t] : c.teachings) {
    count("teachings");
    // A teaching adds 1 here only if it is granted exactly once across the quests; a teaching
    // granted twice, or not at all, leaves the total below 12.
    count("teachings granted once", granted[id] == 1 ? 1 : 0);
  }
  count("teachings granted", int(granted.size()));

  std::set<std::string> speakers;
  count("dialogues", int(c.dialogues.size()));
  for (const auto& [id, d] : c.dialogues) {
    // Kept for the whole dialogue, so one that uses the placeholder in several lines still counts
    // once.
    bool objective = false;
    lum_test::each_line(d, [&](const DialogueLine& l) {
      if (l.is_question()) count("question choices", int(l.choices.size()));
      // Choices are counted before this return, so a question without text of its own still adds
      // them. The speaker and the phrases need a text.
      if (!l.t) return;
      speakers.insert(l.s);
      count("touch phrases", touch_phrases_in(*l.t));
      objective = objective || l.t->find("{objetivo}") != std::string::npos;
    });
    for (const DialogueLine& l : d) count(l.is_effect_line() ? "effect lines" : "spoken lines");
    count("dialogues with {objetivo}", objective ? 1 : 0);
  }
  count("speakers", int(speakers.size()));
  for (const auto& [npc, rules] : c.rules) count("rules " + npc, int(rules.size()));

  const std::map<std::string, int> want = {
      {"quests", 6},
      {"stages arca", 5}, {"stages animais", 4}, {"stages diluvio", 6},
      {"stages recomeco", 4}, {"stages cultivo", 6}, {"stages aviso", 1},
      {"tasks arca", 6}, {"tasks animais", 9}, {"tasks diluvio", 6},
      {"tasks recomeco", 4}, {"tasks cultivo", 6}, {"tasks aviso", 3},
      {"main fe", 5}, {"main sabedoria", 2}, {"main compaixao", 3}, {"side compaixao", 2},
      {"teachings", 12}, {"teachings granted", 12}, {"teachings granted once", 12},
      {"dialogues", 60}, {"spoken lines", 115}, {"effect lines", 6}, {"question choices", 3},
      {"speakers", 12}, {"dialogues with {objetivo}", 8},
      // five dialogue lines, two popups and the prayer's task
      {"touch phrases", 8},
      {"rules sem", 18}, {"rules esposa", 4}, {"rules cam", 3}, {"rules jafe", 3},
      {"rules vizinho1", 2}, {"rules vizinho2", 2}, {"rules vizinho3", 2}, {"rules morador", 1},
  };
  // The maps must match both ways: a key missing from the table fails just as a wrong number does,
  // so new content needs its row here.
  EXPECT_EQ(got, want);
}

}  // namespace
