#pragma once
// Text in the world: faces the camera, drawn with an outline, sized in world units (the line
// height is font_size * pixel_size metres). The glyph quads are built on the CPU.

#include <memory>
#include <string>

#include "engine/render/visual.h"

namespace lum {

class Label3D : public VisualInstance3D {
 public:
  explicit Label3D(std::string name = "Label3D", std::string text = "");

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  float font_size() const { return font_size_; }
  void set_font_size(float px);
  float pixel_size() const { return pixel_size_; }
  void set_pixel_size(float metres);

  Color modulate{1.0f};
  Color outline_modulate{0.0f, 0.0f, 0.0f, 1.0f};
  float outline_size = 12.0f;  // pixels at font_size
  bool billboard = true;
  bool no_depth_test = false;
  int render_priority = 0;

  // Quads centred on the origin in the node's xy plane, facing +z; uvs into the font atlas.
  const std::shared_ptr<Mesh>& mesh() const;
  AABB local_aabb() const override;

 private:
  void rebuild() const;
  std::string text_;
  float font_size_ = 32.0f;
  float pixel_size_ = 0.005f;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable bool dirty_ = true;
};

}  // namespace lum
