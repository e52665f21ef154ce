#pragma once
// Collider outlines as a line mesh, drawn over a scene by the renderer for tests and galleries.

#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/visual.h"

namespace lum {

class PhysicsWorld;
class CollisionObject3D;

struct DebugDrawOptions {
  // Height fields are drawn only within this distance of `focus` (a 601 x 601 grid would be
  // over a million lines), every `height_field_step` samples.
  vec3 focus{0.0f};
  float height_field_radius = 40.0f;
  int height_field_step = 1;
  bool include_disabled = false;
  int circle_segments = 16;
  Color disabled_color{0.5f, 0.5f, 0.5f, 1.0f};
};

// Colour by the collider's lowest layer bit, so the world, the player and characters differ.
Color debug_layer_color(std::uint32_t layer);

// One surface of PrimitiveType::Lines with positions, colours and index pairs.
std::shared_ptr<Mesh> debug_lines(const PhysicsWorld& world, const DebugDrawOptions& opt = {});
// Adds one body's outlines to a line surface.
void append_debug_lines(Surface& lines, const CollisionObject3D& body, const DebugDrawOptions& opt = {});

// The outlines of every collider of its tree, drawn over the scene: unshaded lines in their
// layer colours, not hidden by what stands in front of them. It rebuilds its lines each frame
// (or only on refresh() when `live` is off); they are in world space, so the node keeps an
// identity global transform.
class CollisionDebugView : public MeshInstance3D {
 public:
  explicit CollisionDebugView(std::string name = "CollisionDebugView");

  DebugDrawOptions options;
  bool live = true;

  void refresh();
  static std::shared_ptr<Material> line_material();

 protected:
  void ready() override;
  void process(double dt) override;
};

}  // namespace lum
