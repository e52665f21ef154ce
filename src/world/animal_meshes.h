#pragma once
// The game's four-legged animal figures and bird meshes, worn by the animal actors of every phase,
// the flood phase's stalls and the life layer's quail. Animal frame: feet on y = 0 under the body's
// middle, head along +z. Bird body: origin at the body's centre, beak along +z.

#include <map>
#include <memory>
#include <string>

#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

class AnimalMeshes {
 public:
  AnimalMeshes() = delete;

  static constexpr Color IVORY = rgb(0.95f, 0.92f, 0.82f);

  // The shared figure of a species and sex: built on first request, then the same mesh for the
  // whole run. Never alter it; override the material on an instance instead.
  static std::shared_ptr<Mesh> animal(const std::string& species, bool female);
  static std::shared_ptr<Mesh> bird_body(const Color& c);
  static std::shared_ptr<Mesh> bird_wing(float side, const Color& c);
  static void _eyes(MeshKit& k, float y, float z, float dx, float r = 0.035f);
  static void _elephant(MeshKit& k, bool tusks);
  static void _camel(MeshKit& k);
  static void _ox(MeshKit& k, bool female);
  static void _sheep(MeshKit& k, bool horns);
  static void _lion(MeshKit& k, bool mane);
  static void _deer(MeshKit& k, bool antlers);
  static void _donkey(MeshKit& k, bool saddle);

 private:
  static std::shared_ptr<Material> _mat() { return Props::rigid_material(); }
  static std::map<std::string, std::shared_ptr<Mesh>>& _animal_cache();
};

}  // namespace lum
