#pragma once
// Levels of detail the game's own meshes may choose between, set by the renderer's levers (see
// gl/levers.h) so that they can be measured against the plain way inside one run. Without a
// renderer (headless runs) they keep their defaults.

#include <functional>

namespace lum {

// Whether far terrain chunks draw a middle level between their full mesh and their coarse copy.
bool& terrain_middle_level();

// Makes the meshes follow the levels just set, at once rather than at the next step: the
// renderer's picture check draws one frame twice, each with its own levels. Set by the world.
struct DetailRefresh {
  const void* owner = nullptr;
  std::function<void()> run;
};
DetailRefresh& detail_refresh();

}  // namespace lum
