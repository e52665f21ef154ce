#pragma once
// The OpenGL 3.3 renderer. It walks a scene, uploads meshes, textures and instance data lazily
// (when first drawn and whenever their version changes), and draws: cascaded shadows, opaque
// objects, the sky, transparent objects back to front, then glow, ambient occlusion, tone
// mapping and colour adjustments while upscaling the 3D pass to the output, and finally the
// interface hook at full resolution.
//
// Needs a current GL context (see GlWindow). One renderer per context.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/render_server.h"

namespace lum {

class Camera3D;
class Node;
class SceneTree;
struct Environment;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the tree through its current camera, with its first WorldEnvironment.
  void render(SceneTree& tree, int width, int height, bool present = true);
  // Draws the subtree under `root`; `env` may be null (a plain default look).
  void render(Node* root, Camera3D* camera, const Environment* env, int width, int height, bool present = true);

  // The last finished frame, interface included; top row first.
  Image capture() const;

  // Shader sources: files shaders/<name>.glsl under the shader folder, or sources given here
  // (which win). The files are looked up as program files (engine/io/program_files.h) unless a
  // folder is set here.
  void add_shader_source(const std::string& name, std::string source);
  void set_shader_dir(std::string dir);
  // True when a shader by that name compiles and links (it is built if needed).
  bool shader_ok(const std::string& name);

  const RenderStats& stats() const;

  // The cheaper ways of drawing parts of a frame, by name (see gl/levers.h); false when there is
  // no such lever.
  bool set_lever(const std::string& name, bool on);

  // With timing on, every pass of a frame waits for the driver to finish it and records its
  // wall time, the processor time of the thread that drives GL (the calling thread, with Mesa's
  // own GL thread when it runs one) and that of the whole process (the rasteriser's workers
  // included), in milliseconds. The waits slow the frame: for profiling only.
  struct PassTime {
    const char* name = "";
    double wall_ms = 0.0;
    double thread_ms = 0.0;
    double process_ms = 0.0;
  };
  void set_pass_timing(bool on);
  const std::vector<PassTime>& pass_times() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lum
