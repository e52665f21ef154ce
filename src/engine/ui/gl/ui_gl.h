#pragma once
// Draws the interface's last finished frame with OpenGL 3.3 core into the bound framebuffer,
// at full resolution, over whatever the 3D pass left there. Needs a current GL context.
//
// With the 3D renderer, install() makes the interface its 2D hook: the 3D pass runs at the
// render scale, is upscaled to the output, and the interface is drawn over it at full size.

#include <cstdint>
#include <map>
#include <memory>

#include "engine/ui/ui.h"

namespace lum {

class UiGlRenderer {
 public:
  UiGlRenderer();
  ~UiGlRenderer();
  UiGlRenderer(const UiGlRenderer&) = delete;
  UiGlRenderer& operator=(const UiGlRenderer&) = delete;

  bool ok() const { return program_ != 0; }
  // Draws ui.draw_data() into a framebuffer of the given pixel size.
  void render(Ui& ui, int fb_width, int fb_height);
  // Becomes the renderer's interface hook for `ui` (until uninstall() or destruction). The
  // hook draws nothing once the interface is gone.
  void install(Ui& ui);
  void uninstall();
  bool installed() const;

  // GL textures held now (the font atlas and the pictures still in use).
  std::size_t texture_count() const { return textures_.size(); }

 private:
  struct Tex {
    unsigned int id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Texture> source;
  };
  unsigned int texture_for(Ui& ui, void* id);

  unsigned int program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int loc_proj_ = -1, loc_tex_ = -1;
  std::map<void*, Tex> textures_;
  struct Hook;
};

}  // namespace lum
