// The phases' and the life layer's prop libraries together: every builder gives sound, repeatable
// geometry, the caller's generator decides a model, and pieces laid on others do not share a plane.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_props.h"
#include "phases/moises/moises_props.h"
#include "phases/natal/natal_props.h"
#include "phases/prop_checks.h"
#include "vida/vida_props.h"
#include "world/kit_checks.h"
#include "world/props_common.h"

namespace lum {
namespace {

using namespace lum::test;
using MeshPtr = std::shared_ptr<Mesh>;

// --------------------------------------------------------------------- every builder

struct Builder {
  // Becomes the last part of the test's name, so it has to be unique in the table and hold only
  // letters, digits and underscores, which is why a length of 2.6 is written 2_6.
  const char* name;
  // A recipe, not a finished mesh: the test calls it twice and compares the results, so a call
  // must not depend on what an earlier one left behind. Builders that return a larger struct are
  // reduced to its mesh here.
  std::function<MeshPtr()> make;
  // Picks the material check in IsSoundAndRepeatable. A row that leaves it out gets RIGID, so a
  // builder with any other material has to name its kind.
  enum Mat { RIGID, FOLIAGE, STAR, BEAM, GLOW, NONE } mat = RIGID;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Builder. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Builder& b, std::ostream* os) { *os << b.name; }

// Starts a new generator from the seed on every call, so the second make() of a row draws the same
// numbers as the first. With one generator shared between calls the second model would continue
// the sequence, and the repeatability check would compare two different models.
MeshPtr with_rng(std::uint64_t seed, const std::function<MeshPtr(Rng&)>& f) {
  Rng rng(seed);
  return f(rng);
}

// The one table behind the EveryBuilder tests, filled on the first call and handed out by
// reference. A new row needs a unique name, a fixed seed through with_rng if its builder takes a
// generator, and a Mat if its material is not the rigid one.
const std::vector<Builder>& builders() {
  static const std::vector<Builder> all = {
      // Abraham
      {"abraao_oak", [] { return with_rng(1, [](Rng& r) { return AbraaoProps::oak(r); }); }},
      {"abraao_oak_small", [] { return with_rng(2, [](Rng& r) { return AbraaoProps::oak(r, 0.55f); }); }},
      {"abraao_tent", [] { return AbraaoProps::tent(); }},
      {"abraao_tent_striped", [] { return AbraaoProps::tent(true); }},
      {"abraao_tent_bundle", [] { return AbraaoProps::tent_bundle(); }},
      {"abraao_waterskin", [] { return AbraaoProps::waterskin(); }},
      {"abraao_basin", [] { return AbraaoProps::basin(); }},
      {"abraao_meal", [] { return AbraaoProps::meal(); }},
      {"abraao_fence_5", [] { return AbraaoProps::fence(5.0f); }},
      {"abraao_fence_2_6", [] { return AbraaoProps::fence(2.6f); }},
      {"abraao_sand_pile", [] { return with_rng(3, [](Rng& r) { return AbraaoProps::sand_pile(r); }); }},
      {"abraao_marker_stones", [] { return AbraaoProps::marker_stones(); }},
      // Moses: Egypt
      {"moises_palace", [] { return MoisesProps::palace().mesh; }},
      {"moises_pyramid", [] { return MoisesProps::pyramid(30.0f); }},
      {"moises_hebrew_house", [] { return with_rng(4, [](Rng& r) { return MoisesProps::hebrew_house(r).mesh; }); }},
      {"moises_door_mark", [] { return MoisesProps::door_mark(); }},
      {"moises_brick_stack", [] { return with_rng(5, [](Rng& r) { return MoisesProps::brick_stack(r); }); }},
      {"moises_drying_bricks", [] { return with_rng(6, [](Rng& r) { return MoisesProps::drying_bricks(r); }); }},
      {"moises_mud_pit", [] { return MoisesProps::mud_pit(); }},
      {"moises_straw_pile", [] { return with_rng(7, [](Rng& r) { return MoisesProps::straw_pile(r); }); }},
      {"moises_herbs", [] { return with_rng(8, [](Rng& r) { return MoisesProps::herbs(r); }); }},
      {"moises_seder_table", [] { return MoisesProps::seder_table(); }},
      // Moses: wilderness and Sinai
      {"moises_trough", [] { return MoisesProps::trough(); }},
      {"moises_trough_water", [] { return MoisesProps::trough_water(); }},
      {"moises_bush", [] { return MoisesProps::bush(); }},
      {"moises_staff", [] { return MoisesProps::staff(); }},
      {"moises_wood_piece", [] { return MoisesProps::wood_piece(); }},
      {"moises_manna", [] { return with_rng(9, [](Rng& r) { return MoisesProps::manna(r); }); }},
      {"moises_rock_stream", [] { return MoisesProps::rock_stream(); }},
      {"moises_summit_stone", [] { return MoisesProps::summit_stone(); }},
      {"moises_tablets", [] { return MoisesProps::tablets(); }},
      {"moises_broken_tablets", [] { return MoisesProps::broken_tablets(); }},
      {"moises_calf_pedestal", [] { return MoisesProps::calf_pedestal(); }},
      {"moises_ark", [] { return MoisesProps::ark(); }},
      {"moises_meeting_tent", [] { return MoisesProps::meeting_tent(); }},
      {"moises_tabernacle", [] { return MoisesProps::tabernacle().mesh; }},
      {"moises_tabernacle_stakes", [] { return MoisesProps::tabernacle_stakes(); }},
      {"moises_offerings", [] { return MoisesProps::offerings(); }},
      // David
      {"davi_harp", [] { return DaviProps::harp(); }},
      {"davi_harp_stone", [] { return DaviProps::harp_stone(); }},
      {"davi_throne", [] { return DaviProps::throne().mesh; }},
      {"davi_bread_basket", [] { return DaviProps::bread_basket(); }},
      {"davi_kid_goat", [] { return DaviProps::kid_goat(); }},
      {"davi_smooth_stone", [] { return DaviProps::smooth_stone(); }},
      {"davi_sling", [] { return DaviProps::sling(); }},
      {"davi_flying_stone", [] { return DaviProps::flying_stone(); }},
      {"davi_oil_horn", [] { return DaviProps::oil_horn(); }},
      {"davi_army_tent", [] { return DaviProps::army_tent(rgb(0.66f, 0.56f, 0.4f)); }},
      {"davi_banner", [] { return DaviProps::banner(rgb(0.7f, 0.2f, 0.18f)); }},
      {"davi_cave", [] { return DaviProps::cave().mesh; }},
      {"davi_waterfall", [] { return DaviProps::waterfall(4.5f); }},
      {"davi_wall_segment", [] { return DaviProps::wall_segment(18.0f, 3.0f).mesh; }},
      {"davi_tower", [] { return DaviProps::tower().mesh; }},
      {"davi_ark_shelter", [] { return DaviProps::ark_shelter(); }},
      {"davi_ark_poles", [] { return DaviProps::ark_poles(); }},
      {"davi_royal_table", [] { return DaviProps::royal_table(); }},
      {"davi_bread_pile", [] { return DaviProps::bread_pile(); }},
      {"davi_ezel_stone", [] { return DaviProps::ezel_stone(); }},
      // Nativity
      {"natal_manger", [] { return NatalProps::manger(); }},
      {"natal_baby", [] { return NatalProps::baby(); }},
      {"natal_cradle", [] { return NatalProps::cradle(); }},
      {"natal_oil_lamp", [] { return NatalProps::oil_lamp(); }},
      {"natal_sleeping_mat", [] { return NatalProps::sleeping_mat(); }},
      {"natal_straw", [] { return NatalProps::straw(); }},
      {"natal_firewood", [] { return NatalProps::firewood(); }},
      {"natal_planks", [] { return NatalProps::planks(); }},
      {"natal_folded_cloak", [] { return NatalProps::folded_cloak(); }},
      {"natal_toolbox", [] { return NatalProps::toolbox(); }},
      {"natal_bundle", [] { return NatalProps::bundle(); }},
      {"natal_star", [] { return NatalProps::star(); }, Builder::STAR},
      {"natal_beam", [] { return NatalProps::beam(26.0f); }, Builder::BEAM},
      {"natal_angel", [] { return NatalProps::angel(); }, Builder::GLOW},
      {"natal_gift_0", [] { return NatalProps::gift(0); }},
      {"natal_gift_1", [] { return NatalProps::gift(1); }},
      {"natal_gift_2", [] { return NatalProps::gift(2); }},
      {"natal_dove_stall", [] { return NatalProps::dove_stall(); }},
      {"natal_fountain", [] { return NatalProps::fountain().mesh; }},
      {"natal_stone_bench", [] { return NatalProps::stone_bench(); }},
      {"natal_temple", [] { return NatalProps::temple().mesh; }},
      // Life layer
      {"vida_plot_vazio", [] { return VidaProps::plot("vazio"); }},
      {"vida_plot_arado", [] { return VidaProps::plot("arado"); }},
      {"vida_plot_molhado", [] { return VidaProps::plot("molhado"); }},
      {"vida_fence", [] { return VidaProps::fence(); }},
      {"vida_oven", [] { return VidaProps::oven(); }},
      {"vida_altar", [] { return VidaProps::altar(); }},
      {"vida_mud_house", [] { return VidaProps::mud_house().mesh; }},
      {"vida_merchant_stall", [] { return VidaProps::merchant_stall(); }},
      {"vida_quail_body", [] { return VidaProps::quail_body(); }},
      {"vida_quail_wing", [] { return VidaProps::quail_wing(-1.0f); }},
      {"vida_fishing_post", [] { return VidaProps::fishing_post(); }},
      {"vida_ripple_ring", [] { return VidaProps::ripple_ring(); }, Builder::NONE},
      {"vida_stump", [] { return VidaProps::stump(); }},
      {"vida_pebbles", [] { return VidaProps::pebbles(); }},
  };
  return all;
}

// Runs once per row of builders(). The parameter carries only the recipe, so meshes are built
// inside the test body and a failing builder is reported under its own name.
class EveryBuilder : public ::testing::TestWithParam<Builder> {};

TEST_P(EveryBuilder, IsSoundAndRepeatable) {
  const Builder& b = GetParam();
  MeshPtr a = b.make();
  MeshPtr again = b.make();
  // Fatal, because the checks below dereference both pointers.
  ASSERT_TRUE(a && again);
  EXPECT_TRUE(test::mesh_is_sound(*a));
  // Also gives the next check its meaning: a builder handing out one cached mesh would be compared
  // with itself and match whatever it held.
  EXPECT_NE(a.get(), again.get()) << "a new mesh on every call";
  EXPECT_TRUE(test::same_geometry(*a, *again)) << "building twice gives the same arrays";
  // RIGID, FOLIAGE and STAR demand the very material the library's accessor returns, so a separate
  // material with equal settings fails. BEAM and GLOW accept any material with the one property
  // that matters, additive blending or no shading.
  switch (b.mat) {
    case Builder::RIGID: EXPECT_EQ(a->material(), Props::rigid_material()); break;
    case Builder::FOLIAGE: EXPECT_EQ(a->material(), Props::foliage_material()); break;
    case Builder::STAR: EXPECT_EQ(a->material(), NatalProps::star_material()); break;
    // The material is tested before its blend mode is read, so a mesh without one fails the
    // expectation instead of being read through null. The GLOW case does the same.
    case Builder::BEAM: EXPECT_TRUE(a->material() && a->material()->blend == BlendMode::Additive); break;
    case Builder::GLOW: EXPECT_TRUE(a->material() && a->material()->unshaded); break;
    // Here a missing material is the expected result, so giving such a mesh a default one would
    // fail.
    case Builder::NONE: EXPECT_EQ(a->material(), nullptr); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Props2, EveryBuilder, ::testing::ValuesIn(builders()),
                         [](const auto& info) { return std::string(info.param.name); });

// Builders that take a generator draw from it: another seed, another model; the same seed, the same.
TEST(Props2Random, CallerGeneratorDecidesTheModel) {
  // Each entry passes the caller's generator straight to the builder, with sizes left at their
  // defaults. A new builder that takes an Rng belongs here as well as in builders(), since that
  // table uses one fixed seed per row and cannot show that the seed has an effect.
  const std::vector<std::function<MeshPtr(Rng&)>> fs = {
      [](Rng& r) { return AbraaoProps::oak(r); },          [](Rng& r) { return AbraaoProps::sand_pile(r); },
      [](Rng& r) { return MoisesProps::hebrew_house(r).mesh; }, [](Rng& r) { return MoisesProps::brick_stack(r); },
      [](Rng& r) { return MoisesProps::drying_bricks(r); }, [](Rng& r) { return MoisesProps::straw_pile(r); },
      [](Rng& r) { return MoisesProps::herbs(r); },        [](Rng& r) { return MoisesProps::manna(r); },
  };
  for (std::size_t i = 0; i < fs.size(); ++i) {
    // Made anew for each builder, so no entry depends on how many numbers the one before it drew.
    // Two generators with seed 11 are needed because a single one would have moved on by the
    // second call.
    Rng a(11), b(11), c(12);
    // The two calls may run in either order, which does not matter as each has its own generator.
    // The temporary pointers keep both meshes alive until the comparison returns.
    EXPECT_TRUE(test::same_arrays(*fs[i](a), *fs[i](b))) << i;
    EXPECT_FALSE(test::same_arrays(*fs[i](a), *fs[i](c))) << i;
  }
}

// Faces of two colours in one plane flicker through each other; in each case the piece laid on
// another ends a little beyond it (`outer` > `inner`).
struct NoSharedPlane {
  // Test name suffix, under the same rules as Builder::name.
  const char* name;
  // Gives the reach of the laid-on piece first and of the piece beneath it second, both along one
  // axis and signed so that larger means further out. Swapping them turns the check round.
  std::function<std::pair<float, float>()> outer_inner;
};

void PrintTo(const NoSharedPlane& c, std::ostream* os) { *os << c.name; }

// Each case measures one pair of pieces, told apart by vertex colour within the tolerance of
// same_colour. A colour changed in a prop library therefore has to be changed in its case too.
class PropsNoSharedPlane : public ::testing::TestWithParam<NoSharedPlane> {};

TEST_P(PropsNoSharedPlane, OuterPieceEndsBeyond) {
  const auto [outer, inner] = GetParam().outer_inner();
  // The margin rejects near misses as well as equal planes: with inner at 1.000, an outer reach of
  // 1.001 fails and 1.003 passes.
  EXPECT_GT(outer, inner + 0.002f);
}

// The lambdas run inside the test body, so no mesh is built while the cases are being listed. Each
// holds its mesh in a local pointer while the bounds are taken and returns plain floats.
INSTANTIATE_TEST_SUITE_P(
    Props2, PropsNoSharedPlane,
    ::testing::Values(
        NoSharedPlane{"bundle_straps",
                      [] {
                        // Compares how far leather and goat hair reach towards positive x; the
                        // opposite end is not measured.
                        MeshPtr m = AbraaoProps::tent_bundle();
                        return std::make_pair(colour_bounds(*m, AbraaoProps::LEATHER).max.x,
                                              colour_bounds(*m, AbraaoProps::GOAT_HAIR).max.x);
                      }},
        NoSharedPlane{"straw_band",
                      [] {
                        MeshPtr m = NatalProps::straw();
                        // Measured on the negative z side, so both minimums are negated to make
                        // further out the larger number: a band at -0.26 over straw at -0.25 gives
                        // 0.26 against 0.25 and passes.
                        return std::make_pair(-colour_bounds(*m, darkened(NatalProps::STRAW, 0.25f)).min.z,
                                              -colour_bounds(*m, NatalProps::STRAW).min.z);
                      }},
        NoSharedPlane{"firewood_strap",
                      [] {
                        MeshPtr m = NatalProps::firewood();
                        // The strap's colour is written out as a literal, so it has to agree with
                        // the one the builder uses to within 1e-4 per channel. The sign is turned
                        // as for the straw band.
                        return std::make_pair(-colour_bounds(*m, rgb(0.56f, 0.42f, 0.26f)).min.z,
                                              -colour_bounds(*m, Props::TRUNK).min.z);
                      }},
        NoSharedPlane{"fountain_water",
                      [] {
                        MeshPtr m = NatalProps::fountain().mesh;
                        // Takes the highest vertex of each colour in the whole mesh, so the water
                        // has to stand above every vertex coloured Props::STONE, not just the
                        // stone next to it.
                        return std::make_pair(colour_bounds(*m, rgb(0.4f, 0.62f, 0.74f)).max.y,
                                              colour_bounds(*m, Props::STONE).max.y);
                      }},
        NoSharedPlane{"temple_court_floor",
                      [] {
                        MeshPtr m = NatalProps::temple().mesh;
                        // The podium's rim, outside the court floor and the colonnades' bases.
                        auto rim = [](const vec3& p) { return std::abs(p.x) > 12.1f; };
                        // Each side is narrowed by position because its colour alone does not
                        // single out the surface meant. The floor colour counts only beyond 3.5
                        // from the middle in x, and the dark stone only beyond 12.1. Both use the
                        // absolute value, so a vertex at x = -12.5 counts as part of the rim while
                        // one at x = 12.0 does not. Moving or resizing the podium means revisiting
                        // these limits.
                        return std::make_pair(
                            colour_bounds_where(*m, darkened(NatalProps::TEMPLE_STONE, 0.04f),
                                                [](const vec3& p) { return std::abs(p.x) > 3.5f; })
                                .max.y,
                            colour_bounds_where(*m, NatalProps::TEMPLE_DARK, rim).max.y);
                      }},
        NoSharedPlane{"temple_laver_water", [] {
                        MeshPtr m = NatalProps::temple().mesh;
                        // Keeps the bronze between x = -7 and x = -3, ends excluded: a vertex at
                        // -5 counts, one at 5 does not. Bronze elsewhere in the temple could
                        // otherwise set the height the water is compared with.
                        auto laver = [](const vec3& p) { return p.x < -3.0f && p.x > -7.0f; };
                        // Only the bronze is filtered. The water is found by colour across the
                        // whole temple, so another piece given this same blue would enter the
                        // measurement.
                        return std::make_pair(colour_bounds(*m, rgb(0.45f, 0.66f, 0.78f)).max.y,
                                              colour_bounds_where(*m, NatalProps::BRONZE, laver).max.y);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lum
