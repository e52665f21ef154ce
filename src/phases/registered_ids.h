#pragma once
// The ids of the registered phases (src/phases/registry.inc), in written order, for what needs
// only the names: the content checker requires each one's folder.

#include <string>
#include <vector>

namespace lum {

const std::vector<std::string>& registered_phase_ids();

}  // namespace lum
