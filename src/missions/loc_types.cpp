#include "missions/loc_types.h"

#include "engine/physics/collision_object.h"

namespace lum {

bool ColliderRef::valid() const {
  StaticBody3D* b = body.get();
  return b && index >= 0 && std::size_t(index) < b->shape_count();
}

void ColliderRef::set_enabled(bool on) const {
  if (valid()) body->set_shape_disabled(index, !on);
}

bool ColliderRef::enabled() const { return valid() && !body->is_shape_disabled(index); }

}  // namespace lum
