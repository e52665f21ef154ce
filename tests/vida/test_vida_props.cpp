// The life layer's prop library: crops by stage, plots, the mud house and the ripple ring.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/prop_checks.h"
#include "vida/vida_props.h"
#include "world/kit_checks.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// --------------------------------------------------------------------- life layer

TEST(VidaProps, CropsAreCachedPerCropAndStage) {
  MeshPtr a = VidaProps::crop("trigo", 3);
  EXPECT_EQ(a, VidaProps::crop("trigo", 3));
  EXPECT_NE(a, VidaProps::crop("trigo", 2));
  EXPECT_NE(a, VidaProps::crop("cevada", 3));
  EXPECT_EQ(a->material(), Props::foliage_material());
}

// An id outside the crop table must not crash: it gets an empty mesh and is not remembered.
TEST(VidaProps, UnknownCropGivesAnEmptyMesh) {
  MeshPtr m = VidaProps::crop("milho", 2);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->surfaces.empty());
  EXPECT_NE(m, VidaProps::crop("milho", 2));
}

// Stages outside 0..4 show the nearest stage and share its mesh: no negative radii or crown counts,
// and the cache keeps five meshes a crop.
TEST(VidaProps, StagesOutsideTheRangeAreClamped) {
  EXPECT_EQ(VidaProps::crop("videira", -3), VidaProps::crop("videira", 0));
  EXPECT_EQ(VidaProps::crop("videira", 9), VidaProps::crop("videira", 4));
  EXPECT_EQ(VidaProps::crop("trigo", -1), VidaProps::crop("trigo", 0));
  EXPECT_TRUE(test::mesh_is_sound(*VidaProps::crop("figueira", -7)));
}

struct CropCase {
  const char* id;
  Color color;
  Color leaf;
};

void PrintTo(const CropCase& c, std::ostream* os) { *os << c.id; }

class VidaCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(VidaCrop, EveryStageSwaysWhole) {
  for (int stage = 0; stage <= 4; ++stage) {
    MeshPtr m = VidaProps::crop(GetParam().id, stage);
    EXPECT_TRUE(test::mesh_is_sound(*m)) << stage;
    for (const Color& c : m->surfaces[0].colors) ASSERT_FLOAT_EQ(c.a, 1.0f);
    // The ripe colour shows only at stage 4.
    EXPECT_EQ(count_colour(*m, GetParam().color) > 0, stage == 4) << stage;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crops, VidaCrop,
    ::testing::Values(CropCase{"trigo", rgb(0.93f, 0.78f, 0.36f), rgb(0.52f, 0.7f, 0.3f)},
                      CropCase{"cevada", rgb(0.86f, 0.8f, 0.5f), rgb(0.58f, 0.72f, 0.36f)},
                      CropCase{"lentilha", rgb(0.78f, 0.52f, 0.3f), rgb(0.4f, 0.62f, 0.28f)},
                      CropCase{"videira", rgb(0.45f, 0.2f, 0.45f), rgb(0.38f, 0.6f, 0.26f)},
                      CropCase{"figueira", rgb(0.42f, 0.3f, 0.42f), rgb(0.3f, 0.54f, 0.24f)}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(VidaProps, WheatEarsFromStageTwo) {
  const Color unripe_ear = lightened(rgb(0.52f, 0.7f, 0.3f), 0.1f);
  // An ear is a capped four-sided cylinder: 22 vertices; 16 plants.
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 0), unripe_ear), 0);
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 1), unripe_ear), 0);
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 2), unripe_ear), 16 * 22);
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 3), unripe_ear), 16 * 22);
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 4), rgb(0.93f, 0.78f, 0.36f)), 16 * 22);
}

TEST(VidaProps, VineCrownsGrapesAndTrellis) {
  const Color leaf = rgb(0.38f, 0.6f, 0.26f);
  const Color leaf_b = lightened(leaf, 0.15f);
  // A crown is a 6 x 4 sphere (96 vertices); a grape a 5 x 4 one (80).
  auto crowns = [&](int stage) {
    MeshPtr m = VidaProps::crop("videira", stage);
    return (count_colour(*m, leaf) + count_colour(*m, leaf_b)) / 96;
  };
  EXPECT_EQ(crowns(0), 2);
  EXPECT_EQ(crowns(4), 6);
  EXPECT_EQ(count_colour(*VidaProps::crop("videira", 4), rgb(0.45f, 0.2f, 0.45f)), 6 * 3 * 80);
  EXPECT_GT(count_colour(*VidaProps::crop("videira", 0), Props::WOOD), 0);
  EXPECT_EQ(count_colour(*VidaProps::crop("figueira", 0), Props::WOOD), 0);
}

// A ripe tree shows its fruit: it hangs below the crowns rather than inside them.
TEST(VidaProps, RipeTreeFruitHangsBelowTheCrowns) {
  for (const auto& [id, fruit, leaf] : {std::tuple{"videira", rgb(0.45f, 0.2f, 0.45f), rgb(0.38f, 0.6f, 0.26f)},
                                        std::tuple{"figueira", rgb(0.42f, 0.3f, 0.42f), rgb(0.3f, 0.54f, 0.24f)}}) {
    MeshPtr m = VidaProps::crop(id, 4);
    const float crowns_low = std::min(colour_bounds(*m, leaf).min.y, colour_bounds(*m, lightened(leaf, 0.15f)).min.y);
    EXPECT_LT(colour_bounds(*m, fruit).min.y, crowns_low - 0.05f) << id;
  }
}

TEST(VidaProps, RipeLentilLeavesAndPods) {
  const Color leaf = rgb(0.4f, 0.62f, 0.28f);
  const Color fruit = rgb(0.78f, 0.52f, 0.3f);
  MeshPtr ripe = VidaProps::crop("lentilha", 4);
  // Leaf balls (5 x 3: 60 vertices) mixed half-way toward the fruit; one pod (4 x 3: 48) a stem.
  EXPECT_EQ(count_colour(*ripe, mixed(leaf, fruit, 0.5f)), 16 * 60);
  EXPECT_EQ(count_colour(*ripe, fruit), 16 * 48);
}

TEST(VidaProps, PlotLooks) {
  EXPECT_TRUE(test::same_arrays(*VidaProps::plot("arado"), *VidaProps::plot("plantado")));
  const Color ridge = lightened(VidaProps::SOIL_TILLED, 0.08f);
  EXPECT_EQ(count_colour(*VidaProps::plot("arado"), ridge), 4 * 24);
  EXPECT_EQ(count_colour(*VidaProps::plot("vazio"), lightened(VidaProps::SOIL, 0.08f)), 0);
  EXPECT_GT(count_colour(*VidaProps::plot("molhado"), VidaProps::SOIL_WET), 0);
  EXPECT_EQ(count_colour(*VidaProps::plot("vazio"), rgb(0.52f, 0.62f, 0.32f)), 6 * 60);
}

TEST(VidaProps, MudHouseDoorwayIsOpen) {
  const VidaProps::MudHouse h = VidaProps::mud_house();
  ASSERT_EQ(h.boxes.size(), 5u);
  for (const auto& b : h.boxes) {
    EXPECT_NEAR(b.centre.y + b.size.y / 2.0f, 2.4f, 1e-5f);
    // No box covers the doorway (x -0.6..0.6 in the front wall).
    const bool covers = std::abs(b.centre.x) - b.size.x / 2.0f < 0.6f - 1e-4f &&
                        std::abs(b.centre.z - 1.65f) < b.size.z / 2.0f;
    EXPECT_FALSE(covers) << b.centre.x << " " << b.centre.z;
  }
}

TEST(VidaProps, RippleRingDashesPointOutward) {
  MeshPtr m = VidaProps::ripple_ring();
  EXPECT_EQ(m->vertex_count(), 2u * 16u * 24u);
  const AABB b = m->aabb();
  EXPECT_NEAR(b.max.x, 1.21f, 1e-3f);  // the outer dash at angle 0 lies along x
}

}  // namespace
}  // namespace lum
