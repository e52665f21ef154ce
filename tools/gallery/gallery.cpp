#include "tools/gallery/gallery.h"

#include <cstring>
#include <filesystem>

#include <SDL.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"

namespace lum {

void add_gallery_lighting(Node3D& root, const GalleryLighting& l) {
  auto* we = root.add<WorldEnvironment>();
  Environment& env = *we->environment;
  env.sky_top_color = l.sky_top;
  env.sky_horizon_color = l.sky_horizon;
  env.ground_bottom_color = l.ground_bottom;
  env.ambient_sky_contribution = 1.0f;
  env.ambient_energy = l.ambient_energy;
  auto* sun = root.add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(l.sun_degrees);
  sun->energy = l.sun_energy;
  sun->shadow_enabled = l.shadows;
  sun->shadow_splits = 2;
  sun->shadow_max_distance = l.shadow_distance;
}

std::vector<GalleryCamera> default_gallery_cameras() {
  return {{vec3(0, 0.25f, 1), 35.0f}, {vec3(0.8f, 0.5f, 0.8f), 35.0f}, {vec3(1, 0.2f, 0), 35.0f},
          {vec3(-0.5f, 0.35f, -1), 35.0f}};
}

namespace {

AABB bounds_of(Node* n) {
  AABB b;
  n->walk([&](Node* c) {
    if (auto* v = dynamic_cast<VisualInstance3D*>(c)) b.merge(v->global_aabb());
  });
  return b;
}

}  // namespace

bool render_gallery(const std::vector<GalleryItem>& items, const std::vector<GalleryCamera>& cameras,
                    const std::string& out_png, const GalleryOptions& o) {
  if (items.empty() || cameras.empty()) return false;
  std::unique_ptr<GlWindow> window;
  if (!SDL_GL_GetCurrentContext()) {
    window = GlWindow::create_offscreen(o.cell_width, o.cell_height);
    if (!window) return false;
  }
  Renderer renderer;
  const int cw = o.cell_width, ch = o.cell_height;
  Image sheet(cw * int(cameras.size()), ch * int(items.size()), Color(0, 0, 0, 1));
  for (std::size_t row = 0; row < items.size(); ++row) {
    const GalleryItem& item = items[row];
    SceneTree tree;
    auto scene = std::make_unique<Node3D>("Gallery");
    Node3D* root = scene.get();
    tree.set_scene(std::move(scene));
    GalleryLighting lighting;
    lighting.shadows = o.shadows;
    add_gallery_lighting(*root, lighting);
    Node* model = nullptr;
    if (item.make) {
      model = root->add_child(item.make());
    } else if (item.mesh) {
      auto* mi = root->add<MeshInstance3D>(item.name.empty() ? "Model" : item.name, item.mesh);
      mi->material_override = item.material;
      model = mi;
    }
    for (int i = 0; i < o.warmup_frames; ++i) tree.step_fixed();
    AABB b = model ? bounds_of(model) : AABB{};
    if (!b.valid) b = {vec3(-0.5f), vec3(0.5f), true};
    float radius = std::max(0.05f, glm::length(b.size()) * 0.5f);
    if (o.ground) {
      auto ground_mat = std::make_shared<Material>();
      ground_mat->albedo = Color(0.62f, 0.6f, 0.56f, 1);
      auto* g = root->add<MeshInstance3D>("Ground", make_cylinder_mesh(radius * 2.5f, radius * 2.5f, 0.02f, 48));
      g->material_override = ground_mat;
      g->set_position(vec3(b.center().x, b.min.y - 0.011f, b.center().z));
    }
    auto* cam = root->add<Camera3D>("GalleryCamera");
    cam->make_current();
    for (std::size_t col = 0; col < cameras.size(); ++col) {
      const GalleryCamera& gc = cameras[col];
      vec3 dir = glm::length(gc.direction) > 1e-6f ? glm::normalize(gc.direction) : vec3(0, 0, 1);
      float half = deg_to_rad(gc.fov) * 0.5f;
      float dist = radius / std::sin(half) * 1.05f;
      cam->fov = gc.fov;
      cam->near = std::max(0.01f, dist - radius * 3.0f);
      cam->far = dist + radius * 6.0f;
      cam->set_position(b.center() + dir * dist);
      cam->look_at(b.center());
      renderer.render(tree, cw, ch, false);
      Image cell = renderer.capture();
      for (int y = 0; y < ch && y < cell.height(); ++y) {
        std::memcpy(sheet.data().data() + (std::size_t(row) * ch + std::size_t(y)) * std::size_t(sheet.width()) * 4 +
                        col * std::size_t(cw) * 4,
                    cell.data().data() + std::size_t(y) * std::size_t(cw) * 4, std::size_t(cw) * 4);
      }
    }
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(out_png).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return sheet.save_png(out_png);
}

}  // namespace lum
