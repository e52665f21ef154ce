#pragma once
// Draws the interface's last finished frame with OpenGL 3.3 core into the bound framebuffer,
// at full resolution, over whatever the 3D pass left there. Needs a current GL context.
//
// With the 3D renderer, install() makes the interface its 2D hook: the 3D pass runs at the
// render scale, is upscaled to the output, and the interface is drawn over it at full size.
//
// The interface seldom changes between frames, and blending its stacked translucent shapes is
// costly on a software rasteriser. So a frame whose draw data (and textures, and size) equals
// the last one's is drawn once into a layer of its own, kept premultiplied, and from then on
// only the layer is blended over the frame, where it has pixels. A change after a steady frame
// goes into the layer too (a label that changes, then stays); frames that keep changing are
// drawn straight over the frame, as the layer would cost each a clear and a blend more.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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

  // Off: every frame is drawn straight over the framebuffer (what the layer must equal).
  void set_layer(bool on) { layer_on_ = on; }
  // How the last render() put the interface on the framebuffer.
  enum class Drawn { nothing, direct, layer_redrawn, layer_kept };
  Drawn last_drawn() const { return drawn_; }

 private:
  struct Tex {
    unsigned int id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Texture> source;
  };
  unsigned int texture_for(Ui& ui, void* id);
  bool same_as_last(Ui& ui, const ImDrawData& dd, int fb_w, int fb_h);
  void draw_lists(Ui& ui, const ImDrawData* dd, int fb_w, int fb_h, bool mark);
  bool ensure_layer(int fb_w, int fb_h);
  void blend_layer(unsigned int target, int fb_w, int fb_h);

  unsigned int program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int loc_proj_ = -1, loc_tex_ = -1;
  std::map<void*, Tex> textures_;
  bool uploaded_ = false;  // a texture went up to GL since the last frame's check

  // The last drawn frame's draw data, byte for byte, to tell an unchanged frame.
  std::vector<unsigned char> last_;
  Drawn drawn_ = Drawn::nothing;
  unsigned int layer_fbo_ = 0, layer_tex_ = 0;
  int layer_w_ = 0, layer_h_ = 0;
  bool layer_on_ = true;
  bool layer_ok_ = false;  // the layer holds the frame in last_
  int changed_run_ = 0;    // frames in a row whose data changed
  // Which 32-pixel tiles the layer's shapes touch, and the rectangles that cover them.
  std::vector<unsigned char> tiles_;
  std::vector<float> rects_;
  unsigned int blend_program_ = 0, blend_vao_ = 0, blend_vbo_ = 0;
  int loc_size_ = -1, loc_layer_ = -1;
  int blend_verts_ = 0;
  struct Hook;
};

}  // namespace lum
