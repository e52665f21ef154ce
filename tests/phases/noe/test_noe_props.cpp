#include "phases/noe/noe_props.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "world/kit_checks.h"

namespace lum {
namespace {

using N = NoeProps;

using test::MeshCase;

std::vector<MeshCase> cases() {
  auto rigid = Props::rigid_material(), fol = Props::foliage_material();
  std::vector<MeshCase> v = {
      {"frame", [](Rng&) { return N::ark_frame(); }, rigid},
      {"floor", [](Rng&) { return N::ark_floor(); }, rigid},
      {"roof", [](Rng&) { return N::ark_roof(); }, rigid},
      {"door", [](Rng&) { return N::ark_door(); }, rigid},
      {"shutter", [](Rng&) { return N::ark_shutter(); }, rigid},
      {"interior", [](Rng&) { return N::ark_interior(); }, rigid},
      {"storage_full", [](Rng&) { return N::ark_storage_full(); }, rigid},
      {"birds", [](Rng&) { return N::ark_birds(); }, rigid},
      {"lamps", [](Rng&) { return N::ark_lamps({-14, 0, 14}); }, rigid},
      {"scaffold", [](Rng&) { return N::ark_scaffold(); }, rigid},
      {"piles", [](Rng&) { return N::ark_piles(); }, rigid},
      {"stakes", [](Rng&) { return N::ark_stakes(); }, rigid},
      {"blocks", [](Rng&) { return N::ark_blocks(); }, rigid},
      {"tent", [](Rng&) { return N::tent(rgb(0.8f, 0.7f, 0.5f)); }, rigid},
      {"tar_pot", [](Rng&) { return N::tar_pot(); }, rigid},
      {"tar_surface", [](Rng&) { return N::tar_surface(0.85f); }, rigid},
      {"tar_cauldron", [](Rng&) { return N::tar_cauldron(); }, rigid},
      {"fruit_basket", [](Rng&) { return N::fruit_basket(3); }, rigid},
      {"fruit_tree", [](Rng& r) { return N::fruit_tree(r); }, fol},
      {"olive_leaf", [](Rng&) { return N::olive_leaf(); }, rigid},
      {"driftwood", [](Rng& r) { return N::driftwood(r); }, rigid},
      {"vine", [](Rng&) { return N::vine(); }, fol},
      {"cabin_base", [](Rng&) { return N::cabin_parts().base; }, rigid},
      {"cabin_walls", [](Rng&) { return N::cabin_parts().walls; }, rigid},
      {"cabin_roof", [](Rng&) { return N::cabin_parts().roof; }, rigid},
      {"cabin_details", [](Rng&) { return N::cabin_parts().details; }, rigid},
      {"rainbow", [](Rng&) { return N::rainbow(130, 16); }, nullptr},
      {"bird_body", [](Rng&) { return N::bird_body(rgb(0.98f, 0.98f, 0.96f)); }, rigid},
      {"bird_wing", [](Rng&) { return N::bird_wing(-1, rgb(0.1f, 0.1f, 0.12f)); }, rigid},
  };
  static const char* names[] = {"hull_w_0", "hull_w_1", "hull_w_2", "hull_p_0", "hull_p_1", "hull_p_2",
                                "walls_w_0", "walls_w_1", "walls_w_2", "walls_p_0", "walls_p_1", "walls_p_2"};
  for (int i = 0; i < 12; ++i) {
    int sec = i % 3;
    bool pitched = (i / 3) % 2 == 1;
    bool walls = i >= 6;
    v.push_back({names[i],
                 [=](Rng&) { return walls ? N::ark_walls(sec, pitched) : N::ark_hull(sec, pitched); }, rigid});
  }
  return v;
}

class NoeBuilders : public ::testing::TestWithParam<MeshCase> {};

TEST_P(NoeBuilders, SoundDeterministicWithItsMaterial) {
  test::expect_sound_repeatable(GetParam(), 7);
}

INSTANTIATE_TEST_SUITE_P(All, NoeBuilders, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions where some vertex lies (rounded to the millimetre).
std::set<std::tuple<int, int, int>> spots(const Mesh& m) {
  std::set<std::tuple<int, int, int>> s;
  for (const vec3& p : m.surfaces[0].positions)
    s.insert({int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000)), int(std::lround(p.z * 1000))});
  return s;
}
bool has(const Mesh& m, vec3 p) {
  return spots(m).count({int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000)), int(std::lround(p.z * 1000))});
}

TEST(NoePlankWall, RowsFromHeight) {
  EXPECT_EQ(N::_plank_rows(4.8f), 12);
  EXPECT_EQ(N::_plank_rows(0.85f), 2);
  EXPECT_EQ(N::_plank_rows(0.1f), 1);
  EXPECT_EQ(N::_plank_rows(0.0f), 1);
}

std::size_t planks(float a0, float a1, float y0, float y1, std::vector<N::Hole> holes) {
  MeshKit k;
  Rng r(1);
  N::_plank_wall(k, a0, a1, 0, y0, y1, N::WOOD, r, holes);
  return k.verts.size() / 24;
}

TEST(NoePlankWall, HolesCutWholeRowsWithTolerance) {
  // 12 rows of 0.4 from 1.2 to 6.0; the door hole 1.1..4.7 cuts rows 1.2..4.8 (9 rows) in two.
  EXPECT_EQ(planks(-7, 7, 1.2f, 6.0f, {}), 12u);
  EXPECT_EQ(planks(-7, 7, 1.2f, 6.0f, {{-1.6f, 1.6f, 1.1f, 4.7f}}), 9u * 2 + 3);
  // A hole whose bottom lies within 0.01 under a row's top leaves that row whole.
  EXPECT_EQ(planks(0, 4, 0, 0.8f, {{1, 2, 0.395f, 2}}), 1u + 2);
  EXPECT_EQ(planks(0, 4, 0, 0.8f, {{1, 2, 0.385f, 2}}), 4u);
  // Likewise at the hole's top.
  EXPECT_EQ(planks(0, 4, 0, 0.8f, {{1, 2, -1, 0.405f}}), 2u + 1);
  // A sliver under 0.05 m beside a hole is not drawn.
  EXPECT_EQ(planks(0, 4, 0, 0.4f, {{0.04f, 2, -1, 1}}), 1u);
  EXPECT_EQ(planks(0, 4, 0, 0.4f, {{0.06f, 2, -1, 1}}), 2u);
  // An empty or reversed span adds nothing.
  EXPECT_EQ(planks(0, 4, 1, 1, {}), 0u);
  EXPECT_EQ(planks(0, 4, 1, 0.5f, {}), 0u);
  EXPECT_EQ(planks(4, 0, 0, 1, {}), 0u);
  // Two holes in one row.
  EXPECT_EQ(planks(0, 4, 0, 0.4f, {{1, 1.5f, -1, 1}, {2, 2.5f, -1, 1}}), 3u);
}

TEST(NoeArk, SectionsEndsFramesAndGables) {
  EXPECT_NEAR(N::ark_hull(1, false)->aabb().min.x, -7.0f, 1e-4f);  // no end planking
  EXPECT_LT(N::ark_hull(0, false)->aabb().min.x, -21.0f);
  EXPECT_GT(N::ark_hull(2, false)->aabb().max.x, 21.0f);
  // Gables 0.09 outside the end walls, reaching up to 8.3.
  auto w0 = N::ark_walls(0, false), w2 = N::ark_walls(2, false), w1 = N::ark_walls(1, false);
  EXPECT_TRUE(has(*w0, {-20.99f, 8.3f, 0}));
  EXPECT_TRUE(has(*w2, {20.99f, 8.3f, 0}));
  EXPECT_LT(w1->aabb().max.y, 8.0f);
  // Door frame only in the middle third, window frame only in the first.
  EXPECT_TRUE(has(*w1, {1.84f, 4.9f, 4.88f}));
  EXPECT_FALSE(has(*w0, {1.84f, 4.9f, 4.88f}));
  EXPECT_TRUE(has(*w0, {-14.05f, 6.02f, -4.68f}));
}

TEST(NoeArk, DoorSidePostsAndNoDoubledPost) {
  auto w1 = N::ark_walls(1, false), w2 = N::ark_walls(2, false);
  // Post corners (half width 0.12, top at 6.0, outer face at 4.84).
  EXPECT_FALSE(has(*w1, {0.12f, 6.0f, 4.84f}));
  EXPECT_TRUE(has(*w1, {3.62f, 6.0f, 4.84f}));
  EXPECT_TRUE(has(*w1, {-3.38f, 6.0f, 4.84f}));
  EXPECT_TRUE(has(*w1, {0.12f, 6.0f, -4.76f}));  // the window side keeps its post at x 0
  // The post at x 7 between the middle and the bow third is drawn once, by the bow third.
  int at7 = int(has(*w1, {7.12f, 6.0f, 4.84f})) + int(has(*w2, {7.12f, 6.0f, 4.84f}));
  EXPECT_EQ(at7, 1);
  int at7w = int(has(*w1, {7.12f, 6.0f, -4.76f})) + int(has(*w2, {7.12f, 6.0f, -4.76f}));
  EXPECT_EQ(at7w, 1);
}

TEST(NoeArk, BareAndPitchedShareShapes) {
  for (int s = 0; s < 3; ++s) {
    auto wb = N::ark_walls(s, false), wp = N::ark_walls(s, true);
    EXPECT_EQ(wb->surfaces[0].positions, wp->surfaces[0].positions);
    EXPECT_NE(wb->surfaces[0].colors, wp->surfaces[0].colors);
    auto hb = N::ark_hull(s, false), hp = N::ark_hull(s, true);
    const auto& pb = hb->surfaces[0].positions;
    const auto& pp = hp->surfaces[0].positions;
    ASSERT_EQ(pp.size(), pb.size() + 6 * 24);  // six streaks
    EXPECT_TRUE(std::equal(pb.begin(), pb.end(), pp.begin()));
  }
}

TEST(NoeArk, DoorStandsInTheDoorway) {
  auto door = N::ark_door();
  const AABB& b = door->aabb();
  EXPECT_NEAR(b.min.y, 0.0f, 1e-5f);
  EXPECT_NEAR(b.max.y, N::DOOR_LEN, 1e-5f);
  EXPECT_NEAR(b.size().x, 2 * N::DOOR_HALF + 0.1f - 0.02f, 1e-4f);  // boards' gaps at the edges
  EXPECT_LT(b.min.z, -0.15f);  // cleats inside (-z)
}

TEST(NoeArk, InteriorGateGapsAndDoorSideGallery) {
  auto m = N::ark_interior();
  const float fy = N::FLOOR_Y;
  for (const StallRow& row : N::STALLS) {
    const float zf = float(row.side) * N::AISLE;
    for (const vec3& p : m->surfaces[0].positions) {
      bool at_fence = std::abs(p.z - zf) < 0.08f && p.y > fy + 0.4f && p.y < fy + 1.2f;
      bool in_gap = p.x > row.x - 0.85f + 0.08f && p.x < row.x + 0.85f - 0.08f;
      EXPECT_FALSE(at_fence && in_gap) << row.species << " " << p.x;
    }
  }
  // The door-side gallery deck is open above the doorway.
  for (const vec3& p : m->surfaces[0].positions) {
    bool deck = std::abs(p.y - N::GALLERY_Y) < 0.07f && p.z > 3.5f && p.z < 4.7f;
    EXPECT_FALSE(deck && std::abs(p.x) < 2.29f) << p.x;
  }
}

TEST(NoeArk, BirdsLampsScaffoldAndYardDepth) {
  // 26 birds: a 6x4 body (96) and a 5x3 head (60).
  EXPECT_EQ(N::ark_birds()->vertex_count(), 26u * (96 + 60));
  EXPECT_TRUE(N::ark_lamps({})->surfaces.empty());
  auto one = N::ark_lamps({0})->vertex_count();
  EXPECT_EQ(N::ark_lamps({-14, 0, 14})->vertex_count(), 3 * one);
  EXPECT_NEAR(N::ark_stakes()->aabb().min.y, -0.9f, 1e-5f);
  EXPECT_NEAR(N::ark_blocks()->aabb().min.y, -1.35f, 1e-5f);
  EXPECT_NEAR(N::ark_scaffold()->aabb().min.y, -0.6f, 1e-4f);
  // 17 poles: the door side lacks its middle one. A pole's foot is its side ring (6 vertices, the
  // seam doubled) and its bottom disc (7).
  int feet = 0;
  auto scaffold = N::ark_scaffold();
  for (const vec3& p : scaffold->surfaces[0].positions) feet += std::abs(p.y + 0.6f) < 1e-4f;
  EXPECT_EQ(feet, 17 * (6 + 7));
}

TEST(NoeTent, PanelsMirroredIntoARidge) {
  auto t = N::tent(rgb(0.6f, 0.5f, 0.4f));
  // With both panels meeting at the ridge the tent is mirror-symmetric in its shape.
  // The five-sided poles (beyond z +-1.95) are the only part that is not mirror-symmetric.
  auto s = spots(*t);
  for (auto [x, y, z] : s) {
    if (std::abs(z) < 1950) {
      EXPECT_TRUE(s.count({-x, y, z})) << x << " " << y << " " << z;
    }
  }
  EXPECT_NEAR(t->aabb().max.y, 2.45f, 1e-4f);  // poles top the ridge
  // Both panels' colours: the left one exact, the right one darker.
  bool left = false, right = false;
  for (auto& c : t->surfaces[0].colors) {
    left |= c == rgb(0.6f, 0.5f, 0.4f);
    right |= c == darkened(rgb(0.6f, 0.5f, 0.4f), 0.08f);
  }
  EXPECT_TRUE(left && right);
  // The doorway is open between x -0.63 and 0.63 at the ground on the front.
  for (const vec3& p : t->surfaces[0].positions) {
    if (std::abs(p.z - 1.9f) < 0.03f && p.y < 0.01f) {
      EXPECT_GE(std::abs(p.x), 0.63f - 1e-4f) << p.x;
    }
  }
}

TEST(NoeProps, SeededPiecesRepeat) {
  EXPECT_TRUE(test::same_arrays(*N::tar_surface(0.851f), *N::tar_surface(0.851f)));
  EXPECT_TRUE(test::same_arrays(*N::fruit_basket(2), *N::fruit_basket(2)));
  EXPECT_FALSE(test::same_arrays(*N::fruit_basket(1), *N::fruit_basket(2)));
}

TEST(NoeCabin, DoorwayAndCurtain) {
  CabinParts c = N::cabin_parts();
  for (const vec3& p : c.walls->surfaces[0].positions) {
    bool front = p.z > 1.6f && p.z < 2.0f;
    if (front && p.y < 1.9f) {
      EXPECT_GE(std::abs(p.x), 0.55f - 1e-4f) << p.x << " " << p.y;
    }
  }
  const AABB& d = c.details->aabb();
  EXPECT_NEAR(d.min.x, -1.4f - 0.37f, 1e-3f);  // the basket; the curtain starts at -0.5
  for (const char* key : CabinParts::KEYS) EXPECT_NE(c.at(key), nullptr) << key;
  EXPECT_EQ(c.at("details"), c.details);
  EXPECT_EQ(c.at("posts"), nullptr);
  CabinParts again = N::cabin_parts();
  EXPECT_TRUE(test::same_arrays(*c.roof, *again.roof));
}

TEST(NoeRainbow, BandsAndExtent) {
  auto r = N::rainbow(130, 16);
  EXPECT_EQ(r->vertex_count(), 7u * 48 * 4);
  EXPECT_EQ(r->material(), nullptr);
  float rmin = 1e9f, rmax = 0;
  for (std::size_t i = 0; i < r->surfaces[0].positions.size(); ++i) {
    const vec3& p = r->surfaces[0].positions[i];
    float rad = std::hypot(p.x, p.y);
    rmin = std::min(rmin, rad);
    rmax = std::max(rmax, rad);
    if (rad > 129.99f) {
      EXPECT_EQ(r->surfaces[0].colors[i], rgb(0.95f, 0.25f, 0.25f));
    }
  }
  EXPECT_NEAR(rmin, 114.0f, 1e-3f);
  EXPECT_NEAR(rmax, 130.0f, 1e-3f);
}

TEST(NoeVine, StakesStayStill) {
  EXPECT_TRUE(test::still_up_to(*N::vine(), 0.0f));
}

}  // namespace
}  // namespace lum
