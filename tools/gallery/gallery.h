#pragma once
// Renders models offscreen from fixed cameras into one PNG contact sheet: one row per model,
// one column per camera, every cell labelled with its model's name. For the prop and character
// galleries.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace lum {

struct GalleryItem {
  std::string name;
  // Either a mesh (drawn with `material`, or its own surface materials) ...
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  // ... or a node tree built on demand (characters, models made of several nodes).
  std::function<std::unique_ptr<Node>()> make;
};

// A camera looking at the model's bounds from `direction` (toward the camera, need not be unit),
// far enough back that the whole model fits.
struct GalleryCamera {
  vec3 direction{0.0f, 0.3f, 1.0f};
  float fov = 35.0f;
};

struct GalleryOptions {
  int cell_width = 320;
  int cell_height = 320;
  bool ground = true;   // a plain ground disc under the model
  bool shadows = true;
  // Steps the scene tree this many frames (1/60 s) before drawing, for animated models.
  int warmup_frames = 1;
};

// The sky and sun a model is shown under.
struct GalleryLighting {
  Color sky_top{0.55f, 0.62f, 0.7f, 1};
  Color sky_horizon{0.82f, 0.84f, 0.86f, 1};
  Color ground_bottom{0.5f, 0.5f, 0.5f, 1};
  float ambient_energy = 0.9f;
  vec3 sun_degrees{-50, 35, 0};
  float sun_energy = 1.2f;
  bool shadows = true;
  float shadow_distance = 40.0f;
};

// Adds the environment and the sun "Sun" under `root`.
void add_gallery_lighting(Node3D& root, const GalleryLighting& lighting);

// Front, three-quarter, side and back views.
std::vector<GalleryCamera> default_gallery_cameras();

// Writes `text` into the rectangle (x, y, w, h) of `img`, white with a dark outline, centred, at
// `size` pixels or smaller so that it fits whole: a text too wide for one line breaks at spaces,
// underscores or slashes onto a second. False when there is no font or it cannot fit at all.
bool draw_label(Image& img, int x, int y, int w, int h, const std::string& text, float size = 18.0f);

// Draws every item from every camera and writes the sheet; false when no GL context could be
// made or the file could not be written (its folder is made if missing). Makes its own offscreen
// context when none is current.
bool render_gallery(const std::vector<GalleryItem>& items, const std::vector<GalleryCamera>& cameras,
                    const std::string& out_png, const GalleryOptions& options = {});

}  // namespace lum
