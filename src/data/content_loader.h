#pragma once
// Reads a phase's content from its folder (data/<phase id>/), keeping the written
// order of every map and list:
//
//   quests.json      {"FIRST_QUEST": id, "ORDER": [ids], "TARGETS": [target ids],
//                     "QUESTS": {id: QuestDef}}
//   dialogues.json   {"DIALOGUES": {id: [DialogueLine]},
//                     "RULES": {character id: [[condition, result], ...]}}
//   teachings.json   {"TEACHINGS": {id: TeachingDef}}
//
// Records use the keys of the content grammar (title, ref, summary, side, checklist,
// popup, stages, rewards, next; tasks, text, event, count, target, fx, start_dialogue,
// dialogue_delay; s, t, choices, ok, reply; reflection). A missing file gives empty
// tables. Reading never fails: what cannot be read takes its default and is reported
// as an issue, which the game ignores and the content checker prints.

#include <filesystem>
#include <string>
#include <vector>

#include "data/content.h"
#include "engine/io/json.h"

namespace lum {

struct ContentIssue {
  std::string file;  // as given to the reader (the path of the file)
  std::string id;    // the record the issue is in ("" for the file itself)
  std::string message;
};

struct ContentLoad {
  PhaseContent content;
  std::vector<ContentIssue> issues;
};

inline constexpr const char* kQuestsFile = "quests.json";
inline constexpr const char* kDialoguesFile = "dialogues.json";
inline constexpr const char* kTeachingsFile = "teachings.json";

ContentLoad load_phase_content(const std::filesystem::path& dir);

// The three files' readers, for content held in memory.
void read_quests_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                      std::vector<ContentIssue>& issues);
void read_dialogues_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                         std::vector<ContentIssue>& issues);
void read_teachings_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                         std::vector<ContentIssue>& issues);

// Where the game's content lives: the program's content folder (engine/io/program_files.h).
std::filesystem::path content_root();

}  // namespace lum
