#pragma once
// JSON for content (written order kept) and saves (sorted keys), read without
// letting an exception escape.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/json_fwd.h"

namespace lum {

// nullopt when the text is not valid JSON.
std::optional<Json> parse_json(std::string_view text);
std::optional<OrderedJson> parse_ordered_json(std::string_view text);

// A key written twice in one object, which the parser silently reads as its last value.
struct JsonDuplicateKey {
  std::string parent;  // the key whose object holds it ("" at the top or in a list)
  std::string key;
};
// As parse_ordered_json, also naming every key that one object holds twice.
std::optional<OrderedJson> parse_ordered_json(std::string_view text, std::vector<JsonDuplicateKey>& duplicates);

// How deeply arrays and objects nest in a JSON text (0 for a scalar), counted
// without parsing, so that a hostile text can be refused before it is built:
// copying or printing a parsed value recurses once per level.
std::size_t json_nesting(std::string_view text);

// Two-space indent, no trailing newline; invalid UTF-8 in strings becomes U+FFFD
// instead of throwing.
std::string dump_json(const Json& value);
std::string dump_json(const OrderedJson& value);

// Whole-file helpers: nullopt when unreadable, too large or not JSON; the write is atomic.
std::optional<Json> load_json(const std::filesystem::path& path);
std::optional<OrderedJson> load_ordered_json(const std::filesystem::path& path);
bool save_json(const std::filesystem::path& path, const Json& value);

}  // namespace lum
