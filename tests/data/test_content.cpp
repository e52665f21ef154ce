/*
 * Reads phase content from JSON and checks both the parsed result and the issues reported for
 * faulty input. The input comes from folders beside the tests, from JSON written inline, or from
 * temporary folders that a test builds and removes again. Checks on faulty input mostly go through
 * has_issue, which searches the returned list for one matching entry, so extra issues do not fail
 * them. The tests share only that helper and the constant kHere, and none depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <unistd.h>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "data/phases.h"
#include "phases/registered_ids.h"

namespace {

using namespace lum;

// Built from a compile-time source path, so the tests find their data whatever the working
// directory is.
const std::filesystem::path kHere = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "tests" / "data";

TEST(ContentLoader, FixtureKeepsWrittenOrderAndDefaults) {
  ContentLoad load = load_phase_content(kHere / "content" / "fixture");
  // The message is built only when the expectation fails, and the conditional keeps load.issues[0]
  // from being read on an empty list.
  EXPECT_TRUE(load.issues.empty()) << (load.issues.empty() ? "" : format_issue(load.issues[0]));
  const PhaseContent& c = load.content;
  EXPECT_EQ(c.first_quest, "abrigo");
  // Vector equality compares positions too, so a table that sorted its keys would fail here even
  // with the same five quests.
  EXPECT_EQ(c.quests.keys(), (std::vector<std::string>{"abrigo", "fogueira", "vizinho", "poco", "vazia"}));
  const QuestDef& a = *c.quests.find("abrigo");
  // ASSERT rather than EXPECT: the lines below index into stages, and a short list must end the
  // test first.
  ASSERT_EQ(a.stages.size(), 2u);
  // A task list wins over the inline keys.
  ASSERT_EQ(a.stages[0].tasks.size(), 2u);
  EXPECT_EQ(a.stages[0].tasks[1].event, "coletar:pedra");
  EXPECT_EQ(a.stages[1].tasks.size(), 1u);
  EXPECT_EQ(a.stages[1].tasks[0].count, 1);
  EXPECT_DOUBLE_EQ(a.stages[1].dialogue_delay, 2.0);
  EXPECT_DOUBLE_EQ(c.quests.find("fogueira")->stages[0].dialogue_delay, 1.2);
  // Virtues in written order.
  ASSERT_EQ(a.rewards.virtues.size(), 2u);
  EXPECT_EQ(a.rewards.virtues[0].first, "sabedoria");
  ASSERT_TRUE(a.popup);
  EXPECT_EQ(a.popup->title, a.title);
  // A quest without stages stays in the table with an empty list; it is not dropped or reported.
  EXPECT_EQ(c.quests.find("vazia")->stages.size(), 0u);
  const Dialogue& q = *c.dialogues.find("pergunta");
  ASSERT_EQ(q.size(), 2u);
  EXPECT_TRUE(q[0].is_question());
  EXPECT_TRUE(q[1].is_effect_line());
  ASSERT_EQ(c.rules.find("parceiro")->size(), 3u);
  // The alternatives stay one unsplit string, with the bar still in it.
  EXPECT_EQ((*c.rules.find("parceiro"))[1].result, "parceiro_a|parceiro_b");
}

// Loading from a folder that does not exist gives empty content and no issue. Absence becomes an
// error only through check_required_phases.
TEST(ContentLoader, RegistryPhasesWithoutFilesLoadEmpty) {
  for (const PhaseInfo& p : PhaseData::phases()) {
    ContentLoad load = load_phase_content(kHere / "no_such_root" / p.content_dir);
    EXPECT_TRUE(load.issues.empty());
    EXPECT_TRUE(load.content.quests.empty());
  }
}

// True when a single issue meets all three conditions: the file by its ending, the id exactly, the
// words anywhere in the message. The ending lets a bare name such as quests.json match a full
// path. An empty id matches only issues that carry no id.
bool has_issue(const std::vector<ContentIssue>& issues, std::string_view file_end, std::string_view id,
               std::string_view words) {
  return std::any_of(issues.begin(), issues.end(), [&](const ContentIssue& i) {
    return i.file.ends_with(file_end) && i.id == id && i.message.find(words) != std::string::npos;
  });
}

TEST(ContentCheck, FixturePasses) {
  const auto dirs = phase_dirs(kHere / "content");
  // Guards front() below, and keeps the loop from passing without having checked a folder.
  ASSERT_FALSE(dirs.empty()) << "no fixture phase under " << (kHere / "content");
  EXPECT_EQ(dirs.front().filename(), "fixture");
  for (const auto& dir : dirs) {
    auto issues = check_phase_dir(dir);
    EXPECT_TRUE(issues.empty()) << format_issue(issues.front());
  }
}

TEST(ContentCheck, BrokenContentIsRejectedNamingFileAndId) {
  const auto issues = check_phase_dir(kHere / "content_broken" / "broken");
  struct Want {
    const char* file;
    const char* id;
    const char* words;
  };
  // Stage and line numbers in ids and messages count from zero: "b stage 0" is the first stage of
  // quest b. An issue about a whole quest carries just the quest's id.
  const Want wants[] = {
      {"quests.json", "FIRST_QUEST", "quest 'inexistente'"},
      {"quests.json", "ORDER", "quest 'perdida'"},
      {"quests.json", "a", "missing required key 'ref'"},
      {"quests.json", "a stage 1", "missing required key 'event'"},
      {"quests.json", "a", "target 'nenhum'"},
      {"quests.json", "a", "dialogue 'sumido'"},
      {"quests.json", "a", "quest 'fantasma'"},
      {"quests.json", "a", "quest 'fantasma2'"},
      {"quests.json", "a", "teaching 'nada'"},
      {"quests.json", "a", "\"virtue:fe\" does not parse"},
      {"quests.json", "a", "\"explodir:x\" does not parse"},
      {"quests.json", "a", "unknown virtue 'coragem'"},
      {"dialogues.json", "duas_certas", "2 right answers"},
      {"dialogues.json", "nenhuma_certa", "0 right answers"},
      {"dialogues.json", "sem_texto", "missing required key 't'"},
      {"dialogues.json", "sem_texto", "teaching 'nada_aqui'"},
      {"dialogues.json", "joao", "\"active:a&&flag:x\" does not parse"},
      {"dialogues.json", "joao", "\"stage:a:dois\" does not parse"},
      {"dialogues.json", "joao", "quest 'ninguem'"},
      {"dialogues.json", "joao", "dialogue 'sumido'"},
      {"teachings.json", "t1", "missing required key 'reflection'"},
      {"quests.json", "d", "is written twice in 'QUESTS'"},
      {"quests.json", "b stage 0", "has an empty task list"},
      {"quests.json", "b stage 1", "has no event"},
      {"quests.json", "b stage 2", "unknown key 'conut'"},
      {"quests.json", "b", "unknown key 'nxet'"},
      {"quests.json", "b", "virtue 'fe' must be a whole number"},
      {"quests.json", "b", "virtue 'sabedoria' must be a whole number"},
      {"dialogues.json", "mal_escrita", "unknown key 'choises'"},
      {"dialogues.json", "vazia", "line 0 has neither 't' nor 'fx'"},
      {"dialogues.json", "vazia", "line 1 has neither 't' nor 'fx'"},
  };
  for (const Want& w : wants) EXPECT_TRUE(has_issue(issues, w.file, w.id, w.words)) << w.id << ": " << w.words;
  // The dialogue that exists in the same rule is not reported.
  EXPECT_FALSE(has_issue(issues, "dialogues.json", "joao", "dialogue 'duas_certas'"));

  // Text that does not parse has no quest to name, so its issue carries an empty id.
  const auto bad_json = check_phase_dir(kHere / "content_broken" / "not_json");
  EXPECT_TRUE(has_issue(bad_json, "quests.json", "", "not valid JSON"));
}

// A line with effects and no text is an effect line; every other line is shown, one with
// choices and no text among them.
TEST(ContentLoader, EffectLinesHaveEffectsAndNoText) {
  // effect is the expected is_effect_line(), and reported says whether check_content complains
  // about the line. Both are false for a line that is simply shown. An empty "t" beside choices is
  // accepted while a missing one is reported, and an empty "fx" list counts as no effects.
  struct Case {
    const char* line;
    bool effect;
    bool reported;
  };
  const Case cases[] = {
      {R"({"s": "Eva", "t": "Olá"})", false, false},
      {R"({"fx": ["flag:x"]})", true, false},
      {R"({"t": "Olá", "fx": ["flag:x"]})", false, false},
      {R"({"t": "", "choices": [{"t": "Sim"}]})", false, false},
      {R"({"s": "Eva", "choices": [{"t": "Sim"}, {"t": "Não"}]})", false, true},
      {R"({"s": "Eva"})", false, true},
      {R"({"fx": []})", false, true},
  };
  for (const Case& c : cases) {
    // Fresh for each case, since every case defines the same dialogue "d".
    PhaseContent content;
    std::vector<ContentIssue> issues;
    const std::string doc = std::string(R"({"DIALOGUES": {"d": [)") + c.line + R"(]}, "RULES": {}})";
    read_dialogues_json(*parse_ordered_json(doc), "d.json", content, issues);
    // The reader accepts even the lines marked reported; only check_content, further down, objects
    // to them.
    ASSERT_TRUE(issues.empty()) << c.line << ": " << format_issue(issues.front());
    const DialogueLine& l = content.dialogues.find("d")->front();
    EXPECT_EQ(l.is_effect_line(), c.effect) << c.line;
    const auto checked = check_content(content, ContentFiles{"q.json", "d.json", "t.json"});
    EXPECT_EQ(has_issue(checked, "d.json", "d", "line 0 has neither 't' nor 'fx'"), c.reported) << c.line;
  }
}

// A required phase fails the check until its folder holds content.
TEST(ContentCheck, RequiredPhasesMustHaveTheirFolders) {
  // A folder named without a slash also gets a quests file. One with a slash only creates
  // directories, so "noe/empty" leaves noe present but without content.
  struct Case {
    const char* name;
    std::vector<std::string> required;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> issues;  // id, words
  };
  const std::vector<Case> cases = {
      {"nothing required", {}, {}, {}},
      {"required and present", {"galileia"}, {"galileia"}, {}},
      {"required and missing", {"eden", "galileia"}, {"galileia"}, {{"eden", "its content folder"}}},
      {"empty root", {"eden", "galileia"}, {}, {{"eden", "its content folder"}, {"galileia", "its content folder"}}},
      {"folder without content", {"noe"}, {"noe/empty"}, {{"noe", "its content folder"}}},
      {"not a phase", {"atlantida"}, {}, {{"atlantida", "is no phase of the phase table"}}},
  };
  for (const Case& c : cases) {
    const auto root = std::filesystem::temp_directory_path() / ("lum_required_" + std::to_string(::getpid()));
    // All cases reuse this path, so what an earlier case or an aborted run left there must go
    // first, or a missing folder could seem present.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const std::string& f : c.folders) {
      std::filesystem::create_directories(root / f);
      // The temporary stream closes at the end of the statement, so the file is on disk before the
      // check runs. An empty object is enough to count as content here.
      if (f.find('/') == std::string::npos) std::ofstream(root / f / kQuestsFile) << "{}";
    }
    const auto issues = check_required_phases(root, c.required);
    std::filesystem::remove_all(root);
    // The count together with the searches below rules out surplus issues, which has_issue alone
    // would let through.
    EXPECT_EQ(issues.size(), c.issues.size()) << c.name;
    for (const auto& [id, words] : c.issues)
      EXPECT_TRUE(has_issue(issues, root.filename().string(), id, words)) << c.name << ": " << id;
  }
}

// Every registered phase is a phase of the phase table, and the game's data folder holds each
// one's content.
TEST(ContentCheck, RegisteredPhasesAreInTheTableAndInTheData) {
  // With no registered ids the loop and the final check would both pass without testing anything.
  ASSERT_FALSE(registered_phase_ids().empty());
  for (const std::string& id : registered_phase_ids()) EXPECT_TRUE(PhaseData::has_phase(id)) << id;
  const auto root = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "data";
  EXPECT_TRUE(check_required_phases(root, registered_phase_ids()).empty());
}

TEST(ContentCheck, MissingTablesAndFiles) {
  PhaseContent c;
  std::vector<ContentIssue> issues;
  read_quests_json(*parse_ordered_json(R"({"FIRST_QUEST": "", "QUESTS": {}})"), "q.json", c, issues);
  EXPECT_TRUE(has_issue(issues, "q.json", "ORDER", "missing required key 'ORDER'"));
  const auto broken = check_phase_dir(kHere / "content_broken" / "not_json");
  EXPECT_TRUE(has_issue(broken, "dialogues.json", "", "is missing"));
  EXPECT_TRUE(has_issue(broken, "teachings.json", "", "is missing"));
  // A file that exists but does not parse must not also be called missing.
  EXPECT_FALSE(has_issue(broken, "quests.json", "", "is missing"));
}

// The result is the greatest depth reached: the object, its array and the inner [1] give 3. An
// escaped quote does not end a string, so the brackets after it are ignored, but an escaped
// backslash leaves the next quote to close it, and the brackets that follow count. Unmatched
// closing brackets stay at 0 rather than wrapping the unsigned count.
TEST(JsonNesting, CountsLevelsOutsideStrings) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"3", 0},
      {"[]", 1},
      {R"({"a": [{}, [1]]})", 3},
      {R"("[[[{")", 0},
      {R"(["a\"[[", "]"])", 1},
      {R"(["\\", [[]]])", 3},
      {"]]]]", 0},
  };
  for (const auto& [text, depth] : cases) EXPECT_EQ(json_nesting(text), depth) << text;
}

// A content file nested far too deep is refused with an issue instead of exhausting the stack.
TEST(ContentLoader, DeepNestingIsRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("lum_deep_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The brackets balance, so depth is the only thing wrong with this JSON: 300000 arrays inside
  // two objects. The other content files are absent, and the search below ignores any issues about
  // them.
  std::ofstream(dir / "dialogues.json") << "{\"DIALOGUES\": {\"d\": " << std::string(300000, '[')
                                        << std::string(300000, ']') << "}, \"RULES\": {}}";
  const auto issues = check_phase_dir(dir);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(has_issue(issues, "dialogues.json", "", "nests deeper than"));
}

}  // namespace
