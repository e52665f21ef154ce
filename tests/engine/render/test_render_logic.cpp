#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/render/light.h"
#include "engine/render/render_logic.h"
#include "engine/render/visual.h"

using namespace lum;

namespace {

float float_range(Rng& rng, float a, float b) { return float(rng.randf_range(a, b)); }

AABB box_at(const vec3& c, float half) { return {c - vec3(half), c + vec3(half), true}; }

mat4 camera_view_proj(const Transform3D& cam, float fov_deg, float aspect, float near, float far) {
  return glm::perspective(deg_to_rad(fov_deg), aspect, near, far) * cam.affine_inverse().to_mat4();
}

}  // namespace

// ---------------------------------------------------------------- frustum culling

TEST(FrustumCulling, KeepsWhatTheCameraCanSeeAndDropsTheRest) {
  // Camera at the origin looking down -z, 60 degrees, square, 0.1 .. 100.
  Frustum f = Frustum::from_matrix(camera_view_proj(Transform3D{}, 60.0f, 1.0f, 0.1f, 100.0f));
  struct Case {
    vec3 center;
    float half;
    bool visible;
  } cases[] = {
      {{0, 0, -10}, 1, true},      // straight ahead
      {{0, 0, 10}, 1, false},      // behind
      {{0, 0, -150}, 1, false},    // beyond the far plane
      {{0, 0, -100.5f}, 1, true},  // straddles the far plane
      {{30, 0, -10}, 1, false},    // far to the right
      {{6.7f, 0, -10}, 1, true},   // its corner pokes into the view at the right edge (edge at x = 5.77)
      {{0, -6.7f, -10}, 1, true},  // the same at the bottom edge
      {{0, 0, 0}, 0.01f, false},   // inside the near plane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.intersects(box_at(c.center, c.half)), c.visible) << c.center.x << " " << c.center.y << " " << c.center.z;
    EXPECT_EQ(f.intersects_sphere(c.center, c.half), c.visible) << c.center.x << " " << c.center.y << " " << c.center.z;
  }
  EXPECT_FALSE(f.intersects(AABB{}));  // empty bounds draw nothing
}

TEST(FrustumCulling, FollowsATurnedCamera) {
  Transform3D cam = Transform3D::looking_at(vec3(10, 5, 10), vec3(0, 0, 0));
  Frustum f = Frustum::from_matrix(camera_view_proj(cam, 50.0f, 16.0f / 9.0f, 0.1f, 500.0f));
  EXPECT_TRUE(f.intersects(box_at(vec3(0, 0, 0), 0.5f)));
  EXPECT_FALSE(f.intersects(box_at(vec3(20, 10, 20), 0.5f)));  // behind the camera
}

// ---------------------------------------------------------------- visibility range

TEST(VisibilityRange, AnObjectAtTheBorderNeitherFlickersOutNorIn) {
  const float end = 100.0f, margin = 10.0f;
  bool hidden = false;
  // Walking away: stays until the end distance, then hides once.
  int changes = 0;
  std::vector<float> away, back;
  for (float d = 80.0f; d <= 110.0f; d += 0.5f) away.push_back(d);
  for (float d : away) {
    bool h = visibility_range_hidden(hidden, d, end, margin);
    if (h != hidden) ++changes;
    hidden = h;
    EXPECT_EQ(hidden, d >= end) << d;
  }
  EXPECT_EQ(changes, 1);
  // Jitter across the border (a camera bobbing): no change while inside the margin.
  for (int i = 0; i < 50; ++i) {
    float d = end + ((i % 2) ? 0.3f : -3.0f);
    hidden = visibility_range_hidden(hidden, d, end, margin);
    EXPECT_TRUE(hidden) << d;
  }
  // Coming back: shown only inside end - margin, once.
  changes = 0;
  for (float d = 110.0f; d >= 80.0f; d -= 0.5f) {
    bool h = visibility_range_hidden(hidden, d, end, margin);
    if (h != hidden) ++changes;
    hidden = h;
    EXPECT_EQ(hidden, d >= end - margin) << d;
  }
  EXPECT_EQ(changes, 1);
  // Shown again, jitter just under the end distance keeps it shown.
  for (int i = 0; i < 50; ++i) {
    hidden = visibility_range_hidden(hidden, end - ((i % 2) ? 0.1f : 8.0f), end, margin);
    EXPECT_FALSE(hidden);
  }
}

TEST(VisibilityRange, ZeroEndMeansNoLimitAndNegativeMarginIsNone) {
  EXPECT_FALSE(visibility_range_hidden(false, 1e6f, 0.0f, 5.0f));
  EXPECT_FALSE(visibility_range_hidden(true, 1e6f, 0.0f, 5.0f));
  // A negative margin must not make a hidden object come back beyond its end distance.
  EXPECT_TRUE(visibility_range_hidden(true, 101.0f, 100.0f, -5.0f));
  EXPECT_FALSE(visibility_range_hidden(true, 99.0f, 100.0f, -5.0f));
}

// ---------------------------------------------------------------- cascades

TEST(CascadeSplits, RiseFromNearToTheShadowDistance) {
  for (int count : {1, 2, 4}) {
    for (float lambda : {0.0f, 0.5f, 0.8f, 1.0f}) {
      auto d = cascade_split_distances(0.05f, 140.0f, count, lambda);
      ASSERT_EQ(int(d.size()), count);
      float prev = 0.05f;
      for (float x : d) {
        EXPECT_GT(x, prev);
        prev = x;
      }
      EXPECT_FLOAT_EQ(d.back(), 140.0f);
    }
  }
  // Degenerate input still gives rising splits (no zero or reversed cascades).
  auto d = cascade_split_distances(0.0f, 0.0f, 4);
  for (std::size_t i = 1; i < d.size(); ++i) EXPECT_GT(d[i], d[i - 1]);
}

// Every point of the view up to the shadow distance falls inside some cascade's light volume,
// whatever the camera's turn and the light's direction.
TEST(CascadeSplits, CascadesCoverTheViewWithoutGaps) {
  Rng rng(7);
  const int resolution = 1024;
  for (int trial = 0; trial < 12; ++trial) {
    vec3 eye(float_range(rng, -50.0f, 50.0f), float_range(rng, 1.0f, 30.0f), float_range(rng, -50.0f, 50.0f));
    vec3 target = eye + vec3(float_range(rng, -1.0f, 1.0f), float_range(rng, -0.6f, 0.2f), float_range(rng, -1.0f, 1.0f));
    Transform3D cam = Transform3D::looking_at(eye, target);
    vec3 light = glm::normalize(vec3(float_range(rng, -1.0f, 1.0f), float_range(rng, -1.0f, -0.05f), float_range(rng, -1.0f, 1.0f)));
    const float fov = deg_to_rad(float_range(rng, 40.0f, 90.0f)), aspect = 16.0f / 9.0f, near = 0.05f, far = 140.0f;
    for (int count : {2, 4}) {
      auto splits = cascade_split_distances(near, far, count);
      std::vector<CascadeFit> fits;
      for (int i = 0; i < count; ++i) {
        float d0 = i == 0 ? near : splits[std::size_t(i - 1)];
        fits.push_back(fit_cascade(frustum_slice_corners(cam, fov, aspect, d0, splits[std::size_t(i)]), light,
                                   resolution, 20.0f));
      }
      const float t = std::tan(fov * 0.5f);
      for (int s = 0; s < 400; ++s) {
        float depth = near + (far - near) * std::pow(float_range(rng, 0.0f, 1.0f), 2.0f);
        float sx = float_range(rng, -1.0f, 1.0f), sy = float_range(rng, -1.0f, 1.0f);
        vec3 p = cam.xform(vec3(sx * t * aspect * depth, sy * t * depth, -depth));
        // The cascade the renderer picks by view depth must hold the point.
        int pick = 0;
        while (pick < count - 1 && depth > splits[std::size_t(pick)]) ++pick;
        vec4 c = fits[std::size_t(pick)].view_proj * vec4(p, 1.0f);
        EXPECT_LE(std::abs(c.x), 1.0f) << "trial " << trial << " cascade " << pick;
        EXPECT_LE(std::abs(c.y), 1.0f) << "trial " << trial << " cascade " << pick;
        EXPECT_LE(std::abs(c.z), 1.0f) << "trial " << trial << " cascade " << pick;
      }
    }
  }
}

TEST(CascadeSplits, FitSnapsToWholeTexelsSoShadowsHoldStill) {
  Transform3D cam = Transform3D::looking_at(vec3(0, 2, 0), vec3(0, 1.5f, -10));
  vec3 light = glm::normalize(vec3(-0.3f, -1.0f, -0.5f));
  CascadeFit a = fit_cascade(frustum_slice_corners(cam, 1.2f, 1.6f, 0.05f, 20.0f), light, 2048, 10.0f);
  Transform3D moved = cam;
  moved.origin += vec3(0.013f, 0, 0.007f);
  CascadeFit b = fit_cascade(frustum_slice_corners(moved, 1.2f, 1.6f, 0.05f, 20.0f), light, 2048, 10.0f);
  EXPECT_FLOAT_EQ(a.radius, b.radius);
  // The light-space offset between the two fits is a whole number of texels.
  vec3 dx = vec3(a.view * vec4(b.center, 1.0f));
  EXPECT_NEAR(dx.x / a.texel_world, std::round(dx.x / a.texel_world), 1e-2f);
  EXPECT_NEAR(dx.y / a.texel_world, std::round(dx.y / a.texel_world), 1e-2f);
}

// ---------------------------------------------------------------- transparent order

TEST(TransparentSort, FarthestFirstWithinPriorityAndTiesKeepTheirOrder) {
  std::vector<SortItem> items = {
      {5.0f, 0, 0}, {20.0f, 0, 1}, {5.0f, 0, 2}, {1.0f, 1, 3}, {50.0f, 1, 4}, {100.0f, -1, 5}, {12.0f, 0, 6},
  };
  sort_back_to_front(items);
  std::vector<std::uint32_t> order;
  for (const auto& i : items) order.push_back(i.index);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 1, 6, 0, 2, 4, 3}));
}

// ---------------------------------------------------------------- point lights

TEST(PointLights, NearestInRangeFirstUpToTheLimit) {
  AABB box = box_at(vec3(0), 1.0f);
  std::vector<PointLightRef> lights = {
      {{10, 0, 0}, 5.0f},   // 0: out of range (9 m from the box)
      {{3, 0, 0}, 2.5f},    // 1: reaches the box's face
      {{0, 2, 0}, 1.5f},    // 2: nearest
      {{-4, 0, 0}, 4.0f},   // 3
      {{0, 0, 6}, 10.0f},   // 4: farthest in range
  };
  std::vector<int> out;
  nearest_point_lights(box, lights, 8, out);
  EXPECT_EQ(out, (std::vector<int>{2, 1, 3, 4}));
  nearest_point_lights(box, lights, 2, out);
  EXPECT_EQ(out, (std::vector<int>{2, 1}));
  nearest_point_lights(box, lights, 0, out);
  EXPECT_TRUE(out.empty());
  nearest_point_lights(AABB{}, lights, 4, out);
  EXPECT_TRUE(out.empty());
}

TEST(VisibilityRange, AChangedEndDecidesAfreshSoTheLevelBeforeDoesNotMatter) {
  // At 45 m: inside the margin of an end of 50. Coming from an end that showed it or from one
  // that hid it, the object ends up as a fresh decision for 50 would have it.
  struct Case {
    float end_before;
    float distance_before;
  } cases[] = {{100.0f, 45.0f}, {30.0f, 45.0f}, {50.0f, 60.0f}, {0.0f, 45.0f}};
  for (const Case& c : cases) {
    RangeState s;
    visibility_range_update(s, c.distance_before, c.end_before, 10.0f);
    if (c.end_before == 50.0f) {
      // The same end: hysteresis holds, hidden until inside 40.
      EXPECT_TRUE(visibility_range_update(s, 45.0f, 50.0f, 10.0f));
      EXPECT_FALSE(visibility_range_update(s, 39.0f, 50.0f, 10.0f));
      continue;
    }
    EXPECT_FALSE(visibility_range_update(s, 45.0f, 50.0f, 10.0f)) << c.end_before;
    EXPECT_TRUE(visibility_range_update(s, 50.5f, 50.0f, 10.0f)) << c.end_before;
    EXPECT_TRUE(visibility_range_update(s, 45.0f, 50.0f, 10.0f)) << c.end_before;  // and holds again
  }
}

// ---------------------------------------------------------------- what a scene draws

TEST(SceneCollection, VisiblePartInTreeOrderWithLightsApart) {
  Node3D root("root");
  auto* a = root.add<MeshInstance3D>("a");
  auto* group = root.add<Node3D>("group");
  auto* b = group->add<MeshInstance3D>("b");
  auto* sun = group->add<DirectionalLight3D>("sun");
  auto* hidden = root.add<Node3D>("hidden");
  hidden->add<MeshInstance3D>("under_hidden");
  hidden->add<OmniLight3D>("lamp_under_hidden");
  hidden->set_visible(false);
  auto* lamp = root.add<OmniLight3D>("lamp");
  auto* c = root.add<MultiMeshInstance3D>("c");
  SceneLists lists;
  collect_scene(&root, lists);
  EXPECT_EQ(lists.visuals, (std::vector<VisualInstance3D*>{a, b, c}));
  EXPECT_EQ(lists.dirs, (std::vector<DirectionalLight3D*>{sun}));
  EXPECT_EQ(lists.omnis, (std::vector<OmniLight3D*>{lamp}));
  lists.clear();
  collect_scene(nullptr, lists);
  EXPECT_TRUE(lists.visuals.empty());
}

TEST(SceneCollection, ADeepChainIsWalkedToItsLeafAndAHiddenLinkStopsIt) {
  Node3D root("root");
  Node* n = &root;
  Node* middle = nullptr;
  for (int i = 0; i < 1000; ++i) {
    n = n->add<Node3D>("link");
    if (i == 500) middle = n;
  }
  n->add<MeshInstance3D>("leaf");
  SceneLists lists;
  collect_scene(&root, lists);
  EXPECT_EQ(lists.visuals.size(), 1u);
  middle->set_visible(false);
  lists.clear();
  collect_scene(&root, lists);
  EXPECT_TRUE(lists.visuals.empty());
}

TEST(DirectionalLights, TheShadowCasterComesFirstAndAtMostFourStay) {
  struct Case {
    std::vector<std::pair<bool, float>> lights;  // shadow on, energy
    int caster;                                  // index in the input, -1: none
  } cases[] = {
      {{{false, 1}, {true, 1}, {false, 1}}, 1},
      {{{false, 1}, {true, 0}, {false, 1}}, -1},  // a dark light casts nothing
      {{{true, 1}, {true, 2}}, 0},                // the first of two casters
      {{{false, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1}, {true, 1}}, 5},
      {{}, -1},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<DirectionalLight3D>> owned;
    std::vector<DirectionalLight3D*> dirs;
    for (auto [shadow, energy] : c.lights) {
      owned.push_back(std::make_unique<DirectionalLight3D>());
      owned.back()->shadow_enabled = shadow;
      owned.back()->energy = energy;
      dirs.push_back(owned.back().get());
    }
    DirectionalLight3D* caster = order_directional_lights(dirs);
    EXPECT_EQ(caster, c.caster < 0 ? nullptr : owned[std::size_t(c.caster)].get());
    EXPECT_LE(dirs.size(), 4u);
    if (caster) {
      EXPECT_EQ(dirs.front(), caster);
    }
    // The others keep their order.
    for (std::size_t i = 2; i < dirs.size(); ++i) {
      auto pos = [&](DirectionalLight3D* l) {
        for (std::size_t k = 0; k < owned.size(); ++k)
          if (owned[k].get() == l) return k;
        return owned.size();
      };
      EXPECT_LT(pos(dirs[i - 1]), pos(dirs[i]));
    }
  }
}

// ---------------------------------------------------------------- culling and draw order

namespace {

ItemKey key_at(const vec3& c, std::uintptr_t program, std::uintptr_t material, float dist, bool transparent = false,
               bool casts = false, std::uint32_t mesh = 0) {
  ItemKey k;
  k.bounds = box_at(c, 0.5f);
  k.program = program;
  k.material = material;
  k.dist = dist;
  k.transparent = transparent;
  k.casts_shadow = casts;
  k.mesh = mesh;
  return k;
}


}  // namespace

TEST(ItemCulling, SplitsWhatIsInViewIntoOpaqueAndTransparentInItemOrder) {
  Frustum f = Frustum::from_matrix(camera_view_proj(Transform3D{}, 60.0f, 1.0f, 0.1f, 100.0f));
  std::vector<ItemKey> keys = {
      key_at({0, 0, -10}, 1, 1, 10),              // 0 opaque, in view
      key_at({0, 0, 10}, 1, 1, 10),               // 1 behind
      key_at({0, 0, -20}, 1, 1, 20, true),        // 2 transparent, in view
      key_at({0, 0, -5}, 1, 1, 5),                // 3 opaque, in view
      key_at({0, 0, -500}, 1, 1, 500, true),      // 4 beyond the far plane
  };
  keys.push_back(ItemKey{});  // 5 no bounds: never drawn
  std::vector<std::uint32_t> opaque{99}, transparent{99};
  cull_to_view(f, keys, opaque, transparent);
  EXPECT_EQ(opaque, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(transparent, (std::vector<std::uint32_t>{2}));
}

TEST(ItemCulling, ShadowCastersAreThoseThatCastAndMeetTheCascade) {
  Frustum f = Frustum::from_matrix(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 50.0f));
  std::vector<ItemKey> keys = {
      key_at({0, 0, -10}, 1, 1, 0, false, true),   // casts, inside
      key_at({0, 0, -10}, 1, 1, 0, false, false),  // inside, casts nothing
      key_at({30, 0, -10}, 1, 1, 0, false, true),  // casts, outside
      key_at({9.8f, 0, -10}, 1, 1, 0, true, true), // straddles the edge
  };
  std::vector<std::uint32_t> out{42};
  cull_shadow_casters(f, keys, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 3}));
}

TEST(OpaqueOrder, GroupsByProgramAndMaterialNearToFarAndGroupsByTheirNearest) {
  std::vector<ItemKey> keys = {
      key_at({}, 2, 7, 30),  // 0 group (2,7)
      key_at({}, 1, 5, 12),  // 1 group (1,5)
      key_at({}, 2, 7, 4),   // 2 group (2,7), its nearest
      key_at({}, 1, 5, 40),  // 3 group (1,5)
      key_at({}, 1, 6, 8),   // 4 group (1,6)
      key_at({}, 2, 7, 9),   // 5 group (2,7)
  };
  std::vector<std::uint32_t> order{0, 1, 2, 3, 4, 5};
  order_opaque(keys, order);
  // (2,7) nearest at 4, then (1,6) at 8, then (1,5) at 12; within each, near to far.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 5, 0, 4, 1, 3}));
}

TEST(OpaqueOrder, TheOrderDependsOnlyOnTheItemsNotOnTheirListing) {
  // Equal programs, materials and distances: the mesh, then the item, decide.
  std::vector<ItemKey> keys;
  for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(key_at({}, 1 + i % 3, 1, float(i % 4), false, false, i % 5));
  std::vector<std::uint32_t> a, b;
  for (std::uint32_t i = 0; i < keys.size(); ++i) a.push_back(i);
  b.assign(a.rbegin(), a.rend());
  order_opaque(keys, a);
  order_opaque(keys, b);
  EXPECT_EQ(a, b);
  std::vector<std::uint32_t> none;
  order_opaque(keys, none);
  EXPECT_TRUE(none.empty());
}

TEST(ItemCulling, ACasterDrawsOnlyIntoTheCascadesItsShadowCanReach) {
  // Camera at the origin looking down -z; the sun high (60 degrees) shining toward -z, so a
  // shadow runs away from the camera. Slice: receivers 20 to 40 m deep.
  CascadeSlice slice;
  slice.light_dir = glm::normalize(vec3(0.0f, -std::sin(deg_to_rad(60.0f)), -std::cos(deg_to_rad(60.0f))));
  slice.near = 20.0f;
  slice.far = 40.0f;
  const float r = 0.5f * std::sqrt(3.0f);  // a unit box's half diagonal
  const float len = (2.0f * r + SHADOW_DROP) / std::sin(deg_to_rad(60.0f));
  const float run = len * std::cos(deg_to_rad(60.0f));  // how far deeper the shadow reaches
  struct Case {
    float depth;
    bool reaches;
  } cases[] = {
      {30.0f, true},                      // inside
      {41.0f + r - 0.1f, true},           // beyond the far end, its own body still in reach
      {41.0f + r + 0.1f, false},          // beyond, and the shadow runs away
      {19.0f - r - run + 0.1f, true},     // in front: its shadow runs into the slice
      {19.0f - r - run - 0.1f, false},    // too far in front for its shadow
  };
  for (const Case& c : cases) {
    AABB box = box_at(vec3(0.0f, 0.5f, -c.depth), 0.5f);
    EXPECT_EQ(shadow_reaches_slice(box, slice), c.reaches) << c.depth;
  }
  EXPECT_FALSE(shadow_reaches_slice(AABB{}, slice));
  // With a slice, the cull keeps in-frustum casters that reach it.
  Frustum f = Frustum::from_matrix(glm::ortho(-100.0f, 100.0f, -100.0f, 100.0f, -200.0f, 200.0f));
  std::vector<ItemKey> keys = {key_at({0, 0.5f, -30}, 1, 1, 0, false, true), key_at({0, 0.5f, -80}, 1, 1, 0, false, true),
                               key_at({0, 0.5f, -14}, 1, 1, 0, false, true)};
  std::vector<std::uint32_t> out;
  cull_shadow_casters(f, keys, out, &slice);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 2}));  // 14 m deep: its shadow still reaches 20 m
  cull_shadow_casters(f, keys, out);
  EXPECT_EQ(out.size(), 3u);
}

// The frame rate read a second after the frames changed pace tells of the new pace alone; a
// count over fixed one-second turns would still hold frames of the old one.
TEST(FrameRateWindow, FollowsTheLastSecondOfFrames) {
  FrameRate r;
  EXPECT_EQ(r.fps(), 0.0);
  double t = 0.0;
  r.add(t);
  EXPECT_EQ(r.fps(), 0.0) << "one frame is no rate";
  for (int i = 0; i < 30; ++i) r.add(t += 0.05);
  EXPECT_NEAR(r.fps(), 20.0, 1e-6);
  // Once a second and a half of 25 ms frames has gone by, the window holds those alone.
  for (int i = 0; i < 60; ++i) r.add(t += 0.025);
  EXPECT_NEAR(r.fps(), 40.0, 1e-6);
  for (int i = 0; i < 15; ++i) r.add(t += 0.1);
  EXPECT_NEAR(r.fps(), 10.0, 1e-6);
  r.add(t += 2.0);
  EXPECT_NEAR(r.fps(), 1.0 / 2.0, 1e-6) << "a frame slower than the window";
}
