#pragma once
// Scene nodes that draw: a mesh instance and an instanced mesh. Both are plain CPU data; the
// renderer, when there is one, finds them in the tree and draws them.

#include <memory>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace lum {

class VisualInstance3D : public Node3D {
 public:
  explicit VisualInstance3D(std::string name) : Node3D(std::move(name)) {}

  bool cast_shadows = true;
  std::uint32_t layers = 1;
  // Hidden beyond this distance from the camera to the bounds' centre (0: no limit); shown
  // again only inside end - margin, so that objects at the border do not flicker.
  float visibility_range_end = 0.0f;
  float visibility_range_end_margin = 0.0f;

  // Bounds in the node's own space.
  virtual AABB local_aabb() const = 0;
  AABB global_aabb() const { return local_aabb().transformed(global_transform()); }
  std::uint64_t serial() const { return serial_.value(); }

 private:
  Serial serial_;
};

// Joint matrices of a skinned mesh: for each joint, its current transform times its inverse
// bind matrix, in the space of the mesh instance. The animation system writes it every frame.
struct SkinPose {
  std::vector<mat4> joint_matrices;
  std::uint64_t version = 0;
};

class MeshInstance3D : public VisualInstance3D {
 public:
  explicit MeshInstance3D(std::string name = "MeshInstance3D", std::shared_ptr<Mesh> mesh = nullptr)
      : VisualInstance3D(std::move(name)), mesh(std::move(mesh)) {}

  std::shared_ptr<Mesh> mesh;
  // Replaces every surface's material when set.
  std::shared_ptr<Material> material_override;
  // Per-surface replacements (index = surface; null or missing keeps the mesh's own). Lets many
  // instances share one mesh while each draws some surfaces with a material of its own.
  std::vector<std::shared_ptr<Material>> surface_materials;
  // Set for skinned meshes (surfaces with joints and weights).
  std::shared_ptr<SkinPose> skin;
  // Skinned once per pose on the processor, then drawn as a plain mesh by every pass, instead
  // of skinning every vertex again in each pass's vertex program: on a software rasteriser the
  // vertex work of many small figures costs far more than that. For crowds.
  bool skin_on_cpu = false;

  AABB local_aabb() const override { return mesh ? mesh->aabb() : AABB{}; }
  void set_surface_material(std::size_t surface, std::shared_ptr<Material> m) {
    if (surface_materials.size() <= surface) surface_materials.resize(surface + 1);
    surface_materials[surface] = std::move(m);
  }
  // The material a surface draws with: the whole-node override, else the surface's own
  // replacement, else the mesh's material.
  std::shared_ptr<Material> material_for(std::size_t surface) const {
    if (material_override) return material_override;
    if (surface < surface_materials.size() && surface_materials[surface]) return surface_materials[surface];
    return mesh && surface < mesh->surfaces.size() ? mesh->surfaces[surface].material : nullptr;
  }
};

// Many copies of one mesh, each with a transform and optionally a colour and custom data.
class MultiMesh {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<Transform3D> transforms;
  std::vector<Color> colors;       // empty, or one per instance
  std::vector<Color> custom_data;  // empty, or one per instance
  // How many instances to draw (<= transforms.size(); -1 for all).
  int visible_count = -1;

  std::size_t instance_count() const { return transforms.size(); }
  std::size_t drawn_count() const {
    return visible_count < 0 ? transforms.size() : std::min<std::size_t>(std::size_t(visible_count), transforms.size());
  }
  AABB aabb() const;
  void changed() {
    ++version_;
    aabb_dirty_ = true;
  }
  std::uint64_t version() const { return version_; }
  std::uint64_t serial() const { return serial_.value(); }

  mutable std::shared_ptr<void> gpu;  // backend cache

 private:
  mutable AABB aabb_;
  mutable bool aabb_dirty_ = true;
  std::uint64_t version_ = 1;
  Serial serial_;
};

class MultiMeshInstance3D : public VisualInstance3D {
 public:
  explicit MultiMeshInstance3D(std::string name = "MultiMeshInstance3D", std::shared_ptr<MultiMesh> mm = nullptr)
      : VisualInstance3D(std::move(name)), multimesh(std::move(mm)) {}

  std::shared_ptr<MultiMesh> multimesh;
  std::shared_ptr<Material> material_override;

  AABB local_aabb() const override { return multimesh ? multimesh->aabb() : AABB{}; }
};

}  // namespace lum
