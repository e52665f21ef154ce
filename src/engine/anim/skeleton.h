#pragma once
// A skeleton: bones with rest and current poses (no node per bone), the skinned meshes bound to
// it, and attachment nodes that follow named bones. Poses are computed on the CPU, so headless
// code can ask where a hand is; the skin matrices are written into each bound mesh's SkinPose
// for the renderer.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/node3d.h"
#include "engine/render/visual.h"

namespace lum {

class Skeleton;

// A skinned mesh's joints by name and their inverse bind matrices (shared by all instances).
struct SkinBinding {
  std::vector<std::string> joint_names;
  std::vector<mat4> inverse_binds;
};

// A mesh instance with skin data; binding it to a skeleton maps its joints by name.
class SkinnedMeshInstance3D : public MeshInstance3D {
 public:
  using MeshInstance3D::MeshInstance3D;
  std::shared_ptr<const SkinBinding> binding;
  Skeleton* skeleton() const { return skeleton_.get(); }

 private:
  friend class Skeleton;
  Weak<Skeleton> skeleton_;
  std::vector<int> bone_of_joint_;  // -1: a joint this skeleton lacks (drawn at bind pose)
};

// A node that follows one bone of its parent skeleton.
class BoneAttachment : public Node3D {
 public:
  explicit BoneAttachment(std::string name = "BoneAttachment", std::string bone = "")
      : Node3D(std::move(name)), bone_name(std::move(bone)) {}
  std::string bone_name;

 protected:
  void on_parent_changed() override;
};

class Skeleton : public Node3D {
 public:
  struct Bone {
    std::string name;
    int parent = -1;
    BoneTRS rest;
  };

  explicit Skeleton(std::string name = "Skeleton") : Node3D(std::move(name)) {}

  // Bones must come after their parents.
  void set_bones(std::vector<Bone> bones);
  int bone_count() const { return int(bones_.size()); }
  int find_bone(const std::string& name) const;
  const Bone& bone(int i) const { return bones_[std::size_t(i)]; }

  const BoneTRS& bone_pose(int i) const { return pose_[std::size_t(i)]; }
  void set_bone_pose(int i, const BoneTRS& p);
  void reset_pose();

  // Bone transforms in skeleton space, current and at rest.
  Transform3D bone_global_pose(int i) const;
  Transform3D bone_global_rest(int i) const;

  // Binds a skinned mesh (anywhere in the tree; usually a child) to this skeleton's bones by
  // joint name. A mesh bound elsewhere before leaves that skeleton.
  void bind(SkinnedMeshInstance3D* mesh);
  // The attachment that follows a bone, made on first request; null for a missing bone.
  BoneAttachment* attachment(const std::string& bone);

  // Recomputes the pose now: bone transforms, skin matrices and attachments.
  void update();
  std::uint64_t pose_version() const { return pose_version_; }

  void process(double dt) override;
  void ready() override { update(); }

 private:
  void compute_globals() const;
  void write_skin(SkinnedMeshInstance3D* m);

  std::vector<Bone> bones_;
  std::vector<BoneTRS> pose_;
  mutable std::vector<Transform3D> global_;
  mutable bool globals_dirty_ = true;
  bool dirty_ = true;
  std::vector<Weak<SkinnedMeshInstance3D>> bound_;
  std::uint64_t pose_version_ = 0;
};

}  // namespace lum
