#pragma once
#include <optional>
// The plant and rock cover of a phase: trees, bushes and boulders with trunk and rock colliders,
// reeds and water lilies, grass and flowers, all instanced, grouped by tile so that distance
// limits cull whole groups, with limits that follow the graphics level. It also keeps the cache
// of procedural plant meshes and of the model pack's prop meshes that places and directors use.
// The scatter is seeded: a phase always looks the same.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/math.h"
#include "engine/core/node3d.h"
#include "engine/core/noise.h"
#include "engine/render/mesh.h"
#include "engine/core/random.h"
#include "engine/render/render_logic.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/visual.h"
#include "game/services.h"
#include "world/world.h"

namespace lum {

class Frustum;
class StaticBody3D;

// One instanced group of plants. It hands the renderer only the plants that, or whose shadows,
// can reach the view: the software rasteriser shades every vertex it is given, on screen or not.
// A group that casts shadows draws the plants whose shadows can fall within the shadow distance
// itself and the farther ones through an unshadowed child, "Far", so that the shadow pass skips
// them. `group` keeps every plant in scatter order; the bounds (the child's too) stay the whole
// group's, so that a distance limit still takes or leaves the group as one. Until a camera culls
// it, it draws `group`.
class PlantBatch : public MultiMeshInstance3D {
 public:
  PlantBatch(std::string name, std::shared_ptr<MultiMesh> all);

  std::shared_ptr<MultiMesh> group;

  AABB local_aabb() const override { return bounds_; }
  // After the group's plants changed: bounds afresh, and everything drawn until the next cull.
  void regroup();
  // What the view asks of a cull.
  struct View {
    const Frustum* frustum = nullptr;
    vec3 eye{0.0f};
    vec3 shadow_dir{0.0f};  // the way shadows fall (away from the sun, downward); zero: none
    float shadow_distance = 1e9f;  // no shadow is drawn farther than this from the eye
    float reach = 0.0f;  // when the light is not known: every caster widened by this much
  };
  // Draws those of the group's drawn part (its thinned prefix) that the view or, for a shadow
  // caster, a test along its shadow lets through. True when what is drawn changed.
  bool cull(const View& v);
  // Back to drawing the whole group.
  void uncull();
  // Plants drawn, by this node and its unshadowed child together.
  std::size_t drawn_count() const;
  std::size_t drawn_far() const;
  // Follows the renderer's distance limit of this group, with its margin, so that the far child
  // (which the renderer has seen for less long) is shown and hidden with it. Returns whether the
  // group is hidden by its distance now.
  bool follow_range(float distance);

 private:
  AABB bounds_;
  std::vector<vec4> spheres_;  // per plant: centre and radius, in world space
  std::vector<std::uint32_t> near_, far_, scratch_near_, scratch_far_;
  bool culled_ = false;
  RangeState range_;  // decided afresh when the level changes the end, as the renderer decides
  MultiMeshInstance3D* far_node_ = nullptr;
};

// A ground disc kept clear of plants: centre (x, z) and radius.
struct ExclusionDisc {
  vec2 center{0.0f};
  float r = 0.0f;

  // Inside the disc grown by `margin` (a negative margin shrinks it).
  bool excludes(float x, float z, float margin) const {
    const float R = r + margin;
    const float dx = x - center.x, dz = z - center.y;
    return std::abs(dx) < R && std::abs(dz) < R && dx * dx + dz * dz < R * R;
  }
};

// One trunk or rock collider of the scatter.
// The part of a tree's crown that holds the camera off: an upright cylinder from the mesh's
// bounds at the tree's scale, its foot above the hero's head (a camera arm starting inside it
// would fold onto the hero); none when the crown does not reach that high.
struct CrownShape {
  vec3 center{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
};
inline constexpr float CROWN_FOOT = 2.6f;  // metres above the tree's foot
std::optional<CrownShape> crown_shape(const AABB& mesh_box, const vec3& at, const vec3& scale);
// Whether a scattered mesh is a tree with a crown the camera should not enter.
bool has_crown(const std::string& mesh_name);

struct PlantCollider {
  enum class Shape { Cylinder, Sphere };
  Shape shape = Shape::Cylinder;
  vec3 center{0.0f};
  float radius = 0.4f;
  float height = 3.0f;  // cylinders only
  vec2 plant{0.0f};     // where the plant it belongs to stands
  int index = -1;       // its collider in "TreeTrunks"
};

class Vegetation : public Node3D, public QualityListener {
 public:
  static constexpr int GRASS_CHUNK = 30;
  static constexpr int FLOWER_CHUNK = 60;
  static constexpr int TREE_CHUNK = 150;
  static inline const std::string KAYKIT = "assets/kaykit/props/";

  // Margins by which each stage keeps its plants off a disc.
  static constexpr float TREE_MARGIN = 2.5f;
  static constexpr float WATER_MARGIN = 1.0f;
  static constexpr float GRASS_MARGIN = -0.5f;
  static constexpr float FLOWER_MARGIN = 0.0f;
  // The steepest ground, as the least up-component of its normal, that trees, bushes and rocks
  // stand on; a steeper face keeps its draws but not its plant.
  static constexpr float TREE_STEEPEST_NY = 0.66f;
  static constexpr float BUSH_STEEPEST_NY = 0.6f;
  static constexpr float ROCK_STEEPEST_NY = 0.58f;
  static float steepest_ground(const std::string& mesh_name);

  enum class Kind { tree, small, grass, flower };
  struct Multipliers {
    float tree = 1.0f, small = 1.0f, grass = 1.0f, flower = 1.0f;
    float of(Kind k) const;
  };
  // The row of a graphics level; false for an unknown level.
  static bool range_by_quality(const std::string& level, Multipliers& out);
  static float base_distance(Kind k);

  // Reads a model-pack file ("assets/kaykit/props/<file>.gltf") into a mesh, or null. By default the
  // file is looked for in the asset folders and its first mesh, depth first, is taken; an empty
  // loader restores that.
  using PropLoader = std::function<std::shared_ptr<Mesh>(const std::string& path)>;
  static void set_prop_loader(PropLoader loader);
  static const PropLoader& prop_loader();

  explicit Vegetation(std::string name = "Vegetation");
  ~Vegetation() override;

  World* world = nullptr;
  std::vector<ExclusionDisc> exclusions;

  // Keeps the disc clear: of what is scattered later and of what already stands inside it.
  void add_exclusion(vec2 p, float r);
  // Takes the grass and flowers already standing in the disc (each kind's margin applied) away,
  // and nothing else: trees, bushes and rocks stay, and later scattering is not kept out.
  void clear_ground_cover(vec2 p, float r);
  // (Re)builds the procedural plant and rock meshes from seed 7.
  void _prepare_meshes();
  // "kk_<file>": the model pack's prop of that file, looked for once; else the procedural mesh.
  std::shared_ptr<Mesh> mesh(const std::string& name);
  // Scatters everything over the world, reporting to the loading screen.
  Task<void> build(World* w, LoadProgress progress);
  void set_storm(float v);
  // The direction toward the sun and whether it casts shadows now (the sky tells it every update),
  // so that plants outside the view whose shadows fall into it are still drawn.
  void set_sun(const vec3& toward_sun, bool casts, float shadow_distance = 1e9f);
  void apply_quality(const std::string& level) override;

  const Multipliers& multipliers() const { return mult_; }
  const std::vector<PlantCollider>& colliders() const { return colliders_; }
  StaticBody3D* trunks() const { return trunks_; }
  StaticBody3D* crowns() const { return crowns_; }
  const std::vector<PlantCollider>& crown_colliders() const { return crown_colliders_; }
  const std::shared_ptr<Material>& grass_material() const { return grass_material_; }
  // What the scatter draws its closed plants (olives, cypresses, bushes) with: the shared foliage
  // material, but culling back faces. Only fronds, stems and blades are single sheets.
  const std::shared_ptr<Material>& closed_foliage_material();
  bool built() const { return built_; }

  void enter_tree() override;
  // Below the top level, grass cells thin out toward the end of their range.
  void process(double dt) override;
  // At the end of each frame, once the camera has moved: every group within its range draws
  // only what can reach the view.
  void cull_to_view();

 private:
  struct Group {
    std::string key;
    std::string mesh;
    std::vector<Transform3D> xforms;
    std::vector<vec2> at;
    float margin = 0.0f;
  };
  // What was placed under an instanced node, for clearing a late disc.
  struct Placed {
    Weak<PlantBatch> node;
    std::vector<vec2> at;
    float margin = 0.0f;
    bool cover = false;  // grass or flowers
  };
  struct Ranged {
    Weak<VisualInstance3D> node;
    float base = 0.0f;
    Kind kind = Kind::tree;
    vec2 centre{0.0f};  // grass: the middle of its cell
  };

  bool _excluded(float x, float z, float margin) const;
  // False, and nothing placed, when the ground under the tree cell is too steep for the plant.
  bool _add(const std::string& mesh_name, float x, float y, float z, float angle, float s, float vf = 1.0f);
  void _add_scaled(const std::string& mesh_name, float x, float y, float z, float angle, vec3 scl);
  void _trunk(float x, float h, float z, float r);
  void _rock_collider(float x, float h, float z, float r);
  void _rock(float x, float h, float z, float angle, bool desert);
  void _flush_groups();
  void _range(VisualInstance3D* node, float base, Kind kind, vec2 centre = vec2(0.0f));
  void _trees();
  void _water_plants();
  Task<void> _grass(LoadProgress progress);
  void _flowers();
  void _clear_disc(const ExclusionDisc& d, bool cover_only = false);

  std::unordered_map<std::string, std::shared_ptr<Mesh>> cache_;
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::size_t> group_index_;
  std::vector<Placed> placed_;
  std::vector<Ranged> ranged_;
  std::vector<PlantCollider> colliders_;
  Multipliers mult_;
  Rng rng_{424242};
  Noise density_;
  std::shared_ptr<Material> grass_material_;
  // The shared foliage material with back faces culled, for the scatter's closed plants.
  std::shared_ptr<Material> closed_foliage_;
  StaticBody3D* trunks_ = nullptr;
  StaticBody3D* crowns_ = nullptr;  // on CAMERA_ONLY_LAYER
  std::vector<PlantCollider> crown_colliders_;
  float stage_margin_ = TREE_MARGIN;
  float ground_ny_ = 1.0f;  // the normal's up-component under the tree cell being scattered
  vec3 toward_sun_{0.0f};
  float shadow_distance_ = 1e9f;
  bool sun_known_ = false, sun_casts_ = false;
  bool built_ = false;
  bool in_quality_ = false;
};

}  // namespace lum
