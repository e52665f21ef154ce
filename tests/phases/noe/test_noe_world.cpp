// The flood phase's land: its tables, the valley lake and the tar dips as the only low ground,
// the tar's spread and tint, the dry fields, the levelled plateaus and the Ararat massif.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "phases/noe/noe_world.h"
#include "phases/world_suite.h"

namespace lum {
namespace {

// One generated land for the suite, and the same land uncarved beside it.
class Noe : public test::WorldSuite<NoeWorld> {
 protected:
  static const NoeWorld& noe() { return w(); }
};

using test::sample_h;

TEST(NoeTables, PlacesRoadsHillsAndTexts) {
  const test::PlaceRow rows[] = {
      {"estaleiro", {0, 0}, 42, "Estaleiro da Arca", true, true},
      {"casa_noe", {-6, 54}, 16, "Tendas de Noé", true, true},
      {"floresta", {96, 22}, 30, "Floresta de Ciprestes", false, false},
      {"betume", {-86, 16}, 20, "Poços de Betume", false, false},
      {"pomar", {-58, 94}, 22, "Pomar e Campos", false, false},
      {"cidade", {-108, -74}, 32, "Cidade dos Homens", true, true},
      {"pastagem", {76, -72}, 26, "Pastagens", false, false},
      {"lago", {92, 112}, 24, "Lago do Vale", false, false},
      {"campos_secos", {-10, 142}, 26, "Campos Secos", false, false},
      {"ararat", {0, -176}, 46, "Montes de Ararat", true, false},
  };
  const PlaceTable& t = NoeWorld::PLACES();
  test::expect_places(t, rows);
  ASSERT_EQ(NoeWorld::PATHS().size(), 9u);
  EXPECT_EQ(NoeWorld::PATHS().back(), (PathPolyline{{0, -24}, {4, -70}, {2, -116}, {0, -150}}));
  ASSERT_EQ(NoeWorld::HILLS().size(), 6u);
  EXPECT_EQ(NoeWorld::HILLS().front().center, vec2(0, -236));
  EXPECT_EQ(NoeWorld::LAKE, NoeWorld::place_pos2("lago"));
  EXPECT_EQ(NoeWorld::DRY_CENTER, NoeWorld::place_pos2("campos_secos"));
  EXPECT_EQ(NoeWorld::TAR_POOLS[0].c, NoeWorld::place_pos2("betume"));
  NoeWorld w;
  EXPECT_EQ(w.map_title, "Terra de Noé");
  EXPECT_EQ(w.places.size(), 10u);
  EXPECT_EQ(w.paths.size(), 9u);
}

TEST_F(Noe, GenerationReportsItsOwnTexts) {
  const std::vector<std::string> want = {"Erguendo os montes de Ararat...", "Enchendo o lago do vale...",
                                         "Abrindo as trilhas...", "Moldando a terra...", "Nuvens no horizonte..."};
  EXPECT_EQ(test::report_texts(reports()), want);
}

// The pools' dips are far enough apart never to meet, and the tar's spread (0 from 2.5 m past
// an edge) never reaches a second pool either.
TEST(NoeTar, PoolsStandApartAndTheTarHasItsReach) {
  const auto& pools = NoeWorld::TAR_POOLS;
  for (std::size_t i = 0; i < pools.size(); ++i)
    for (std::size_t j = i + 1; j < pools.size(); ++j) {
      const float d = glm::distance(pools[i].c, pools[j].c);
      EXPECT_GE(d, 11.69f) << i << " " << j;
      EXPECT_GT(d, pools[i].r + pools[j].r + 5.0f) << i << " " << j;
    }
  NoeWorld w;
  for (const TarPool& p : pools)
    for (int k = 0; k < 12; ++k) {
      const vec2 dir(std::cos(0.52f * float(k)), std::sin(0.52f * float(k)));
      const vec2 in = p.c + dir * (0.8f * p.r - 0.01f), out = p.c + dir * (p.r + 2.5f);
      EXPECT_FLOAT_EQ(w.tar_at(in.x, in.y), 1.0f);
      EXPECT_EQ(w.tar_at(out.x, out.y), 0.0f);
      const vec2 mid = p.c + dir * (p.r + 0.5f);
      EXPECT_GT(w.tar_at(mid.x, mid.y), 0.0f);
      EXPECT_LT(w.tar_at(mid.x, mid.y), 1.0f);
    }
  EXPECT_EQ(w.tar_at(0, 0), 0.0f);
  EXPECT_EQ(w.tar_at(-86, 40), 0.0f);
}

TEST(NoeDryness, OnlyAroundTheDryFields) {
  NoeWorld w;  // the noises exist before generation
  const vec2 c = NoeWorld::DRY_CENTER;
  for (int k = 0; k < 24; ++k) {
    const vec2 dir(std::cos(0.2618f * float(k)), std::sin(0.2618f * float(k)));
    for (float r : {0.0f, 9.0f, 17.9f}) {
      const vec2 p = c + dir * r;
      EXPECT_GE(w.dryness(p.x, p.y), 0.8f - 1e-4f) << r;
      EXPECT_LE(w.dryness(p.x, p.y), 1.0f) << r;
    }
    for (float r : {60.01f, 80.0f, 300.0f}) {
      const vec2 p = c + dir * r;
      EXPECT_EQ(w.dryness(p.x, p.y), 0.0f) << r;
    }
  }
  for (const char* id : {"estaleiro", "casa_noe", "cidade", "ararat", "betume", "lago"}) {
    const vec2 p = NoeWorld::place_pos2(id);
    EXPECT_EQ(w.dryness(p.x, p.y), 0.0f) << id;
  }
}

TEST(NoeLake, Distance) {
  NoeWorld w;
  EXPECT_NEAR(w.lake_distance(92, 112), 0.0f, 1e-6f);
  EXPECT_NEAR(w.lake_distance(107, 112), 1.0f + 0.07f * std::sin(1.1f), 1e-5f);
  const float a = std::atan2(1.0f, 0.0f);
  EXPECT_NEAR(w.lake_distance(92, 123), 1.0f + 0.07f * std::sin(3.0f * a + 1.1f), 1e-5f);
  EXPECT_GT(w.lake_distance(0, 0), 3.4f);
}

TEST(NoeHills, TheMassifAndItsReach) {
  // The massif alone at its top (the other hills are far), at the place 60 m south of it, and
  // nothing from 52 sqrt(6) m away.
  EXPECT_NEAR(NoeWorld::hills_at({0, -236}), 62.0f, 1e-3f);
  const float at_place = NoeWorld::hills_at({0, -176});
  EXPECT_GT(at_place, 62.0f * std::exp(-3600.0f / 2704.0f));
  EXPECT_LT(at_place, 62.0f * std::exp(-3600.0f / 2704.0f) + 0.4f);  // the two hills beside add a little
  EXPECT_NEAR(62.0f * std::exp(-3600.0f / 2704.0f), 16.4f, 0.05f);
  const float cut = 52.0f * std::sqrt(6.0f);
  EXPECT_GT(NoeWorld::hills_at({0, -236 + cut - 0.05f}), 0.14f);
  EXPECT_EQ(NoeWorld::hills_at({cut + 0.05f, -236}), 0.0f);
  EXPECT_EQ(NoeWorld::hills_at({0, 0}), 0.0f);
}

// Carving changes the lake's square and the pools' dips and nothing else; the pools' dips keep
// the formula's depth and never add up; the lake alone reaches below the water.
TEST_F(Noe, OnlyTheLakeAndTheTarDipsAreCarved) {
  const NoeWorld& w = noe();
  const NoeWorld& r = raw();
  float raw_lo = 1e9f;
  int wet = 0;
  for (int z = -300; z <= 300; ++z)
    for (int x = -300; x <= 300; ++x) {
      const float before = sample_h(r, x, z), after = sample_h(w, x, z);
      raw_lo = std::min(raw_lo, before);
      const vec2 p{float(x), float(z)};
      const bool in_lake = std::abs(p.x - NoeWorld::LAKE.x) <= 58.0f && std::abs(p.y - NoeWorld::LAKE.y) <= 58.0f &&
                           w.lake_distance(p.x, p.y) < 3.4f;
      if (in_lake) {
        if (after < World::WATER_LEVEL) {
          ++wet;
          ASSERT_LT(w.lake_distance(p.x, p.y), 1.3f) << x << ", " << z;
        }
        continue;
      }
      float dip = 0.0f;
      int pools = 0;
      for (const TarPool& t : NoeWorld::TAR_POOLS) {
        const float d = glm::distance(p, t.c);
        const float here = 0.35f * (1.0f - smoothstep(0.6f * t.r, t.r + 2.0f, d));
        if (here > 0.0f) ++pools;
        dip += here;
      }
      ASSERT_LE(pools, 1) << x << ", " << z;
      ASSERT_NEAR(after, before - dip, 1e-4f) << x << ", " << z;
      ASSERT_GE(after, 1.55f) << x << ", " << z;
    }
  EXPECT_GE(raw_lo, 1.9f);
  // The lake's ellipse, 15 by 11 m, mostly under water; the bed near -2.4 m at its centre.
  EXPECT_GT(wet, 300);
  EXPECT_LT(wet, 800);
  EXPECT_NEAR(w.get_height(92, 112), -2.4f, 0.4f + 1e-3f);
  // Each pool's middle sits 0.35 m lower than before.
  for (const TarPool& t : NoeWorld::TAR_POOLS)
    EXPECT_NEAR(w.get_height(t.c.x, t.c.y), r.get_height(t.c.x, t.c.y) - 0.35f, 1e-3f);
}

TEST_F(Noe, AraratRisesAndTheRimRingsTheValley) {
  const NoeWorld& w = noe();
  // The summit's place is levelled on the massif's flank, well above the valley.
  const float ararat = w.get_height(0, -176);
  EXPECT_GT(ararat, 1.9f + 16.4f);
  EXPECT_LT(ararat, 8.9f + 16.8f);
  EXPECT_GT(w.get_height(0, -236), 62.0f + 1.9f);
  // Within 190 m of the origin no rim: the shipyard and the lake's shore stay low.
  for (int k = 0; k < 24; ++k) {
    const float a = float(k) * float(TAU) / 24.0f;
    const vec2 d(std::cos(a), std::sin(a));
    const vec2 inner = d * 150.0f;
    if (NoeWorld::hills_at(inner) > 0.0f) continue;
    EXPECT_LT(w.get_height(inner.x, inner.y), 9.0f) << a;
    const vec2 far = d * 285.0f;
    if (std::abs(far.x) > 299 || std::abs(far.y) > 299) continue;
    EXPECT_GE(w.get_height(far.x, far.y), 1.9f + 85.0f) << a;
  }
  EXPECT_GT(w.get_height(-295, 295), 86.9f);
}

TEST_F(Noe, PlateausAreLevelledAndOnlyTheTownsTinted) {
  const NoeWorld& w = noe();
  for (const char* id : {"estaleiro", "casa_noe", "cidade", "ararat"}) {
    const PlaceDef& p = w.places.at(id);
    const float h = w.get_height(p.pos.x, p.pos.y);
    EXPECT_GE(h, 2.6f) << id;
    for (int k = 0; k < 8; ++k) {
      const float a = float(k) * 0.785f;
      const float r = 0.5f * p.r;
      EXPECT_NEAR(w.get_height(p.pos.x + r * std::cos(a), p.pos.y + r * std::sin(a)), h, 0.02f) << id << " " << a;
    }
  }
  for (const char* id : {"estaleiro", "casa_noe", "cidade"}) {
    const vec2 p = w.place_xz(id);
    EXPECT_GT(w.town_at(p.x, p.y), 0.99f) << id;
  }
  for (const char* id : {"ararat", "floresta", "betume", "pomar", "pastagem", "lago", "campos_secos"}) {
    const vec2 p = w.place_xz(id);
    EXPECT_EQ(w.town_at(p.x, p.y), 0.0f) << id;
  }
  EXPECT_EQ(w.path_at(0, -150), 1.0f);  // the road's end below the summit
}

TEST_F(Noe, GroundColour) {
  const NoeWorld& w = noe();
  auto rgb = [&](float x, float z, float h, float ny) { return vec3(w.ground_color(x, z, h, ny)); };
  // On a pool: tar itself; far from every pool: exactly the base's colour.
  for (const TarPool& t : NoeWorld::TAR_POOLS)
    EXPECT_LT(glm::length(rgb(t.c.x, t.c.y, 5.0f, 1.0f) - NoeWorld::C_TAR), 1e-5f);
  for (vec2 p : {vec2(30, 60), vec2(-10, 142), vec2(0, -176), vec2(-86, 30)}) {
    const vec3 base(w.World::ground_color(p.x, p.y, 5.0f, 1.0f));
    EXPECT_LT(glm::length(rgb(p.x, p.y, 5.0f, 1.0f) - base), 1e-6f) << p.x << " " << p.y;
  }
  // The edge blends toward tar-stained ground before the tar proper.
  const TarPool& p0 = NoeWorld::TAR_POOLS[0];
  const float edge_x = p0.c.x + p0.r + 1.0f;
  ASSERT_GT(w.tar_at(edge_x, p0.c.y), 0.0f);
  ASSERT_LT(w.tar_at(edge_x, p0.c.y), 0.6f);
  const vec3 edge = rgb(edge_x, p0.c.y, 5.0f, 1.0f);
  const vec3 untarred(w.World::ground_color(edge_x, p0.c.y, 5.0f, 1.0f));
  EXPECT_LT(glm::length(edge - NoeWorld::C_TAR_EDGE), glm::length(untarred - NoeWorld::C_TAR_EDGE));
  // The dry fields are desert-toned, the valley green.
  const vec3 dry = rgb(-10, 142, 5.0f, 1.0f), green = rgb(30, 60, 5.0f, 1.0f);
  EXPECT_GT(dry.r, dry.g);
  EXPECT_GT(green.g, green.r);
  // The map shows the pools dark and the lake blue.
  ASSERT_TRUE(w.map_image);
  const Color tar = w.map_image->get_pixel((-86 + 299) / 2, (16 + 299) / 2);
  EXPECT_LT(tar.r + tar.g + tar.b, 0.6f);
  const Color lake = w.map_image->get_pixel((92 + 299) / 2, (112 + 299) / 2);
  EXPECT_GT(lake.b, lake.r);
}

TEST(NoeWorldGeneration, TwoGenerationsAreIdentical) {
  test::expect_same_generation<NoeWorld>();
}

}  // namespace
}  // namespace lum
