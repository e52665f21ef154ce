#pragma once
// glTF scenes: parsed once per file into shared, read-only data (node tree, meshes, materials
// with base-colour textures, one skin, clips), then instanced as a Node3D tree per use.
//
// An instance is a Node3D named after the file holding, in order: "Skeleton" (when the file has
// a skin; its joints become bones, skinned meshes become its children bound to it, and nodes
// hanging from a joint go under a BoneAttachment of that bone), the file's other nodes with
// their transforms, and "AnimationPlayer" (when the file has clips) driving that skeleton.
// Meshes and clips are shared between instances; triangles are rewound to the engine's
// clockwise front faces.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/skeleton.h"
#include "engine/core/node3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace lum {

class GltfScene {
 public:
  struct NodeInfo {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    BoneTRS local;
    int mesh = -1;
    int skin = -1;
  };

  // Parses a .gltf or .glb file. A file that cannot be read or is damaged in any way (counts or
  // offsets past its buffers, indices past their tables, a skin without joints, a file outside
  // the model's own folder, a node tree too deep or cyclic) gives null, one line on standard
  // error and the reason in `error`; it never throws.
  static std::shared_ptr<const GltfScene> load(const std::string& path, std::string* error = nullptr);
  // Parsed once per path for the whole run; a failure is remembered too.
  static std::shared_ptr<const GltfScene> cached(const std::string& path);

  std::unique_ptr<Node3D> instantiate() const;

  std::string name;  // file name without extension
  std::vector<NodeInfo> nodes;
  std::vector<int> roots;  // of the scene shown
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<std::shared_ptr<Texture>> textures;
  // Skins by glTF index; the skeleton is built from the first.
  std::vector<std::shared_ptr<const SkinBinding>> skins;
  std::vector<int> skeleton_joints;  // node index of each bone of the skeleton
  std::vector<Skeleton::Bone> bones;
  Transform3D skeleton_transform;  // where the skeleton sits under the instance root
  std::shared_ptr<AnimationLibrary> animations;

 private:
  friend class GltfImport;
  static std::shared_ptr<const GltfScene> load_checked(const std::string& path, std::string* error);
  void index_bones();
  int bone_of_node(int node) const;

  std::vector<int> bone_of_node_;  // bone index of each node, -1 for none
};

// The first mesh instance found depth first (the node itself, then its children in order).
class MeshInstance3D;
MeshInstance3D* first_mesh_instance(Node* root);

}  // namespace lum
