#pragma once
// The phase registry: the seven phases in play order, what each is called, where its
// content and save file are, its heroes, start hour and the texts of its loading
// screen, intro and end card; and the heroes with their names and partners.
// Constant tables and pure functions only.

#include <string>
#include <string_view>
#include <vector>

namespace lum {

struct PhaseEnd {
  std::string title;
  std::string quote;
  std::string note;
  std::string next;  // empty for the last phase
};

struct PhaseInfo {
  std::string id;
  int number = 0;
  std::string title;
  std::string summary;
  std::string ref;
  std::string save;         // file name in the user's data folder
  std::string content_dir;  // folder of its quests, dialogues and teachings under the content root
  std::vector<std::string> heroes;  // the first is the default
  double start_time = 8.0;
  std::string loading_quote;
  std::string intro_title;
  std::string intro;  // placeholders are filled when shown
  PhaseEnd end;
};

struct HeroEntry {
  std::string id;
  std::string name;
  std::string partner;  // hero id, or empty
};

namespace PhaseData {

// Phase ids in play order; the first is the fallback of every phase selection.
const std::vector<std::string>& order();
// Every phase, in play order.
const std::vector<PhaseInfo>& phases();
const std::vector<HeroEntry>& heroes();

bool has_phase(std::string_view id);
// The entry of the id, or of "galileia" when the id is not a phase.
const PhaseInfo& info(std::string_view id);
// The hero's row, or null.
const HeroEntry* hero(std::string_view id);
// The hero's display name, or "Jesus" when the id has no row.
std::string hero_name(std::string_view id);
// The partner's hero id, or empty.
std::string partner_id(std::string_view hero);
// The partner's display name, or empty when there is no partner or the partner has no row.
std::string partner_name(std::string_view hero);
// The character catalogue's look for a hero, by the name of the catalogue's function
// that makes it: the id itself for the heroes and partners that have a look of their
// own, "jesus" for any other id.
std::string hero_look(std::string_view hero);

}  // namespace PhaseData

}  // namespace lum
