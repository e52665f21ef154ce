/*
 * Turns local bone poses into skeleton-space transforms, then into skin matrices for bound meshes
 * and transforms for attachment children. Changing a pose only marks two flags: globals_dirty_ is
 * cleared by the next compute_globals, dirty_ by the next update, which process runs when needed.
 * They are separate because asking for one bone's pose refreshes the globals while skins and
 * attachments are still stale.
 */
#include "engine/anim/skeleton.h"

#include <algorithm>

namespace lum {

// Takes the bone's current pose as soon as the node is parented, without waiting for the next
// update; an unknown bone name leaves the transform as it was.
void BoneAttachment::on_parent_changed() {
  Node3D::on_parent_changed();
  if (auto* sk = dynamic_cast<Skeleton*>(parent())) {
    int b = sk->find_bone(bone_name);
    if (b >= 0) set_transform(sk->bone_global_pose(b));
  }
}

void Skeleton::set_bones(std::vector<Bone> bones) {
  bones_ = std::move(bones);
  pose_.clear();
  for (const auto& b : bones_) pose_.push_back(b.rest);
  global_.assign(bones_.size(), Transform3D{});
  globals_dirty_ = true;
  dirty_ = true;
}

int Skeleton::find_bone(const std::string& name) const {
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return int(i);
  return -1;
}

void Skeleton::set_bone_pose(int i, const BoneTRS& p) {
  pose_[std::size_t(i)] = p;
  globals_dirty_ = true;
  dirty_ = true;
}

void Skeleton::reset_pose() {
  for (std::size_t i = 0; i < bones_.size(); ++i) pose_[i] = bones_[i].rest;
  globals_dirty_ = true;
  dirty_ = true;
}

// One forward pass is enough because parents precede their children in bones_; a parent placed
// later would contribute its transform from the previous pass.
void Skeleton::compute_globals() const {
  if (!globals_dirty_) return;
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    Transform3D local = pose_[i].to_transform();
    int p = bones_[i].parent;
    global_[i] = p >= 0 ? global_[std::size_t(p)] * local : local;
  }
  globals_dirty_ = false;
}

Transform3D Skeleton::bone_global_pose(int i) const {
  compute_globals();
  return global_[std::size_t(i)];
}

Transform3D Skeleton::bone_global_rest(int i) const {
  Transform3D t = bones_[std::size_t(i)].rest.to_transform();
  for (int p = bones_[std::size_t(i)].parent; p >= 0; p = bones_[std::size_t(p)].parent)
    t = bones_[std::size_t(p)].rest.to_transform() * t;
  return t;
}

// Joint names are resolved to bone indices here and not again in update, so a mesh has to be bound
// anew after set_bones changes the bone order.
void Skeleton::bind(SkinnedMeshInstance3D* mesh) {
  if (!mesh || !mesh->binding) return;
  if (Skeleton* old = mesh->skeleton_.get(); old && old != this) {
    auto& v = old->bound_;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Weak<SkinnedMeshInstance3D>& w) { return w.same(mesh); }),
            v.end());
  }
  mesh->skeleton_.reset(this);
  mesh->bone_of_joint_.clear();
  for (const auto& jn : mesh->binding->joint_names) mesh->bone_of_joint_.push_back(find_bone(jn));
  if (!mesh->skin) mesh->skin = std::make_shared<SkinPose>();
  bool known = false;
  for (const auto& w : bound_)
    if (w.same(mesh) && w.get()) known = true;
  if (!known) bound_.emplace_back(mesh);
  write_skin(mesh);
}

BoneAttachment* Skeleton::attachment(const std::string& bone) {
  if (find_bone(bone) < 0) return nullptr;
  for (const auto& c : children())
    if (auto* a = dynamic_cast<BoneAttachment*>(c.get()); a && a->bone_name == bone) return a;
  return add<BoneAttachment>("BoneAttachment_" + bone, bone);
}

void Skeleton::write_skin(SkinnedMeshInstance3D* m) {
  compute_globals();
  // The mesh's place relative to this skeleton: the skin matrices are given in mesh space.
  Transform3D mesh_in_skel;
  // Below this skeleton the local transforms are chained upwards, so no global transform is
  // needed: a mesh at (0,1,0) under an unrotated node at (2,0,0) gets origin (2,1,0).
  if (is_ancestor_of(m)) {
    for (Node* n = m; n && n != this; n = n->parent())
      if (auto* n3 = dynamic_cast<Node3D*>(n)) mesh_in_skel = n3->transform() * mesh_in_skel;
  } else {
    mesh_in_skel = global_transform().affine_inverse() * m->global_transform();
  }
  mat4 to_mesh = mesh_in_skel.affine_inverse().to_mat4();
  const auto& ibm = m->binding->inverse_binds;
  auto& out = m->skin->joint_matrices;
  out.resize(m->bone_of_joint_.size());
  for (std::size_t j = 0; j < out.size(); ++j) {
    int b = m->bone_of_joint_[j];
    // Read right to left, the product takes a vertex from bind space to bone space, to skeleton
    // space, then back to mesh space. A joint without an inverse bind matrix uses identity.
    mat4 inv = j < ibm.size() ? ibm[j] : mat4(1.0f);
    // A joint this skeleton lacks stays where it was bound.
    out[j] = b >= 0 ? to_mesh * global_[std::size_t(b)].to_mat4() * inv : to_mesh;
  }
  ++m->skin->version;
}

void Skeleton::update() {
  compute_globals();
  // Expired handles must go first, since write_skin dereferences what get() returns.
  bound_.erase(std::remove_if(bound_.begin(), bound_.end(), [](const auto& w) { return w.gone(); }), bound_.end());
  for (const auto& w : bound_) write_skin(w.get());
  for (const auto& c : children())
    if (auto* a = dynamic_cast<BoneAttachment*>(c.get())) {
      int b = find_bone(a->bone_name);
      if (b >= 0) a->set_transform(global_[std::size_t(b)]);
    }
  dirty_ = false;
  ++pose_version_;
}

void Skeleton::process(double) {
  if (dirty_) update();
}

}  // namespace lum
