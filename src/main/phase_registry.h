#pragma once
// The registry of playable phases: one module record per phase of src/phases/registry.inc. The
// scene assembly, the automation runs and the checks read it; a phase of the phase table that is
// not registered is not built yet and cannot be played.

#include <string>
#include <string_view>
#include <vector>

#include "phases/phase_module.h"

namespace lum {

// Every registered module, in the phase table's play order.
const std::vector<PhaseModule>& phase_registry();
// The module of a phase id, or null when the phase is not registered.
const PhaseModule* find_phase_module(std::string_view id);
// The registered ids in play order.
std::vector<std::string> playable_phases();

}  // namespace lum
