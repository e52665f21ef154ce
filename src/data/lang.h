#pragma once
// The two small text languages of the content, parsed into parts: conditions
// ("active:abrigo&!flag:fogo") and effects ("virtue:fe:2", "action:sonho:on").
// Game evaluates and applies them; the content checker rejects what is malformed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

enum class CondKind { Always, Flag, Active, Done, Started, Stage, StageGe, Need, Other };

struct CondPart {
  bool negate = false;
  CondKind kind = CondKind::Other;
  std::string kind_text;  // the first piece as written
  std::string name;       // flag or quest id
  int number = 0;         // stage index of stage / stage_ge
  std::string event;      // need: everything after the second colon
  // False when pieces are missing, extra or not a whole number (the part is then false),
  // or the kind is unknown. "never" is a known kind that is always false.
  bool well_formed = false;
  std::string problem;  // why it is not well formed
};

// Empty for a blank condition (which holds). Otherwise one part per "&".
std::vector<CondPart> parse_condition(std::string_view cond);
bool is_blank(std::string_view s);

enum class EffectKind { Virtue, Flag, Unflag, Teach, Start, Event, Action, Notify, Other };

struct Effect {
  EffectKind kind = EffectKind::Other;
  std::string kind_text;
  std::string rest;    // everything after the first colon
  std::string name;    // virtue id, action name
  std::string arg;     // action argument (after the second colon)
  std::optional<int> amount;  // virtue amount when it reads as a whole number
  bool well_formed = false;
  std::string problem;
};

Effect parse_effect(std::string_view text);

// Strict whole-number reading of the whole text (an optional sign and digits, in int range).
std::optional<int> parse_int(std::string_view s);

// Splits at every occurrence of sep (empty pieces kept).
std::vector<std::string> split(std::string_view s, char sep);
std::string_view trim(std::string_view s);

bool is_virtue_id(std::string_view v);

}  // namespace lum
