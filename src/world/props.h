#pragma once
// Shared prop library: the two materials every procedural model is drawn with, the palette, the
// transform and random helpers, and the records by which a model hands its collision to whoever
// places it. Also the library's own builders (buildings, vessels, furniture, plants, sheep, dove).
//
// Models stand on their origin with +y up and face +z. Vertex-colour alpha is a sway weight.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/mesh_kit.h"

namespace lum {

// Colour with alpha 1.
constexpr Color rgb(float r, float g, float b) { return Color(r, g, b, 1.0f); }
inline Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}
// Red, green and blue times (1 - f); alpha kept.
inline Color darkened(const Color& c, float f) { return Color(vec3(c) * (1.0f - f), c.a); }
// Red, green and blue moved toward 1 by f; alpha kept.
inline Color lightened(const Color& c, float f) { return Color(vec3(c) + (vec3(1.0f) - vec3(c)) * f, c.a); }
// Every channel, alpha included, blended toward d by t.
inline Color mixed(const Color& c, const Color& d, float t) { return c + (d - c) * t; }

// One collision box of a model, in the model's own space. `tilt_deg` turns about the box's own x
// axis (+y toward +z): a positive tilt lowers its +z end. `unused` is kept for the record's shape.
struct ColliderBox {
  vec3 centre{0.0f};
  vec3 size{0.0f};
  float unused = 0.0f;
  float tilt_deg = 0.0f;

  // Box space -> model space: turn by the tilt about +x, then move to the centre.
  Transform3D local() const { return Transform3D(rot_x(deg_to_rad(tilt_deg)), centre); }
  bool operator==(const ColliderBox&) const = default;
};

// A model with collision, plus named values some builders hand to their callers.
struct PropBuild {
  std::shared_ptr<Mesh> mesh;
  std::vector<ColliderBox> boxes;
  std::map<std::string, float> values;
  std::map<std::string, vec3> points;

  float value(const std::string& k, float fallback = 0.0f) const {
    auto it = values.find(k);
    return it == values.end() ? fallback : it->second;
  }
  vec3 point(const std::string& k, vec3 fallback = vec3(0.0f)) const {
    auto it = points.find(k);
    return it == points.end() ? fallback : it->second;
  }
};

class Props {
 public:
  Props() = delete;

  // --- palette
  static constexpr Color WALLS[5] = {rgb(0.95f, 0.9f, 0.8f), rgb(0.9f, 0.82f, 0.68f), rgb(0.97f, 0.94f, 0.87f),
                                     rgb(0.86f, 0.75f, 0.59f), rgb(0.92f, 0.85f, 0.73f)};
  static constexpr Color WOOD = rgb(0.5f, 0.34f, 0.21f);
  static constexpr Color WOOD_DARK = rgb(0.34f, 0.23f, 0.15f);
  static constexpr Color FABRICS[6] = {rgb(0.78f, 0.28f, 0.22f), rgb(0.27f, 0.45f, 0.7f), rgb(0.9f, 0.67f, 0.27f),
                                       rgb(0.46f, 0.62f, 0.34f), rgb(0.94f, 0.91f, 0.83f), rgb(0.6f, 0.34f, 0.56f)};
  static constexpr Color TERRACOTTA = rgb(0.8f, 0.46f, 0.29f);
  static constexpr Color STONE = rgb(0.72f, 0.68f, 0.62f);
  static constexpr Color STONE_DARK = rgb(0.55f, 0.52f, 0.48f);
  static constexpr Color JAR_STONE = rgb(0.84f, 0.81f, 0.74f);
  static constexpr Color OLIVE_LEAF[3] = {rgb(0.53f, 0.64f, 0.4f), rgb(0.6f, 0.7f, 0.46f), rgb(0.47f, 0.59f, 0.36f)};
  static constexpr Color TRUNK = rgb(0.47f, 0.4f, 0.32f);

  // --- boat dimensions
  static constexpr float BOAT_LENGTH = 7.5f;
  static constexpr float BOAT_WIDTH = 1.25f;
  static constexpr float BOAT_FLOOR = 0.56f;
  static constexpr float BOAT_THWART = 0.89f;

  // --- materials: one shared instance each, made on first request
  // Solid models: vertex-colour shader, "wind" 0 (nothing moves).
  static std::shared_ptr<Material> rigid_material();
  // Swaying plants: "wind" 0.1, "storm" set by the vegetation; drawn from both sides since leaves,
  // fronds and blades are single sheets.
  static std::shared_ptr<Material> foliage_material();
  // A new unshaded, double-sided material coloured by the vertex colours (read as sRGB): flames,
  // lamps, glows and the angel.
  static std::shared_ptr<Material> glow_material();

  // --- transforms (angles in degrees)
  // Scale, then turn about +y by rot_y, then move to pos.
  static Transform3D T(const vec3& pos, float rot_y = 0.0f, const vec3& scl = vec3(1.0f));
  // Scale, then turn about z, x, y (basis Ry * Rx * Rz), then move to pos.
  static Transform3D TR(const vec3& pos, const vec3& euler_deg, const vec3& scl = vec3(1.0f));
  // Basis turning +y onto d by the smallest rotation (none when d points straight up).
  static mat3 along(const vec3& d);

  // --- random helpers
  template <class C>
  static const auto& pick(Rng& rng, const C& arr) {
    return rng.pick(arr);
  }
  // Brightness varied by one factor in [1 - amount, 1 + amount], channels clamped; one draw.
  static Color vary(const Color& c, Rng& rng, float amount = 0.05f);
  // Alpha of every vertex already in k becomes clamp((y - y0) / span, 0, 1).
  static void _alpha_by_height(MeshKit& k, float y0, float span);

  // --- buildings and structures
  static PropBuild house(Rng& rng, float w, float d, float h);
  static PropBuild synagogue();
  static PropBuild workshop(Rng& rng);
  static PropBuild well();
  static PropBuild dock(float length);
  // Steps of the house's outside stairs for a wall height h (rise 0.34).
  static int house_steps(float h);

  // --- boat, vessels, furniture, market
  static std::shared_ptr<Mesh> boat(const Color& stripe);
  static std::shared_ptr<Mesh> jar_mesh();
  static void amphora(MeshKit& k, const Transform3D& xf, const Color& c = TERRACOTTA);
  static void basket(MeshKit& k, const Transform3D& xf, bool full = false, bool fish = false);
  static void table_piece(MeshKit& k, const Transform3D& xf, const Color& c = WOOD);
  static std::shared_ptr<Mesh> long_table(Rng& rng, float length = 5.0f);
  static std::shared_ptr<Mesh> canopy(float w, float d, float h, const Color& c1, const Color& c2);
  static std::shared_ptr<Mesh> market_stall(Rng& rng);
  static float _boat_half(float t);
  static float _boat_lift(float t);

  // --- rocks, plants, grass, flowers, sheep, dove
  static std::shared_ptr<Mesh> big_rock(Rng& rng, const vec3& size, const Color& c = rgb(0.68f, 0.64f, 0.58f));
  static std::shared_ptr<Mesh> olive_tree(Rng& rng);
  static std::shared_ptr<Mesh> palm_tree(Rng& rng);
  static std::shared_ptr<Mesh> cypress(Rng& rng);
  static std::shared_ptr<Mesh> bush(Rng& rng, bool dry = false);
  static std::shared_ptr<Mesh> dead_tree(Rng& rng);
  static std::shared_ptr<Mesh> reeds(Rng& rng);
  static std::shared_ptr<Mesh> grass_clump_mesh();
  static std::shared_ptr<Mesh> flower_mesh(const Color& petal);
  static std::shared_ptr<Mesh> sheep_mesh(const Color& wool = rgb(0.97f, 0.95f, 0.89f));
  static std::shared_ptr<Mesh> dove_body();
  static std::shared_ptr<Mesh> dove_wing(int side);
};

}  // namespace lum
