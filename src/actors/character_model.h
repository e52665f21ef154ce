#pragma once
// A look made visible: one body model of the pack instanced under "Model", only the meshes the
// look names, an optional head from another body bound to this skeleton, palette cells painted
// through the recolour shader with materials shared per look, procedural hair on the head bone,
// and the body's clips played by name.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "actors/character_spec.h"
#include "engine/anim/animation_player.h"
#include "engine/anim/gltf_scene.h"
#include "engine/anim/skeleton.h"
#include "engine/core/node3d.h"
#include "engine/render/visual.h"

namespace lum {

class CharacterModel : public Node3D {
 public:
  explicit CharacterModel(std::string name = "CharacterModel") : Node3D(std::move(name)) {}

  // Relative to the asset roots (the source tree's assets/, then the build's).
  static inline const std::string BASE = "kaykit/characters/";
  // Whether the asset folders hold the pack's default body; without it no character is drawn.
  static bool pack_found();
  static inline const std::array<std::string, 6> PARTS = {"ArmLeft", "ArmRight", "Body", "Head", "LegLeft", "LegRight"};
  static const std::vector<std::string> LOOPS;
  static inline const std::string RECOLOR = "kaykit_recolor";
  static constexpr int MAX_SWAPS = 12;

  AnimationPlayer* anim = nullptr;
  Skeleton* skeleton = nullptr;
  std::string current;
  CharacterSpec spec;
  std::vector<std::shared_ptr<Material>> _own_materials;

  // Builds the model; once, after the owner has added this node.
  void setup(const CharacterSpec& s);
  // Draws the kept skinned parts (a transplanted head included) as one skinned mesh with one
  // surface per material, so that a character costs a draw call or two instead of one per part
  // and surface. The merged mesh is built once per set of parts and shared by every character
  // that has the same set; the part nodes stay in the tree, hidden, so that code asking for a
  // part by name still finds it (a part shown again later draws twice). Call once, after setup,
  // hidden or not; does nothing when there is nothing to merge.
  void merge_parts();
  // The merged node, or null before merge_parts or when nothing was merged.
  SkinnedMeshInstance3D* merged() const { return merged_.get(); }
  void play(const std::string& a, float blend = 0.2f, float speed = 1.0f);
  void play_once(const std::string& a, const std::string& then = "Idle", float blend = 0.15f);
  void set_glow(float v, const Color& color = Color(1.0f, 0.88f, 0.55f, 1.0f));
  void face(const vec3& dir, float delta, float speed = 10.0f);

  // The loaded body model, read once per name for the whole run (null when missing).
  static std::shared_ptr<const GltfScene> scene(const std::string& body);
  // The recolour material cache's size (materials and hair meshes are never released).
  static std::size_t material_cache_size();

  // The palette cell a texture coordinate falls in (v from the top, as glTF gives it): the
  // same rule the recolour shader applies per texel.
  static PaletteCell cell_at(vec2 uv);

 private:
  void recolor(MeshInstance3D* mi, const CellColors& overrides, const std::string& source);
  Weak<SkinnedMeshInstance3D> merged_;
  void add_hair(const Color& h, const std::string& style);
};

}  // namespace lum
