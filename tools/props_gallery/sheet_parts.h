#pragma once
// What both prop galleries build their sheets from: a row of one mesh, a row of several parts
// placed in one group, a model from a generator of its own seed, and writing one sheet.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/random.h"
#include "tools/gallery/gallery.h"

namespace lum::sheets {

using MeshPtr = std::shared_ptr<Mesh>;
using Items = std::vector<GalleryItem>;

inline GalleryItem item(const std::string& name, MeshPtr mesh, std::shared_ptr<Material> mat = nullptr) {
  return GalleryItem{name, std::move(mesh), std::move(mat), {}};
}

inline GalleryItem group(const std::string& name, std::function<void(Node3D&)> fill) {
  GalleryItem g;
  g.name = name;
  g.make = [fill] {
    auto root = std::make_unique<Node3D>("Group");
    fill(*root);
    return std::unique_ptr<Node>(std::move(root));
  };
  return g;
}

template <class F>
MeshPtr seeded(std::uint64_t seed, F f) {
  Rng rng(seed);
  return f(rng);
}

// Renders one sheet to `path` and prints the path; on failure says so under the tool's name.
inline bool write_sheet(const char* tool, const std::string& path, const Items& items,
                        const std::vector<GalleryCamera>& cameras, const GalleryOptions& options) {
  if (!render_gallery(items, cameras, path, options)) {
    std::fprintf(stderr, "%s: could not render %s\n", tool, path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace lum::sheets
