/*
 * Holds two process-wide settings as function-local statics, built on first call and handed out by
 * reference, so a write is seen by later callers.
 */
#include "engine/render/detail.h"

namespace lum {

bool& terrain_middle_level() {
  static bool on = false;
  return on;
}

DetailRefresh& detail_refresh() {
  static DetailRefresh r;
  return r;
}

}  // namespace lum
