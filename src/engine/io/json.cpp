#include "engine/io/json.h"

#include <algorithm>
#include <unordered_map>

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

// Builds an ordered value with a key index per open object: the library's own ordered
// object looks every key up by a linear search, so an object of n keys took n^2/2
// comparisons to read. A key written twice keeps its first place and its last value,
// as the library reads it.
class OrderedBuilder {
 public:
  using J = OrderedJson;
  explicit OrderedBuilder(std::vector<JsonDuplicateKey>* duplicates) : duplicates_(duplicates) {}

  bool null() { return put(nullptr) != nullptr; }
  bool boolean(bool v) { return put(v) != nullptr; }
  bool number_integer(J::number_integer_t v) { return put(v) != nullptr; }
  bool number_unsigned(J::number_unsigned_t v) { return put(v) != nullptr; }
  bool number_float(J::number_float_t v, const J::string_t&) { return put(v) != nullptr; }
  bool string(J::string_t& v) { return put(std::move(v)) != nullptr; }
  bool binary(J::binary_t& v) { return put(J::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return open(J::value_t::object); }
  bool start_array(std::size_t) { return open(J::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(J::string_t& k) {
    if (stack_.empty() || !stack_.back().value->is_object()) return false;
    Frame& f = stack_.back();
    auto& object = f.value->get_ref<J::object_t&>();
    const auto [at, fresh] = f.index.emplace(k, object.size());
    if (fresh) {
      object.emplace_back(k, nullptr);
    } else if (duplicates_) {
      duplicates_->push_back({f.name, k});
    }
    J& slot = (object.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
    slot = nullptr;
    slot_ = &slot;
    f.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  J take() { return std::move(root_); }

 private:
  struct Frame {
    J* value;
    std::string name;  // the key this object or list is the value of
    std::string key;   // the latest key read in this object
    std::unordered_map<std::string, std::size_t> index;
  };

  // Pointers into a container stay valid: nothing is added to a container while a value
  // inside it is still open.
  template <class V>
  J* put(V&& v) {
    if (stack_.empty()) {
      root_ = J(std::forward<V>(v));
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      auto& list = f.value->get_ref<J::array_t&>();
      list.emplace_back(std::forward<V>(v));
      return &list.back();
    }
    if (!slot_) return nullptr;
    *slot_ = J(std::forward<V>(v));
    J* out = slot_;
    slot_ = nullptr;
    return out;
  }
  bool open(J::value_t type) {
    std::string name = !stack_.empty() && stack_.back().value->is_object() ? stack_.back().key : std::string();
    J* v = put(type);
    if (!v) return false;
    stack_.push_back(Frame{v, std::move(name), {}, {}});
    return true;
  }
  bool close() {
    if (stack_.empty()) return false;
    stack_.pop_back();
    return true;
  }

  J root_;
  std::vector<Frame> stack_;
  J* slot_ = nullptr;
  std::vector<JsonDuplicateKey>* duplicates_;
};

std::optional<OrderedJson> parse_ordered(std::string_view text, std::vector<JsonDuplicateKey>* duplicates) {
  try {
    OrderedBuilder b(duplicates);
    if (!OrderedJson::sax_parse(text.begin(), text.end(), &b)) return std::nullopt;
    return b.take();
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
std::optional<OrderedJson> parse_ordered_json(std::string_view text) { return parse_ordered(text, nullptr); }

std::optional<OrderedJson> parse_ordered_json(std::string_view text, std::vector<JsonDuplicateKey>& duplicates) {
  return parse_ordered(text, &duplicates);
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
