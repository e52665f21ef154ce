#pragma once
// The JSON value types by name only, for headers that pass them around without
// building them (the full parser is heavy to compile).

#include <nlohmann/json_fwd.hpp>

namespace lum {

using Json = nlohmann::json;                // saves: sorted keys
using OrderedJson = nlohmann::ordered_json;  // content: keys in written order

}  // namespace lum
