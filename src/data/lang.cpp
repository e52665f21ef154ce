/*
 * Parses the condition and effect texts of the content into parts, without evaluating them.
 * parse_condition cuts at '&', then each part at ':'; parse_effect cuts at the first ':' and lets
 * the kind decide what the rest means. Neither fails outright: a malformed text still gives a part
 * or an effect, with well_formed false and the reason in problem, so callers must look at
 * well_formed before using the other fields.
 */
#include "data/lang.h"

#include <charconv>

namespace lum {

namespace {

// Plain comparisons do not depend on the locale, and the bytes of accented UTF-8 letters never
// count as space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string join_from(const std::vector<std::string>& pieces, std::size_t first, char sep) {
  std::string out;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (i > first) out += sep;
    out += pieces[i];
  }
  return out;
}

}  // namespace

// The result is a view into s, so the text behind it must outlive it.
std::string_view trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

// There is one piece more than there are separators, so the result is never empty; parse_condition
// and parse_effect rely on that when they read pieces[0]. "a::b" gives "a", "" and "b".
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::optional<int> parse_int(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // from_chars accepts a minus sign but no plus, so the plus is removed first.
  if (s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Both tests are needed: ec catches overflow and text without digits, the end pointer catches
  // leftovers as in "12x".
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool is_virtue_id(std::string_view v) { return v == "fe" || v == "compaixao" || v == "sabedoria"; }

std::vector<CondPart> parse_condition(std::string_view cond) {
  std::vector<CondPart> parts;
  if (is_blank(cond)) return parts;
  for (const std::string& raw : split(cond, '&')) {
    CondPart p;
    // Trimmed once, before the '!' is removed, so in "! flag:fogo" the kind is " flag", which is
    // unknown. The view points into raw and lasts for this turn only.
    std::string_view text = trim(raw);
    if (!text.empty() && text.front() == '!') {
      p.negate = true;
      text.remove_prefix(1);
    }
    const std::vector<std::string> pieces = split(text, ':');
    p.kind_text = pieces[0];
    const std::string& k = pieces[0];
    // Shared by the kinds that take exactly one name. With an extra piece, kind and name are
    // filled in although the part stays malformed.
    auto named = [&](CondKind kind) {
      if (pieces.size() < 2) {
        p.problem = "'" + k + "' needs a name";
        return;
      }
      p.kind = kind;
      p.name = pieces[1];
      if (p.name.empty()) p.problem = "'" + k + "' needs a name";
      else if (pieces.size() > 2) p.problem = "'" + k + "' takes one name without ':'";
      else p.well_formed = true;
    };
    if (k == "always") {
      p.kind = CondKind::Always;
      p.well_formed = pieces.size() == 1;
      if (!p.well_formed) p.problem = "'always' takes nothing after it";
    } else if (k == "flag") {
      named(CondKind::Flag);
    } else if (k == "active") {
      named(CondKind::Active);
    } else if (k == "done") {
      named(CondKind::Done);
    } else if (k == "started") {
      named(CondKind::Started);
    } else if (k == "stage" || k == "stage_ge") {
      std::optional<int> n = pieces.size() == 3 ? parse_int(pieces[2]) : std::nullopt;
      if (n && !pieces[1].empty()) {
        p.kind = k == "stage" ? CondKind::Stage : CondKind::StageGe;
        p.name = pieces[1];
        p.number = *n;
        p.well_formed = true;
      } else {
        p.problem = "'" + k + "' needs a quest and a whole number";
      }
    } else if (k == "need") {
      if (pieces.size() >= 3 && !pieces[1].empty()) {
        p.kind = CondKind::Need;
        p.name = pieces[1];
        // The event may itself contain colons: "need:abrigo:colher:trigo" gives the event
        // "colher:trigo".
        p.event = join_from(pieces, 2, ':');
        p.well_formed = !p.event.empty();
        if (!p.well_formed) p.problem = "'need' needs an event";
      } else {
        p.problem = "'need' needs a quest and an event";
      }
    } else if (k == "never") {
      // The kind stays Other; well_formed is what sets "never" apart from an unknown kind.
      p.well_formed = pieces.size() == 1;
      if (!p.well_formed) p.problem = "'never' takes nothing after it";
    } else if (k.empty()) {
      p.problem = "empty part";
    } else {
      p.problem = "unknown kind '" + k + "'";
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

Effect parse_effect(std::string_view text) {
  Effect e;
  const std::size_t colon = text.find(':');
  e.kind_text = std::string(text.substr(0, colon));
  e.rest = colon == std::string_view::npos ? std::string() : std::string(text.substr(colon + 1));
  const std::string& k = e.kind_text;
  // Takes the rest whole, later colons included: "flag:a:b" names "a:b", which a condition would
  // refuse as having too many pieces.
  auto whole_rest = [&](EffectKind kind) {
    e.kind = kind;
    e.name = e.rest;
    e.well_formed = !e.rest.empty();
    if (!e.well_formed) e.problem = "'" + k + "' needs something after ':'";
  };
  if (k == "virtue") {
    e.kind = EffectKind::Virtue;
    const std::vector<std::string> pieces = split(e.rest, ':');
    e.name = pieces[0];
    // Any other number of pieces leaves amount empty, which is reported below unless the virtue
    // itself is unknown.
    if (pieces.size() == 2) e.amount = parse_int(pieces[1]);
    if (!is_virtue_id(e.name)) e.problem = "unknown virtue '" + e.name + "'";
    else if (!e.amount) e.problem = "'virtue' needs a whole amount";
    else e.well_formed = true;
  } else if (k == "flag") {
    whole_rest(EffectKind::Flag);
  } else if (k == "unflag") {
    whole_rest(EffectKind::Unflag);
  } else if (k == "teach") {
    whole_rest(EffectKind::Teach);
  } else if (k == "start") {
    whole_rest(EffectKind::Start);
  } else if (k == "event") {
    whole_rest(EffectKind::Event);
  } else if (k == "notify") {
    whole_rest(EffectKind::Notify);
  } else if (k == "action") {
    e.kind = EffectKind::Action;
    const std::size_t c2 = e.rest.find(':');
    e.name = e.rest.substr(0, c2);
    // The argument is optional and keeps further colons: "action:a:b:c" gives "b:c".
    e.arg = c2 == std::string::npos ? std::string() : e.rest.substr(c2 + 1);
    e.well_formed = !e.name.empty();
    if (!e.well_formed) e.problem = "'action' needs a name";
  } else {
    e.problem = "unknown effect kind '" + k + "'";
  }
  return e;
}

}  // namespace lum
