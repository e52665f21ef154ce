/*
 * Switches single colliders and finds plot meshes by name, reading both through weak handles that
 * may outlive their objects.
 */
#include "missions/loc_types.h"

#include "engine/physics/collision_object.h"
#include "engine/render/visual.h"

namespace lum {

bool ColliderRef::valid() const {
  StaticBody3D* b = body.get();
  return b && index >= 0 && std::size_t(index) < b->shape_count();
}

void ColliderRef::set_enabled(bool on) const {
  if (valid()) body->set_shape_disabled(index, !on);
}

bool ColliderRef::enabled() const { return valid() && !body->is_shape_disabled(index); }

// Null covers both an unknown name and a freed mesh.
MeshInstance3D* PlotEntry::look(const std::string& name) const {
  auto it = vis.find(name);
  return it == vis.end() ? nullptr : it->second.get();
}

}  // namespace lum
