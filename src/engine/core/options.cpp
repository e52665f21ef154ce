#include "engine/core/options.h"

#include <charconv>
#include <cstdlib>

namespace lum {

Options::Options(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  parse(args);
}

Options::Options(const std::vector<std::string>& args) { parse(args); }

void Options::parse(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::string a = arg.compare(0, 2, "--") == 0 ? arg.substr(2) : arg;
    auto eq = a.find('=');
    if (eq == std::string::npos) {
      values_[a] = "";
    } else {
      values_[a.substr(0, eq)] = a.substr(eq + 1);
    }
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
  return it == values_.end() ? std::string(fallback) : it->second;
}

int Options::get_int(std::string_view name, int fallback) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  int v = 0;
  const std::string& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return (ec == std::errc() && p == s.data() + s.size()) ? v : fallback;
}

double Options::get_real(std::string_view name, double fallback) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return (end && *end == '\0') ? v : fallback;
}

}  // namespace lum

namespace lum {

std::optional<std::string> Options::check(const std::vector<OptionSpec>& specs) const {
  for (const auto& [name, value] : values_) {
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == name) spec = &s;
    if (!spec) return "unknown option --" + name;
    if (spec->kind != OptionSpec::Kind::Int) continue;
    long long v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || ec != std::errc() || p != value.data() + value.size())
      return "option --" + name + " needs a whole number, got \"" + value + "\"";
    if (v < spec->min || v > spec->max)
      return "option --" + name + " must lie between " + std::to_string(spec->min) + " and " +
             std::to_string(spec->max) + ", got " + value;
  }
  return std::nullopt;
}

}  // namespace lum
