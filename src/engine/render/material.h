#pragma once
// Materials: a shader (by name, from shaders/) with named uniform values, plus the fixed-function
// state the renderer needs (culling, blending, depth, shadows). A material with no shader name
// uses the built-in standard shader, driven by the standard fields below.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/render/serial.h"

namespace lum {

enum class CullMode { Back, Front, Disabled };
enum class BlendMode { Opaque, Alpha, Additive };

using UniformValue = std::variant<float, int, vec2, vec3, vec4, mat4, std::vector<float>, std::vector<vec2>,
                                  std::vector<vec3>, std::vector<vec4>, std::shared_ptr<Texture>>;

class Material {
 public:
  Material() = default;
  explicit Material(std::string shader_name) : shader(std::move(shader_name)) {}

  // Shader name: "" for the standard shader, else a program under shaders/ (e.g. "vertex_color").
  std::string shader;

  // --- standard shader parameters
  Color albedo{1.0f};
  std::shared_ptr<Texture> albedo_texture;
  bool use_vertex_color = false;   // multiply albedo by the vertex colour
  bool vertex_color_srgb = false;  // vertex colours are sRGB and need linearising
  bool unshaded = false;           // no lighting
  Color emission{0.0f, 0.0f, 0.0f, 1.0f};
  float emission_energy = 0.0f;
  float roughness = 1.0f;
  float metallic = 0.0f;

  // --- state shared by all shaders
  CullMode cull = CullMode::Back;
  BlendMode blend = BlendMode::Opaque;
  bool depth_write = true;
  bool depth_test = true;
  bool receive_fog = true;
  bool billboard = false;  // turn to face the camera (about the object's origin)
  int render_priority = 0;  // transparent objects: higher draws later

  // --- shader uniforms by name
  // Setting the value a uniform already has changes nothing: what the renderer keeps for the
  // material (the sky's radiance map, for one) stays valid.
  void set(const std::string& name, UniformValue v) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end() && it->second == v) return;
    uniforms_[name] = std::move(v);
    ++version_;
  }
  const UniformValue* get(const std::string& name) const {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? nullptr : &it->second;
  }
  template <class T>
  T get_or(const std::string& name, T fallback) const {
    const UniformValue* v = get(name);
    if (!v) return fallback;
    const T* t = std::get_if<T>(v);
    return t ? *t : fallback;
  }
  const std::map<std::string, UniformValue>& uniforms() const { return uniforms_; }

  bool is_transparent() const { return blend != BlendMode::Opaque; }
  // Bumped on every uniform change (the renderer refreshes cached state).
  std::uint64_t version() const { return version_; }
  void changed() { ++version_; }
  // Unique to this material (a copy or duplicate gets its own); the version alone does not
  // tell two materials apart.
  std::uint64_t serial() const { return serial_.value(); }

  std::shared_ptr<Material> duplicate() const {
    auto m = std::make_shared<Material>(*this);
    m->gpu.reset();
    return m;
  }

  mutable std::shared_ptr<void> gpu;  // backend cache

 private:
  std::map<std::string, UniformValue> uniforms_;
  std::uint64_t version_ = 1;
  Serial serial_;
};

}  // namespace lum
