#pragma once
// The content checker: loads phases and reports, naming file and id, every missing
// required key, dangling quest, dialogue, teaching or target id, question without
// exactly one right answer, and condition or effect that does not parse.

#include <filesystem>
#include <string>
#include <vector>

#include "data/content.h"
#include "data/content_loader.h"
#include "data/place_refs.h"

namespace lum {

struct ContentFiles {
  std::string quests = kQuestsFile;
  std::string dialogues = kDialoguesFile;
  std::string teachings = kTeachingsFile;
};

// Target ids that exist in every phase (the life layer's merchant).
inline constexpr const char* kSharedTargets[] = {"vida_loja"};

// Checks ids, questions, conditions and effects of loaded content.
std::vector<ContentIssue> check_content(const PhaseContent& content, const ContentFiles& files);

// Checks what a phase's places and director name (`label` stands for the file in the report):
// conditions and effects parse and name quests and teachings that exist, stages lie within
// their quest, dialogues exist, every target the places register is in TARGETS and every
// target TARGETS lists is registered (the shared ones excepted).
std::vector<ContentIssue> check_place_refs(const PhaseContent& content, const PlaceRefs& refs,
                                           const std::string& label);

// Loads one phase folder and checks it; the load's own issues come first.
std::vector<ContentIssue> check_phase_dir(const std::filesystem::path& dir);

// Reports, for the phases whose content must be under root (the registered ones), every id
// that is no phase of the phase table and every phase whose content folder is missing or
// holds no content file.
std::vector<ContentIssue> check_required_phases(const std::filesystem::path& root, const std::vector<std::string>& ids);

// Every folder under root that holds at least one content file, in name order.
std::vector<std::filesystem::path> phase_dirs(const std::filesystem::path& root);

std::string format_issue(const ContentIssue& issue);

}  // namespace lum
