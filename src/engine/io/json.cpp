#include "engine/io/json.h"

#include <algorithm>
#include <set>

#include "engine/io/files.h"

namespace lum {

namespace {

template <class J>
std::optional<J> parse(std::string_view text) {
  // allow_exceptions = false: a syntax error yields a "discarded" value instead of throwing.
  try {
    J j = J::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

template <class J>
std::string dump(const J& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) { return parse<Json>(text); }
std::optional<OrderedJson> parse_ordered_json(std::string_view text) { return parse<OrderedJson>(text); }

std::optional<OrderedJson> parse_ordered_json(std::string_view text, std::vector<JsonDuplicateKey>& duplicates) {
  struct Frame {
    bool object = false;
    std::string name;  // the key this object or list is the value of
    std::string key;   // the latest key read in this object
    std::set<std::string> keys;
  };
  std::vector<Frame> stack;
  auto on_event = [&](int, OrderedJson::parse_event_t event, OrderedJson& parsed) {
    using E = OrderedJson::parse_event_t;
    if (event == E::object_start || event == E::array_start) {
      std::string name = !stack.empty() && stack.back().object ? stack.back().key : "";
      stack.push_back(Frame{event == E::object_start, std::move(name), {}, {}});
    } else if (event == E::object_end || event == E::array_end) {
      if (!stack.empty()) stack.pop_back();
    } else if (event == E::key && !stack.empty() && parsed.is_string()) {
      Frame& f = stack.back();
      f.key = parsed.get<std::string>();
      if (!f.keys.insert(f.key).second) duplicates.push_back({f.name, f.key});
    }
    return true;
  };
  try {
    OrderedJson j = OrderedJson::parse(text.begin(), text.end(), on_event, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::size_t json_nesting(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::string dump_json(const Json& value) { return dump(value); }
std::string dump_json(const OrderedJson& value) { return dump(value); }

std::optional<Json> load_json(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

std::optional<OrderedJson> load_ordered_json(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  return parse_ordered_json(*text);
}

bool save_json(const std::filesystem::path& path, const Json& value) {
  return write_file_atomic(path, dump_json(value));
}

}  // namespace lum
