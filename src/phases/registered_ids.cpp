/*
 * Turns each LUM_PHASE line of registry.inc into a string, once, on first call.
 */
#include "phases/registered_ids.h"

namespace lum {

const std::vector<std::string>& registered_phase_ids() {
  static const std::vector<std::string> ids = {
#define LUM_PHASE(id) #id,
#include "phases/registry.inc"
#undef LUM_PHASE
  };
  return ids;
}

}  // namespace lum
