// Draws the built-in meshes into a contact sheet: lum_gallery [--out=file.png]
#include <cstdio>

#include "engine/core/options.h"
#include "engine/render/primitives.h"
#include "tools/gallery/gallery.h"

int main(int argc, char** argv) {
  lum::Options opts(argc, argv);
  std::string out = opts.get("out", "gallery.png");
  auto mat = std::make_shared<lum::Material>();
  mat->albedo = lum::Color(0.85f, 0.55f, 0.3f, 1);
  // All four share one material and leave `make` empty, so render_gallery takes its mesh branch.
  // With the default cameras and 320 pixel cells the sheet is 1280 by 1280.
  std::vector<lum::GalleryItem> items = {
      {"box", lum::make_box_mesh(), mat, {}},
      {"sphere", lum::make_sphere_mesh(), mat, {}},
      {"cylinder", lum::make_cylinder_mesh(0.5f, 0.3f, 1.0f, 12), mat, {}},
      {"torus", lum::make_torus_mesh(0.3f, 0.5f), mat, {}},
  };
  if (!lum::render_gallery(items, lum::default_gallery_cameras(), out)) {
    std::fprintf(stderr, "lum_gallery: could not render %s\n", out.c_str());
    return 1;
  }
  // Standard output carries the path only on success; failures go to stderr with exit code 1.
  std::printf("%s\n", out.c_str());
  return 0;
}
