/*
 * Expands the registry list once, on first use, and sorts it into the phase table's order. The
 * lookup and the id list walk that one constant vector, so a module pointer stays valid until
 * static destruction.
 */
#include "main/phase_registry.h"

#include <algorithm>

#include "data/phases.h"

namespace lum {

const std::vector<PhaseModule>& phase_registry() {
  static const std::vector<PhaseModule> modules = [] {
    std::vector<PhaseModule> all = {
#define LUM_PHASE(id) id::module(),
#include "phases/registry.inc"
#undef LUM_PHASE
    };
    const auto& order = PhaseData::order();
    // An id missing from the order ranks as order.size(), after every listed phase.
    auto rank = [&](const PhaseModule& m) { return std::find(order.begin(), order.end(), m.id) - order.begin(); };
    std::stable_sort(all.begin(), all.end(), [&](const PhaseModule& a, const PhaseModule& b) { return rank(a) < rank(b); });
    return all;
  }();
  return modules;
}

const PhaseModule* find_phase_module(std::string_view id) {
  for (const PhaseModule& m : phase_registry())
    if (m.id == id) return &m;
  return nullptr;
}

std::vector<std::string> playable_phases() {
  std::vector<std::string> ids;
  for (const PhaseModule& m : phase_registry()) ids.push_back(m.id);
  return ids;
}

}  // namespace lum
