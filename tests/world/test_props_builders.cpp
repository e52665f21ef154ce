// The shared prop library's builders: soundness, determinism and the values callers rely on.
#include <gtest/gtest.h>

#include <functional>

#include "world/kit_checks.h"
#include "world/props.h"

namespace lum {
namespace {

// Checks the prop builders in two ways. A table pairs builder calls with the material they should
// carry, and one parameterised test runs each entry twice from equal seeds, comparing the arrays
// and checking that two separate meshes come back. The tests after it pin down what the table
// can't: collider boxes and their order, vertex counts, the number of random draws, sway weights
// held in vertex alpha, and colours. Random builders take an Rng by reference, so a result depends
// on the seed and on every draw made before the call.
enum class Mat { Rigid, Foliage, None };

struct BuilderCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>(Rng&)> build;
  Mat mat;
  bool wound = true;  // wound by the kit's normal rule
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as BuilderCase; without it a failing case would be printed as raw bytes.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

// For builders that append to a caller's MeshKit rather than return a mesh: gives them an empty
// kit, then builds with the rigid material, so their table entries must expect Mat::Rigid.
std::shared_ptr<Mesh> kit_mesh(const std::function<void(MeshKit&)>& f) {
  MeshKit k;
  f(k);
  return k.build(Props::rigid_material());
}

const BuilderCase kCases[] = {
    {"house", [](Rng& r) { return Props::house(r, 5, 4, 3).mesh; }, Mat::Rigid},
    {"synagogue", [](Rng&) { return Props::synagogue().mesh; }, Mat::Rigid},
    {"workshop", [](Rng& r) { return Props::workshop(r).mesh; }, Mat::Rigid},
    {"well", [](Rng&) { return Props::well().mesh; }, Mat::Rigid},
    {"dock", [](Rng&) { return Props::dock(18).mesh; }, Mat::Rigid},
    {"boat", [](Rng&) { return Props::boat(rgb(0.2f, 0.42f, 0.62f)); }, Mat::Rigid},
    {"jar", [](Rng&) { return Props::jar_mesh(); }, Mat::Rigid},
    {"amphora", [](Rng&) { return kit_mesh([](MeshKit& k) { Props::amphora(k, Transform3D()); }); }, Mat::Rigid},
    {"basket",
     [](Rng&) { return kit_mesh([](MeshKit& k) { Props::basket(k, Props::T(vec3(1, 0, 0), 30), true, true); }); },
     Mat::Rigid},
    {"table_piece", [](Rng&) { return kit_mesh([](MeshKit& k) { Props::table_piece(k, Transform3D()); }); },
     Mat::Rigid},
    {"long_table", [](Rng& r) { return Props::long_table(r); }, Mat::Rigid},
    {"canopy", [](Rng&) { return Props::canopy(4, 3, 2.5f, Props::FABRICS[0], Props::FABRICS[4]); }, Mat::Rigid},
    {"market_stall", [](Rng& r) { return Props::market_stall(r); }, Mat::Rigid},
    {"big_rock", [](Rng& r) { return Props::big_rock(r, vec3(1, 0.8f, 1.2f)); }, Mat::Rigid},
    {"olive_tree", [](Rng& r) { return Props::olive_tree(r); }, Mat::Foliage},
    {"palm_tree", [](Rng& r) { return Props::palm_tree(r); }, Mat::Foliage},
    {"cypress", [](Rng& r) { return Props::cypress(r); }, Mat::Foliage},
    {"bush", [](Rng& r) { return Props::bush(r); }, Mat::Foliage},
    {"dead_tree", [](Rng& r) { return Props::dead_tree(r); }, Mat::Rigid},
    {"reeds", [](Rng& r) { return Props::reeds(r); }, Mat::Foliage},
    {"grass", [](Rng&) { return Props::grass_clump_mesh(); }, Mat::None, false},
    {"flower", [](Rng&) { return Props::flower_mesh(rgb(0.86f, 0.14f, 0.14f)); }, Mat::Foliage},
    {"sheep", [](Rng&) { return Props::sheep_mesh(); }, Mat::Rigid},
    {"dove_body", [](Rng&) { return Props::dove_body(); }, Mat::Rigid},
    {"dove_wing", [](Rng&) { return Props::dove_wing(-1); }, Mat::Rigid},
};

class PropsBuilders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(PropsBuilders, SoundDeterministicWithItsMaterial) {
  const auto& c = GetParam();
  // Two generators with one seed, not one shared: the first build may advance its generator, and a
  // second build from it would then start at another point of the sequence.
  Rng a(123), b(123);
  auto m1 = c.build(a);
  auto m2 = c.build(b);
  ASSERT_TRUE(m1 && m2);
  if (c.wound) {
    EXPECT_TRUE(test::mesh_is_sound(*m1));
  } else {
    EXPECT_EQ(m1->surfaces.size(), 1u);
  }
  EXPECT_TRUE(test::same_arrays(*m1, *m2));
  EXPECT_NE(m1, m2);  // a new mesh on every call
  // Materials are compared by pointer, so a builder has to hand out the shared instance; an equal
  // copy would fail.
  switch (c.mat) {
    case Mat::Rigid: EXPECT_EQ(m1->material(), Props::rigid_material()); break;
    case Mat::Foliage: EXPECT_EQ(m1->material(), Props::foliage_material()); break;
    case Mat::None: EXPECT_EQ(m1->material(), nullptr); break;
  }
}

INSTANTIATE_TEST_SUITE_P(All, PropsBuilders, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- buildings

TEST(PropsHouse, StepsForHeight) {
  // The count is the least number of 0.34 m steps that reaches the height: 3.0 / 0.34 is 8.8 and
  // gives 9, while 3.41 just passes ten steps (3.4) and gives 11.
  EXPECT_EQ(Props::house_steps(3.0f), 9);
  EXPECT_EQ(Props::house_steps(3.4f), 10);  // not 11 from the division's last bit
  EXPECT_EQ(Props::house_steps(2.72f), 8);
  EXPECT_EQ(Props::house_steps(3.41f), 11);
  for (float h = 2.5f; h < 5.0f; h += 0.01f) {
    float top = 0.34f * float(Props::house_steps(h));
    EXPECT_GE(top, h - 1e-4f);
    EXPECT_LT(top, h + 0.34f);
  }
}

// Finds a seed whose house has (or lacks) the ramp and the upper room.
PropBuild house_with(bool upper, bool ramp, float w, float d, float h, std::uint64_t* seed_out = nullptr) {
  // Tries seeds in order and returns the first house that fits, so the same arguments give the
  // same house. `seed_out` is written on success only.
  for (std::uint64_t seed = 1; seed < 2000; ++seed) {
    Rng r(seed);
    PropBuild b = Props::house(r, w, d, h);
    // The ramp is recognised as a tilted last box. The body counts for one box, so an upper room
    // shows as a total of 3 with a ramp or 2 without.
    bool has_ramp = !b.boxes.empty() && b.boxes.back().tilt_deg != 0.0f;
    bool has_upper = b.boxes.size() == (has_ramp ? 3u : 2u);
    if (has_ramp == ramp && has_upper == upper) {
      if (seed_out) *seed_out = seed;
      return b;
    }
  }
  ADD_FAILURE() << "no such house";
  return {};
}

TEST(PropsHouse, BoxesInOrderBodyUpperRamp) {
  const float w = 5, d = 4, h = 3;
  PropBuild all = house_with(true, true, w, d, h);
  ASSERT_EQ(all.boxes.size(), 3u);
  // The body box is 0.4 m taller than the wall height but centred on h / 2, so for h = 3 it
  // reaches from -0.2 to 3.2.
  EXPECT_EQ(all.boxes[0], (ColliderBox{vec3(0, h / 2, 0), vec3(w, h + 0.4f, d)}));
  EXPECT_FLOAT_EQ(all.boxes[1].centre.x, -0.25f * w);
  EXPECT_FLOAT_EQ(all.boxes[1].tilt_deg, 0.0f);
  const ColliderBox& ramp = all.boxes[2];
  // Nine steps of 0.42 m run 3.78 m while climbing 3 m: the slope is atan(3 / 3.78) = 38.4 degrees
  // and the ramp is about 4.83 m long.
  EXPECT_NEAR(ramp.tilt_deg, 38.4f, 0.05f);
  EXPECT_NEAR(ramp.size.z, std::sqrt(3.78f * 3.78f + 9.0f), 1e-4f);
  // Lowest at its +z end, the foot of the stairs near the front.
  vec3 foot = ramp.local().xform(vec3(0, 0, ramp.size.z / 2));
  vec3 head = ramp.local().xform(vec3(0, 0, -ramp.size.z / 2));
  EXPECT_LT(foot.y, head.y);
  EXPECT_GT(foot.z, head.z);
  EXPECT_EQ(house_with(false, false, w, d, h).boxes.size(), 1u);
  PropBuild no_upper = house_with(false, true, w, d, h);
  ASSERT_EQ(no_upper.boxes.size(), 2u);
  EXPECT_GT(no_upper.boxes[1].tilt_deg, 0.0f);
}

TEST(PropsHouse, NarrowHouseNeverHasUpperRoomButDrawsTheSame) {
  // The draws depend on outcomes only: a 4.0 m and a 5.0 m house from one seed consume alike when
  // the upper-room draw fails for the wide one too.
  int upper_rooms = 0;
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    Rng r(seed);
    PropBuild b = Props::house(r, 4.0f, 4, 3);
    bool ramp = b.boxes.back().tilt_deg != 0.0f;
    upper_rooms += int(b.boxes.size()) - 1 - int(ramp);
    // Both generators go through one build and are then asked for their next number: equal answers
    // show that they stand at the same point of the sequence. Seeds whose wide house did get an
    // upper room are left out, since that build may draw more.
    Rng a(seed), c(seed);
    Props::house(a, 4.0f, 4, 3);
    Props::house(c, 4.2f, 4, 3);
    Rng check(seed);
    PropBuild wide = Props::house(check, 4.2f, 4, 3);
    bool wide_upper = int(wide.boxes.size()) - 1 - int(wide.boxes.back().tilt_deg != 0.0f) == 1;
    if (!wide_upper) {
      EXPECT_EQ(a.next_u32(), c.next_u32()) << seed;
    }
  }
  EXPECT_EQ(upper_rooms, 0);
}

TEST(PropsHouse, RampOnTallHouseUsesTenSteps) {
  PropBuild b = house_with(false, true, 5, 4, 3.4f);
  const ColliderBox& ramp = b.boxes.back();
  const float L = 0.42f * 10;
  EXPECT_NEAR(ramp.size.z, std::sqrt(L * L + 3.4f * 3.4f), 1e-4f);
}

TEST(PropsSynagogue, PlatformColliderMeetsVisibleFloor) {
  PropBuild s = Props::synagogue();
  ASSERT_EQ(s.boxes.size(), 2u);
  // The hall spans 0.45 to 6.65 in height, so it starts 0.15 m below the platform's 0.6 m top and
  // leaves no vertical gap between the two.
  EXPECT_EQ(s.boxes[0], (ColliderBox{vec3(0, 3.55f, -1.0f), vec3(15, 6.2f, 9)}));
  const ColliderBox& plat = s.boxes[1];
  EXPECT_NEAR(plat.centre.y + plat.size.y / 2, 0.6f, 1e-5f);  // the top tier's surface
  EXPECT_EQ(plat.size, vec3(17, 1.3f, 14));
  EXPECT_TRUE(test::same_arrays(*s.mesh, *Props::synagogue().mesh));
}

TEST(PropsWorkshop, FourPostBoxesTheRoofAndTwelveDraws) {
  Rng r(8);
  PropBuild w = Props::workshop(r);
  ASSERT_EQ(w.boxes.size(), 5u);
  EXPECT_EQ(w.boxes[0].centre, vec3(-2.2f, 1.3f, -1.6f));
  EXPECT_EQ(w.boxes[3].centre, vec3(2.2f, 1.3f, 1.6f));
  // The roof falls toward the short front posts, as its planks do.
  EXPECT_EQ(w.boxes[4].centre, vec3(0, 2.6f, 0));
  EXPECT_FLOAT_EQ(w.boxes[4].tilt_deg, 8.0f);
  // A fixed draw count matters to callers that go on using the generator: one draw more or less
  // would shift every later value.
  EXPECT_EQ(test::draws_since(8, r), 12);
}

TEST(PropsWell, OneBoxUpToNinety) {
  PropBuild w = Props::well();
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_NEAR(w.boxes[0].centre.y + w.boxes[0].size.y / 2, 0.9f, 1e-6f);
}

// Straight down onto the well: away from the winch's axle, rope and bucket (the strip |z| < 0.25),
// the first thing met over the water's disc is the water, just under the rim's top; and beyond
// the hole the rim's stone.
TEST(PropsWell, TheRimIsARingThatLeavesTheWaterOpenFromAbove) {
  const auto mesh = Props::well().mesh;
  ASSERT_TRUE(mesh);
  const Color water = rgb(0.12f, 0.25f, 0.32f);
  struct Hit {
    // Stays far below the ground when no triangle covers the point, so a hole in the mesh fails
    // the height check.
    float y = -1e9f;
    Color c;
  };
  auto first_from_above = [&](float x, float z) {
    Hit best;
    for (const Surface& s : mesh->surfaces)
      for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const vec3 a = s.positions[s.indices[i]], b = s.positions[s.indices[i + 1]], c = s.positions[s.indices[i + 2]];
        // Barycentric test in the ground plane, then the height there.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // `d` is twice the triangle's signed area as seen from above; upright faces give about
        // zero and are skipped before the division.
        if (std::abs(d) < 1e-9f) continue;
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        if (u < 0.0f || v < 0.0f || u + v > 1.0f) continue;
        const float y = u * a.y + v * b.y + (1.0f - u - v) * c.y;
        // Keeps the highest hit and takes the colour of the triangle's first vertex, which stands
        // for the whole face only while faces are coloured evenly.
        if (y > best.y) best = {y, s.colors[s.indices[i]]};
      }
    return best;
  };
  int open = 0;
  for (float x = -0.7f; x <= 0.701f; x += 0.05f)
    for (float z = -0.7f; z <= 0.701f; z += 0.05f) {
      if (std::abs(z) < 0.25f || x * x + z * z > 0.7f * 0.7f) continue;
      const Hit h = first_from_above(x, z);
      ++open;
      EXPECT_NEAR(h.y, 0.88f, 1e-4f) << "at (" << x << ", " << z << ")";
      EXPECT_NEAR(h.c.r, water.r, 1e-4f) << "at (" << x << ", " << z << ")";
      EXPECT_NEAR(h.c.b, water.b, 1e-4f) << "at (" << x << ", " << z << ")";
    }
  // Makes sure the skips above left enough samples; with none, the loop would pass without
  // checking anything.
  EXPECT_GT(open, 200);
  // The rim's top, between the hole and its outer edge, stays at 0.9 m in stone.
  for (float a = 0.0f; a < 6.28f; a += 0.5f) {
    // Radius 0.86 lies on the stone ring, outside the 0.7 m disc sampled before. Angles near the
    // axle's strip are passed over again, such as a = 3.0, where |z| is about 0.12.
    const Hit h = first_from_above(0.86f * std::cos(a), 0.86f * std::sin(a));
    if (std::abs(0.86f * std::sin(a)) < 0.25f) continue;
    EXPECT_NEAR(h.y, 0.9f, 1e-4f) << a;
    EXPECT_GT(std::abs(h.c.r - water.r), 0.1f) << a;
  }
}

struct DockCase {
  float length;
  int planks;
  int pile_pairs;
};

TEST(PropsDock, PlankAndPileCounts) {
  // A plank is a box (24 vertices), a pile a capped 6-sided cylinder (14 + 8 + 8).
  for (DockCase c : {DockCase{1.0f, 1, 1}, DockCase{2.5f, 4, 2}, DockCase{18.0f, 32, 8}, DockCase{1.1f, 2, 1},
                     DockCase{5.0f, 9, 3}}) {
    PropBuild b = Props::dock(c.length);
    // An 18 m dock comes to 24 * 32 + 2 * 30 * 8 = 1248 vertices, the 2 being the piles in a pair.
    EXPECT_EQ(b.mesh->vertex_count(), std::size_t(24 * c.planks + 2 * 30 * c.pile_pairs)) << c.length;
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_NEAR(b.boxes[0].centre.z + b.boxes[0].size.z / 2, 0.25f, 1e-5f);
    EXPECT_NEAR(b.boxes[0].centre.z - b.boxes[0].size.z / 2, 0.25f - c.length, 1e-5f);
  }
}

// ---------------------------------------------------------------- boat and furniture

TEST(PropsBoat, HullClosesAtEndsAndStripeChangesColourOnly) {
  auto a = Props::boat(rgb(0.2f, 0.42f, 0.62f));
  auto b = Props::boat(rgb(0.85f, 0.72f, 0.3f));
  const Surface &sa = a->surfaces[0], &sb = b->surfaces[0];
  EXPECT_EQ(sa.positions, sb.positions);
  EXPECT_EQ(sa.indices, sb.indices);
  EXPECT_NE(sa.colors, sb.colors);
  // Station 0 (stern) of the outer skin: gunwale to gunwale 2 * 0.02 wide.
  EXPECT_NEAR(sa.positions[8].x - sa.positions[0].x, 0.04f, 1e-5f);
  // Each station holds 9 vertices across the hull, so station s begins at s * 9: index 14 * 9 is
  // the other end and 7 * 9 the middle one.
  EXPECT_NEAR(sa.positions[14 * 9 + 8].x - sa.positions[14 * 9].x, 0.04f, 1e-5f);
  // The gunwale rises toward the ends.
  EXPECT_NEAR(sa.positions[7 * 9].y, 1.0f, 1e-5f);
  EXPECT_GT(sa.positions[0].y, 1.1f);
  EXPECT_NEAR(Props::_boat_half(0), 1.27f, 1e-6f);
}

TEST(PropsLongTable, PlacesFromLength) {
  // Each place's plate is a capped 8-sided cylinder: count plate-coloured vertices.
  auto plates = [](float length) {
    Rng r(3);
    auto m = Props::long_table(r, length);
    Color plate = lightened(Props::TERRACOTTA, 0.2f);
    int n = 0;
    for (auto& c : m->surfaces[0].colors) n += c == plate;
    // A plate has 18 side vertices and 10 for each cap, 38 in all; five plates give 190.
    return n / (18 + 10 + 10);
  };
  // The expected counts fit one place per whole 0.7 m of table: 3.6 / 0.7 is 5.1 and gives 5, 5.0
  // / 0.7 is 7.1 and gives 7.
  EXPECT_EQ(plates(0.6f), 0);
  EXPECT_EQ(plates(0.7f), 1);
  EXPECT_EQ(plates(1.4f), 2);
  EXPECT_EQ(plates(3.6f), 5);
  EXPECT_EQ(plates(5.0f), 7);
  EXPECT_EQ(plates(7.0f), 10);
}

TEST(PropsMarketStall, DrawsExactlyFour) {
  Rng r(21);
  Props::market_stall(r);
  EXPECT_EQ(test::draws_since(21, r), 4);
}

TEST(PropsBasket, FlagsAddLoavesAndFish) {
  auto verts = [](bool full, bool fish) {
    MeshKit k;
    Props::basket(k, Transform3D(), full, fish);
    return k.verts.size();
  };
  // The bare basket has 88 vertices. Filling it adds 672 and the fish 240, so both together give
  // 1000.
  const std::size_t empty = 8 * 11;
  EXPECT_EQ(verts(false, false), empty);
  EXPECT_EQ(verts(true, false), empty + 6 * 4 * 4 * 7);
  EXPECT_EQ(verts(false, true), empty + 2 * (4 * 4 * 6 + 24));
  EXPECT_EQ(verts(true, true), verts(true, false) + verts(false, true) - empty);
}

// ---------------------------------------------------------------- nature

TEST(PropsRock, HeightAndSecondLump) {
  Rng r(2);
  auto m = Props::big_rock(r, vec3(1, 1, 1));
  EXPECT_NEAR(m->aabb().max.y, 1.35f, 1e-3f);
  EXPECT_NEAR(m->aabb().min.y, -0.65f, 1e-3f);
  EXPECT_GT(m->aabb().size().x, 1.9f);  // faceted: a little under the true 2.05
}

TEST(PropsOlive, TrunkBaseIsStill) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Rng r(seed);
    EXPECT_TRUE(test::still_up_to(*Props::olive_tree(r), 0.7f)) << seed;
  }
}

TEST(PropsPalm, SwayWeightsFromFootToFronds) {
  Rng r(4);
  auto m = Props::palm_tree(r);
  const Surface& s = m->surfaces[0];
  // First segment's vertices come first; the last trunk segment carries 0.3 * 8 / 9.
  EXPECT_EQ(s.colors[0].a, 0.0f);
  bool seen_top = false;
  for (auto& c : s.colors) seen_top |= std::abs(c.a - 0.3f * 8 / 9) < 1e-6f;
  EXPECT_TRUE(seen_top);
}

TEST(PropsTrees, FeetDoNotSway) {
  // Whatever sways, vertices at the ground stay put.
  const std::function<std::shared_ptr<Mesh>(Rng&)> trees[] = {
      [](Rng& r) { return Props::olive_tree(r); }, [](Rng& r) { return Props::palm_tree(r); },
      [](Rng& r) { return Props::cypress(r); }, [](Rng& r) { return Props::reeds(r); }};
  for (const auto& f : trees) {
    Rng r(6);
    EXPECT_TRUE(test::still_up_to(*f(r), 0.0f));
  }
}

TEST(PropsBush, DryDiffersOnlyInColour) {
  Rng a(10), b(10);
  auto g = Props::bush(a, false);
  auto d = Props::bush(b, true);
  // Equal positions from equal seeds also show that the dry flag leaves alone the draws that shape
  // the bush.
  EXPECT_EQ(g->surfaces[0].positions, d->surfaces[0].positions);
  EXPECT_NE(g->surfaces[0].colors, d->surfaces[0].colors);
  for (auto& c : g->surfaces[0].colors) EXPECT_EQ(c.a, 0.5f);
}

TEST(PropsGrass, SevenBladesRedIsHeightNoMaterial) {
  auto m = Props::grass_clump_mesh();
  ASSERT_EQ(m->surfaces.size(), 1u);
  // Seven blades of 8 vertices and 6 triangles each give 56 and 42; indices 0 and 7 below are the
  // first and last vertex of the first blade.
  EXPECT_EQ(m->vertex_count(), 56u);
  EXPECT_EQ(m->triangle_count(), 42u);
  EXPECT_EQ(m->material(), nullptr);
  const Surface& s = m->surfaces[0];
  EXPECT_EQ(s.colors[0].r, 0.0f);
  EXPECT_EQ(s.colors[7].r, 1.0f);
}

TEST(PropsFlower, CentreColourAndAlpha) {
  // Relies on the centre being added last, so that its colour is at the back of the array.
  auto centre_colour = [](Color petal) { return Props::flower_mesh(petal)->surfaces[0].colors.back(); };
  Color dark = centre_colour(rgb(0.86f, 0.14f, 0.14f));
  Color orange = centre_colour(rgb(0.95f, 0.55f, 0.15f));
  EXPECT_NEAR(dark.r, 0.2f, 1e-6f);
  EXPECT_NEAR(orange.r, 0.95f, 1e-6f);
  // The petal's own alpha of 0.2 must not reach the mesh: alpha there is three times the height,
  // clamped, so y = 0.1 gives 0.3 and from y = 1/3 up it is 1.
  auto m = Props::flower_mesh(Color(0.9f, 0.9f, 0.9f, 0.2f));
  const Surface& s = m->surfaces[0];
  for (std::size_t i = 0; i < s.positions.size(); ++i)
    EXPECT_NEAR(s.colors[i].a, std::clamp(3.0f * s.positions[i].y, 0.0f, 1.0f), 1e-6f);
}

TEST(PropsSheep, WoolChangesColourOnly) {
  auto a = Props::sheep_mesh();
  auto b = Props::sheep_mesh(rgb(0.42f, 0.3f, 0.2f));
  EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
  EXPECT_NE(a->surfaces[0].colors, b->surfaces[0].colors);
  EXPECT_NEAR(a->aabb().min.y, 0.0f, 1e-6f);
}

TEST(PropsDove, WingRootAtBodyCentreLine) {
  auto l = Props::dove_wing(-1);
  auto r = Props::dove_wing(1);
  // The sign picks the side: each wing's inner edge stays 0.03 m from x = 0, leaving 0.06 m
  // between the two.
  EXPECT_NEAR(l->aabb().max.x, -0.03f, 1e-5f);
  EXPECT_NEAR(r->aabb().min.x, 0.03f, 1e-5f);
}

}  // namespace
}  // namespace lum
