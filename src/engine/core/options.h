#pragma once
// Command-line options of the form --name or --name=value.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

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
  // Arguments that did not start with two dashes, in order.
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  void parse(const std::vector<std::string>& args);
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> positional_;
};

}  // namespace lum
