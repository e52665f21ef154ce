#pragma once
// A sectioned key=value settings file with typed values:
//
//   [controles]
//   andar_com_clique=true
//   sensibilidade_mouse=0.0028
//   [quiz]
//   acertadas=[3, 17, 40]
//   por_tema={"Gênesis": 4, "Êxodo": 1}
//
// Values are booleans, 64-bit whole numbers, reals, texts, lists of whole numbers,
// lists of texts and maps of texts to whole numbers. Reading never evaluates
// anything: a value must match one of these forms exactly, and any line that does
// not (damaged, truncated, hostile) is skipped on its own, so the good lines around
// it still load. Sections and keys keep the order in which they were first written.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lum {

class ConfigFile {
 public:
  using IntList = std::vector<int64_t>;
  using StringList = std::vector<std::string>;
  using IntMap = std::map<std::string, int64_t, std::less<>>;
  using Value = std::variant<bool, int64_t, double, std::string, IntList, StringList, IntMap>;

  // Longest line that reading accepts; longer lines are skipped.
  static constexpr std::size_t kMaxLine = std::size_t{1} << 20;
  // Largest file that load() reads.
  static constexpr std::size_t kMaxFile = std::size_t{16} << 20;

  // Section and key names are non-empty and made of letters, digits and _ - . /
  // (anything else could not be read back). A real must be finite. Returns false,
  // changing nothing, when either rule is broken.
  bool set_value(std::string_view section, std::string_view key, Value value);
  std::optional<Value> get_value(std::string_view section, std::string_view key) const;

  // The stored value when it has the asked type, else the fallback. get_real also
  // takes a whole number; an empty list reads as either kind of list.
  bool get_bool(std::string_view section, std::string_view key, bool fallback = false) const;
  int64_t get_int(std::string_view section, std::string_view key, int64_t fallback = 0) const;
  double get_real(std::string_view section, std::string_view key, double fallback = 0.0) const;
  std::string get_string(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  IntList get_int_list(std::string_view section, std::string_view key, IntList fallback = {}) const;
  StringList get_string_list(std::string_view section, std::string_view key, StringList fallback = {}) const;
  IntMap get_int_map(std::string_view section, std::string_view key, IntMap fallback = {}) const;

  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // Removes one key; a section left without keys goes too.
  void erase(std::string_view section, std::string_view key);
  void erase_section(std::string_view section);
  void clear();

  std::string encode() const;
  static ConfigFile decode(std::string_view text);

  // load: false when the file cannot be read (the contents are then left unchanged);
  // otherwise the contents become what the file holds. save writes atomically.
  bool load(const std::filesystem::path& path);
  // What a file turned out to be. Missing also covers a folder in its place (nothing
  // to keep). Unreadable: too large, not readable, or text of which not one line
  // could be read (another encoding, binary garbage); a caller should keep such a
  // file before replacing it. The contents change only when ok.
  enum class FileState { missing, unreadable, ok };
  FileState load_file(const std::filesystem::path& path);
  static FileState inspect(const std::filesystem::path& path);
  bool save(const std::filesystem::path& path) const;

  static bool valid_name(std::string_view name);

  // How many lines the last decode or load skipped as damaged (a broken header, a
  // value not of one of the forms, a key under no readable header).
  std::size_t skipped_lines() const { return skipped_; }

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, Value>> entries;
    std::unordered_map<std::string, std::size_t> index;  // key -> position in entries
  };
  static ConfigFile decode(std::string_view text, bool* unreadable);
  const Value* find(std::string_view section, std::string_view key) const;
  Section* find_section(std::string_view section);
  const Section* find_section(std::string_view section) const;
  Section& section_for(std::string_view section);
  void put(Section& s, std::string_view key, Value value);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> section_index_;
  std::size_t skipped_ = 0;
};

}  // namespace lum
