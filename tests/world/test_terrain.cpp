// Terrain model, queries, editing helpers and the generation pipeline.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/detail.h"
#include "engine/render/visual.h"
#include "world/world.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

using test::GeneratedWorld;
using test::PlainWorld;

TEST(Terrain, BeforeGenerationEverythingStandsAtZero) {
  World w;
  EXPECT_EQ(w.get_height(12.5f, -40.0f), 0.0f);
  EXPECT_EQ(w.ground(3, 4), vec3(3, 0, 4));
}

TEST(Terrain, HeightIsBilinearOverTheGridAndClamped) {
  // A surface that bilinear interpolation does not reproduce exactly, so the test sees the grid.
  PlainWorld w([](float x, float z) { return 0.01f * x * x + 0.3f * z + 0.002f * x * z; });
  w.fill();
  auto grid = [&](int x, int z) { return w.h(x, z); };
  struct Case {
    float x, z;
  };
  for (Case c : {Case{10.25f, -7.75f}, Case{-299.5f, 299.5f}, Case{0.0f, 0.0f}, Case{123.9f, 45.1f}}) {
    const int x0 = int(std::floor(c.x)), z0 = int(std::floor(c.z));
    const float tx = c.x - float(x0), tz = c.z - float(z0);
    const float a = grid(x0, z0) + (grid(x0 + 1, z0) - grid(x0, z0)) * tx;
    const float b = grid(x0, z0 + 1) + (grid(x0 + 1, z0 + 1) - grid(x0, z0 + 1)) * tx;
    EXPECT_NEAR(w.get_height(c.x, c.z), a + (b - a) * tz, 1e-3) << c.x << "," << c.z;
  }
  // At the edge the value leans almost wholly on the last sample; beyond, it continues flat.
  EXPECT_NEAR(w.get_height(300, 20), grid(300, 20), 0.01f * 2 * 300 * 0.001f + 1e-3);
  EXPECT_EQ(w.get_height(1000, 20), w.get_height(300, 20));
  EXPECT_EQ(w.get_height(-1000, -1000), grid(-300, -300));
  EXPECT_EQ(w.get_height(20, -5000), w.get_height(20, -300));
}

TEST(Terrain, NormalsComeFromCentralDifferences) {
  PlainWorld flat;
  flat.fill();
  EXPECT_EQ(flat.get_normal(17.3f, -80.0f), vec3(0, 1, 0));

  PlainWorld slope([](float x, float z) { return 0.5f * x - 0.25f * z; });
  slope.fill();
  const vec3 n = slope.get_normal(10, 10);
  const vec3 want = glm::normalize(vec3(-1.0f, 2.0f, 0.5f));
  EXPECT_NEAR(n.x, want.x, 1e-5);
  EXPECT_NEAR(n.y, want.y, 1e-5);
  EXPECT_NEAR(n.z, want.z, 1e-5);
}

TEST(Terrain, NearestSampleRoundsHalvesAwayFromZero) {
  EXPECT_EQ(World::nearest_sample(0.5f), 301);
  EXPECT_EQ(World::nearest_sample(-0.5f), 300);  // -0.5 + 300 = 299.5 rounds up
  EXPECT_EQ(World::nearest_sample(-1000), 0);
  EXPECT_EQ(World::nearest_sample(299.6f), 600);
}

TEST(Terrain, RampRisesLinearlyBetweenItsEnds) {
  PlainWorld w([](float x, float) { return x < -95 ? 10.0f : (x > 95 ? 20.0f : 0.0f); });
  w.fill();
  w._ramp_path({{-100, 0}, {100, 0}});
  EXPECT_NEAR(w.h(0, 0), 15.0f, 1e-4);
  EXPECT_NEAR(w.h(0, 4), 15.0f, 1e-4);
  EXPECT_NEAR(w.h(50, -3), 17.5f, 1e-4);
  EXPECT_EQ(w.h(0, 9), 0.0f);  // beyond half width + fade
}

TEST(Terrain, RampOfALongSegmentLeavesNoStepBeyondItsEnds) {
  // The grade fades out over 15 % of a segment beyond each end (30 m here), further than half
  // width and fade reach: the ground must still join the road without a step. Ends 2 m above the
  // ground: the steepest smooth blend is then 2 * (1.5 / 5 + 1.5 / 30) = 0.7 m per metre.
  for (vec2 dir : {vec2(1, 0), glm::normalize(vec2(1, 1)), glm::normalize(vec2(-0.3f, 1))}) {
    PlainWorld w([](float, float) { return 0.0f; });
    w.fill();
    const vec2 a = -100.0f * dir, b = 100.0f * dir;
    for (vec2 e : {a, b}) w.heights[World::index(World::nearest_sample(e.x), World::nearest_sample(e.y))] = 2.0f;
    w._ramp_path({a, b});
    float worst = 0.0f;
    for (int iz = 100; iz < 500; ++iz)
      for (int ix = 100; ix < 500; ++ix) {
        const float h = w.heights[World::index(ix, iz)];
        worst = std::max({worst, std::abs(w.heights[World::index(ix + 1, iz)] - h),
                          std::abs(w.heights[World::index(ix, iz + 1)] - h)});
      }
    EXPECT_LT(worst, 0.75f) << dir.x << "," << dir.y;
    const vec2 past = b + dir * 6.0f;
    EXPECT_GT(w.get_height(past.x, past.y), 0.0f);  // the end fade reaches past the end
  }
}

TEST(Terrain, PlateausAreLevelledNeverBelowTheirMinimum) {
  PlainWorld w([](float x, float z) { return x > 100 ? 8.0f + 0.02f * (x - 150) + 0.03f * z : 1.0f; });
  w.places.set("baixo", {{-100, 0}, 30, "Baixo", true, {}});
  w.places.set("alto", {{150, 0}, 30, "Alto", true, {}});
  w.places.set("livre", {{0, 100}, 30, "Livre", false, {}});
  w.fill();
  w._flatten_plateaus();
  EXPECT_EQ(w.h(-100, 0), 2.6f);
  EXPECT_NEAR(w.h(-100 + 16, 0), 2.6f, 1e-5);  // within 0.55 r
  EXPECT_EQ(w.h(-100 + 31, 0), 1.0f);          // beyond r
  EXPECT_GT(w.h(-100 + 22, 0), 1.0f);          // the blend
  EXPECT_LT(w.h(-100 + 22, 0), 2.6f);
  EXPECT_NEAR(w.h(150, 10), 8.0f, 1e-5);  // levelled to its centre's height
  EXPECT_NEAR(w.h(160, -10), 8.0f, 1e-5);
  EXPECT_EQ(w.h(0, 100), 1.0f);  // not a plateau
}

TEST(Terrain, SegmentDistanceClampsToTheEnds) {
  EXPECT_FLOAT_EQ(PlainWorld::_seg_dist({0, 3}, {-5, 0}, {5, 0}), 3.0f);
  EXPECT_FLOAT_EQ(PlainWorld::_seg_dist({8, 4}, {-5, 0}, {5, 0}), 5.0f);
  EXPECT_FLOAT_EQ(PlainWorld::_seg_dist({1, 1}, {1, 2}, {1, 2}), 1.0f);
}

TEST(Terrain, TownDefaultFollowsPlateau) {
  EXPECT_TRUE((PlaceDef{{0, 0}, 10, "a", true, {}}).is_town());
  EXPECT_FALSE((PlaceDef{{0, 0}, 10, "b", false, {}}).is_town());
  EXPECT_FALSE((PlaceDef{{0, 0}, 10, "c", true, false}).is_town());
}

TEST(Terrain, RoadAndTownMasksHaveTheirWidths) {
  struct Tabled : PlainWorld {
    Tabled() {
      paths = {{{-100, 0}, {100, 0}}};
      places.set("vila", {{0, 150}, 40, "Vila", true, {}});
      places.set("monte", {{-150, 150}, 40, "Monte", true, false});
    }
  };
  GeneratedWorld<Tabled> t;
  const World& m = *t.world;
  for (float x : {-90.0f, -30.0f, 0.0f, 55.0f}) {
    for (float z : {-1.0f, 0.0f, 1.0f}) EXPECT_EQ(m.path_at(x, z), 1.0f) << x << "," << z;
    for (float z : {-5.0f, 5.0f, 12.0f}) EXPECT_EQ(m.path_at(x, z), 0.0f) << x << "," << z;
  }
  EXPECT_EQ(m.path_at(120, 0), 0.0f);
  // Town mask: full within 0.55 * 30 - 3 m, none beyond 30 + 3 m.
  EXPECT_EQ(m.town_at(0, 150), 1.0f);
  EXPECT_EQ(m.town_at(13, 150), 1.0f);
  EXPECT_EQ(m.town_at(0, 150 + 34), 0.0f);
  EXPECT_EQ(m.town_at(-150, 150), 0.0f);  // levelled, but not a town
  EXPECT_EQ(m.get_height(-150, 150), 5.0f);
}

TEST(Terrain, ProgressReportsComeInOrder) {
  GeneratedWorld<PlainWorld> g;
  const LoadTexts& t = g.world->load_texts;
  std::vector<test::Report> want = {{0.02f, t.hills}, {0.18f, t.water}, {0.26f, t.paths}, {0.32f, t.terrain}};
  for (int k = 10; k <= 100; k += 10) want.push_back({0.32f + 0.22f * float(k) / 100.0f, t.terrain});
  want.push_back({0.55f, t.finish});
  ASSERT_EQ(g.reports.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(g.reports[i].fraction, want[i].fraction, 1e-6) << i;
    EXPECT_EQ(g.reports[i].text, want[i].text) << i;
  }
}

TEST(Terrain, ChunksCoverTheSquareWoundClockwiseFromAbove) {
  GeneratedWorld<PlainWorld> g([](float x, float z) { return 0.05f * x + 0.02f * z; });
  int chunks = 0;
  for (const auto& c : g.world->children()) {
    if (c->name().rfind("Terrain_", 0) == 0) ++chunks;
  }
  EXPECT_EQ(chunks, 100);
  auto* first = g.world->find<MeshInstance3D>("Terrain_0_0", false);
  auto* last = g.world->find<MeshInstance3D>("Terrain_9_9", false);
  ASSERT_TRUE(first && last);
  const Surface& s0 = first->mesh->surfaces.at(0);
  const Surface& s9 = last->mesh->surfaces.at(0);
  EXPECT_EQ(s0.positions.size(), 961u);
  EXPECT_EQ(s0.indices.size(), 1800u * 3);
  EXPECT_EQ(vec2(s0.positions.front().x, s0.positions.front().z), vec2(-300, -300));
  EXPECT_EQ(vec2(s9.positions.back().x, s9.positions.back().z), vec2(300, 300));
  EXPECT_EQ(s9.positions.back().y, g.world->heights.back());
  EXPECT_EQ(s0.material, g.world->terrain_material());
  for (std::size_t i = 0; i < s0.indices.size(); i += 3) {
    const vec3 a = s0.positions[s0.indices[i]], b = s0.positions[s0.indices[i + 1]], c = s0.positions[s0.indices[i + 2]];
    ASSERT_LT(glm::dot(glm::cross(b - a, c - a), s0.normals[s0.indices[i]]), 0.0f) << "triangle " << i / 3;
  }
}

TEST(Terrain, WaterDepthBytesAndSetters) {
  GeneratedWorld<PlainWorld> g([](float x, float) {
    if (x < -100) return -5.0f;
    if (x < 0) return -0.5f;
    if (x < 100) return -12.0f;
    return 3.0f;
  });
  World& w = *g.world;
  const auto& d = w.water_depth_bytes();
  EXPECT_EQ(d[World::index(50, 300)], 127);
  EXPECT_EQ(d[World::index(250, 300)], 12);
  EXPECT_EQ(d[World::index(350, 300)], 255);
  EXPECT_EQ(d[World::index(500, 300)], 0);

  ASSERT_TRUE(w.water_plane());
  EXPECT_FALSE(w.water_plane()->cast_shadows);
  EXPECT_TRUE(w.is_in_group("quality"));
  w.set_flood_level(6);
  EXPECT_EQ(w.water_plane()->position().y, 6.0f);
  EXPECT_EQ(w.water_material()->get_or("flood", -1.0f), 1.0f);
  w.set_flood_level(1.5f);
  EXPECT_EQ(w.water_material()->get_or("flood", -1.0f), 0.5f);
  EXPECT_EQ(w.flood_level, 1.5f);

  w.set_water_tint(Color(1, 0, 0, 1), 0.5f);
  EXPECT_EQ(w.water_material()->get_or("deep_color", vec3(0)), lerp(vec3(0.1f, 0.4f, 0.66f), vec3(0.65f, 0, 0), 0.5f));
  w.set_water_tint(Color(0.2f, 0.9f, 0.1f, 1), 0.0f);
  EXPECT_EQ(w.water_material()->get_or("shallow_color", vec3(0)), vec3(0.36f, 0.82f, 0.84f));
  EXPECT_EQ(w.water_material()->get_or("deep_color", vec3(0)), vec3(0.1f, 0.4f, 0.66f));

  EXPECT_EQ(w.water_subdivisions(), 200);
  w.apply_quality("baixa");
  EXPECT_EQ(w.water_subdivisions(), 80);
  EXPECT_EQ(w.water_plane()->mesh->surfaces[0].triangle_count(), 80u * 80u * 2u);
  w.apply_quality("media");
  EXPECT_EQ(w.water_subdivisions(), 120);
  w.apply_quality("ultra");
  EXPECT_EQ(w.water_subdivisions(), 120);
}

// Where a ray straight down from high above first meets the world layer, or NaN.
float hit_below(World& w, float x, float z) {
  auto hit = PhysicsWorld::of(&w)->ray_cast(vec3(x, 200, z), vec3(x, -50, z), 1u);
  return hit ? hit->point.y : std::nanf("");
}

TEST(Terrain, CollisionLiesUnderTheDrawnGround) {
  GeneratedWorld<PlainWorld> g([](float x, float z) { return 3.0f + 0.05f * x - 0.02f * z + (x > 120 ? -6.0f : 0.0f); });
  World& w = *g.world;
  ASSERT_NE(w.terrain_body(), nullptr);
  EXPECT_EQ(w.terrain_body()->collision_layer(), 1u);
  for (vec2 p : {vec2(0, 0), vec2(-299.5f, 299.5f), vec2(17.25f, -80.5f), vec2(250, 40)})
    EXPECT_NEAR(hit_below(w, p.x, p.y), w.get_height(p.x, p.y), 1e-3) << p.x << ", " << p.y;

  // An edit of the heights reaches the collision only when refreshed.
  w.heights[World::index(300 + 10, 300 + 10)] += 4.0f;
  EXPECT_NEAR(hit_below(w, 10, 10), 3.0f + 0.5f - 0.2f, 1e-3);
  w.refresh_collision();
  EXPECT_NEAR(hit_below(w, 10, 10), 3.0f + 0.5f - 0.2f + 4.0f, 1e-3);
}

TEST(Terrain, FarChunksDrawACoarseCopyBelowTheTopLevel) {
  GeneratedWorld<PlainWorld> g([](float x, float z) { return 4.0f + 0.1f * x + 0.05f * z; });
  World& w = *g.world;
  auto chunk = [&](int cx, int cz) {
    return static_cast<MeshInstance3D*>(w.find_child("Terrain_" + std::to_string(cx) + "_" + std::to_string(cz), false));
  };
  const auto fine_far = chunk(9, 9)->mesh;
  w.apply_quality("baixa");
  g.tree.step_fixed();  // no camera: nothing changes
  EXPECT_EQ(chunk(9, 9)->mesh, fine_far);

  auto* cam = g.tree.current_scene()->add<Camera3D>("Camera");
  cam->set_position(vec3(-290, 30, -290));
  cam->make_current();
  g.tree.step_fixed();
  EXPECT_EQ(chunk(0, 0)->mesh->vertex_count(), 961u);
  EXPECT_EQ(chunk(1, 0)->mesh->vertex_count(), 961u);  // within 55 m
  // With the middle level on, beyond half the distance every fourth sample and the skirt; off
  // (as by default), the whole mesh again.
  EXPECT_EQ(chunk(1, 1)->mesh->vertex_count(), 961u);  // 71 m away
  terrain_middle_level() = true;
  g.tree.step_fixed();
  const Mesh& mid = *chunk(1, 1)->mesh;
  EXPECT_EQ(mid.vertex_count(), 256u + 120u);
  EXPECT_EQ(mid.triangle_count(), 450u + 240u);
  EXPECT_EQ(mid.surfaces[0].positions[255].x, -180.0f);
  EXPECT_EQ(mid.surfaces[0].positions[255].z, -180.0f);
  EXPECT_EQ(chunk(1, 0)->mesh->vertex_count(), 961u);
  terrain_middle_level() = false;
  g.tree.step_fixed();
  EXPECT_EQ(chunk(1, 1)->mesh->vertex_count(), 961u);
  const Mesh& coarse = *chunk(9, 9)->mesh;
  EXPECT_EQ(coarse.vertex_count(), 121u + 80u);  // every sixth sample and the skirt
  EXPECT_EQ(coarse.triangle_count(), 200u + 160u);
  // Its samples lie on the grid, wound like the full chunk, and its rim is the full chunk's rim.
  const Surface& s = coarse.surfaces[0];
  auto sample = [&](const vec3& p) { return w.heights[World::index(int(p.x) + 300, int(p.z) + 300)]; };
  for (int k : {0, 5, 60, 120}) EXPECT_EQ(s.positions[k].y, sample(s.positions[k]));
  EXPECT_EQ(s.positions[0].x, 240.0f);
  EXPECT_EQ(s.positions[0].z, 240.0f);
  EXPECT_EQ(s.positions[120].x, 300.0f);
  EXPECT_EQ(s.positions[120].z, 300.0f);
  const vec3 a = s.positions[s.indices[0]], b = s.positions[s.indices[1]], c = s.positions[s.indices[2]];
  EXPECT_LT(glm::cross(b - a, c - a).y, 0.0f);  // clockwise from above
  EXPECT_EQ(s.material, w.terrain_material());

  w.apply_quality("alta");
  EXPECT_EQ(chunk(9, 9)->mesh, fine_far);
  g.tree.step_fixed();
  EXPECT_EQ(chunk(9, 9)->mesh, fine_far);
}

// Highest vertex of a chunk's mesh inside a square of ground.
float top_in(const Mesh& m, vec2 lo, vec2 hi) {
  float top = -1e9f;
  for (const vec3& p : m.surfaces[0].positions)
    if (p.x >= lo.x && p.x <= hi.x && p.z >= lo.y && p.z <= hi.y) top = std::max(top, p.y);
  return top;
}

// A world that raises its ground after generation: the far copy shows the same ground as the full
// chunk, before and after the world redraws the edit, and only the chunks it touched are redrawn.
TEST(Terrain, FarCopiesFollowTheGroundTheChunksShow) {
  GeneratedWorld<PlainWorld> g([](float, float) { return 2.0f; });
  World& w = *g.world;
  auto chunk = [&](int cx, int cz) {
    return static_cast<MeshInstance3D*>(w.find_child("Terrain_" + std::to_string(cx) + "_" + std::to_string(cz), false));
  };
  auto* cam = g.tree.current_scene()->add<Camera3D>("Camera");
  cam->set_position(vec3(-290, 30, -290));
  cam->make_current();
  // A mound in the far corner chunk (9, 9), raised before the level first drops.
  auto raise = [&](float h) {
    for (int iz = 262; iz <= 278; ++iz)
      for (int ix = 262; ix <= 278; ++ix) w.heights[World::index(ix + 300, iz + 300)] = h;
  };
  raise(12.0f);
  w.refresh_collision();
  w.apply_quality("baixa");
  g.tree.step_fixed();
  const vec2 lo(258, 258), hi(282, 282);
  ASSERT_EQ(chunk(9, 9)->mesh->vertex_count(), 121u + 80u);  // the far copy
  EXPECT_FLOAT_EQ(top_in(*chunk(9, 9)->mesh, lo, hi), 2.0f) << "the far copy shows the ground as drawn";

  const auto near_mesh = chunk(0, 0)->mesh;
  EXPECT_EQ(w.refresh_terrain(), 1);
  EXPECT_EQ(chunk(0, 0)->mesh, near_mesh) << "an untouched chunk is left as it was";
  EXPECT_FLOAT_EQ(top_in(*chunk(9, 9)->mesh, lo, hi), 12.0f);
  EXPECT_EQ(w.refresh_terrain(), 0) << "nothing changed since";

  // Near again, the full chunk shows the mound too; then a flood of the corner lowers both.
  cam->set_position(vec3(270, 30, 270));
  g.tree.step_fixed();
  ASSERT_EQ(chunk(9, 9)->mesh->vertex_count(), 961u);
  EXPECT_FLOAT_EQ(top_in(*chunk(9, 9)->mesh, lo, hi), 12.0f);
  raise(-4.0f);
  EXPECT_EQ(w.refresh_terrain(), 1);
  EXPECT_FLOAT_EQ(top_in(*chunk(9, 9)->mesh, lo, hi), 2.0f);
  cam->set_position(vec3(-290, 30, -290));
  g.tree.step_fixed();
  ASSERT_EQ(chunk(9, 9)->mesh->vertex_count(), 121u + 80u);
  EXPECT_FLOAT_EQ(top_in(*chunk(9, 9)->mesh, lo, hi), 2.0f);
  EXPECT_LT(chunk(9, 9)->mesh->aabb().min.y, -4.0f + 1e-4f);  // the mound is now a pit
}

// An edit on a chunk's rim changes the normals of its neighbour's rim: both are redrawn.
TEST(Terrain, AnEditOnAChunkBorderRedrawsBothSides) {
  GeneratedWorld<PlainWorld> g([](float, float) { return 2.0f; });
  World& w = *g.world;
  w.heights[World::index(59, 100)] = 3.0f;  // the last sample before chunk (1, 1)'s first column
  EXPECT_EQ(w.refresh_terrain(), 2);
}

TEST(Terrain, NothingPassesTheBoundsAndWaterIsWalkableOnlyWhenSwitchedOn) {
  GeneratedWorld<PlainWorld> g([](float, float) { return -3.0f; });
  World& w = *g.world;
  PhysicsWorld* pw = PhysicsWorld::of(&w);
  for (vec3 dir : {vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 0, 1), vec3(0, 0, -1)}) {
    auto hit = pw->ray_cast(vec3(0, 10, 0), dir * 400.0f + vec3(0, 10, 0), 1u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, w.bounds());
    EXPECT_NEAR(glm::dot(hit->point, dir), 290.0f, 1e-3);
  }
  // The water surface is passed through until switched on, then stood on at water level.
  EXPECT_EQ(w.water_surface()->collision_layer(), 0u);
  EXPECT_NEAR(hit_below(w, 5, 5), -3.0f, 1e-3);
  w.set_water_walkable(true);
  EXPECT_EQ(w.water_surface()->collision_layer(), 1u);
  EXPECT_NEAR(hit_below(w, 5, 5), World::WATER_LEVEL, 1e-3);
  w.set_flood_level(2.0f);  // the walkable surface stays where it is
  EXPECT_NEAR(hit_below(w, 5, 5), World::WATER_LEVEL, 1e-3);
  w.set_water_walkable(false);
  EXPECT_NEAR(hit_below(w, 5, 5), -3.0f, 1e-3);
}

TEST(Terrain, WaterSettersWaitForTheWater) {
  World w;
  w.set_flood_level(3);
  w.set_water_tint(Color(1), 1);
  w.set_storm(1);
  w.apply_quality("baixa");
  w.set_water_walkable(true);
  w.refresh_collision();
  EXPECT_FALSE(w.water_walkable());
  EXPECT_EQ(w.flood_level, 0.0f);
  EXPECT_EQ(w.water_material(), nullptr);
}

// The base alone: low hills, no open water, nowhere dry, no places or roads.
TEST(Terrain, BaseWorldIsAPlainLandWithNoWater) {
  GeneratedWorld<World> g;
  const World& w = *g.world;
  EXPECT_TRUE(w.places.empty());
  EXPECT_TRUE(w.paths.empty());
  EXPECT_EQ(w.lake_distance(0, 0), World::NO_WATER);
  EXPECT_EQ(w.dryness(250, 250), 0.0f);
  float lowest = 1e9f;
  for (float h : w.heights) lowest = std::min(lowest, h);
  EXPECT_GT(lowest, -2.0f);  // nothing carved
  EXPECT_EQ(w.path_at(0, 0), 0.0f);
}

}  // namespace
}  // namespace lum
