// Characters drawn as one merged skinned mesh per material (for crowds).
#include <gtest/gtest.h>

#include <set>

#include "actors/character_model.h"

using namespace lum;

namespace {

std::unique_ptr<CharacterModel> merged(const CharacterSpec& s) {
  auto m = std::make_unique<CharacterModel>();
  m->setup(s);
  m->merge_parts();
  return m;
}

}  // namespace

TEST(CharacterMerge, OneSurfacePerMaterialSharedByLooksWithTheSameParts) {
  const struct {
    const char* what;
    CharacterSpec spec;
  } cases[] = {{"own head", Characters::pedro()},
               {"transplanted head and a staff", Characters::abraao()},
               {"hooded with a cape", Characters::sara()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = merged(c.spec);
    SkinnedMeshInstance3D* mm = m->merged();
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->skeleton(), m->skeleton);
    EXPECT_TRUE(mm->skin_on_cpu);
    // Every part is still there by name, hidden; the merged mesh holds all their triangles,
    // one surface for each material they drew with.
    std::set<Material*> mats;
    std::size_t triangles = 0;
    m->walk([&](Node* n) {
      auto* sm = dynamic_cast<SkinnedMeshInstance3D*>(n);
      if (!sm || sm == mm || !sm->mesh) return;
      EXPECT_FALSE(sm->is_visible()) << sm->name();
      triangles += sm->mesh->triangle_count();
      for (std::size_t i = 0; i < sm->mesh->surfaces.size(); ++i) mats.insert(sm->material_for(i).get());
    });
    EXPECT_EQ(mm->mesh->triangle_count(), triangles);
    // At most one surface per material; a head of its own colours on the body's texture shares
    // the body's surface through a material with a second palette.
    EXPECT_LE(mm->mesh->surfaces.size(), mats.size());
    for (std::size_t i = 0; i < mm->mesh->surfaces.size(); ++i) {
      Material* mat = mm->material_for(i).get();
      EXPECT_TRUE(mats.count(mat) || mat->get_or<int>("swap_count_2", -1) >= 0);
    }
    EXPECT_LE(mm->binding->joint_names.size(), 128u);
    // Another character with the same parts draws the very same mesh; merging twice does nothing.
    auto again = merged(c.spec);
    EXPECT_EQ(again->merged()->mesh, mm->mesh);
    again->merge_parts();
    int merged_nodes = 0;
    again->walk([&](Node* n) { merged_nodes += n->name() == "MergedParts"; });
    EXPECT_EQ(merged_nodes, 1);
  }
}

TEST(CharacterMerge, TheMergedMeshFollowsThePoseAsThePartsDo) {
  auto m = merged(Characters::abraao());
  ASSERT_TRUE(m->merged());
  const int hb = m->skeleton->find_bone("head");
  ASSERT_GE(hb, 0);
  m->anim->set_active(false);
  BoneTRS p = m->skeleton->bone(hb).rest;
  p.rotation = glm::angleAxis(0.7f, vec3(0, 1, 0)) * p.rotation;
  m->skeleton->reset_pose();
  m->skeleton->set_bone_pose(hb, p);
  m->skeleton->update();
  // The transplanted head's first vertex lands in the same place through either skin.
  auto* head = m->find<SkinnedMeshInstance3D>("Barbarian_Head");
  ASSERT_TRUE(head);
  const Surface& hs = head->mesh->surfaces[0];
  const vec3 v = hs.positions[0];
  auto skinned = [](const SkinnedMeshInstance3D& mi, const Surface& s, std::size_t k) {
    mat4 sk(0.0f);
    for (int c = 0; c < 4; ++c) sk += s.weights[k][c] * mi.skin->joint_matrices[s.joints[k][c]];
    return vec3(mi.global_transform().to_mat4() * sk * vec4(s.positions[k], 1.0f));
  };
  const vec3 by_part = skinned(*head, hs, 0);
  bool found = false;
  const SkinnedMeshInstance3D& mm = *m->merged();
  for (const Surface& s : mm.mesh->surfaces)
    for (std::size_t k = 0; k < s.positions.size() && !found; ++k)
      if (s.positions[k] == v && s.weights[k] == hs.weights[0]) {
        EXPECT_LT(glm::length(skinned(mm, s, k) - by_part), 1e-4f);
        found = true;
      }
  EXPECT_TRUE(found);
}
