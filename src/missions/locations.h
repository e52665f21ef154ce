#pragma once
// The places of a phase: everything set by hand on the generated terrain (buildings and props
// with their colliders, characters, interaction points, reach areas, quest-marker targets, the
// hero's spawn and the title camera's focus). Each phase derives its own places from it and
// gives `_plan` (its seed, texts and builders, as many steps as it needs); `build` runs the
// same template for every phase, and the builders use the shared placement operations below.
//
// Every random choice of a build draws from `_rng`, seeded per phase, in a fixed order, so a
// phase loads with the same layout on every machine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/ordered_map.h"
#include "engine/core/coroutine.h"
#include "engine/core/math.h"
#include "engine/core/node3d.h"
#include "engine/core/random.h"
#include "missions/loc_types.h"

namespace lum {

class Animal;
class Material;
class Mesh;
class Vegetation;
class World;
struct ColliderBox;
struct ExclusionDisc;
// The loading bar's report (as world/world.h declares it).
using LoadProgress = std::function<void(float, const std::string&)>;
class Interactable;
class MeshInstance3D;
class NPC;
class OmniLight3D;
class StaticBody3D;
struct CharacterSpec;

// What a campfire builder made.
struct FireNodes {
  MeshInstance3D* campfire = nullptr;
  MeshInstance3D* flame = nullptr;
  OmniLight3D* light = nullptr;
};

class Locations : public Node3D {
 public:
  // The share of the loading bar the places' steps report, spread evenly from first to last.
  static constexpr double STEPS_FIRST = 0.56, STEPS_LAST = 0.60;
  static constexpr float KK_SCALE = 4.5f;

  explicit Locations(std::string name = "Locations");
  ~Locations() override;

  // --- what the build leaves for the director, the life layer and the automation modes
  World* world = nullptr;
  Vegetation* veg = nullptr;
  OrderedMap<Weak<NPC>> npcs;
  LocMap nodes;
  LocMap groups;
  std::vector<ReachArea> areas;
  vec3 spawn_pos{0.0f};
  float spawn_yaw = 0.0f;  // camera yaw
  vec3 title_focus{0.0f};

  // Builds the places on a generated world, one frame per step of the phase's plan and one more.
  Task<void> build(World* w, Vegetation* v, LoadProgress progress);
  // The loading bar's value for step i of n.
  static float step_fraction(std::size_t i, std::size_t n);

  // The character of that key, or null.
  NPC* npc(std::string_view key) const;
  NPC* loc_npc(std::string_view key) const { return npc(key); }
  StaticBody3D* body() const { return _body; }
  // Whether the disc (p, r) keeps clear of every disc reserved by `_exclude` (touching is free).
  bool _free_spot(vec2 p, float r) const;
  const std::vector<ExclusionDisc>& occupied() const { return _occupied; }

  // The material of flames, lamps and glows: unshaded vertex colours read as sRGB, both faces.
  // A new one on every call.
  static std::shared_ptr<Material> glow_material();
  // The node yaw that turns a model standing at `from` toward `to`.
  static float yaw_to(const vec3& from, const vec3& to);

 protected:
  // One step of a build: the loading text shown while it runs, and its builders.
  struct BuildStep {
    std::string text;
    std::function<void()> run;
  };
  // One phase's build: its seed, whether the vegetation's meshes are prepared first, the group
  // keys it creates up front (lists, and maps), and its steps in order.
  struct BuildPlan {
    std::uint64_t seed = 0;
    bool prepare_meshes = true;
    std::vector<std::string> group_lists;
    std::vector<std::string> group_maps;
    std::vector<BuildStep> steps;
  };
  // The phase's plan (the base places build nothing but the body).
  virtual BuildPlan _plan() { return {}; }
  // The build template every phase runs: references, seed, meshes, the "Buildings" body, the
  // groups, then each step reported, a frame's wait, and its builders.
  Task<void> _run_build(World* w, Vegetation* v, LoadProgress progress, BuildPlan plan);

  // --- ground
  vec3 g(float x, float z) const;
  vec3 gv(vec2 p) const { return g(p.x, p.y); }

  // --- meshes and colliders
  MeshInstance3D* _mesh(std::shared_ptr<Mesh> mesh, const Transform3D& xf, Node3D* parent = nullptr,
                        bool shadow = true);
  // A model-pack prop by file name, or null (and nothing placed) when it is missing.
  MeshInstance3D* _kk(const std::string& name, const vec3& pos, float yaw = 0.0f, float s = KK_SCALE,
                      Node3D* parent = nullptr);
  void _boxes(const std::vector<ColliderBox>& boxes, const Transform3D& xf);
  void _cylinder_col(const vec3& pos, float r, float h);
  ColliderRef _col(const vec3& pos, float r, float h);
  void _exclude(vec2 p, float r);

  // --- towns
  bool _house(vec2 p, float yaw, float wd = 0.0f, float dd = 0.0f, float hh = 0.0f, bool force = false);
  void _fill_town(vec2 c, float r0, float r1, int count);

  // --- characters, areas, targets, interaction points
  NPC* _npc(const std::string& key, const std::string& npc_id, const std::string& display, const CharacterSpec& spec,
            const vec3& pos, float yaw, const std::string& mode = "idle", const std::string& anim = "Idle",
            bool talk = true);
  NPC* _villager(const std::string& key, const std::string& npc_id, const vec3& pos, float yaw,
                 const std::string& mode = "wander", const std::string& anim = "Idle", int female = -1,
                 bool child = false);
  // Keeps the ground strip from a to b (half_width each side) and the disc of around_b about b
  // open, for a view and a talk at b (a == b: the disc alone): the wanderers built so far never
  // walk into it, and one whose point lies in it starts at the nearest free ground outside
  // instead (its point stays its home).
  void _keep_clear(vec2 a, vec2 b, float half_width, float around_b = 0.0f);
  void _area(const std::string& id, const vec3& pos, float r);
  Node3D* _target(const std::string& id, Node3D* where);
  Node3D* _target(const std::string& id, const vec3& where);
  Interactable* _interact(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                          float radius = 2.6f, Node* parent = nullptr);

  // --- shores and clutter
  // The first ground point along the ray whose terrain height satisfies pred, else the far end.
  vec3 _march(vec2 from, vec2 dir, const std::function<bool(float)>& pred, float max_d = 120.0f,
              float step = 0.5f) const;
  void _crates(const vec3& p, float yaw);

  // --- shared by the places of phases 1 to 6
  PickupEntry _pickup(const std::string& group, const std::string& key, std::shared_ptr<Mesh> mesh, const vec3& pos,
                      float yaw, const std::string& prompt, const std::string& cond, const std::string& event,
                      const std::string& anim, float radius = 2.3f, float scale = 1.0f);
  enum class FireKind {
    Full,        // flame, light and collider
    NoCollider,  // flame and light
    FlameOnly,   // the flame alone is stored
  };
  FireNodes _fire(const vec3& pos, const std::string& key, FireKind kind = FireKind::Full);
  Animal* _animal(const std::string& group, const std::string& sp, bool female, const vec3& pos,
                  const std::string& key);
  // n standing places facing `face`, rows of `rows_of`, each row centred, `spacing` apart.
  std::vector<vec3> _spots(const vec3& center, const vec3& face, int n, float spacing = 1.7f, int rows_of = 5) const;
  Interactable* _child_it(Node3D* parent, const std::string& id, const std::string& prompt, const std::string& cond,
                          const std::string& event, const std::vector<std::string>& fx,
                          const std::string& dialogue = {}, const std::string& anim = "Interact",
                          float radius = 2.4f);
  // One olive (or palm) tree whose look depends only on where it stands.
  void _prop_tree(vec2 p, bool olive = true);
  // The altar nodes of a prefix: root, seven hidden stones, the marker ring, a disabled collider.
  Node3D* _altar(const std::string& prefix, const vec3& pos, float yaw) {
    return _altar_nodes(prefix, pos, yaw, "Altar_" + prefix);
  }
  Node3D* _altar_nodes(const std::string& prefix, const vec3& pos, float yaw, const std::string& root_name);

  // A glitter that drifts up around the parent for as long as the parent is shown.
  Node3D* _sparkles(Node3D* parent, const Color& color, float radius = 0.35f);

  Rng _rng{0};
  StaticBody3D* _body = nullptr;
  std::vector<ExclusionDisc> _occupied;
};

// The records of that type in a group's list, in order (none when the group or loc is missing).
template <class T>
std::vector<const T*> entries(const Locations* loc, std::string_view group) {
  std::vector<const T*> out;
  if (const LocList* l = loc ? loc->groups.list(group) : nullptr)
    for (const std::any& a : *l)
      if (const T* e = std::any_cast<T>(&a)) out.push_back(e);
  return out;
}

// The live nodes of that class in a group's list, in order.
template <class T = Node3D>
std::vector<T*> group_nodes(const Locations* loc, std::string_view group) {
  std::vector<T*> out;
  if (const LocList* l = loc ? loc->groups.list(group) : nullptr)
    for (const std::any& a : *l)
      if (T* n = item_node<T>(a)) out.push_back(n);
  return out;
}

}  // namespace lum
