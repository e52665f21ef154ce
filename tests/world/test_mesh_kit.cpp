/*
 * Builds small shapes with MeshKit and checks the raw vertex, normal, colour and index arrays it
 * collects. Primitives add to those arrays, append() copies another kit in under a transform, and
 * build() turns the result into a Mesh. The rule behind most tests is that a front face is
 * clockwise seen from the side its normals point to, whatever the corner order, transform or
 * mirroring. A table of cases fixes the counts for each primitive, including inputs too small to
 * give a triangle.
 */
#include "world/mesh_kit.h"

#include <gtest/gtest.h>

#include <functional>

#include "world/kit_checks.h"
#include "world/props.h"

namespace lum {
namespace {

const Color kRed{1, 0, 0, 1};

TEST(MeshKit, EmptyKitBuildsMeshWithoutSurfaceAndIgnoresMaterial) {
  MeshKit k;
  // An empty kit still returns a mesh, but there is no surface to carry the material, so the
  // material is dropped.
  auto m = k.build(std::make_shared<Material>("vertex_color"));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->surfaces.empty());
}

TEST(MeshKit, BuildCopiesArraysSetsMaterialAndKeepsKit) {
  MeshKit k;
  k.box(Transform3D(), vec3(1), kRed);
  auto mat = std::make_shared<Material>("vertex_color");
  auto m = k.build(mat);
  ASSERT_EQ(m->surfaces.size(), 1u);
  EXPECT_EQ(m->surfaces[0].material, mat);
  // Each of the 6 faces has 4 vertices of its own, since corners shared between faces could not
  // hold a separate normal for each: 6 * 4 = 24 vertices and 6 * 2 * 3 = 36 indices.
  EXPECT_EQ(m->surfaces[0].positions.size(), 24u);
  EXPECT_EQ(m->surfaces[0].indices.size(), 36u);
  EXPECT_EQ(k.verts.size(), 24u);
  // build() leaves the kit filled, so a second call gives the same geometry; the material argument
  // may be omitted.
  auto again = k.build();
  EXPECT_EQ(again->surfaces[0].positions, m->surfaces[0].positions);
}

struct CountCase {
  const char* name;
  std::function<void(MeshKit&)> fill;
  std::size_t verts;
  std::size_t tris;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class MeshKitCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(MeshKitCounts, VertexAndTriangleCounts) {
  MeshKit k;
  GetParam().fill(k);
  EXPECT_TRUE(test::kit_is_consistent(k));
  EXPECT_EQ(k.verts.size(), GetParam().verts);
  EXPECT_EQ(k.idx.size() / 3, GetParam().tris);
  EXPECT_EQ(test::count_counter_clockwise(k), 0);
}

const Transform3D I;
// The cylinder's wall has 9 columns for 8 sides because the seam is stored twice. A radius of 0 or
// 0.001 leaves out that end's cap, hence 18 + 10 vertices. The 8 by 5 sphere stores 4 * 5 * 8 =
// 160 vertices, but its two pole rows give one triangle per cell, so 80 becomes 64; with a single
// ring nothing remains. The lathe has 3 * 7 vertices and 2 bands of 12 triangles. The last lambda
// supplies the test names, which must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshKitCounts,
    ::testing::Values(
        CountCase{"quad", [](MeshKit& k) { k.quad(I, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, kRed); }, 4,
                  2},
        CountCase{"box", [](MeshKit& k) { k.box(I, vec3(1, 2, 3), kRed); }, 24, 12},
        // sides 2*(8+1), two caps of 8+2
        CountCase{"cylinder", [](MeshKit& k) { k.cylinder(I, 1, 0.5f, 2, 8, kRed); }, 18 + 20, 16 + 16},
        CountCase{"cone_no_top", [](MeshKit& k) { k.cylinder(I, 1, 0, 2, 8, kRed); }, 18 + 10, 16 + 8},
        CountCase{"no_bottom", [](MeshKit& k) { k.cylinder(I, 0.001f, 1, 2, 8, kRed); }, 18 + 10, 16 + 8},
        CountCase{"open", [](MeshKit& k) { k.cylinder(I, 1, 1, 2, 8, kRed, false); }, 18, 16},
        CountCase{"zero_sides", [](MeshKit& k) { k.cylinder(I, 1, 1, 2, 0, kRed); }, 0, 0},
        CountCase{"sphere", [](MeshKit& k) { k.sphere(I, 1, 8, 5, kRed); }, 4 * 5 * 8, 2 * 8 * 4},
        CountCase{"sphere_smooth", [](MeshKit& k) { k.sphere(I, 1, 7, 4, kRed, false); }, 4 * 4 * 7, 2 * 7 * 3},
        CountCase{"sphere_rings2", [](MeshKit& k) { k.sphere(I, 1, 6, 2, kRed); }, 48, 12},
        CountCase{"sphere_rings1", [](MeshKit& k) { k.sphere(I, 1, 6, 1, kRed); }, 24, 0},
        CountCase{"lathe", [](MeshKit& k) { k.lathe(I, {{0, 0}, {1, 0.5f}, {0.5f, 1}}, 6, kRed); }, 21, 24},
        CountCase{"lathe_one_point", [](MeshKit& k) { k.lathe(I, {{1, 0}}, 6, kRed); }, 7, 0},
        CountCase{"ribbon", [](MeshKit& k) { k.ribbon({{0, 0, 0}, {0, 1, 1}, {0, 0, 2}}, {1, 1, 1}, {1, 0, 0}, kRed); },
                  8, 4},
        CountCase{"ribbon_one_point", [](MeshKit& k) { k.ribbon({{0, 0, 0}}, {1}, {1, 0, 0}, kRed); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshKit, TriangleFrontIsDecidedByNormalsNotCornerOrder) {
  for (bool reversed : {false, true}) {
    MeshKit k;
    int a = k._v({0, 0, 0}, {0, 1, 0}, kRed);
    int b = k._v({1, 0, 0}, {0, 1, 0}, kRed);
    int c = k._v({0, 0, 1}, {0, 1, 0}, kRed);
    // Both orders must end up stored as a, b, c: when the given corners face against their
    // normals, _tri swaps the last two, so a, c, b becomes a, b, c.
    if (reversed)
      k._tri(a, c, b);
    else
      k._tri(a, b, c);
    // Seen from +y, (0,0,0) -> (1,0,0) -> (0,0,1) is clockwise.
    EXPECT_EQ(k.idx, (std::vector<std::int32_t>{a, b, c})) << reversed;
  }
}

TEST(MeshKit, DegenerateTriangleKeepsGivenOrder) {
  MeshKit k;
  int a = k._v({0, 0, 0}, {0, 1, 0}, kRed);
  int b = k._v({1, 0, 0}, {0, 1, 0}, kRed);
  int c = k._v({2, 0, 0}, {0, 1, 0}, kRed);
  // The corners lie on one line, so their cross product is zero and favours neither side; with
  // nothing to decide by, the order must not change.
  k._tri(a, b, c);
  EXPECT_EQ(k.idx, (std::vector<std::int32_t>{a, b, c}));
}

TEST(MeshKit, BlockTurnedNinetyMapsLocalXOntoMinusZ) {
  MeshKit k;
  k.block(vec3(5, 0, 0), vec3(4, 0.2f, 0.2f), kRed, 90.0f);
  // The +x face is the first quad of the box.
  EXPECT_NEAR(k.norms[0].z, -1.0f, 1e-5f);
  // The block is 4 long on its own x axis, so after the quarter turn that length must lie along z,
  // while x spans only its 0.2 thickness: 5 - 0.1 to 5 + 0.1.
  float zmin = 1e9f, zmax = -1e9f;
  for (auto& v : k.verts) {
    zmin = std::min(zmin, v.z);
    zmax = std::max(zmax, v.z);
    EXPECT_NEAR(v.x, 5.0f, 0.11f);
  }
  EXPECT_NEAR(zmax - zmin, 4.0f, 1e-4f);
}

TEST(MeshKit, CapColourMarkerMeansSideColour) {
  const Color cap{0, 1, 0, 1};
  MeshKit a, b;
  a.cylinder(I, 1, 1, 1, 4, kRed);
  b.cylinder(I, 1, 1, 1, 4, kRed, true, cap);
  // The last vertex belongs to a cap and the first to the wall, so these checks rely on the caps
  // being emitted after the wall.
  EXPECT_EQ(a.cols.back(), kRed);
  EXPECT_EQ(b.cols.back(), cap);
  EXPECT_EQ(b.cols.front(), kRed);
}

TEST(MeshKit, NormalsUseInverseTransposeUnderNonUniformScale) {
  MeshKit k;
  // Quad in the plane x + y = 0 scaled by (2, 1, 1): the normal must stay perpendicular.
  Transform3D xf = Props::T(vec3(0), 0, vec3(2, 1, 1));
  vec3 n = glm::normalize(vec3(1, 1, 0));
  k.quad(xf, {0, 0, 0}, {1, -1, 0}, {1, -1, 1}, {0, 0, 1}, n, kRed);
  // The scaled edge is (2, -1, 0). Scaling the normal like a direction would give (2, 1, 0), whose
  // dot product with it is 3. The inverse transpose gives (0.5, 1, 0), whose dot product is 1 - 1
  // = 0.
  vec3 edge = k.verts[1] - k.verts[0];
  EXPECT_NEAR(glm::dot(edge, k.norms[0]), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(k.norms[0]), 1.0f, 1e-5f);
}

TEST(MeshKit, LatheBottomToTopFacesOutward) {
  MeshKit k;
  // Profile points are radius and height, and listing them from the bottom up is what makes the
  // surface face away from the axis.
  k.lathe(I, {{1, 0}, {1, 1}}, 8, kRed);
  for (std::size_t i = 0; i < k.verts.size(); ++i) {
    vec3 radial = glm::normalize(vec3(k.verts[i].x, 0, k.verts[i].z));
    EXPECT_GT(glm::dot(radial, k.norms[i]), 0.99f);
  }
}

TEST(MeshKit, RibbonNormalsNeverPointDown) {
  MeshKit k;
  // The width direction is the reverse of the one in the count cases. A normal taken from a cross
  // product changes sign with it, so this covers the case where it would point down.
  k.ribbon({{0, 0, 0}, {0, 0, 1}}, {0.5f, 0.5f}, {-1, 0, 0}, kRed);
  for (auto& n : k.norms) EXPECT_GE(n.y, 0.0f);
}

// Each triangle's normal agrees with the direction from the box centre: faces point outward.
int inward_faces(const MeshKit& k, const vec3& centre) {
  int bad = 0;
  for (std::size_t t = 0; t + 2 < k.idx.size(); t += 3) {
    const vec3& a = k.verts[std::size_t(k.idx[t])];
    const vec3& b = k.verts[std::size_t(k.idx[t + 1])];
    const vec3& c = k.verts[std::size_t(k.idx[t + 2])];
    // Clockwise front: the front normal is -(b - a) x (c - a).
    vec3 front = -glm::cross(b - a, c - a);
    // Compares the front with the direction from the centre to the triangle's middle and ignores
    // the stored normals, so it notices a shape whose normals and winding were turned inward
    // together. It holds only for a convex shape with the centre inside; a degenerate triangle
    // also counts as bad.
    if (glm::dot(front, (a + b + c) / 3.0f - centre) <= 0.0f) ++bad;
  }
  return bad;
}

TEST(MeshKit, AppendOffsetsIndicesAndKeepsFacing) {
  MeshKit other;
  other.box(I, vec3(1), kRed);
  MeshKit k;
  k.sphere(I, 1, 4, 3, kRed);
  // Both sizes are taken before append() adds to the arrays. The 4 by 3 sphere has 48 vertices, so
  // the box's index 0 must become 48.
  const auto base = std::int32_t(k.verts.size());
  const auto before = k.idx.size();
  k.append(other, Props::T(vec3(3, 0, 0)));
  ASSERT_EQ(k.idx.size(), before + other.idx.size());
  for (std::size_t i = 0; i < other.idx.size(); ++i) EXPECT_EQ(k.idx[before + i], other.idx[i] + base);
  EXPECT_EQ(other.verts.size(), 24u);
  EXPECT_TRUE(test::kit_is_consistent(k));
  EXPECT_EQ(test::count_counter_clockwise(k), 0);
}

TEST(MeshKit, AppendUnderMirrorKeepsFacesOutward) {
  MeshKit other;
  other.box(I, vec3(1, 2, 3), kRed);
  other.cylinder(Props::T(vec3(2, 0, 0)), 0.5f, 0.3f, 1, 6, kRed);
  // Each scale flips an odd number of axes, which reverses the winding; flipping two would only be
  // a rotation. append() must therefore restore the corner order.
  for (vec3 scale : {vec3(-1, 1, 1), vec3(1, -1, 1), vec3(-1, -1, -1)}) {
    MeshKit k;
    k.append(other, Props::T(vec3(0), 0, scale));
    EXPECT_EQ(test::count_counter_clockwise(k), 0) << scale.x << scale.y << scale.z;
    // The outward test needs a convex shape around the centre, so the box is appended without the
    // cylinder that stands at x = 2.
    MeshKit box_only;
    MeshKit b;
    b.box(I, vec3(1, 2, 3), kRed);
    box_only.append(b, Props::T(vec3(0), 30, scale));
    EXPECT_EQ(inward_faces(box_only, vec3(0)), 0);
  }
}

}  // namespace
}  // namespace lum
