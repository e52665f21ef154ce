// Noah prop library: tent, tar works, orchard pieces, olive leaf, driftwood, vine, cabin, rainbow.
#include <cmath>

#include "phases/noe/noe_props.h"
#include "world/prop_util.h"
#include "world/props_common.h"

namespace lum {

using namespace propu;
using P = Props;
using E = CommonProps;  // the shared poles, sprouts and hides


// Each builder fills a MeshKit with simple solids in the prop's own space and bakes it into one
// shared mesh; the underscore helpers instead add to a kit and placement handed to them. Most
// props take the common material, while the tree and the vine take the foliage one, where vertex
// alpha acts as the sway weight. Random variety comes from a fixed seed, from a seed derived from
// an argument, or from the caller's generator, which is left advanced. Since draws are consumed in
// sequence, adding or reordering one changes everything drawn after it.
void NoeProps::_tar_pot(MeshKit& k, const Transform3D& xf) {
  lathe_two_sided(k, xf, {{0, 0}, {0.22f, 0.02f}, {0.3f, 0.2f}, {0.26f, 0.42f}, {0.2f, 0.5f}, {0.23f, 0.55f}}, 9, CLAY,
                  darkened(CLAY, 0.35f));
  // The pitch spans heights 0.46 to 0.51 and matches the 0.2 neck radius at 0.5, so it plugs the
  // neck and leaves the lip at 0.55 standing clear.
  k.cylinder(xf * P::T(vec3(0, 0.46f, 0)), 0.2f, 0.2f, 0.05f, 9, PITCH);
}

std::shared_ptr<Mesh> NoeProps::tar_pot() {
  MeshKit k;
  _tar_pot(k, Transform3D());
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::tar_surface(float r) {
  MeshKit k;
  k.cylinder(Transform3D(), r, r, 0.04f, 16, rgb(0.06f, 0.05f, 0.05f));
  // Seeding from the radius gives equal pools equal bubbles; the clamp comes before the unsigned
  // cast so a negative count cannot wrap to a huge seed.
  Rng rng(std::uint64_t(std::max(0, whole_steps(r, 0.01))));
  for (int i = 0; i < 6; ++i) {
    float a = U(rng) * kTau;
    float d = U(rng) * 0.8f * r;
    // Bubble size ignores the pool's radius: centres reach 0.8 r and bubbles 0.16, so they are
    // sure to stay inside the rim only from r = 0.8 upward.
    float br = U(rng, 0.06f, 0.16f);
    k.sphere(P::T(vec3(std::cos(a) * d, 0.04f, std::sin(a) * d), 0, vec3(1, 0.5f, 1)), br, 6, 3,
             rgb(0.16f, 0.13f, 0.12f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::tar_cauldron() {
  MeshKit k;
  const Color iron = rgb(0.28f, 0.26f, 0.24f);
  lathe_two_sided(k, P::T(vec3(0, 0.35f, 0)), {{0, 0}, {0.45f, 0.05f}, {0.6f, 0.35f}, {0.6f, 0.6f}, {0.55f, 0.65f}}, 12,
                  iron, darkened(iron, 0.3f));
  k.cylinder(P::T(vec3(0, 0.85f, 0)), 0.54f, 0.54f, 0.04f, 12, PITCH);
  for (int i = 0; i < 3; ++i) {
    float a = float(i) * kTau / 3.0f;
    _lean(k, vec3(std::cos(a) * 0.9f, 0, std::sin(a) * 0.9f), vec3(0, 1.8f, 0), 0.05f, 0.04f, WOOD_DARK, 4);
  }
  return k.build(_mat());
}


std::shared_ptr<Mesh> NoeProps::fruit_basket(std::uint64_t sd) {
  Rng rng(sd);
  MeshKit k;
  _fruit_basket(k, Transform3D(), rng);
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::fruit_tree(Rng& rng) {
  MeshKit k;
  _lean(k, vec3(0), vec3(0.2f, 1.6f, 0.1f), 0.18f, 0.12f, P::TRUNK, 6);
  // Runs while the kit holds only the trunk, so the crown and fruit added below keep their own
  // alpha.
  sway_ramp(k, 0, 0.0f, 1.6f, 1.0f);  // the trunk's foot stays put
  static constexpr Color fruit_cols[3] = {rgb(0.9f, 0.3f, 0.18f), rgb(0.97f, 0.62f, 0.15f), rgb(0.95f, 0.8f, 0.25f)};
  static constexpr Color leaves[3] = {rgb(0.36f, 0.58f, 0.26f), rgb(0.42f, 0.64f, 0.3f), rgb(0.32f, 0.52f, 0.24f)};
  const Color fc = fruit_cols[rng.next_u32() % 3];
  for (int i = 0; i < 5; ++i) {
    // Leaf balls are 72 degrees apart with up to one radian (about 57 degrees) of jitter, so
    // neighbours may crowd but never swap order.
    float a = float(i) * kTau / 5.0f + U(rng);
    float y = 2.2f + U(rng, -0.2f, 0.3f);
    float yaw = U(rng, 0, 360);
    float r = U(rng, 0.7f, 0.95f);
    k.sphere(P::T(vec3(0.2f + 0.8f * std::cos(a), y, 0.1f + 0.8f * std::sin(a)), yaw, vec3(1, 0.8f, 1)), r, 7, 5,
             leaves[i % 3]);
  }
  for (int i = 0; i < 14; ++i) {
    float a = U(rng, 0, kTau);
    float d = U(rng, 0.9f, 1.4f);
    float y = U(rng, 1.8f, 2.7f);
    k.sphere(P::T(vec3(0.2f + std::cos(a) * d, y, 0.1f + std::sin(a) * d)), 0.09f, 5, 3, fc);
  }
  return k.build(P::foliage_material());
}

std::shared_ptr<Mesh> NoeProps::olive_leaf() {
  MeshKit k;
  // The offset puts the leaf's near end at about (0.01, 0.03) in x and z, so the mesh extends away
  // from its origin.
  k.box(P::T(vec3(0.05f, 0, 0.1f), 30), vec3(0.05f, 0.01f, 0.16f), rgb(0.45f, 0.66f, 0.3f));
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::driftwood(Rng& rng) {
  MeshKit k;
  const Color w = rgb(0.66f, 0.6f, 0.52f);
  for (int i = 0; i < 2; ++i) {
    float len = U(rng, 1.6f, 2.6f);
    float yaw = U(rng, 0, 180) + 50.0f * float(i);
    float x = U(rng, -0.3f, 0.3f);
    float z = U(rng, -0.3f, 0.3f);
    const Transform3D F = P::TR(vec3(x, 0.14f + 0.18f * float(i), z), vec3(0, yaw, 90));
    // Shifting by half the length makes the log turn about its middle, not its butt.
    k.cylinder(F * P::T(vec3(0, -len / 2, 0)), 0.15f, 0.11f, len, 7, P::vary(w, rng, 0.08f));
    // The branch stub shares the log's frame, so it follows its yaw; rot_x takes radians here (0.9
    // is about 52 degrees), whereas P::TR takes degrees.
    k.cylinder(F * Transform3D(rot_x(0.9f), vec3(0, 0.2f * len, 0)), 0.05f, 0.02f, 0.6f, 4, darkened(w, 0.1f));
  }
  return k.build(_mat());
}

std::shared_ptr<Mesh> NoeProps::vine() {
  Rng rng(33);
  MeshKit k;
  // Half-open vertex ranges, kept as indices because the vertex array may move as it grows.
  std::vector<std::pair<std::size_t, std::size_t>> stakes;
  for (float x : {-0.5f, 0.0f, 0.5f}) {
    const vec3 foot(x, 0, 0);
    std::size_t s0 = k.verts.size();
    k.cylinder(P::T(foot), 0.03f, 0.025f, 1.1f, 4, E::POLE);
    stakes.push_back({s0, k.verts.size()});
    _lean(k, foot, foot + vec3(0.05f, 0.7f, 0.05f), 0.025f, 0.015f, rgb(0.45f, 0.32f, 0.2f), 4);
    for (int l = 0; l < 5; ++l) {
      // Named locals fix the order of the draws; as arguments of one call their evaluation order
      // would be unspecified.
      float lx = U(rng, -0.15f, 0.15f);
      float ly = U(rng, 0.35f, 0.8f);
      float lz = U(rng, -0.15f, 0.15f);
      float tilt = U(rng, -20, 20);
      float yaw = U(rng, 0, 360);
      Color c = P::vary(E::SPROUT, rng, 0.1f);
      k.box(P::TR(foot + vec3(lx, ly, lz), vec3(tilt, yaw, 0)), vec3(0.16f, 0.02f, 0.14f), c);
    }
  }
  // Leaves and stems sway more the higher they are; the stakes are driven posts and stay still.
  P::_alpha_by_height(k, 0.0f, 0.8f);
  // Must follow the height pass, which would otherwise overwrite these zeros.
  for (auto [a, b] : stakes)
    for (std::size_t i = a; i < b; ++i) k.cols[i].a = 0.0f;
  return k.build(P::foliage_material());
}

CabinParts NoeProps::cabin_parts() {
  // One generator serves base, walls, roof and details in turn, so an extra draw for the stones
  // recolours the logs and boards too.
  Rng rng(51);
  const float hw = CABIN_W / 2, hd = CABIN_D / 2;
  const Color logc = rgb(0.55f, 0.42f, 0.29f);
  CabinParts out;
  {
    MeshKit k;
    for (int i = 0; i < 14; ++i) {
      // Spreads 14 stones evenly round four sides in integer steps: i = 3 gives side 0 at 12/14, i
      // = 4 gives side 1 at 2/14. The fraction stays below 1, so no corner is laid twice.
      const int side = (4 * i) / 14;
      const float f = float(4 * i - 14 * side) / 14.0f;
      vec3 p;
      switch (side) {
        case 0: p = vec3(-hw + 2 * hw * f, 0.1f, -hd); break;
        case 1: p = vec3(hw, 0.1f, -hd + 2 * hd * f); break;
        case 2: p = vec3(hw - 2 * hw * f, 0.1f, hd); break;
        default: p = vec3(-hw, 0.1f, hd - 2 * hd * f); break;
      }
      float yaw = U(rng, 0, 360);
      Color c = P::vary(P::STONE, rng, 0.1f);
      k.sphere(P::T(p, yaw, vec3(1.3f, 0.8f, 1.0f)), 0.24f, 6, 3, c);
    }
    k.box(P::T(vec3(0, 0.12f, 0)), vec3(4.1f, 0.08f, 3.3f), WOOD);
    out.base = k.build(_mat());
  }
  {
    MeshKit k;
    // Eight logs of diameter 2r stack to exactly CABIN_H, starting at height 0.25.
    const float r = CABIN_H / 16.0f;
    // The roll turns the cylinder's upward axis to +x, so xb must be greater than xa.
    auto log_x = [&](float xa, float xb, float y, float z, const Color& c) {
      k.cylinder(P::TR(vec3(xa, y, z), vec3(0, 0, -90)), r, r, xb - xa, 7, c);
    };
    for (int j = 0; j < 8; ++j) {
      const float y = 0.25f + r + 2 * r * float(j);
      const Color cc = P::vary(logc, rng, 0.08f);
      // Rows centred below 1.9 are split to leave a doorway 1.1 wide; the rows above run whole and
      // form the lintel.
      if (y < 1.9f) {
        log_x(-2.4f, -0.55f, y, hd, cc);
        log_x(0.55f, 2.4f, y, hd, cc);
      } else {
        log_x(-2.4f, 2.4f, y, hd, cc);
      }
      log_x(-2.4f, 2.4f, y, -hd, darkened(cc, 0.04f));
      for (float s : {-1.0f, 1.0f})
        k.cylinder(P::TR(vec3(s * hw, y + 0.5f * r, -2.0f), vec3(90, 0, 0)), r, r, 4.0f, 7, lightened(cc, 0.03f));
    }
    for (float s : {-1.0f, 1.0f}) {
      const vec3 n(s, 0, 0);
      tri(k, vec3(s * hw, 2.45f, -hd), vec3(s * hw, 2.45f, hd), vec3(s * hw, 3.45f, 0), n, darkened(logc, 0.1f));
      // The inner gable face sits 0.02 inward with its normal reversed, so the two faces do not
      // flicker against each other.
      const float xi = s * (hw - 0.02f);
      tri(k, vec3(xi, 2.45f, -hd), vec3(xi, 2.45f, hd), vec3(xi, 3.45f, 0), -n, darkened(logc, 0.3f));
    }
    out.walls = k.build(_mat());
  }
  {
    MeshKit k;
    // The extra 0.5 is the eave overhang. Centred at 2.95 with a rise of 1.1, each slope runs from
    // 2.4 at the eave to 3.5 at the ridge, just over the gable tip at 3.45.
    const float run = hd + 0.5f, rise = 1.1f;
    const float slope = std::sqrt(run * run + rise * rise);
    const float pitch = rad_to_deg(std::atan2(rise, run));
    for (float s : {-1.0f, 1.0f}) {
      const Transform3D F = P::TR(vec3(0, 2.95f, s * run / 2), vec3(s * pitch, 0, 0));
      // Six boards divide the slope, each 0.02 longer than its share so that neighbours overlap
      // without a gap.
      for (int i = 0; i < 6; ++i)
        k.box(F * P::T(vec3(0, 0, ((float(i) + 0.5f) / 6.0f - 0.5f) * slope)), vec3(5.2f, 0.1f, slope / 6 + 0.02f),
              P::vary(ROOF, rng, 0.1f));
    }
    k.cylinder(P::TR(vec3(-2.65f, 3.55f, 0), vec3(0, 0, -90)), 0.1f, 0.1f, 5.3f, 6, darkened(logc, 0.2f));
    out.roof = k.build(_mat());
  }
  {
    MeshKit k;
    // The hide covers only the left half of the doorway, as two opposed faces 0.02 apart, so it
    // shows from outside and inside.
    k.quad(Transform3D(), {-0.5f, 0.25f, 1.82f}, {0, 0.25f, 1.82f}, {0, 1.9f, 1.82f}, {-0.5f, 1.9f, 1.82f}, {0, 0, 1},
           E::HIDE);
    k.quad(Transform3D(), {-0.5f, 0.25f, 1.8f}, {0, 0.25f, 1.8f}, {0, 1.9f, 1.8f}, {-0.5f, 1.9f, 1.8f}, {0, 0, -1},
           darkened(E::HIDE, 0.2f));
    k.box(P::T(vec3(1.4f, 0.45f, 2.4f)), vec3(1.4f, 0.1f, 0.4f), WOOD);
    for (float x : {0.85f, 1.95f}) k.box(P::T(vec3(x, 0.2f, 2.4f)), vec3(0.1f, 0.4f, 0.3f), WOOD_DARK);
    P::basket(k, P::T(vec3(-1.4f, 0, 2.3f)), true);
    out.details = k.build(_mat());
  }
  return out;
}

std::shared_ptr<Mesh> NoeProps::rainbow(float radius, float width) {
  MeshKit k;
  static constexpr Color bands[7] = {rgb(0.95f, 0.25f, 0.25f), rgb(0.98f, 0.58f, 0.2f), rgb(0.98f, 0.9f, 0.3f),
                                     rgb(0.4f, 0.85f, 0.35f),  rgb(0.3f, 0.6f, 0.95f),  rgb(0.35f, 0.35f, 0.85f),
                                     rgb(0.6f, 0.35f, 0.8f)};
  const float bw = width / 7.0f;
  for (int b = 0; b < 7; ++b) {
    // Bands run inward from the outer edge: radius 70 and width 7 put the first at 70 to 69 and
    // the last at 64 to 63. Width must stay below radius, or the inner radii reach zero or turn
    // negative.
    const float ro = radius - float(b) * bw, ri = radius - float(b + 1) * bw;
    for (int q = 0; q < 48; ++q) {
      // Each segment ends at the angle where the next begins, closing the half circle from +x over
      // the top to -x.
      float a0 = kPi * float(q) / 48.0f, a1 = kPi * float(q + 1) / 48.0f;
      k.quad(Transform3D(), {ri * std::cos(a0), ri * std::sin(a0), 0}, {ro * std::cos(a0), ro * std::sin(a0), 0},
             {ro * std::cos(a1), ro * std::sin(a1), 0}, {ri * std::cos(a1), ri * std::sin(a1), 0}, {0, 0, 1},
             bands[b]);
    }
  }
  return k.build();
}

}  // namespace lum
