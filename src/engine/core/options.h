#pragma once
// Command-line options: each argument, with a leading "--" removed, is a name, or a name and a
// value split at the first "="; a later argument of the same name replaces an earlier one.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// What a program accepts: an option's name and what its value must be. A flag takes no value,
// a text needs one (unless it is optional), a choice one of its values.
struct OptionSpec {
  enum class Kind { Flag, Text, OptionalText, Int, Choice };
  std::string name;
  Kind kind = Kind::Flag;
  long long min = 0;  // Int only, inclusive
  long long max = 0;
  std::vector<std::string> choices;  // Choice only

  static OptionSpec flag(std::string n) { return {std::move(n), Kind::Flag, 0, 0, {}}; }
  static OptionSpec text(std::string n) { return {std::move(n), Kind::Text, 0, 0, {}}; }
  // Given alone or with a value.
  static OptionSpec optional_text(std::string n) { return {std::move(n), Kind::OptionalText, 0, 0, {}}; }
  static OptionSpec integer(std::string n, long long lo, long long hi) { return {std::move(n), Kind::Int, lo, hi, {}}; }
  static OptionSpec choice(std::string n, std::vector<std::string> values) {
    return {std::move(n), Kind::Choice, 0, 0, std::move(values)};
  }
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

  // The first option that the specs do not know, or whose value is missing, not allowed or out
  // of range, as one line naming it as it was written (cut when long); nullopt when every option
  // is fine.
  std::optional<std::string> check(const std::vector<OptionSpec>& specs) const;
  // The longest piece of an argument that a message quotes.
  static constexpr std::size_t QUOTE_MAX = 48;

 private:
  void parse(const std::vector<std::string>& args);
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> written_;  // name -> the name as the user wrote it
  std::map<std::string, bool, std::less<>> with_value_;     // name -> written with "="
};

}  // namespace lum
