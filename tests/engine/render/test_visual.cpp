/*
 * Checks which material a mesh instance picks for each surface, and when a material's version
 * number moves as its uniforms are set.
 */
#include <gtest/gtest.h>

#include "engine/render/visual.h"

using namespace lum;

TEST(MeshInstance, MaterialForPrefersOverrideThenSurfaceThenMesh) {
  auto mesh = std::make_shared<Mesh>();
  auto own0 = std::make_shared<Material>();
  auto own1 = std::make_shared<Material>();
  mesh->add_surface().material = own0;
  mesh->add_surface().material = own1;
  MeshInstance3D mi("m", mesh);
  auto swap = std::make_shared<Material>("kaykit_recolor");
  mi.set_surface_material(1, swap);
  EXPECT_EQ(mi.material_for(0), own0);
  EXPECT_EQ(mi.material_for(1), swap);
  EXPECT_EQ(mesh->surfaces[1].material, own1);  // the shared mesh is untouched
  auto all = std::make_shared<Material>();
  // The whole-instance override is set while surface 1 still has its own swap, so the second check
  // below shows that it outranks the swap.
  mi.material_override = all;
  EXPECT_EQ(mi.material_for(0), all);
  EXPECT_EQ(mi.material_for(1), all);
}

TEST(Material, SettingTheValueAUniformHasKeepsTheVersion) {
  Material m("sky");
  m.set("sun_dir", vec3(0, 1, 0));
  const auto v = m.version();
  m.set("sun_dir", vec3(0, 1, 0));
  m.set("sun_dir", vec3(0, 1, 0));
  EXPECT_EQ(m.version(), v);
  // The version is compared by greater-than, so a change may raise it by any amount.
  m.set("sun_dir", vec3(0, 0.9f, 0.1f));
  EXPECT_GT(m.version(), v);
  const auto w = m.version();
  m.set("sun_dir", 1.0f);  // another type is another value
  EXPECT_GT(m.version(), w);
}
