#pragma once
// Command-line options: each argument, with a leading "--" removed, is a name, or a name and a
// value split at the first "="; a later argument of the same name replaces an earlier one.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// What a program accepts: an option's name and what its value must be.
struct OptionSpec {
  enum class Kind { Flag, Text, Int };
  std::string name;
  Kind kind = Kind::Flag;
  long long min = 0;  // Int only, inclusive
  long long max = 0;

  static OptionSpec flag(std::string n) { return {std::move(n), Kind::Flag, 0, 0}; }
  static OptionSpec text(std::string n) { return {std::move(n), Kind::Text, 0, 0}; }
  static OptionSpec integer(std::string n, long long lo, long long hi) { return {std::move(n), Kind::Int, lo, hi}; }
};

class Options {
 public:
  Options() = default;
  Options(int argc, char** argv);
  explicit Options(const std::vector<std::string>& args);

  bool has(std::string_view name) const;
  // The value given after "=", or empty when the option had none; nullopt when absent.
  std::optional<std::string> value(std::string_view name) const;
  std::string get(std::string_view name, std::string_view fallback = "") const;
  int get_int(std::string_view name, int fallback) const;
  double get_real(std::string_view name, double fallback) const;

  const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

  // The first option that the specs do not know, or whose number does not parse or lies out of
  // range, as one line naming it; nullopt when every option is fine.
  std::optional<std::string> check(const std::vector<OptionSpec>& specs) const;

 private:
  void parse(const std::vector<std::string>& args);
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace lum
