#pragma once
// The records of a phase's content: quests, dialogues and teachings, as the
// content files describe them (see content_loader.h for the file form).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/ordered_map.h"

namespace lum {

struct QuestTask {
  std::string text;
  std::string event;
  int count = 1;
};

struct QuestStage {
  // The stage's tasks: its task list, or its single inline task.
  std::vector<QuestTask> tasks;
  std::string target;               // empty: no marker
  std::vector<std::string> fx;      // applied when the stage begins
  std::string start_dialogue;       // empty: none
  double dialogue_delay = 1.2;
};

struct QuestPopup {
  std::string title;  // the quest's title when the file gives none
  std::string text;
  std::string ref;
};

struct QuestRewards {
  std::vector<std::string> teachings;
  std::vector<std::pair<std::string, int>> virtues;  // in written order
  std::vector<std::string> flags;
  std::vector<std::string> fx;
};

struct QuestDef {
  std::string title;
  std::string ref;
  std::string summary;
  bool side = false;
  bool checklist = false;
  std::optional<QuestPopup> popup;
  std::vector<QuestStage> stages;
  QuestRewards rewards;
  std::vector<std::string> next;
};

struct DialogueLine;

struct DialogueChoice {
  std::string t;
  // Right-answer mark: present makes the line a question; true marks the right answer.
  std::optional<bool> ok;
  std::vector<DialogueLine> reply;
  std::vector<std::string> fx;
};

struct DialogueLine {
  std::string s;
  std::optional<std::string> t;  // absent: empty text (or, with fx, an effect line)
  std::vector<DialogueChoice> choices;
  std::vector<std::string> fx;  // honoured only on an effect line

  // Effects and no text: applied silently, never shown. Any other line is shown,
  // also one with choices and no text.
  bool is_effect_line() const { return !t.has_value() && !fx.empty(); }
  bool is_question() const {
    for (const auto& c : choices)
      if (c.ok.has_value()) return true;
    return false;
  }
};

using Dialogue = std::vector<DialogueLine>;

// A character's rule: the first whose condition holds decides. The result is a
// dialogue id, several joined by "|" (one drawn at random), or empty (not talkable).
struct DialogueRule {
  std::string condition;
  std::string result;
};

struct TeachingDef {
  std::string title;
  std::string ref;
  std::string text;
  std::string reflection;
};

struct PhaseContent {
  std::string first_quest;
  std::vector<std::string> order;
  OrderedMap<QuestDef> quests;
  OrderedMap<Dialogue> dialogues;
  OrderedMap<std::vector<DialogueRule>> rules;
  OrderedMap<TeachingDef> teachings;
  // Target ids that the phase's places register (the checker's list of known targets).
  std::vector<std::string> targets;
};

}  // namespace lum
