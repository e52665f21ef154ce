#pragma once
// What game code may ask of the renderer without linking it: settings, statistics, a frame
// capture and the interface hook. Headless runs have no renderer: the settings are kept, the
// statistics stay zero and a capture returns an empty image.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/image.h"

namespace lum {

struct RenderStats {
  std::uint64_t objects = 0;     // visual instances drawn in the main pass
  std::uint64_t primitives = 0;  // triangles drawn in the main pass (instances counted)
  std::uint64_t draw_calls = 0;  // every draw call of the frame, shadows and effects included
  std::uint64_t shadow_draw_calls = 0;
  double fps = 0.0;              // smoothed over the last second
  double frame_ms = 0.0;         // CPU time of the last render call
};

struct RenderSettings {
  float render_scale = 1.0f;  // 3D pass resolution factor, clamped to 0.5..1 (the game uses 0.7..1)
  int max_fps = 0;            // 0: no cap
  int shadow_atlas_size = 2048;
  bool vsync = false;
};

class RenderServer {
 public:
  RenderSettings settings;
  RenderStats stats;

  // Draws 2D over the finished frame at full resolution (the interface). Arguments: drawable
  // width and height in pixels.
  std::function<void(int, int)> interface_hook;
  // Whether the interface covers the part of the frame from `lo` to `hi` (fractions of its
  // size, y down): a name label there is left out, since the interface lies over the 3D view.
  std::function<bool(vec2 lo, vec2 hi)> interface_covers;

  // Installed by the renderer. The last finished frame (interface included), top row first.
  std::function<Image()> capture_hook;
  Image capture_frame() const { return capture_hook ? capture_hook() : Image(); }
  // false when there is no renderer or the file could not be written.
  bool save_frame_png(const std::string& path) const {
    Image img = capture_frame();
    return !img.empty() && img.save_png(path);
  }
  bool has_renderer() const { return bool(capture_hook); }
};

RenderServer& render_server();

}  // namespace lum
