// The recolour shader, drawn offscreen: the swatch of a listed cell takes its colour (rows
// counted from the top of the texture, as glTF lays out coordinates), other swatches keep the
// texture's, only the first swap_count slots count, and a glow lights the surface.
#include <gtest/gtest.h>

#include "actors/character_model.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "support/gl_scene.h"

using namespace lum;

namespace {

constexpr int W = 160, H = 120;

// A square facing +z whose every texture coordinate lies at the centre of one cell.
std::shared_ptr<Mesh> tile(int col, int row) {
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  s.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  s.normals.assign(4, vec3(0, 0, 1));
  s.uvs.assign(4, vec2((float(col) + 0.5f) / 8.0f, (float(row) + 0.5f) / 3.0f));
  s.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// An 8 x 3 palette, image row 0 at the top: cell (5, 0) blue, (5, 2) green, the rest grey.
std::shared_ptr<Texture> palette() {
  auto img = std::make_shared<Image>(8, 3, Color(0.5f, 0.5f, 0.5f, 1));
  img->set_pixel(5, 0, Color(0.1f, 0.2f, 0.9f, 1));
  img->set_pixel(5, 2, Color(0.1f, 0.8f, 0.2f, 1));
  auto t = std::make_shared<Texture>(img);
  t->filter = TextureFilter::Nearest;
  return t;
}

std::shared_ptr<Material> recolour(const std::shared_ptr<Texture>& tex, int count, std::vector<vec2> cells,
                                   std::vector<vec3> colours) {
  auto m = std::make_shared<Material>(CharacterModel::RECOLOR);
  m->unshaded = true;
  m->cull = CullMode::Disabled;
  cells.resize(12, vec2(-10.0f));
  colours.resize(12, vec3(1.0f));
  m->set("albedo_tex", tex);
  m->set("swap_count", count);
  m->set("swap_cells", cells);
  m->set("swap_colors", colours);
  return m;
}

}  // namespace

TEST(RecolourShader, PicksTheListedCellsOnly) {
  auto window = GlWindow::create_offscreen(W, H);
  ASSERT_TRUE(window) << "no offscreen GL context";
  Renderer renderer;
  GlTestScene scene(vec3(0, 0, 4));

  auto tex = palette();
  // Slot 0: (5, 2) red. Slot 1 lists (5, 0) yellow but lies beyond swap_count.
  auto mat = recolour(tex, 1, {vec2(5, 2), vec2(5, 0)}, {vec3(0.9f, 0.1f, 0.1f), vec3(0.9f, 0.9f, 0.1f)});
  auto glowing = [&](float v) {
    auto m = recolour(tex, 0, {}, {});
    m->set("glow", v);
    m->set("glow_color", Color(1.0f, 0.88f, 0.55f, 1.0f));
    return m;
  };
  auto plain = recolour(tex, 0, {}, {});

  struct Tile {
    int col, row;
    std::shared_ptr<Material> m;
    vec3 at;
  };
  const std::vector<Tile> tiles = {
      {5, 2, mat, {-1.2f, 0.6f, 0}},   // recoloured
      {5, 0, mat, {0.0f, 0.6f, 0}},    // same column, top row: keeps its blue
      {2, 1, mat, {1.2f, 0.6f, 0}},    // unlisted: keeps its grey
      {2, 1, plain, {-1.2f, -0.7f, 0}},
      {2, 1, glowing(0.3f), {0.0f, -0.7f, 0}},
      {2, 1, glowing(0.6f), {1.2f, -0.7f, 0}},
  };
  std::vector<MeshInstance3D*> nodes;
  for (const auto& t : tiles) {
    auto* mi = scene.root->add<MeshInstance3D>("Tile", tile(t.col, t.row));
    mi->material_override = t.m;
    mi->set_position(t.at);
    nodes.push_back(mi);
  }
  renderer.render(scene.tree, W, H, false);
  Image img = renderer.capture();
  auto px = [&](std::size_t i) {
    vec2 p = scene.camera->unproject_position(tiles[i].at, vec2(W, H));
    return img.get_pixel(std::clamp(int(p.x), 0, W - 1), std::clamp(int(p.y), 0, H - 1));
  };
  const Color red = px(0), blue = px(1), grey = px(2), plain_px = px(3), some = px(4), more = px(5);
  EXPECT_GT(red.r, red.g + 0.3f);
  EXPECT_GT(red.r, red.b + 0.3f);
  EXPECT_GT(blue.b, blue.r + 0.3f);
  EXPECT_GT(blue.b, blue.g + 0.2f);
  EXPECT_NEAR(grey.r, grey.g, 0.03f);
  EXPECT_NEAR(grey.g, grey.b, 0.03f);
  EXPECT_GT(grey.r, 0.2f);
  // The glow brightens the surface, more for a larger amount, and warms it toward its colour.
  auto sum = [](Color c) { return c.r + c.g + c.b; };
  EXPECT_GT(sum(some), sum(plain_px) + 0.05f);
  EXPECT_GT(sum(more), sum(some) + 0.05f);
  EXPECT_GT(more.r, more.b + 0.1f);
  EXPECT_NEAR(plain_px.r, plain_px.b, 0.03f);
}
