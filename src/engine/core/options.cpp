/*
 * Turns command-line arguments into maps keyed by option name, then answers typed lookups and
 * checks the result against a list of specs. parse() fills three maps in step: the value, the name
 * as typed, and whether "=" was present. The getters never report bad input but return the
 * fallback, so a program that wants an error message calls check() before reading values.
 */
#include "engine/core/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace lum {

Options::Options(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] holds the program name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  parse(args);
}

Options::Options(const std::vector<std::string>& args) { parse(args); }

void Options::parse(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::string a = arg.compare(0, 2, "--") == 0 ? arg.substr(2) : arg;
    auto eq = a.find('=');
    const std::string name = a.substr(0, eq);
    // Only the first "=" splits: "--size=4=5" gives the name "size" and the value "4=5". All three
    // entries are overwritten together, so a repeated option keeps nothing from its earlier use.
    values_[name] = eq == std::string::npos ? std::string() : a.substr(eq + 1);
    written_[name] = arg.substr(0, arg.find('='));
    with_value_[name] = eq != std::string::npos;
  }
}

bool Options::has(std::string_view name) const { return values_.find(name) != values_.end(); }

std::optional<std::string> Options::value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Options::get(std::string_view name, std::string_view fallback) const {
  auto it = values_.find(name);
  // An option given without a value yields an empty string here, not the fallback.
  return it == values_.end() ? std::string(fallback) : it->second;
}

int Options::get_int(std::string_view name, int fallback) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  int v = 0;
  const std::string& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number that fits an int: "12" gives 12, while "12px", an empty value
  // or an overflow gives the fallback.
  return (ec == std::errc() && p == s.data() + s.size()) ? v : fallback;
}

double Options::get_real(std::string_view name, double fallback) const {
  auto it = values_.find(name);
  // Empty text is caught here because strtod would stop at its terminator and pass the test below
  // as 0.
  if (it == values_.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return (end && *end == '\0') ? v : fallback;
}

}  // namespace lum

namespace lum {

namespace {
// A piece of an argument as a message shows it: on one line, and cut when long.
std::string quoted(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, Options::QUOTE_MAX)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (s.size() > Options::QUOTE_MAX) {
    // Never end inside a UTF-8 sequence.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    // A lead byte left at the end has lost its continuation bytes, so it goes too. A multi-byte
    // character that ended exactly at the cut is dropped as well.
    if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
    out += "...";
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}
}  // namespace

std::optional<std::string> Options::check(const std::vector<OptionSpec>& specs) const {
  // The map is sorted, so with several bad options the one reported is first by name, not by
  // position on the command line.
  for (const auto& [name, value] : values_) {
    const auto w = written_.find(name);
    const std::string as_written = quoted(w != written_.end() ? w->second : name);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == name) spec = &s;
    if (!spec) return "unknown option " + as_written;
    const std::string got = "\"" + quoted(value) + "\"";
    switch (spec->kind) {
      case OptionSpec::Kind::Flag:
        // "--v" and "--v=" both store an empty value; only with_value_ tells them apart, and the
        // second is refused.
        if (auto v = with_value_.find(name); v != with_value_.end() && v->second)
          return "option " + as_written + " takes no value, got " + got;
        break;
      case OptionSpec::Kind::OptionalText: break;
      case OptionSpec::Kind::Text:
        if (value.empty()) return "option " + as_written + " needs a value";
        break;
      case OptionSpec::Kind::Choice:
        if (std::find(spec->choices.begin(), spec->choices.end(), value) == spec->choices.end())
          return "option " + as_written + " must be one of " + joined(spec->choices) + ", got " + got;
        break;
      case OptionSpec::Kind::Int: {
        long long v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // Stopping short of the end means trailing characters, so "8x" is refused although 8 was
        // read.
        if (value.empty() || ec != std::errc() || p != value.data() + value.size())
          return "option " + as_written + " needs a whole number, got " + got;
        if (v < spec->min || v > spec->max)
          return "option " + as_written + " must lie between " + std::to_string(spec->min) + " and " +
                 std::to_string(spec->max) + ", got " + quoted(value);
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace lum
