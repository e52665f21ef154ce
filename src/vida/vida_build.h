#pragma once
// A structure standing in the scene, linked to its saved record in Game's VidaState.
// The record list is a plain vector that grows and shrinks, so an entry keeps the record's
// index (kept right through every demolition) and a serial id that panels and spots hold:
// an id whose entry has gone finds nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lum {

class Node3D;
class MeshInstance3D;
class OmniLight3D;
class Mesh;
class VidaSpot;
struct BuildRecord;

struct BuildEntry {
  std::uint64_t id = 0;    // unique for the controller's life
  std::size_t index = 0;   // the record's place in the state's builds
  std::string type;        // the record's type, checked on every lookup
  Node3D* node = nullptr;  // "Obra_" + type, under "Construcoes"
  MeshInstance3D* mesh = nullptr;
  MeshInstance3D* crop = nullptr;  // plots
  int stage = -1;                  // plots: crop stage shown, -1 none
  std::string plot_state;          // plots: soil look shown; empty before the first refresh
  MeshInstance3D* flame = nullptr;  // campfires
  OmniLight3D* light = nullptr;     // campfires
  VidaSpot* spot = nullptr;

  // The saved record, or null when the state no longer holds it.
  BuildRecord* data() const;
};

// A structure's model and its colliders in the structure's frame.
struct StructureMesh {
  struct Box {
    vec3 centre;
    vec3 size;
  };
  std::shared_ptr<Mesh> mesh;
  std::vector<Box> boxes;
};

}  // namespace lum
