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
  mi.material_override = all;
  EXPECT_EQ(mi.material_for(0), all);
  EXPECT_EQ(mi.material_for(1), all);
}
