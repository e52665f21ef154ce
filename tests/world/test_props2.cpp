// The Abraham, Moses, David, Nativity and life-layer prop libraries: every builder gives sound,
// repeatable geometry, and the boxes, points and sizes that places and directors read hold.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "world/abraao_props.h"
#include "world/davi_props.h"
#include "world/eden_props.h"
#include "world/kit_checks.h"
#include "world/moises_props.h"
#include "world/natal_props.h"
#include "world/vida_props.h"

namespace lum {
namespace {

using MeshPtr = std::shared_ptr<Mesh>;

// Alpha is left out of the comparison, so vertices that differ only in transparency count as one
// colour. The default eps sits far below the gap between the shades the tests tell apart, such as
// a colour darkened by 0.04 or 0.06.
bool same_colour(const Color& a, const Color& b, float eps = 1e-4f) {
  return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

// Counts vertices, not faces or parts. Callers turn the count into parts by dividing by, or
// multiplying out, the vertices of one primitive: 24 for a box, 22 for a capped four-sided
// cylinder.
int count_colour(const Mesh& m, const Color& c) {
  int n = 0;
  for (const auto& s : m.surfaces)
    for (const auto& col : s.colors) n += same_colour(col, c) ? 1 : 0;
  return n;
}

// Bounds of the vertices of one colour that also pass `keep`.
AABB colour_bounds_where(const Mesh& m, const Color& c, const std::function<bool(const vec3&)>& keep) {
  // With no matching vertex nothing is expanded and b comes back as constructed. A test that would
  // pass on an empty match has to look at `valid` first, as the fence rail test does.
  AABB b;
  // Colours are read with the index of the position, so each surface must carry one colour per
  // vertex.
  for (const auto& s : m.surfaces)
    for (std::size_t i = 0; i < s.positions.size(); ++i)
      if (same_colour(s.colors[i], c) && keep(s.positions[i])) b.expand(s.positions[i]);
  return b;
}

// Bounds of the vertices of one colour.
AABB colour_bounds(const Mesh& m, const Color& c) {
  return colour_bounds_where(m, c, [](const vec3&) { return true; });
}

// Works on the raw kit, for helpers such as `_frustum` and `obelisk_into` that append to a
// caller's kit and never make a mesh.
AABB kit_bounds(const MeshKit& k) {
  AABB b;
  for (const vec3& p : k.verts) b.expand(p);
  return b;
}

// The three axes are separate EXPECTs, so one run reports each axis that is off. eps is an
// absolute distance per axis, not a length of the difference.
void expect_vec(const vec3& a, const vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Sizes are full extents, not half extents: a box with centre y 3.4 and size y 6.8 stands on y 0.
// Leaving `tilt` out still checks something, namely that the box is not tilted.
void expect_box(const ColliderBox& b, const vec3& centre, const vec3& size, float tilt = 0.0f) {
  expect_vec(b.centre, centre);
  expect_vec(b.size, size);
  // Compared exactly, because this field is expected to hold a plain zero and not the result of a
  // calculation.
  EXPECT_EQ(b.unused, 0.0f);
  EXPECT_NEAR(b.tilt_deg, tilt, 1e-3f);
}

// --------------------------------------------------------------------- every builder

struct Builder {
  // Becomes the GoogleTest case name, so it must be unique in the table and hold only letters,
  // digits and underscores. That is why the fence of radius 2.6 is called abraao_fence_2_6.
  const char* name;
  // Held as a callable and not as a mesh, so the test can build twice and compare the two results.
  std::function<MeshPtr()> make;
  // Says which material check applies. The default lets a table row stop after its lambda, and
  // such a row then expects the shared rigid material.
  enum Mat { RIGID, FOLIAGE, STAR, BEAM, GLOW, NONE } mat = RIGID;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages; without it
// the parameter would be shown as raw bytes.
void PrintTo(const Builder& b, std::ostream* os) { *os << b.name; }

// A new generator is seeded on each call, so two calls of the same row draw the same numbers. With
// one generator shared between calls, the second build would carry on further along the stream and
// the repeatability check would fail.
MeshPtr with_rng(std::uint64_t seed, const std::function<MeshPtr(Rng&)>& f) {
  Rng rng(seed);
  return f(rng);
}

// One row per test case; a new row is picked up by the suite below with no other change. Builders
// that return a PropBuild hand over only `.mesh` here, so their boxes and values need tests of
// their own. VidaProps::crop does not belong in this table: it returns a cached mesh, and the test
// demands a new one on each call.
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

class EveryBuilder : public ::testing::TestWithParam<Builder> {};

// Builds the prop twice while keeping both meshes alive, checks the first for soundness, then
// compares the pair. The material is checked last, by the kind named in the row.
TEST_P(EveryBuilder, IsSoundAndRepeatable) {
  const Builder& b = GetParam();
  MeshPtr a = b.make();
  MeshPtr again = b.make();
  // Has to be an ASSERT, since the next checks dereference both pointers.
  ASSERT_TRUE(a && again);
  EXPECT_TRUE(test::mesh_is_sound(*a));
  // Both meshes are still held here, so different addresses really mean different objects and not
  // one address used again.
  EXPECT_NE(a.get(), again.get()) << "a new mesh on every call";
  EXPECT_TRUE(test::same_geometry(*a, *again)) << "building twice gives the same arrays";
  // Shared materials are compared by pointer, which also catches an equal copy made by mistake.
  // The glow kind can only be checked by its properties, because each angel gets a material of its
  // own and there is no common pointer to compare with.
  switch (b.mat) {
    case Builder::RIGID: EXPECT_EQ(a->material(), Props::rigid_material()); break;
    case Builder::FOLIAGE: EXPECT_EQ(a->material(), Props::foliage_material()); break;
    case Builder::STAR: EXPECT_EQ(a->material(), NatalProps::star_material()); break;
    case Builder::BEAM: EXPECT_TRUE(a->material() && a->material()->blend == BlendMode::Additive); break;
    case Builder::GLOW: EXPECT_TRUE(a->material() && a->material()->unshaded); break;
    // This mesh is expected to come without a material, so code that draws it has to supply one.
    case Builder::NONE: EXPECT_EQ(a->material(), nullptr); break;
  }
}

// ValuesIn turns each row into a case, and the lambda names it after the row in place of a running
// number. A single prop can then be run with a test filter.
INSTANTIATE_TEST_SUITE_P(Props2, EveryBuilder, ::testing::ValuesIn(builders()),
                         [](const auto& info) { return std::string(info.param.name); });

// Builders that take a generator draw from it: another seed, another model; the same seed, the same.
TEST(Props2Random, CallerGeneratorDecidesTheModel) {
  const std::vector<std::function<MeshPtr(Rng&)>> fs = {
      [](Rng& r) { return AbraaoProps::oak(r); },          [](Rng& r) { return AbraaoProps::sand_pile(r); },
      [](Rng& r) { return MoisesProps::hebrew_house(r).mesh; }, [](Rng& r) { return MoisesProps::brick_stack(r); },
      [](Rng& r) { return MoisesProps::drying_bricks(r); }, [](Rng& r) { return MoisesProps::straw_pile(r); },
      [](Rng& r) { return MoisesProps::herbs(r); },        [](Rng& r) { return MoisesProps::manna(r); },
  };
  // The index i is printed on failure and is the only clue to which builder in the list went
  // wrong, so keep the order in mind when reading a report.
  for (std::size_t i = 0; i < fs.size(); ++i) {
    // The generators are made anew for each builder, so no result depends on how many numbers the
    // builders before it drew. a and b start from the same state and must give the same first
    // model.
    Rng a(11), b(11), c(12);
    EXPECT_TRUE(test::same_arrays(*fs[i](a), *fs[i](b))) << i;
    EXPECT_FALSE(test::same_arrays(*fs[i](a), *fs[i](c))) << i;
  }
}

// --------------------------------------------------------------------- Abraham

TEST(AbraaoProps, OakScalesEveryLengthButNoColour) {
  // Two generators with one seed feed the two trees the same random numbers. The comparison by
  // vertex index works only while oak() draws the same count of numbers in the same order at any
  // scale; a draw that depended on scale would shift all that follow.
  Rng a(5), b(5);
  MeshPtr one = AbraaoProps::oak(a, 1.0f);
  MeshPtr two = AbraaoProps::oak(b, 2.0f);
  const Surface& s1 = one->surfaces[0];
  const Surface& s2 = two->surfaces[0];
  // Guards the indexing below, which walks both arrays with one counter.
  ASSERT_EQ(s1.positions.size(), s2.positions.size());
  for (std::size_t i = 0; i < s1.positions.size(); ++i) {
    // The factor applies to positions measured from the origin, so the offsets of the branches
    // must scale as well as their thickness.
    expect_vec(s2.positions[i], s1.positions[i] * 2.0f, 2e-4f);
  }
  // Exact equality is right here, since scale must not enter the colour calculation at all.
  EXPECT_EQ(s1.colors, s2.colors);
}

// A radius and the posts expected to stand after the gate is cut. At radius 5 the posts are 24
// degrees apart, which makes 15 places; the two nearest the gate are dropped and 13 stand.
struct FenceCase {
  float radius;
  int standing;
};

class AbraaoFence : public ::testing::TestWithParam<FenceCase> {};

// Each post is a four-sided capped cylinder: 22 vertices in the pole colour.
TEST_P(AbraaoFence, PostsStandOutsideTheGate) {
  MeshPtr m = AbraaoProps::fence(GetParam().radius);
  // The 22 comes from 10 side vertices (two rings of 5, the seam doubled) and 6 for each of the
  // two end discs. Rails use a darker shade and stay out of this count.
  EXPECT_EQ(count_colour(*m, EdenProps::POLE), 22 * GetParam().standing);
  // No post and no rail stands within the gate toward +z.
  for (const vec3& p : m->surfaces[0].positions) {
    // The angle runs from +x toward +z, so the gate lies at PI / 2.
    const float ang = std::atan2(p.z, p.x);
    // The forbidden sector is 0.2 rad, about 11.5 degrees, to each side of the gate, and only the
    // outer fifth of the radius and beyond counts. At radius 5 a post left at 96 degrees would be
    // 0.105 rad from the middle and fail.
    EXPECT_FALSE(std::abs(ang - float(PI) / 2.0f) < 0.2f && glm::length(vec2(p.x, p.z)) > 0.8f * GetParam().radius)
        << p.x << " " << p.z;
  }
}

INSTANTIATE_TEST_SUITE_P(Radii, AbraaoFence,
                         ::testing::Values(FenceCase{5.0f, 13}, FenceCase{4.5f, 12}, FenceCase{4.0f, 11},
                                           FenceCase{2.6f, 6}));

// Empty means no surface at all, not a surface with no vertices, so code that reads surfaces[0] of
// a fence must check first. Zero and negative radii take the same way out as small ones.
TEST(AbraaoProps, FenceBelowAThirdOfAMetreIsEmpty) {
  EXPECT_TRUE(AbraaoProps::fence(0.3f)->surfaces.empty());
  EXPECT_TRUE(AbraaoProps::fence(0.0f)->surfaces.empty());
  EXPECT_TRUE(AbraaoProps::fence(-2.0f)->surfaces.empty());
}

// One post has no neighbour: it stands alone, with no rail to itself.
TEST(AbraaoProps, FenceOfOnePostHasNoRail) {
  MeshPtr m = AbraaoProps::fence(0.5f);
  // An ASSERT keeps a fence that came out empty from being judged on its vertex count alone.
  ASSERT_EQ(m->surfaces.size(), 1u);
  // Exactly one post. A rail from the post back to itself would add 24 vertices or more.
  EXPECT_EQ(m->vertex_count(), 22u);
}

TEST(AbraaoProps, FenceRailsStopAtTheGate) {
  // Radius 5: posts 3 and 4 (72 and 96 degrees) are left out; posts 2 and 5 stand beside the gap.
  MeshPtr m = AbraaoProps::fence(5.0f);
  // Must repeat the shade the builder gives its rails. The difference from plain POLE is what
  // separates rails from posts in a merged surface.
  const Color rail = darkened(EdenProps::POLE, 0.1f);
  const AABB all = colour_bounds(*m, rail);
  // Without this, a changed rail colour would make the loop skip each vertex and the test would
  // pass having checked nothing.
  ASSERT_TRUE(all.valid);
  const Surface& s = m->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    if (!same_colour(s.colors[i], rail)) continue;
    const vec3& p = s.positions[i];
    // The zone fits between the posts beside the gap: post 2 at 48 degrees stands near (3.35,
    // 3.72) and post 5 at 120 degrees near (-2.5, 4.33). A rail leading to a dropped post would
    // end inside it, near (1.55, 4.76) or (-0.52, 4.97).
    EXPECT_FALSE(p.z > 4.0f && p.x > -2.3f && p.x < 3.2f) << "a rail crosses the gate at " << p.x << " " << p.z;
  }
  // 13 posts and 12 joined pairs of two rails each.
  EXPECT_EQ(m->vertex_count(), 13u * 22u + 12u * 2u * 24u);
}

TEST(AbraaoProps, StripedTentDiffersOnlyInCloth) {
  MeshPtr a = AbraaoProps::tent(false);
  MeshPtr b = AbraaoProps::tent(true);
  // Equal positions and indices mean the stripes live in the vertex colours alone, so either tent
  // can replace the other without moving anything placed against it.
  EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
  EXPECT_EQ(a->surfaces[0].indices, b->surfaces[0].indices);
  EXPECT_NE(a->surfaces[0].colors, b->surfaces[0].colors);
  EXPECT_GT(count_colour(*a, AbraaoProps::GOAT_HAIR), 0);
  EXPECT_GT(count_colour(*b, AbraaoProps::GOAT_HAIR_B), 0);
}

TEST(AbraaoProps, CairnStandsAbout124High) {
  // Measures the highest point above the model's origin, which is the height that counts when the
  // stones are placed with their origin on the ground.
  EXPECT_NEAR(AbraaoProps::marker_stones()->aabb().max.y, 1.242f, 0.005f);
}

// Faces of two colours in one plane flicker through each other; in each case the piece laid on
// another ends a little beyond it (`outer` > `inner`).
struct NoSharedPlane {
  const char* name;
  std::function<std::pair<float, float>()> outer_inner;
};

void PrintTo(const NoSharedPlane& c, std::ostream* os) { *os << c.name; }

class PropsNoSharedPlane : public ::testing::TestWithParam<NoSharedPlane> {};

TEST_P(PropsNoSharedPlane, OuterPieceEndsBeyond) {
  // The order of the pair matters: the piece laid on top comes first. Swapping the two in a new
  // case would reverse the test.
  const auto [outer, inner] = GetParam().outer_inner();
  // The 0.002 margin asks for a real gap, so two planes that differ only by float rounding still
  // fail.
  EXPECT_GT(outer, inner + 0.002f);
}

INSTANTIATE_TEST_SUITE_P(
    Props2, PropsNoSharedPlane,
    ::testing::Values(
        NoSharedPlane{"bundle_straps",
                      [] {
                        // Compared at the +x end of the bundle, where strap and cloth would
                        // otherwise end in one plane.
                        MeshPtr m = AbraaoProps::tent_bundle();
                        return std::make_pair(colour_bounds(*m, AbraaoProps::LEATHER).max.x,
                                              colour_bounds(*m, AbraaoProps::GOAT_HAIR).max.x);
                      }},
        NoSharedPlane{"straw_band",
                      [] {
                        // These faces look toward -z, where further out means a smaller z.
                        // Negating both values keeps "outer is greater": a band at -0.31 over
                        // straw at -0.30 becomes 0.31 against 0.30.
                        MeshPtr m = NatalProps::straw();
                        return std::make_pair(-colour_bounds(*m, darkened(NatalProps::STRAW, 0.25f)).min.z,
                                              -colour_bounds(*m, NatalProps::STRAW).min.z);
                      }},
        NoSharedPlane{"firewood_strap",
                      [] {
                        // Same negated -z comparison as for the straw. The strap's colour is
                        // written out here and has to follow the builder if it changes.
                        MeshPtr m = NatalProps::firewood();
                        return std::make_pair(-colour_bounds(*m, rgb(0.56f, 0.42f, 0.26f)).min.z,
                                              -colour_bounds(*m, Props::TRUNK).min.z);
                      }},
        NoSharedPlane{"fountain_water",
                      [] {
                        // The stone bound takes in each vertex of plain Props::STONE in the
                        // fountain, so giving that exact colour to any part above the water would
                        // make this case fail.
                        MeshPtr m = NatalProps::fountain().mesh;
                        return std::make_pair(colour_bounds(*m, rgb(0.4f, 0.62f, 0.74f)).max.y,
                                              colour_bounds(*m, Props::STONE).max.y);
                      }},
        NoSharedPlane{"temple_court_floor",
                      [] {
                        // Two filters are at work. The floor is read beyond 3.5 from the centre
                        // line to keep the sanctuary's steps out, and the podium only beyond 12.1,
                        // where its bare rim shows.
                        MeshPtr m = NatalProps::temple().mesh;
                        // The podium's rim, outside the court floor and the colonnades' bases.
                        auto rim = [](const vec3& p) { return std::abs(p.x) > 12.1f; };
                        return std::make_pair(
                            colour_bounds_where(*m, darkened(NatalProps::TEMPLE_STONE, 0.04f),
                                                [](const vec3& p) { return std::abs(p.x) > 3.5f; })
                                .max.y,
                            colour_bounds_where(*m, NatalProps::TEMPLE_DARK, rim).max.y);
                      }},
        NoSharedPlane{"temple_laver_water", [] {
                        // The laver stands to the side at x -5, and its collider spans -6.2 to
                        // -3.8. Limiting x to between -7 and -3 keeps bronze elsewhere in the
                        // temple out of the bound.
                        MeshPtr m = NatalProps::temple().mesh;
                        auto laver = [](const vec3& p) { return p.x < -3.0f && p.x > -7.0f; };
                        return std::make_pair(colour_bounds(*m, rgb(0.45f, 0.66f, 0.78f)).max.y,
                                              colour_bounds_where(*m, NatalProps::BRONZE, laver).max.y);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// The court floor keeps the height the places stand people on; the podium's collider keeps its top.
TEST(NatalProps, TempleCourtStaysAtTop) {
  const PropBuild t = NatalProps::temple();
  // Away from the sanctuary's steps, which share the floor's colour.
  auto floor = [](const vec3& p) { return std::abs(p.x) > 3.5f; };
  // Ties the visible floor to the published "top" value. Together with the rim case above, this
  // means the podium's stone must end below that height and the floor must not be raised to make
  // the gap.
  EXPECT_NEAR(colour_bounds_where(*t.mesh, darkened(NatalProps::TEMPLE_STONE, 0.04f), floor).max.y, t.value("top"),
              1e-4f);
  // The podium's box has centre y -1 and height 4, so its top is at 1.0, level with the visible
  // floor. People standing on the collider neither sink nor hover.
  EXPECT_NEAR(t.boxes[0].centre.y + t.boxes[0].size.y / 2.0f, 1.0f, 1e-4f);
}

// --------------------------------------------------------------------- Moses: Egypt

TEST(MoisesProps, FrustumFacesOrCornersOnTheAxes) {
  // Shows what the arguments mean: 2.0 is half the base side, not the distance to a corner, 1.0 is
  // half the top side and 3.0 the height. The given point is the middle of the base.
  MeshKit square;
  MoisesProps::_frustum(square, vec3(0.0f), 2.0f, 1.0f, 3.0f, rgb(1, 1, 1));
  const AABB a = kit_bounds(square);
  expect_vec(a.min, vec3(-2.0f, 0.0f, -2.0f), 1e-3f);
  expect_vec(a.max, vec3(2.0f, 3.0f, 2.0f), 1e-3f);
  MeshKit turned;
  // Turned by 45 degrees, a corner points along x. A corner lies at half side times the square
  // root of 2, here 2.828.
  MoisesProps::_frustum(turned, vec3(0.0f), 2.0f, 1.0f, 3.0f, rgb(1, 1, 1), 45.0f);
  EXPECT_NEAR(kit_bounds(turned).max.x, 2.0f * 1.4142f, 1e-3f);
  // A pyramid gets no top disc: sides (2 * 5 vertices) and the bottom disc (6) only.
  MeshKit apex;
  MoisesProps::_frustum(apex, vec3(0.0f), 1.0f, 0.0f, 1.0f, rgb(1, 1, 1));
  // A top half side of zero must leave the top disc out, since its triangles would have no area.
  EXPECT_EQ(apex.vertex_count(), 10u + 6u);
}

TEST(MoisesProps, PyramidBaseAndApex) {
  // At size 10 the base spans 5 to each side and reaches 2 below the origin, which leaves no gap
  // under it on uneven ground. The apex stands 4.4 above the origin.
  const AABB b = MoisesProps::pyramid(10.0f)->aabb();
  expect_vec(b.min, vec3(-5.0f, -2.0f, -5.0f), 1e-3f);
  expect_vec(b.max, vec3(5.0f, 4.4f, 5.0f), 1e-3f);
  // The gold cap covers the top 0.06 of the size.
  const AABB cap = colour_bounds(*MoisesProps::pyramid(10.0f), MoisesProps::GOLD);
  // 0.06 of size 10 is 0.6, and 4.4 - 0.6 = 3.8.
  EXPECT_NEAR(cap.min.y, 3.8f, 1e-3f);
  EXPECT_NEAR(cap.max.y, 4.4f, 1e-3f);
}

// Fixes the order as well as the numbers: back wall, two side walls, six columns at z 3, six at z
// -2, then the two pylons. That makes 3 + 12 + 2 = 17, and inserting a box in the middle would
// shift the indices after it.
TEST(MoisesProps, PalaceBoxesInOrder) {
  const PropBuild p = MoisesProps::palace();
  ASSERT_EQ(p.boxes.size(), 17u);
  // The back wall stands at z -9. The side walls that follow are 12 long about z -3, so they run
  // from there to z 3, the line of the front columns.
  expect_box(p.boxes[0], {0, 3.4f, -9}, {20, 6.8f, 1});
  expect_box(p.boxes[1], {-9.5f, 3.4f, -3}, {1, 6.8f, 12});
  expect_box(p.boxes[2], {9.5f, 3.4f, -3}, {1, 6.8f, 12});
  for (int i = 0; i < 6; ++i) {
    // Column centres run from x -7.5 to 7.5 in steps of 3. One loop checks both rows, with the
    // second row six indices on.
    expect_box(p.boxes[std::size_t(3 + i)], {-7.5f + 3.0f * float(i), 3.0f, 3.0f}, {0.9f, 6.0f, 0.9f});
    expect_box(p.boxes[std::size_t(9 + i)], {-7.5f + 3.0f * float(i), 3.0f, -2.0f}, {0.9f, 6.0f, 0.9f});
  }
  expect_box(p.boxes[15], {-5.2f, 4.0f, 10}, {4.6f, 8, 4.6f});
  expect_box(p.boxes[16], {5.2f, 4.0f, 10}, {4.6f, 8, 4.6f});
  // The throne dais and the lintel have no box.
  for (const auto& b : p.boxes) {
    EXPECT_FALSE(b.centre.z < -6.0f && b.centre.z > -7.0f);
    EXPECT_LT(b.centre.y, 7.0f);
  }
}

// The painted band on each pylon shows: part of it lies in front of the pylon's sloping face.
TEST(MoisesProps, PylonBandSitsOnTheFace) {
  const AABB band = colour_bounds(*MoisesProps::palace().mesh, MoisesProps::PAINT_BLUE);
  // The pylon's face at the band's foot (y 5.7) stands at z = 10 + 2.6 - 0.7 * 6.0 / 9.0.
  const float face = 10.0f + 2.6f - 0.7f * 6.0f / 9.0f;
  EXPECT_GT(band.max.z, face);
}

TEST(MoisesProps, ObeliskHeightScales) {
  MeshKit k;
  // Appends to the kit it is given and treats the point as the foot of the obelisk. Only lengths
  // scale, not the position: the top is 0.5 + 8.3 * 1.2 = 10.46.
  MoisesProps::obelisk_into(k, vec3(1.0f, 0.5f, 2.0f), 1.2f);
  const AABB b = kit_bounds(k);
  EXPECT_NEAR(b.min.y, 0.5f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.5f + 8.3f * 1.2f, 1e-3f);
}

TEST(MoisesProps, HebrewHouseHasOneBoxAndItsDoor) {
  // The house's size is random, so the limits are tried over 40 seeds; one seed would show only a
  // single draw from the range.
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Rng rng(seed);
    const PropBuild h = MoisesProps::hebrew_house(rng);
    ASSERT_EQ(h.boxes.size(), 1u);
    // Checked before value() is called, so a missing key is reported as such and not as a wrong
    // number.
    ASSERT_EQ(h.values.count("door_z"), 1u);
    const float door_z = h.value("door_z");
    EXPECT_GE(door_z, 1.8f);
    EXPECT_LE(door_z, 2.2f);
    const ColliderBox& b = h.boxes[0];
    // The box's front face lies exactly at door_z, so whoever stands at the door plane is at the
    // edge of the collider.
    EXPECT_NEAR(b.size.z / 2.0f, door_z, 1e-5f);
    // The walls reach the height h; the box 0.2 above them.
    const float h_walls = b.size.y - 0.4f;
    EXPECT_NEAR(b.centre.y + b.size.y / 2.0f, h_walls + 0.2f, 1e-4f);
    EXPECT_GE(h_walls, 2.4f - 1e-4f);
    EXPECT_LE(h_walls, 2.8f + 1e-4f);
  }
}

TEST(MoisesProps, DoorMarkLiesOnTheJambsAndLintel) {
  Rng rng(3);
  const PropBuild h = MoisesProps::hebrew_house(rng);
  const float door_z = h.value("door_z");
  // The house's jambs: wood at x +-0.6, their front at door_z + 0.12.
  const AABB jambs = colour_bounds(*h.mesh, Props::WOOD);
  // The mark's z is an offset from the wall's front, not a place in the house. Adding door_z, as
  // the checks below do, puts it on a house of any depth.
  const AABB mark = MoisesProps::door_mark()->aabb();
  EXPECT_NEAR(mark.min.x, -0.65f, 1e-4f);
  EXPECT_NEAR(mark.max.x, 0.65f, 1e-4f);
  EXPECT_GE(door_z + mark.min.z, jambs.max.z - 1e-4f);  // in front of the wood, not inside it
  EXPECT_LT(door_z + mark.min.z, jambs.max.z + 0.02f);   // but against it
  EXPECT_NEAR(mark.max.y, 2.04f, 1e-4f);                 // the lintel stroke at 2.0
}

// --------------------------------------------------------------------- Moses: Sinai, tabernacle

TEST(MoisesProps, TabernacleBoxesInOrder) {
  const PropBuild t = MoisesProps::tabernacle();
  ASSERT_EQ(t.boxes.size(), 7u);
  expect_box(t.boxes[0], {0, 1.1f, -5}, {18, 2.2f, 0.3f});
  expect_box(t.boxes[1], {0, 1.1f, 5}, {18, 2.2f, 0.3f});
  expect_box(t.boxes[2], {-9, 1.1f, 0}, {0.3f, 2.2f, 10});
  expect_box(t.boxes[3], {9, 1.1f, -3.8f}, {0.3f, 2.2f, 2.4f});
  expect_box(t.boxes[4], {9, 1.1f, 3.8f}, {0.3f, 2.2f, 2.4f});
  expect_box(t.boxes[5], {-3.6f, 1.6f, 0}, {6, 3.2f, 3.2f});
  expect_box(t.boxes[6], {4.6f, 0.6f, 0}, {1.6f, 1.2f, 1.6f});
  // The opening between the front hangings spans z from -2.6 to 2.6.
  EXPECT_NEAR(t.boxes[3].centre.z + t.boxes[3].size.z / 2.0f, -2.6f, 1e-4f);
  EXPECT_NEAR(t.boxes[4].centre.z - t.boxes[4].size.z / 2.0f, 2.6f, 1e-4f);
}

TEST(MoisesProps, TabernacleFrontKeepsSevenPosts) {
  MeshPtr m = MoisesProps::tabernacle().mesh;
  const Color post = lightened(MoisesProps::ACACIA, 0.1f);
  std::set<int> front;
  const Surface& s = m->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    // Picks the row of posts at the entrance side, x 9, by colour and position together.
    if (same_colour(s.colors[i], post) && std::abs(s.positions[i].x - 9.0f) < 0.1f) {
      // Rounding z to a whole number folds the vertices of one post into a single entry, and the
      // set drops the repeats. This relies on the posts standing at whole z values and being thin.
      front.insert(int(std::lround(s.positions[i].z)));
    }
  }
  // Along the front the posts at -2, -1, 1 and 2 are absent and the middle one at 0 stays. A set
  // comparison catches both a missing post and an extra one.
  EXPECT_EQ(front, (std::set<int>{-5, -4, -3, 0, 3, 4, 5}));
}

TEST(MoisesProps, TabletsSize) {
  const AABB b = MoisesProps::tablets()->aabb();
  EXPECT_NEAR(b.max.x - b.min.x, 1.1f, 1e-3f);
  EXPECT_NEAR(b.max.y, 1.05f, 0.015f);  // the arched tops, faceted
  // The engraved lines are on the +z face.
  const AABB lines = colour_bounds(*MoisesProps::tablets(), darkened(MoisesProps::TABLET, 0.35f));
  // Takes the smallest z, so each engraved vertex must lie in front. One line on the back face
  // would pull the minimum below zero.
  EXPECT_GT(lines.min.z, 0.039f);
}

TEST(MoisesProps, TentKitRoofMeetsAtTheRidge) {
  const Color cloth = rgb(0.8f, 0.8f, 0.7f);
  // The first three sizes are width, depth and ridge height. The tent is centred on the origin, so
  // the cloth reaches x 1.8 to each side and the open front lies near z 1.4.
  MeshKit k = MoisesProps::_tent_kit(3.6f, 2.8f, 2.4f, cloth, rgb(0.4f, 0.3f, 0.22f));
  AABB roof;
  // The plain cloth colour marks the two roof panels; the back wall has a darker shade and is
  // measured separately below.
  for (std::size_t i = 0; i < k.verts.size(); ++i)
    if (same_colour(k.cols[i], cloth)) roof.expand(k.verts[i]);
  EXPECT_NEAR(roof.max.y, 2.4f, 0.03f);
  EXPECT_NEAR(roof.min.y, 1.0f, 0.03f);
  EXPECT_NEAR(roof.max.x, 1.8f, 0.03f);
  EXPECT_NEAR(roof.min.x, -1.8f, 0.03f);
  // The two panels are mirrored: each one's highest vertices lie at the ridge x = 0.
  for (std::size_t i = 0; i < k.verts.size(); ++i) {
    // Catches a panel tilted the wrong way, whose upper edge would then stand out at the eaves
    // near x 1.8 and not at the middle.
    if (same_colour(k.cols[i], cloth) && k.verts[i].y > 2.35f) {
      EXPECT_LT(std::abs(k.verts[i].x), 0.05f);
    }
  }
  // The +z side is open: facing +z at the front there are only the thin ends of the roof panels and
  // side walls, no front wall.
  float front_area = 0.0f;
  // Adds up the triangles facing straight to +z near the front plane. The position test is needed
  // because the inner side of the back wall faces +z too, at z -1.375.
  for (std::size_t t = 0; t < k.idx.size(); t += 3) {
    const vec3& a = k.verts[std::size_t(k.idx[t])];
    const vec3& b = k.verts[std::size_t(k.idx[t + 1])];
    const vec3& c = k.verts[std::size_t(k.idx[t + 2])];
    if (k.norms[std::size_t(k.idx[t])].z > 0.99f && a.z > 1.3f) front_area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  // A closed front would measure about 6.1: 3.6 * 1.0 below the eaves and 0.5 * 3.6 * 1.4 in the
  // gable. The panel ends alone stay well under 0.5.
  EXPECT_LT(front_area, 0.5f);
  // The back wall closes the back from the ground to 0.15 above the ridge.
  AABB back;
  for (std::size_t i = 0; i < k.verts.size(); ++i)
    if (same_colour(k.cols[i], darkened(cloth, 0.12f))) back.expand(k.verts[i]);
  EXPECT_NEAR(back.min.y, 0.0f, 1e-5f);
  EXPECT_NEAR(back.max.y, 2.55f, 1e-5f);
  // The inner face of the back wall, 0.025 inside the tent's half depth of 1.4.
  EXPECT_NEAR(back.max.z, -1.375f, 1e-5f);
}

// Each caller owns its material and can change it without altering other gold objects. With
// use_vertex_color off, the albedo decides the colour and the mesh's own colours do not show.
TEST(MoisesProps, GoldMaterialIsNewEachCall) {
  auto a = MoisesProps::gold_material();
  auto b = MoisesProps::gold_material();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->albedo, b->albedo);
  EXPECT_FLOAT_EQ(a->metallic, 0.8f);
  EXPECT_FLOAT_EQ(a->roughness, 0.3f);
  EXPECT_FALSE(a->use_vertex_color);
}

TEST(MoisesProps, ArkCherubimHeads) {
  // The cherubim's heads reach 1.42; only the raised wing tips stand higher.
  const AABB gold_heads = colour_bounds(*MoisesProps::ark(), MoisesProps::GOLD);
  EXPECT_NEAR(gold_heads.max.y, 1.42f, 1e-3f);
}

// --------------------------------------------------------------------- David

TEST(DaviProps, ThroneAndCaveBoxes) {
  const PropBuild t = DaviProps::throne();
  ASSERT_EQ(t.boxes.size(), 2u);
  expect_box(t.boxes[0], {0, 0.15f, 0}, {3.2f, 0.3f, 2.6f});
  expect_box(t.boxes[1], {0, 0.8f, -0.5f}, {1, 1.6f, 1});
  const PropBuild c = DaviProps::cave();
  ASSERT_EQ(c.boxes.size(), 4u);
  expect_box(c.boxes[0], {-4.6f, 1.7f, 0}, {1.2f, 3.4f, 10.2f});
  expect_box(c.boxes[1], {4.6f, 1.7f, 0}, {1.2f, 3.4f, 10.2f});
  expect_box(c.boxes[2], {0, 1.7f, -5.1f}, {10.4f, 3.4f, 1.2f});
  expect_box(c.boxes[3], {0, 3.9f, 0}, {10.4f, 1.0f, 10.2f});
}

// A wall length with the number of merlons and mortar strips expected on it. The short lengths
// mark where each kind stops fitting: 1.9 still carries a merlon but no strip, and 1.0 carries
// neither.
struct WallCase {
  float length;
  int merlons;
  int mortar;
};

class DaviWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(DaviWall, MerlonsAndMortar) {
  const WallCase& w = GetParam();
  const PropBuild p = DaviProps::wall_segment(w.length, 3.0f);
  ASSERT_EQ(p.boxes.size(), 1u);
  // The collider is as high as the wall argument alone; the merlons on top are not part of it.
  expect_box(p.boxes[0], {0, 1.5f, 0}, {w.length, 3.0f, 1.2f});
  // Each merlon and each strip is one box of 24 vertices in a shade of its own, so the count gives
  // the number exactly. For length 18 that is 192 and 216.
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.06f)), 24 * w.merlons);
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.15f)), 24 * w.mortar);
  EXPECT_TRUE(test::mesh_is_sound(*p.mesh));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DaviWall,
                         ::testing::Values(WallCase{18.0f, 8, 9}, WallCase{6.5f, 3, 3}, WallCase{1.9f, 1, 0},
                                           WallCase{1.0f, 0, 0}, WallCase{0.0f, 0, 0}));

// A negative length is no wall: no faces turned inside out, no merlons, an empty box.
TEST(DaviProps, NegativeWallLengthIsEmpty) {
  const PropBuild p = DaviProps::wall_segment(-4.0f);
  EXPECT_TRUE(test::mesh_is_sound(*p.mesh));
  // A box is still returned for a wall of no length, so code that reads boxes[0] keeps working.
  ASSERT_EQ(p.boxes.size(), 1u);
  // The length is held at zero. A negative size would turn the box inside out for whatever tests
  // against it.
  EXPECT_EQ(p.boxes[0].size.x, 0.0f);
  EXPECT_EQ(count_colour(*p.mesh, darkened(DaviProps::WALL_STONE, 0.06f)), 0);
}

TEST(DaviProps, TowerDefaults) {
  const PropBuild t = DaviProps::tower();
  const AABB b = t.mesh->aabb();
  expect_vec(b.min, {-1.5f, 0.0f, -1.5f});
  expect_vec(b.max, {1.5f, 6.0f, 1.5f});
  ASSERT_EQ(t.boxes.size(), 1u);
  // The box ends at 5.4 while the mesh goes on to 6.0, so the top 0.6 of the tower has no
  // collision.
  expect_box(t.boxes[0], {0, 2.7f, 0}, {3, 5.4f, 3});
}

TEST(DaviProps, TentAndBannerDifferOnlyInColour) {
  // Wrapping both builders in one std::function type lets a single loop body check the two of
  // them.
  for (auto f : {std::function<MeshPtr(const Color&)>(DaviProps::army_tent),
                 std::function<MeshPtr(const Color&)>(DaviProps::banner)}) {
    MeshPtr a = f(rgb(0.7f, 0.2f, 0.18f));
    MeshPtr b = f(rgb(0.2f, 0.36f, 0.62f));
    EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
    EXPECT_NE(a->surfaces[0].colors, b->surfaces[0].colors);
  }
}

TEST(DaviProps, ArkPolesReachBeyondTheArksOwn) {
  // The ark's own poles are found by their darker gold. The longer poles have to cover them, so
  // height and outer z must agree while the ends go further out.
  const AABB own = colour_bounds(*MoisesProps::ark(), darkened(MoisesProps::GOLD, 0.15f));
  const AABB poles = DaviProps::ark_poles()->aabb();
  EXPECT_NEAR(poles.min.x, -1.9f, 1e-4f);
  EXPECT_NEAR(poles.max.x, 1.9f, 1e-4f);
  // The ark's own poles end at x -1.25, and the carrying poles go 0.65 beyond that to -1.9.
  EXPECT_NEAR(poles.min.x, own.min.x - 0.65f, 1e-3f);
  EXPECT_NEAR(poles.center().y, own.center().y, 1e-4f);
  EXPECT_NEAR(poles.max.z, own.max.z, 1e-4f);
}

// --------------------------------------------------------------------- Nativity

TEST(NatalProps, SignsShareTheirMaterialsAngelsDoNot) {
  EXPECT_EQ(NatalProps::star()->material(), NatalProps::star()->material());
  EXPECT_EQ(NatalProps::beam(26.0f)->material(), NatalProps::beam(10.0f)->material());
  EXPECT_NE(NatalProps::angel()->material(), NatalProps::angel()->material());
  auto star = NatalProps::star_material();
  EXPECT_TRUE(star->unshaded && star->billboard && star->use_vertex_color && star->vertex_color_srgb);
  EXPECT_EQ(star->cull, CullMode::Disabled);
  auto beam = NatalProps::beam(26.0f)->material();
  EXPECT_TRUE(beam->unshaded && beam->use_vertex_color);
  EXPECT_EQ(beam->cull, CullMode::Disabled);
}

TEST(NatalProps, BeamWidensDownward) {
  const AABB b = NatalProps::beam(26.0f)->aabb();
  // The beam hangs from its origin: length 26 fills y from -26 to 0, so it is placed by its upper
  // end.
  EXPECT_NEAR(b.min.y, -26.0f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.0f, 1e-4f);
  EXPECT_NEAR(b.max.x, 2.2f, 1e-4f);
  MeshPtr m = NatalProps::beam(26.0f);
  // Transparency is checked by itself here because the colour helpers above ignore alpha.
  for (const Color& c : m->surfaces[0].colors) EXPECT_FLOAT_EQ(c.a, 0.16f);
}

// Valid gifts are 0 to 2. Other numbers give a mesh without surfaces and not a null pointer, so
// the caller can use the result but must not index into it.
TEST(NatalProps, GiftOutsideTheThreeIsEmpty) {
  EXPECT_TRUE(NatalProps::gift(3)->surfaces.empty());
  EXPECT_TRUE(NatalProps::gift(-1)->surfaces.empty());
}

TEST(NatalProps, CradleStandsOnTheGround) { EXPECT_NEAR(NatalProps::cradle()->aabb().min.y, 0.0f, 1e-4f); }

TEST(NatalProps, FountainBoxes) {
  const PropBuild f = NatalProps::fountain();
  ASSERT_EQ(f.boxes.size(), 2u);
  expect_box(f.boxes[0], {0, 0.4f, -0.1f}, {2.6f, 0.8f, 1.8f});
  expect_box(f.boxes[1], {0, 1.1f, -0.8f}, {2.6f, 2.2f, 0.4f});
}

TEST(NatalProps, TempleBoxesAndValues) {
  const PropBuild t = NatalProps::temple();
  // One podium, one ramp, seven columns and a wall on each of two sides, and three bodies on the
  // court: 1 + 1 + 16 + 3 = 21.
  ASSERT_EQ(t.boxes.size(), 21u);
  expect_box(t.boxes[0], {0, -1, 0}, {24.6f, 4, 28.6f});
  // The ramp drops 1.0 over a run of 2.6, so its length is the slope, about 2.79, and its tilt
  // about 21 degrees. Using the run as the length would leave it short at both ends.
  const float len = std::sqrt(2.6f * 2.6f + 1.0f);
  expect_box(t.boxes[1], {0, 0.38f, 15.6f}, {9, 0.24f, len}, rad_to_deg(std::atan2(1.0f, 2.6f)));
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 7; ++i) {
      // Each side takes eight indices, 2 to 9 and then 10 to 17: seven columns from z -12 to 12 in
      // steps of 4, with the side wall last.
      expect_box(t.boxes[std::size_t(2 + side * 8 + i)], {10.7f * sx, 3.5f, -12.0f + 4.0f * float(i)},
                 {0.7f, 5, 0.7f});
    }
    expect_box(t.boxes[std::size_t(2 + side * 8 + 7)], {11.8f * sx, 3.6f, 0}, {0.5f, 5.2f, 28});
  }
  expect_box(t.boxes[18], {0, 7, -8.6f}, {11, 12, 10});
  expect_box(t.boxes[19], {0, 1.9f, 2}, {3.4f, 1.8f, 3.4f});
  expect_box(t.boxes[20], {-5, 1.65f, 2}, {2.4f, 1.3f, 2.4f});
  EXPECT_FLOAT_EQ(t.value("top"), 1.0f);
  // The half sizes describe the court, 12 by 14, and are a little smaller than the podium's box at
  // 12.3 by 14.3. Places worked out from these values stay inside the edge.
  EXPECT_FLOAT_EQ(t.value("half_x"), 12.0f);
  EXPECT_FLOAT_EQ(t.value("half_z"), 14.0f);
  EXPECT_FLOAT_EQ(t.value("altar_z"), 2.0f);
  EXPECT_FLOAT_EQ(t.value("sanctuary_z"), -9.0f);
  // The same half sizes as a point, with y 0: it is an extent and not a spot at floor height.
  expect_vec(t.point("half"), {12, 0, 14});
}

// The ramp's top runs from the court's edge at height 1.0 down to the ground past the lowest step.
TEST(NatalProps, TempleRampClimbsOntoTheCourt) {
  const ColliderBox ramp = NatalProps::temple().boxes[1];
  const Transform3D xf = ramp.local();
  // Carries the corners of the box's top face through its own transform, so the sign of the tilt
  // is tested too. The -z end rises by 1.393 * sin 21 degrees = 0.5 and comes out near y 0.99, z
  // 14.34; with the sign reversed the two ends would trade heights.
  const vec3 back_top = xf.xform(vec3(0.0f, ramp.size.y / 2.0f, -ramp.size.z / 2.0f));
  const vec3 front_top = xf.xform(vec3(0.0f, ramp.size.y / 2.0f, ramp.size.z / 2.0f));
  EXPECT_NEAR(back_top.y, 1.0f, 0.01f);
  EXPECT_NEAR(back_top.z, 14.3f, 0.06f);
  EXPECT_NEAR(front_top.y, 0.0f, 0.01f);
  // The lower end comes out near z 16.94, past the limit of 16.71, so the ramp covers the steps
  // and nobody is stopped by an edge.
  EXPECT_GT(front_top.z, 16.4f + 0.31f);
}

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
  // The result must be a real object even for a bad id, since callers may dereference it without
  // asking.
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->surfaces.empty());
  // m is still held, so the second mesh cannot happen to reuse its address. Not caching bad ids
  // also stops the cache from growing with each misspelled name.
  EXPECT_NE(m, VidaProps::crop("milho", 2));
}

// Stages outside 0..4 show the nearest stage and share its mesh: no negative radii or crown counts,
// and the cache keeps five meshes a crop.
TEST(VidaProps, StagesOutsideTheRangeAreClamped) {
  // Pointer equality shows that the stage is clamped before the cache lookup. Clamping only while
  // building would give the same shape but store it again under each odd stage number.
  EXPECT_EQ(VidaProps::crop("videira", -3), VidaProps::crop("videira", 0));
  EXPECT_EQ(VidaProps::crop("videira", 9), VidaProps::crop("videira", 4));
  EXPECT_EQ(VidaProps::crop("trigo", -1), VidaProps::crop("trigo", 0));
  EXPECT_TRUE(test::mesh_is_sound(*VidaProps::crop("figueira", -7)));
}

struct CropCase {
  const char* id;
  // The ripe colour. It must not match any colour the crop uses at stages 0 to 3, or the test
  // below would take the young plant for a ripe one.
  Color color;
  Color leaf;
};

void PrintTo(const CropCase& c, std::ostream* os) { *os << c.id; }

class VidaCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(VidaCrop, EveryStageSwaysWhole) {
  // Runs through both ends of the valid range, 0 and 4, since the smallest plants are the
  // likeliest to end up with faces of no area.
  for (int stage = 0; stage <= 4; ++stage) {
    MeshPtr m = VidaProps::crop(GetParam().id, stage);
    EXPECT_TRUE(test::mesh_is_sound(*m)) << stage;
    // An ASSERT here leaves the test at the first wrong vertex and so avoids one message for each
    // vertex of the mesh.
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
  // The unripe ear is the leaf colour lightened, so it differs from the leaf and can be counted
  // apart. At stage 4 the ripe colour takes its place.
  const Color unripe_ear = lightened(rgb(0.52f, 0.7f, 0.3f), 0.1f);
  // An ear is a capped four-sided cylinder: 22 vertices; 16 plants.
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 0), unripe_ear), 0);
  EXPECT_EQ(count_colour(*VidaProps::crop("trigo", 1), unripe_ear), 0);
  // One ear a plant: 16 * 22 = 352 vertices.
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
    // Crowns come in two leaf shades, so both are added before dividing. Spheres here have four
    // vertices for each facet: 6 * 4 * 4 = 96, and 5 * 4 * 4 = 80 for a grape.
    return (count_colour(*m, leaf) + count_colour(*m, leaf_b)) / 96;
  };
  EXPECT_EQ(crowns(0), 2);
  EXPECT_EQ(crowns(4), 6);
  // Three grapes on each of the six crowns, 18 in all.
  EXPECT_EQ(count_colour(*VidaProps::crop("videira", 4), rgb(0.45f, 0.2f, 0.45f)), 6 * 3 * 80);
  // The trellis is there from stage 0, before there is much to hold. The other tree has no part in
  // that wood colour.
  EXPECT_GT(count_colour(*VidaProps::crop("videira", 0), Props::WOOD), 0);
  EXPECT_EQ(count_colour(*VidaProps::crop("figueira", 0), Props::WOOD), 0);
}

// A ripe tree shows its fruit: it hangs below the crowns rather than inside them.
TEST(VidaProps, RipeTreeFruitHangsBelowTheCrowns) {
  for (const auto& [id, fruit, leaf] : {std::tuple{"videira", rgb(0.45f, 0.2f, 0.45f), rgb(0.38f, 0.6f, 0.26f)},
                                        std::tuple{"figueira", rgb(0.42f, 0.3f, 0.42f), rgb(0.3f, 0.54f, 0.24f)}}) {
    MeshPtr m = VidaProps::crop(id, 4);
    // The lowest point over both crown shades; looking at one shade alone could miss the crown
    // that hangs lowest.
    const float crowns_low = std::min(colour_bounds(*m, leaf).min.y, colour_bounds(*m, lightened(leaf, 0.15f)).min.y);
    // At least one fruit must come out 0.05 below the leaves, enough to be seen from the side.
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
  // A planted plot looks the same as a tilled one; what grows on it is a separate mesh from
  // crop().
  EXPECT_TRUE(test::same_arrays(*VidaProps::plot("arado"), *VidaProps::plot("plantado")));
  const Color ridge = lightened(VidaProps::SOIL_TILLED, 0.08f);
  // Four ridges, each one box. The untilled plot checked next must have none, not even in the
  // lighter shade of its own soil.
  EXPECT_EQ(count_colour(*VidaProps::plot("arado"), ridge), 4 * 24);
  EXPECT_EQ(count_colour(*VidaProps::plot("vazio"), lightened(VidaProps::SOIL, 0.08f)), 0);
  EXPECT_GT(count_colour(*VidaProps::plot("molhado"), VidaProps::SOIL_WET), 0);
  EXPECT_EQ(count_colour(*VidaProps::plot("vazio"), rgb(0.52f, 0.62f, 0.32f)), 6 * 60);
}

TEST(VidaProps, MudHouseDoorwayIsOpen) {
  const VidaProps::MudHouse h = VidaProps::mud_house();
  ASSERT_EQ(h.boxes.size(), 5u);
  for (const auto& b : h.boxes) {
    // All five walls end at one height, 2.4, so nothing closes the space above the doorway either.
    EXPECT_NEAR(b.centre.y + b.size.y / 2.0f, 2.4f, 1e-5f);
    // No box covers the doorway (x -0.6..0.6 in the front wall).
    const bool covers = std::abs(b.centre.x) - b.size.x / 2.0f < 0.6f - 1e-4f &&
                        std::abs(b.centre.z - 1.65f) < b.size.z / 2.0f;
    EXPECT_FALSE(covers) << b.centre.x << " " << b.centre.z;
  }
}

TEST(VidaProps, RippleRingDashesPointOutward) {
  MeshPtr m = VidaProps::ripple_ring();
  // Two rings of 16 dashes, each dash one box: 768 vertices.
  EXPECT_EQ(m->vertex_count(), 2u * 16u * 24u);
  const AABB b = m->aabb();
  EXPECT_NEAR(b.max.x, 1.21f, 1e-3f);  // the outer dash at angle 0 lies along x
}

}  // namespace
}  // namespace lum
