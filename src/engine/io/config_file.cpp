/*
 * Keeps typed settings in memory as ordered sections of ordered keys, and converts them to and
 * from a line-based text form. Encoding visits each stored value and writes it on one line;
 * decoding splits text into lines, tracks the current section and passes what follows the first
 * '=' to a small strict parser. Both directions meet in the same vectors, which hold the order,
 * and in the hash indexes beside them, which map a name to its position. Insertions and removals
 * must therefore update vector and index together. File access goes through read_file and
 * write_file_atomic, so this code deals only with whole texts.
 */
#include "engine/io/config_file.h"

#include <charconv>
#include <cmath>

#include "engine/io/files.h"

namespace lum {

namespace {

// Line breaks are not counted as space: decode has already cut the text at CR and LF before
// anything is trimmed.
bool is_space(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the same storage, so it lives only as long as the text passed in.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// ---- writing ----

void encode_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // The unsigned type matters for UTF-8: where char is signed, byte 0xC3 would be -61, pass the
    // test for c < 0x20 and index hex with a negative number.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;  // UTF-8 passes through unchanged
        }
    }
  }
  out += '"';
}

void encode_int(std::string& out, int64_t v) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no check.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Expects a finite value, which set_value and parse_scalar_number both ensure. 5.0 comes out of
// to_chars as "5" and is stored as "5.0", while 1e22 becomes "1e+22" and needs no suffix.
void encode_real(std::string& out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  out += s;
  // Without a point or exponent it would read back as a whole number.
  if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// The visitor for std::visit, with one overload per alternative of Value. A new alternative needs
// an overload here and a matching branch in parse_value, or it will not survive a save and load.
// The operators can be const because they change the string referred to, not the member.
struct Encoder {
  std::string& out;
  void operator()(bool v) const { out += v ? "true" : "false"; }
  void operator()(int64_t v) const { encode_int(out, v); }
  void operator()(double v) const { encode_real(out, v); }
  void operator()(const std::string& v) const { encode_string(out, v); }
  void operator()(const ConfigFile::IntList& v) const {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      encode_int(out, v[i]);
    }
    out += ']';
  }
  void operator()(const ConfigFile::StringList& v) const {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      encode_string(out, v[i]);
    }
    out += ']';
  }
  void operator()(const ConfigFile::IntMap& v) const {
    out += '{';
    bool first = true;
    for (const auto& [k, n] : v) {
      if (!first) out += ", ";
      first = false;
      encode_string(out, k);
      out += ": ";
      encode_int(out, n);
    }
    out += '}';
  }
};

// ---- reading: a strict recogniser of the forms above, nothing more ----

class Reader {
 public:
  // Keeps a view only, so the text must outlive the reader.
  explicit Reader(std::string_view s) : s_(s) {}

  bool at_end() const { return pos_ >= s_.size(); }
  // Gives '\0' at the end, but a real NUL byte in the text looks the same; eat therefore asks
  // at_end as well.
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  void skip_space() {
    while (!at_end() && is_space(s_[pos_])) ++pos_;
  }
  bool eat(char c) {
    if (peek() != c || at_end()) return false;
    ++pos_;
    return true;
  }

  // Reads a quoted text and undoes the escapes of encode_string. On failure the position stays
  // wherever reading stopped, so callers give up on the whole value instead of trying another
  // form.
  std::optional<std::string> string() {
    if (!eat('"')) return std::nullopt;
    std::string out;
    for (;;) {
      if (at_end()) return std::nullopt;  // unterminated
      auto c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return out;
      if (c < 0x20 || c == 0x7f) return std::nullopt;  // raw control bytes, NUL among them
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_end()) return std::nullopt;
      switch (s_[pos_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'u': {
          // pos_ never passes the size here, so the unsigned subtraction cannot wrap.
          if (s_.size() - pos_ < 4) return std::nullopt;
          unsigned cp = 0;
          auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, cp, 16);
          // from_chars stops quietly at the first character that is not a hex digit, so "12g4"
          // would give 0x12; requiring it to end after all four rejects that.
          if (r.ec != std::errc() || r.ptr != s_.data() + pos_ + 4) return std::nullopt;
          pos_ += 4;
          if (cp >= 0xd800 && cp <= 0xdfff) return std::nullopt;  // lone surrogate
          append_utf8(out, cp);
          break;
        }
        default: return std::nullopt;
      }
    }
  }

  // Digits (with an optional leading minus) up to a delimiter; false on overflow.
  std::optional<int64_t> integer() {
    // A lone minus or no digits at all leaves from_chars nothing to convert and fails. What
    // follows the digits is not judged here: in "[12x]" this returns 12 and parse_list then fails
    // on the x.
    size_t start = pos_;
    if (peek() == '-') ++pos_;
    while (!at_end() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    int64_t v = 0;
    auto r = std::from_chars(s_.data() + start, s_.data() + pos_, v);
    if (r.ec != std::errc() || r.ptr != s_.data() + pos_) return std::nullopt;
    return v;
  }

 private:
  // Handles code points up to 0xffff, the most that four hex digits can name. U+00E9 takes the
  // two-byte branch and gives C3 A9; U+20AC takes the three-byte one and gives E2 82 AC.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xc0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

std::optional<ConfigFile::Value> parse_list(Reader& r) {
  // The result can be ignored because parse_value has already seen the bracket.
  r.eat('[');
  r.skip_space();
  // An empty list carries no hint of its element kind, so it is stored as whole numbers;
  // get_string_list makes up for that.
  if (r.eat(']')) return ConfigFile::Value(ConfigFile::IntList{});
  // The first element fixes the kind for the whole list. In ["a", 3] the second call to string()
  // finds no quote and the value is refused, as is a trailing comma such as [1, ].
  if (r.peek() == '"') {
    ConfigFile::StringList list;
    for (;;) {
      auto s = r.string();
      if (!s) return std::nullopt;
      list.push_back(std::move(*s));
      r.skip_space();
      if (r.eat(']')) return ConfigFile::Value(std::move(list));
      if (!r.eat(',')) return std::nullopt;
      r.skip_space();
    }
  }
  ConfigFile::IntList list;
  for (;;) {
    auto n = r.integer();
    if (!n) return std::nullopt;
    list.push_back(*n);
    r.skip_space();
    if (r.eat(']')) return ConfigFile::Value(std::move(list));
    if (!r.eat(',')) return std::nullopt;
    r.skip_space();
  }
}

std::optional<ConfigFile::Value> parse_map(Reader& r) {
  r.eat('{');
  ConfigFile::IntMap map;
  r.skip_space();
  if (r.eat('}')) return ConfigFile::Value(std::move(map));
  for (;;) {
    auto k = r.string();
    if (!k) return std::nullopt;
    r.skip_space();
    if (!r.eat(':')) return std::nullopt;
    r.skip_space();
    auto n = r.integer();
    if (!n) return std::nullopt;
    // When a key appears twice in the map, the later number wins.
    map.insert_or_assign(std::move(*k), *n);
    r.skip_space();
    if (r.eat('}')) return ConfigFile::Value(std::move(map));
    if (!r.eat(',')) return std::nullopt;
    r.skip_space();
  }
}

std::optional<ConfigFile::Value> parse_scalar_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // The spelling decides the type: "5" is a whole number, while "5.0" and "5e0" are reals. That is
  // why encode_real makes sure one of these marks is present.
  if (s.find_first_of(".eE") != std::string_view::npos) {
    // Only plain decimal forms: from_chars would also take "inf" and "nan" spellings.
    for (char c : s)
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
        return std::nullopt;
    double v = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return ConfigFile::Value(v);
  }
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number beyond 64 bits is refused rather than clamped, and so is one with leftovers such as
  // "12px".
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return ConfigFile::Value(v);
}

std::optional<ConfigFile::Value> parse_value(std::string_view text) {
  text = trim(text);
  if (text == "true") return ConfigFile::Value(true);
  if (text == "false") return ConfigFile::Value(false);
  Reader r(text);
  std::optional<ConfigFile::Value> v;
  switch (r.peek()) {
    case '"':
      // A failed read leaves v empty, and the check after the switch turns that into a refusal.
      if (auto s = r.string()) v = ConfigFile::Value(std::move(*s));
      break;
    case '[': v = parse_list(r); break;
    case '{': v = parse_map(r); break;
    // Returns directly because the number parser checks for itself that the whole text was used.
    // Empty text also lands here and is refused.
    default: return parse_scalar_number(text);
  }
  r.skip_space();
  if (!v || !r.at_end()) return std::nullopt;  // trailing junk spoils the value
  return v;
}

}  // namespace

bool ConfigFile::valid_name(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  for (char c : name) {
    // Leaving out '=', brackets, spaces, ';' and '#' lets encode write names without quoting and
    // decode split lines without ambiguity.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.' || c == '/';
    if (!ok) return false;
  }
  return true;
}

// The pointer leads into sections_, so adding or removing a section can invalidate it.
ConfigFile::Section* ConfigFile::find_section(std::string_view section) {
  auto it = section_index_.find(std::string(section));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view section) const {
  auto it = section_index_.find(std::string(section));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

ConfigFile::Section& ConfigFile::section_for(std::string_view section) {
  if (Section* s = find_section(section)) return *s;
  // The index entry goes in before the push, while size() is still the position the new section
  // will take. Swapping the two lines would point one past it.
  section_index_.emplace(std::string(section), sections_.size());
  sections_.push_back(Section{std::string(section), {}, {}});
  return sections_.back();
}

// Does not check names or values; set_value and decode do that before calling.
void ConfigFile::put(Section& s, std::string_view key, Value value) {
  auto it = s.index.find(std::string(key));
  if (it != s.index.end()) {
    s.entries[it->second].second = std::move(value);  // a key keeps its first place
    return;
  }
  // As in section_for, the position is taken before the entry is appended.
  s.index.emplace(std::string(key), s.entries.size());
  s.entries.emplace_back(std::string(key), std::move(value));
}

const ConfigFile::Value* ConfigFile::find(std::string_view section, std::string_view key) const {
  const Section* s = find_section(section);
  if (!s) return nullptr;
  auto it = s->index.find(std::string(key));
  return it == s->index.end() ? nullptr : &s->entries[it->second].second;
}

bool ConfigFile::set_value(std::string_view section, std::string_view key, Value value) {
  // All checks come before section_for, which would otherwise leave an empty section behind after
  // a refused call.
  if (!valid_name(section) || !valid_name(key)) return false;
  if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d)) return false;
  put(section_for(section), key, std::move(value));
  return true;
}

std::optional<ConfigFile::Value> ConfigFile::get_value(std::string_view section, std::string_view key) const {
  if (const Value* v = find(section, key)) return *v;
  return std::nullopt;
}

namespace {
// Folds a missing key and a value of another type into one null result, so the getters need a
// single test to choose the fallback.
template <class T, class V>
const T* as(const V* v) {
  return v ? std::get_if<T>(v) : nullptr;
}
}  // namespace

bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
  const bool* b = as<bool>(find(section, key));
  return b ? *b : fallback;
}

int64_t ConfigFile::get_int(std::string_view section, std::string_view key, int64_t fallback) const {
  const int64_t* n = as<int64_t>(find(section, key));
  return n ? *n : fallback;
}

double ConfigFile::get_real(std::string_view section, std::string_view key, double fallback) const {
  const Value* v = find(section, key);
  if (const double* d = as<double>(v)) return *d;
  // Lets a hand-written "3" serve as 3.0. Whole numbers beyond 2^53 may be rounded. The reverse
  // does not hold: get_int gives its fallback for a stored 3.0.
  if (const int64_t* n = as<int64_t>(v)) return static_cast<double>(*n);
  return fallback;
}

std::string ConfigFile::get_string(std::string_view section, std::string_view key, std::string_view fallback) const {
  const std::string* s = as<std::string>(find(section, key));
  return s ? *s : std::string(fallback);
}

ConfigFile::IntList ConfigFile::get_int_list(std::string_view section, std::string_view key, IntList fallback) const {
  const Value* v = find(section, key);
  if (const IntList* l = as<IntList>(v)) return *l;
  // An empty StringList can be stored through set_value, and it counts as an empty list here too.
  if (const StringList* l = as<StringList>(v); l && l->empty()) return {};
  return fallback;
}

ConfigFile::StringList ConfigFile::get_string_list(std::string_view section, std::string_view key,
                                                   StringList fallback) const {
  const Value* v = find(section, key);
  if (const StringList* l = as<StringList>(v)) return *l;
  if (const IntList* l = as<IntList>(v); l && l->empty()) return {};  // "[]" reads as the int kind
  return fallback;
}

ConfigFile::IntMap ConfigFile::get_int_map(std::string_view section, std::string_view key, IntMap fallback) const {
  const IntMap* m = as<IntMap>(find(section, key));
  return m ? *m : fallback;
}

bool ConfigFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_key(std::string_view section, std::string_view key) const {
  return find(section, key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
  std::vector<std::string> out;
  out.reserve(sections_.size());
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find_section(section))
    for (const auto& e : s->entries) out.push_back(e.first);
  return out;
}

void ConfigFile::erase(std::string_view section, std::string_view key) {
  Section* s = find_section(section);
  if (!s) return;
  auto it = s->index.find(std::string(key));
  if (it == s->index.end()) return;
  s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Removal shifts every later entry down, so the old positions are wrong: with a, b, c at 0, 1,
  // 2, erasing b moves c to 1. The index is rebuilt from the vector.
  s->index.clear();
  for (size_t i = 0; i < s->entries.size(); ++i) s->index.emplace(s->entries[i].first, i);
  // This destroys the section s points to, so s must not be used afterwards.
  if (s->entries.empty()) erase_section(section);
}

void ConfigFile::erase_section(std::string_view section) {
  auto it = section_index_.find(std::string(section));
  if (it == section_index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Later sections have moved down by one, so their positions are rebuilt as in erase.
  section_index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) section_index_.emplace(sections_[i].name, i);
}

void ConfigFile::clear() {
  sections_.clear();
  section_index_.clear();
  skipped_ = 0;
}

// Writes only what is stored: comments and lines skipped by decode are not kept, so loading and
// then saving drops them.
std::string ConfigFile::encode() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i) out += '\n';
    out += '[';
    out += sections_[i].name;
    out += "]\n";
    for (const auto& [key, value] : sections_[i].entries) {
      out += key;
      out += '=';
      std::visit(Encoder{out}, value);
      out += '\n';
    }
  }
  return out;
}

ConfigFile ConfigFile::decode(std::string_view text) { return decode(text, nullptr); }

ConfigFile ConfigFile::decode(std::string_view text, bool* unreadable) {
  ConfigFile cfg;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  // Keys under a damaged or missing header are skipped, never filed under another section.
  std::optional<std::string> section;
  // Every line that is neither blank nor a comment counts as meaningful; a valid header or a
  // stored key also counts as understood. Their difference is the number of skipped lines.
  std::size_t meaningful = 0, understood = 0;
  while (!text.empty()) {
    // Lines end in LF, CR LF or a lone CR, whichever editor wrote the file.
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    size_t next = text.size();
    // Steps over CR LF as one break. For "a=1\r\nb=2", end is 3 and next is 5, so the following
    // line starts at b.
    if (end != std::string_view::npos) next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    text.remove_prefix(next);
    if (line.size() > kMaxLine) {
      ++meaningful;
      // A header too long to read still ends the section above it.
      const size_t first = line.find_first_not_of(" \t");
      if (first != std::string_view::npos && line[first] == '[') section.reset();
      continue;
    }
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    ++meaningful;
    if (line.front() == '[') {
      // "[ quiz ]" yields "quiz". A header without its closing bracket yields an empty name, which
      // valid_name refuses.
      std::string_view name = line.size() >= 2 && line.back() == ']' ? trim(line.substr(1, line.size() - 2)) : "";
      if (valid_name(name)) {
        section = std::string(name);
        ++understood;
      } else {
        section.reset();
      }
      continue;
    }
    // Only the first '=' separates, so a quoted text may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !section) continue;
    std::string_view key = trim(line.substr(0, eq));
    if (!valid_name(key)) continue;
    if (auto v = parse_value(line.substr(eq + 1))) {
      // The section is created only once a value has parsed, so a header with no readable keys
      // leaves no section. A header that appears again adds to the earlier section, and a repeated
      // key takes the later value.
      cfg.put(cfg.section_for(*section), key, std::move(*v));
      ++understood;
    }
  }
  // An empty file or one holding only comments is not unreadable, and a single valid header is
  // enough to make the text count as readable.
  if (unreadable) *unreadable = meaningful > 0 && understood == 0;
  cfg.skipped_ = meaningful - understood;
  return cfg;
}

// More lenient than load_file: text in which no line was understood still replaces the contents,
// leaving them empty.
bool ConfigFile::load(const std::filesystem::path& path) {
  auto text = read_file(path, kMaxFile);
  if (!text) return false;
  *this = decode(*text);
  return true;
}

ConfigFile::FileState ConfigFile::load_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return FileState::missing;
  auto text = read_file(path, kMaxFile);
  if (!text) return FileState::unreadable;
  bool unreadable = false;
  // Decoding into a separate object leaves the current contents untouched until the text has
  // proved readable.
  ConfigFile cfg = decode(*text, &unreadable);
  if (unreadable) return FileState::unreadable;
  *this = std::move(cfg);
  return FileState::ok;
}

// Loads into a temporary object, so it costs a full read and decode and keeps only the verdict.
ConfigFile::FileState ConfigFile::inspect(const std::filesystem::path& path) { return ConfigFile{}.load_file(path); }

// write_file_atomic fills a temporary in the same folder and renames it over the target, so a
// failed write leaves the previous file in place.
bool ConfigFile::save(const std::filesystem::path& path) const { return write_file_atomic(path, encode()); }

}  // namespace lum
