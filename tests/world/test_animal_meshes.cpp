/*
 * Asks AnimalMeshes for finished animals and birds and measures the results by bounding box,
 * vertex count, colours and material. Animals come from a cache keyed by species and sex, so
 * repeated requests share one mesh, and a change for a single animal belongs on its instance. Bird
 * bodies are built anew on each call from the colour given. Several expectations are exact counts
 * or vertex positions, so changing the detail of a model or the order of its parts means changing
 * the numbers here too.
 */
#include "world/animal_meshes.h"

#include <gtest/gtest.h>

#include "engine/render/visual.h"
#include "world/kit_checks.h"

namespace lum {
namespace {

using N = AnimalMeshes;

const char* kSpecies[] = {"elefante", "camelo", "boi", "ovelha", "leao", "cervo", "jumento"};

TEST(AnimalMeshes, EverySpeciesAndSexIsSoundStandsOnGroundAndFacesZ) {
  for (const char* sp : kSpecies) {
    for (bool female : {false, true}) {
      auto m = N::animal(sp, female);
      EXPECT_TRUE(test::mesh_is_sound(*m)) << sp << female;
      EXPECT_EQ(m->material(), Props::rigid_material());
      EXPECT_NEAR(m->aabb().min.y, 0.0f, 1e-4f) << sp << female;
      // Compares the reach in front of the origin with the reach behind it, with 0.6 of slack: a
      // model whose rear ends at z = -1.0 must extend beyond z = 0.4 in front.
      EXPECT_GT(m->aabb().max.z, -m->aabb().min.z - 0.6f) << sp;  // the head end leads
    }
  }
}

TEST(AnimalMeshes, CachedPerSpeciesAndSex) {
  auto a = N::animal("ovelha", true);
  // Comparing the pointers, not the contents, is what proves that the second request built
  // nothing.
  EXPECT_EQ(a, N::animal("ovelha", true));
  auto ram = N::animal("ovelha", false);
  EXPECT_NE(a, ram);
  EXPECT_GT(ram->vertex_count(), a->vertex_count());  // horns
  EXPECT_NEAR(a->aabb().max.y, 1.05f, 1e-4f);         // the poll
}

TEST(AnimalMeshes, SizesAndSexDifferences) {
  auto bull = N::animal("elefante", false), cow = N::animal("elefante", true);
  EXPECT_NEAR(bull->aabb().max.y, 2.62f, 1e-4f);
  EXPECT_NEAR(cow->aabb().max.y, 0.9f * 2.62f, 1e-4f);
  EXPECT_LT(cow->vertex_count(), bull->vertex_count());  // no tusks

  // Camel: the female is the male at 0.93.
  const auto& m = N::animal("camelo", false)->surfaces[0].positions;
  // The pointer returned by animal() is a temporary, so this reference relies on the cache to keep
  // the mesh alive.
  const auto& f = N::animal("camelo", true)->surfaces[0].positions;
  ASSERT_EQ(m.size(), f.size());
  for (std::size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(glm::length(m[i] * 0.93f - f[i]), 0.0f, 1e-4f);

  // Ox: same size, different hide, patches on the cow.
  auto ox = N::animal("boi", false), oxf = N::animal("boi", true);
  EXPECT_NEAR(ox->aabb().min.y, oxf->aabb().min.y, 1e-6f);
  // The patches account for the whole difference of 288 vertices, so the horns must differ in size
  // only and not in detail.
  EXPECT_EQ(oxf->vertex_count(), ox->vertex_count() + 3 * 96);
  EXPECT_GT(ox->aabb().size().x, oxf->aabb().size().x);  // longer horns

  // Donkey: the female adds the saddle cloth and pad only.
  EXPECT_EQ(N::animal("jumento", true)->vertex_count(), N::animal("jumento", false)->vertex_count() + 48);
}

TEST(AnimalMeshes, DeerSpotsRepeat) {
  // Calls the builder directly, because two requests through animal() would return the same cached
  // mesh and could not show that the spots repeat.
  MeshKit a, b;
  N::_deer(a, false);
  N::_deer(b, false);
  EXPECT_EQ(a.verts, b.verts);
}

TEST(AnimalMeshes, AGoldCalfLeavesTheOxenAlone) {
  MeshInstance3D calf("calf", N::animal("boi", false)), ox("ox", N::animal("boi", false));
  auto gold = std::make_shared<Material>();
  // Both instances hold the same mesh, so the gold goes on the instance; set on the mesh's
  // surface, it would turn every ox gold.
  calf.material_override = gold;
  EXPECT_EQ(calf.material_for(0), gold);
  EXPECT_EQ(ox.material_for(0), Props::rigid_material());
  EXPECT_EQ(N::animal("boi", false)->surfaces[0].material, Props::rigid_material());
}

TEST(AnimalMeshes, UnknownSpeciesIsAnEmptyCachedMesh) {
  auto m = N::animal("ave", false);
  // An unknown name yields a mesh without surfaces and not a null pointer, so the result can still
  // be dereferenced.
  EXPECT_TRUE(m->surfaces.empty());
  EXPECT_EQ(m, N::animal("ave", false));
}

TEST(AnimalMeshes, BirdBeakAndWingShadeByValue) {
  const Color orange = rgb(0.95f, 0.65f, 0.3f), dark = rgb(0.15f, 0.14f, 0.14f);
  // Reads the beak's first vertex, at index 236. It depends on the body and head being emitted
  // first with exactly these counts.
  auto beak_of = [](Color c) {
    auto b = N::bird_body(c);
    // The beak follows body (140) and head (96) vertices.
    return b->surfaces[0].colors[140 + 96];
  };
  EXPECT_EQ(beak_of(rgb(0.1f, 0.1f, 0.12f)), dark);
  EXPECT_EQ(beak_of(rgb(0.98f, 0.98f, 0.96f)), orange);
  EXPECT_EQ(beak_of(rgb(0.5f, 0.5f, 0.2f)), dark);  // exactly 0.5 counts as dark
  // Dark plumage gets a lighter wing and light plumage a darker one: a channel of 0.1 becomes
  // 0.145, and one of 0.98 becomes 0.931.
  EXPECT_EQ(N::bird_wing(1, rgb(0.1f, 0.1f, 0.12f))->surfaces[0].colors[0], lightened(rgb(0.1f, 0.1f, 0.12f), 0.05f));
  EXPECT_EQ(N::bird_wing(1, rgb(0.98f, 0.98f, 0.96f))->surfaces[0].colors[0],
            darkened(rgb(0.98f, 0.98f, 0.96f), 0.05f));
  EXPECT_NE(N::bird_body(rgb(1, 1, 1)), N::bird_body(rgb(1, 1, 1)));
  // Side -1 puts the wing on negative x, starting 0.03 from the middle and reaching 0.5 further
  // out.
  auto l = N::bird_wing(-1, rgb(1, 1, 1));
  EXPECT_NEAR(l->aabb().max.x, -0.03f, 1e-5f);
  EXPECT_NEAR(l->aabb().min.x, -0.53f, 1e-5f);
}

}  // namespace
}  // namespace lum
