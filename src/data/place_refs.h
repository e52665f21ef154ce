#pragma once
// What a phase's places and director name in its content, gathered as plain records so that
// the content checker can hold them against the quests and dialogues: a misspelled condition,
// a target no quest knows or a dialogue that does not exist is then a reported problem instead
// of a player stuck in the field.

#include <string>
#include <vector>

namespace lum {

// One interaction point as its places built it.
struct PlacePoint {
  std::string id;
  std::string condition;
  std::string event;  // empty: "interact:<id>"
  std::vector<std::string> fx;
  std::string dialogue;  // empty: none
};

// A director hook on a quest's stage (stage 0 is also the quest's start).
struct StageHook {
  std::string quest;
  int stage = 0;
};

struct PlaceRefs {
  std::vector<PlacePoint> points;
  std::vector<std::string> targets;     // the marker targets the places register
  std::vector<std::string> areas;       // the reach areas ("reach:<id>" on entry)
  std::vector<std::string> conditions;  // the conditions the director tests
  std::vector<std::string> dialogues;   // the dialogues the director asks for
  std::vector<std::string> events;      // the events the director hooks
  std::vector<std::string> emits;       // the events the director emits itself
  std::vector<StageHook> stages;        // the director's stage hooks
  std::vector<std::string> completed;   // the quests whose completion the director hooks
};

}  // namespace lum
