/*
 * Builds the journey's models by piling simple solids into a local MeshKit and returning the
 * finished mesh with the rigid material. Models stand around their own origin with the ground at y
 * = 0, so the caller only has to turn and place them. No state is kept between calls. The oak and
 * the sand pile draw from the caller's generator, so each call advances it and the order of calls
 * decides the shapes; the meal seeds its own generator, and the tent is handed on to the shared
 * props.
 */
#include "phases/abraao/abraao_props.h"

#include <cmath>

#include "world/mesh_kit.h"
#include "world/prop_util.h"
#include "world/props.h"
#include "world/props_common.h"

namespace lum {

using propu::ALONG_NEG_X;
using propu::U;

std::shared_ptr<Material> AbraaoProps::_mat() { return Props::rigid_material(); }

std::shared_ptr<Mesh> AbraaoProps::oak(Rng& rng, float size) {
  const float s = size;
  MeshKit k;
  k.cylinder(Props::T(vec3(0.0f)), 0.55f * s, 0.38f * s, 3.2f * s, 8, Props::TRUNK);
  for (int i = 0; i < 5; ++i) {
    const float th = float(i) * float(TAU) / 5.0f + 0.4f * U(rng);
    // Before scaling, the unit direction climbs 0.67 per metre, so a limb of 2.6 m starting at
    // height 2.6 ends near 4.3. It starts below the trunk's top at 3.2, which buries the joint in
    // the wood.
    const vec3 u = glm::normalize(vec3(std::cos(th), 0.9f, std::sin(th)));
    const vec3 b(0.0f, 2.6f, 0.0f);
    const vec3 p = b + 2.6f * u;
    const vec3 m = (b + p) * 0.5f;
    // The limb is a cylinder turned from +y onto u by the shortest rotation.
    CommonProps::_lean(k, b * s, p * s, 0.26f * s, 0.14f * s, Props::TRUNK, 6);
    // Yaw and radius are drawn into named values because C++ leaves the order of evaluating
    // arguments open; drawn inside the call, the same seed could give different trees.
    const float yaw1 = U(rng, 0.0f, 360.0f);
    const float r1 = U(rng, 1.6f, 2.1f);
    k.sphere(Props::T((p + vec3(0.0f, 0.6f, 0.0f)) * s, yaw1, vec3(1.2f, 0.8f, 1.2f)), r1 * s, 8, 5,
             OAK_LEAF[i % 3]);
    const float yaw2 = U(rng, 0.0f, 360.0f);
    const float r2 = U(rng, 1.2f, 1.5f);
    k.sphere(Props::T((m + vec3(0.0f, 1.4f, 0.0f)) * s, yaw2, vec3(1.1f, 0.7f, 1.1f)), r2 * s, 7, 4,
             OAK_LEAF[(i + 1) % 3]);
  }
  // The crown closes the gap between the limbs and tops out at 5.8 + 2.4 * 0.75 = 7.6 m for size
  // 1.
  k.sphere(Props::T(vec3(0.0f, 5.8f, 0.0f) * s, 0.0f, vec3(1.3f, 0.75f, 1.3f)), 2.4f * s, 9, 5, OAK_LEAF[0]);
  for (int i = 0; i < 5; ++i) {
    const float th = float(i) * float(TAU) / 5.0f + 0.3f;
    // Tilted 70 degrees from the vertical toward the trunk's axis, so each root runs into the trunk.
    k.cylinder(Props::TR(vec3(0.6f * std::cos(th), 0.1f, 0.6f * std::sin(th)) * s,
                         vec3(0.0f, -rad_to_deg(th), 70.0f)),
               0.14f * s, 0.06f * s, 1.1f * s, 5, darkened(Props::TRUNK, 0.1f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::tent(bool stripe) { return CommonProps::tent(stripe ? GOAT_HAIR_B : GOAT_HAIR); }


std::shared_ptr<Mesh> AbraaoProps::waterskin() {
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.25f, 0.0f), 0.0f, vec3(1.0f, 0.8f, 1.4f)), 0.25f, 8, 5, LEATHER);
  k.cylinder(Props::TR(vec3(0.0f, 0.36f, 0.32f), vec3(-50.0f, 0.0f, 0.0f)), 0.06f, 0.05f, 0.22f, 6,
             darkened(LEATHER, 0.2f));
  k.cylinder(Props::T(vec3(0.0f, 0.45f, 0.0f)), 0.2f, 0.2f, 0.03f, 8, rgb(0.3f, 0.2f, 0.12f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::basin() {
  MeshKit k;
  k.lathe(Props::T(vec3(0.0f)), {{0.0f, 0.0f}, {0.28f, 0.02f}, {0.42f, 0.14f}, {0.46f, 0.2f}}, 12, CommonProps::CLAY);
  // The water disc has to stay narrower than the bowl at its height: 0.4 against 0.42 at 0.14. The
  // rim at 0.2 stands above it.
  k.cylinder(Props::T(vec3(0.0f, 0.14f, 0.0f)), 0.4f, 0.4f, 0.02f, 12, rgb(0.45f, 0.7f, 0.85f));
  k.lathe(Props::T(vec3(0.7f, 0.0f, 0.1f)),
          {{0.0f, 0.0f}, {0.14f, 0.02f}, {0.18f, 0.22f}, {0.1f, 0.42f}, {0.07f, 0.5f}, {0.1f, 0.54f}}, 9,
          CommonProps::CLAY);
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::meal() {
  Rng rng(18);
  MeshKit k;
  k.box(Props::T(vec3(0.0f, 0.02f, 0.0f)), vec3(2.6f, 0.04f, 1.4f), rgb(0.72f, 0.3f, 0.2f));
  // The linen spans heights 0.04 to 0.05, resting exactly on the top of the red cloth, so the two
  // never share a visible face. The bowls and the jug start at 0.05 for the same reason.
  k.box(Props::T(vec3(0.0f, 0.045f, 0.0f)), vec3(2.2f, 0.01f, 1.0f), LINEN);
  for (int i = 0; i < 5; ++i) {
    k.cylinder(Props::T(vec3(-0.9f + 0.3f * float(i), 0.07f, -0.3f)), 0.12f, 0.13f, 0.05f, 8, BREAD);
  }
  for (const vec3& b : {vec3(-0.5f, 0.05f, 0.25f), vec3(0.4f, 0.05f, 0.25f)}) {
    k.lathe(Props::T(b), {{0.0f, 0.0f}, {0.12f, 0.02f}, {0.18f, 0.1f}, {0.19f, 0.12f}}, 9, CommonProps::CLAY);
    k.cylinder(Props::T(b + vec3(0.0f, 0.1f, 0.0f)), 0.16f, 0.16f, 0.01f, 9, rgb(0.96f, 0.95f, 0.9f));
  }
  k.lathe(Props::T(vec3(0.9f, 0.05f, -0.15f)),
          {{0.0f, 0.0f}, {0.14f, 0.02f}, {0.17f, 0.22f}, {0.08f, 0.38f}, {0.1f, 0.42f}}, 9, CommonProps::CLAY);
  CommonProps::_fruit_basket(k, Props::T(vec3(0.0f, 0.05f, 0.3f), 0.0f, vec3(0.8f)), rng);
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::fence(float radius) {
  MeshKit k;
  // A radius below a third of a metre gives no post at all.
  const int n = radius > 0.0f ? int(3.0f * radius) : 0;
  std::vector<vec3> post(std::size_t(std::max(n, 0)));
  std::vector<bool> stands(post.size(), false);
  for (int i = 0; i < n; ++i) {
    const float th = float(i) * float(TAU) / float(n);
    // Signed angle from +z, wrapped to half a turn either way. With 12 posts only post 3 falls
    // within 0.35 of it, so posts 2 and 4 frame a gate 4 m wide at radius 4.
    const float off = float(fposmod(double(th) - PI / 2.0 + PI, TAU) - PI);
    post[std::size_t(i)] = vec3(radius * std::cos(th), 0.0f, radius * std::sin(th));
    stands[std::size_t(i)] = std::abs(off) >= 0.35f;  // the gate toward +z
  }
  for (int i = 0; i < n; ++i) {
    if (!stands[std::size_t(i)]) continue;
    k.cylinder(Props::T(post[std::size_t(i)]), 0.05f, 0.04f, 0.9f, 4, CommonProps::POLE);
  }
  const Color rail = darkened(CommonProps::POLE, 0.1f);
  for (int i = 0; i < n; ++i) {
    // The last post joins back to the first. A rail needs both its ends standing, so none crosses
    // the gate.
    const int j = int(posmod(i + 1, n));
    // A single post has no neighbour to join.
    if (!stands[std::size_t(i)] || !stands[std::size_t(j)] || j == i) continue;
    const vec3 a = post[std::size_t(i)];
    const vec3 b = post[std::size_t(j)];
    const vec3 d = b - a;
    const float yaw = rad_to_deg(std::atan2(d.x, d.z));
    const float len = glm::length(d);
    for (float y : {0.35f, 0.7f}) {
      k.block((a + b) * 0.5f + vec3(0.0f, y, 0.0f), vec3(0.05f, 0.05f, len), rail, yaw);
    }
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::sand_pile(Rng& rng) {
  MeshKit k;
  for (int i = 0; i < 4; ++i) {
    const float th = U(rng) * float(TAU);
    const float yaw = U(rng, 0.0f, 360.0f);
    const float r = U(rng, 0.45f, 0.6f);
    const Color c = Props::vary(SAND, rng, 0.04f);
    // The balls are centred at ground level, so only their upper halves show, 0.22 to 0.3 m high.
    k.sphere(Props::T(vec3(0.3f * std::cos(th), 0.0f, 0.3f * std::sin(th)), yaw, vec3(1.4f, 0.5f, 1.2f)), r, 7, 4, c);
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> AbraaoProps::marker_stones() {
  MeshKit k;
  // The stones overlap so that no gap shows: this one spans -0.07 to 0.57, the next 0.46 to 0.95
  // and the last 0.86 to 1.24.
  k.sphere(Props::T(vec3(0.0f, 0.25f, 0.0f), 20.0f, vec3(1.4f, 0.7f, 1.2f)), 0.45f, 7, 4, Props::STONE);
  k.sphere(Props::T(vec3(0.05f, 0.7f, 0.0f), 70.0f, vec3(1.2f, 0.7f, 1.0f)), 0.35f, 7, 4,
           darkened(Props::STONE, 0.08f));
  k.sphere(Props::T(vec3(0.0f, 1.05f, 0.02f), 10.0f, vec3(1.0f, 0.8f, 0.9f)), 0.24f, 6, 4,
           lightened(Props::STONE, 0.15f));
  return k.build(_mat());
}

}  // namespace lum
