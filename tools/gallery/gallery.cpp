/*
 * Builds a picture sheet from a grid of rendered cells, one row per item and one column per
 * camera. render_gallery gives each item its own scene tree with sky, sun and optional ground,
 * steps it, measures it with bounds_of, then moves a single camera around that box and copies each
 * captured frame into the sheet. Labels go on once all cells are in place: draw_label picks line
 * breaks and a size, and blit_line blends the glyphs. One Renderer serves the whole run and needs
 * a current GL context.
 */
#include "tools/gallery/gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/font.h"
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

// Merges the world-space boxes of the visual nodes found under n. With none found nothing is
// merged, which is why render_gallery tests b.valid afterwards.
AABB bounds_of(Node* n) {
  AABB b;
  n->walk([&](Node* c) {
    if (auto* v = dynamic_cast<VisualInstance3D*>(c)) b.merge(v->global_aabb());
  });
  return b;
}

}  // namespace

namespace {

// A line of glyphs measured at the atlas's own size.
float line_width(FontAtlas& font, const std::u32string& line) {
  float w = 0.0f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (const Glyph* g = font.glyph(line[i])) w += g->advance;
    if (i + 1 < line.size()) w += font.kerning(line[i], line[i + 1]);
  }
  return w;
}

// Blends one line onto the image from the signed distance atlas: the outline first, then the fill.
void blit_line(Image& img, FontAtlas& font, const std::u32string& line, float pen_x, float baseline, float size,
               int clip_x0, int clip_x1) {
  // Scale from atlas units to output pixels; glyph offsets, sizes, advances and kerning are all
  // multiplied by it.
  const float s = size / FontAtlas::BASE_SIZE;
  const Image& atlas = *font.texture()->image();
  const int A = atlas.width();
  // Samples the first byte of each four-byte atlas pixel. Both axes are clamped and indexed by the
  // width, so the atlas has to be square.
  auto field = [&](float ax, float ay) {  // bilinear, 0..255
    ax = std::clamp(ax, 0.0f, float(A - 1));
    ay = std::clamp(ay, 0.0f, float(A - 1));
    const int x0 = int(ax), y0 = int(ay), x1 = std::min(x0 + 1, A - 1), y1 = std::min(y0 + 1, A - 1);
    const float fx = ax - float(x0), fy = ay - float(y0);
    auto v = [&](int x, int y) { return float(atlas.data()[(std::size_t(y) * std::size_t(A) + std::size_t(x)) * 4]); };
    return (v(x0, y0) * (1 - fx) + v(x1, y0) * fx) * (1 - fy) + (v(x0, y1) * (1 - fx) + v(x1, y1) * fx) * fy;
  };
  // The field is worth ONEDGE on the glyph's edge and falls by per_px for each atlas pixel
  // outward, reaching 0 after PADDING pixels.
  const float edge = float(FontAtlas::ONEDGE), per_px = float(FontAtlas::ONEDGE) / float(FontAtlas::PADDING);
  // Field units per output pixel: the field is baked at BASE_SIZE, the text drawn at `size`.
  const float soft = per_px / s * 0.7f, outline = per_px * 2.2f / s;
  // The whole line is outlined before any of it is filled, so one glyph's dark outline can't cover
  // its neighbour's white fill.
  for (int pass = 0; pass < 2; ++pass) {
    float x = pen_x;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Glyph* g = font.glyph(line[i]);
      if (!g) continue;
      // A glyph with no area, such as a space, draws nothing but still moves the pen below.
      if (g->size.x > 0.0f) {
        const float gx0 = x + g->offset.x * s, gy0 = baseline + g->offset.y * s;
        const int px0 = std::max(clip_x0, int(std::floor(gx0))), px1 = std::min(clip_x1, int(std::ceil(gx0 + g->size.x * s)));
        const int py0 = std::max(0, int(std::floor(gy0))), py1 = std::min(img.height(), int(std::ceil(gy0 + g->size.y * s)));
        for (int py = py0; py < py1; ++py)
          for (int px = px0; px < px1; ++px) {
            // Maps the output pixel's centre back to the atlas; the last 0.5 is there because
            // field() counts from texel centres. With s = 0.5, gx0 = 10, px = 10 and a glyph
            // starting at texel 100, ax = 100 + 0.5 / 0.5 - 0.5 = 100.5.
            const float ax = g->uv0.x * float(A) + (float(px) + 0.5f - gx0) / s - 0.5f;
            const float ay = g->uv0.y * float(A) + (float(py) + 0.5f - gy0) / s - 0.5f;
            // Rounding the pixel range outward can step past the glyph's cell; those samples are
            // dropped so that neighbouring glyphs in the atlas don't bleed in.
            if (ax < g->uv0.x * float(A) - 0.5f || ay < g->uv0.y * float(A) - 0.5f || ax > g->uv1.x * float(A) - 0.5f ||
                ay > g->uv1.y * float(A) - 0.5f)
              continue;
            const float d = field(ax, ay);
            const float threshold = pass == 0 ? edge - outline : edge;
            // Coverage is 0.5 exactly at the threshold and reaches 0 or 1 half of `soft` away,
            // which smooths the edge over about 0.7 of an output pixel.
            const float a = std::clamp((d - threshold) / soft + 0.5f, 0.0f, 1.0f);
            if (a <= 0.0f) continue;
            const Color ink = pass == 0 ? Color(0.05f, 0.05f, 0.05f, 1) : Color(1, 1, 1, 1);
            const Color under = img.get_pixel(px, py);
            img.set_pixel(px, py, Color(under.r + (ink.r - under.r) * a, under.g + (ink.g - under.g) * a,
                                        under.b + (ink.b - under.b) * a, 1.0f));
          }
      }
      x += g->advance * s;
      if (i + 1 < line.size()) x += font.kerning(line[i], line[i + 1]) * s;
    }
  }
}

}  // namespace

bool draw_label(Image& img, int x, int y, int w, int h, const std::string& text, float size) {
  FontAtlas* font = FontAtlas::default_font();
  if (!font || text.empty() || w <= 8 || h <= 6) return false;
  const std::u32string all = utf8_decode(text);
  const float margin = 6.0f, room = float(w) - 2.0f * margin;
  // One line if it fits at a readable size; else two, broken at the break nearest the middle.
  std::vector<std::u32string> lines = {all};
  const float min_size = 10.0f;
  if (line_width(*font, all) * min_size / FontAtlas::BASE_SIZE > room || line_width(*font, all) * size / FontAtlas::BASE_SIZE > room) {
    std::size_t best = std::u32string::npos;
    // The first and last characters are not candidates, so neither line ends up empty. In "ab_cd
    // ef" the middle is 4: the underscore at 2 is two away, the space at 5 only one, so the lines
    // are "ab_cd" and "ef". On a tie the earlier break stays.
    for (std::size_t i = 1; i + 1 < all.size(); ++i)
      if (all[i] == U' ' || all[i] == U'_' || all[i] == U'/' || all[i] == U'-')
        if (best == std::u32string::npos ||
            std::abs(int(i) - int(all.size() / 2)) < std::abs(int(best) - int(all.size() / 2)))
          best = i;
    if (best != std::u32string::npos && line_width(*font, all) * size / FontAtlas::BASE_SIZE > room) {
      const bool keep = all[best] != U' ';  // an underscore or slash stays, ending the first line
      lines = {all.substr(0, best + (keep ? 1 : 0)), all.substr(best + 1)};
    }
  }
  float widest = 0.0f;
  for (const auto& l : lines) widest = std::max(widest, line_width(*font, l));
  // In atlas units, like `widest`; the descent is negative, so subtracting it adds the part below
  // the baseline.
  const float line_h = font->ascent() - font->descent();
  float px = size;
  if (widest * px / FontAtlas::BASE_SIZE > room) px = room * FontAtlas::BASE_SIZE / widest;
  const float height_room = float(h) - 4.0f;
  if (line_h * px / FontAtlas::BASE_SIZE * float(lines.size()) > height_room)
    px = height_room * FontAtlas::BASE_SIZE / (line_h * float(lines.size()));
  // Nothing has been blended yet, so a refused label leaves the image untouched. Rectangles
  // narrower than the two margins also end here, as their room is negative.
  if (px < 6.0f) return false;
  const float sc = px / FontAtlas::BASE_SIZE;
  const float block = line_h * sc * float(lines.size());
  float top = float(y) + 0.5f * (float(h) - block);
  for (const auto& l : lines) {
    const float lw = line_width(*font, l) * sc;
    // The baseline lies one ascent below the line's top. Clipping to x and x + w keeps the outline
    // out of the next cell.
    blit_line(img, *font, l, float(x) + 0.5f * (float(w) - lw), top + font->ascent() * sc, px, x, x + w);
    top += line_h * sc;
  }
  return true;
}

bool render_gallery(const std::vector<GalleryItem>& items, const std::vector<GalleryCamera>& cameras,
                    const std::string& out_png, const GalleryOptions& o) {
  if (items.empty() || cameras.empty()) return false;
  // Declared before the renderer so that it is destroyed after it, keeping the context alive while
  // the renderer cleans up.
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
    // `make` wins when an item has both. With neither, the row is still drawn, framed on the
    // fallback box below.
    if (item.make) {
      model = root->add_child(item.make());
    } else if (item.mesh) {
      auto* mi = root->add<MeshInstance3D>(item.name.empty() ? "Model" : item.name, item.mesh);
      mi->material_override = item.material;
      model = mi;
    }
    for (int i = 0; i < o.warmup_frames; ++i) tree.step_fixed();
    // Measured after the warm-up steps, so an animated model is framed in the pose that gets
    // drawn, and before the ground is added, so the disc doesn't widen the box.
    AABB b = model ? bounds_of(model) : AABB{};
    if (!b.valid) b = {vec3(-0.5f), vec3(0.5f), true};
    // Half the box's diagonal, the radius of a sphere around it from any direction; a unit cube
    // gives 0.866. The floor of 0.05 keeps the camera distance above zero for a flat or tiny
    // model.
    float radius = std::max(0.05f, glm::length(b.size()) * 0.5f);
    if (o.ground) {
      auto ground_mat = std::make_shared<Material>();
      ground_mat->albedo = Color(0.62f, 0.6f, 0.56f, 1);
      auto* g = root->add<MeshInstance3D>("Ground", make_cylinder_mesh(radius * 2.5f, radius * 2.5f, 0.02f, 48));
      g->material_override = ground_mat;
      // The 0.011 is half the disc's 0.02 thickness plus a hair, so that a disc centred on its
      // origin doesn't share a plane with the model's base.
      g->set_position(vec3(b.center().x, b.min.y - 0.011f, b.center().z));
    }
    auto* cam = root->add<Camera3D>("GalleryCamera");
    cam->make_current();
    for (std::size_t col = 0; col < cameras.size(); ++col) {
      const GalleryCamera& gc = cameras[col];
      // Normalizing a zero vector would give NaN, so a direction that short becomes the front
      // view.
      vec3 dir = glm::length(gc.direction) > 1e-6f ? glm::normalize(gc.direction) : vec3(0, 0, 1);
      float half = deg_to_rad(gc.fov) * 0.5f;
      // At this distance the sphere just touches the view cone, plus 5%. For radius 0.866 and fov
      // 35: 0.866 / sin(17.5°) * 1.05 is about 3.02. The fov must be above 0, since the sine is
      // the divisor.
      float dist = radius / std::sin(half) * 1.05f;
      cam->fov = gc.fov;
      // The ground disc reaches less than 3 radii from the centre, so this range holds it too; the
      // near plane must stay positive.
      cam->near = std::max(0.01f, dist - radius * 3.0f);
      cam->far = dist + radius * 6.0f;
      cam->set_position(b.center() + dir * dist);
      cam->look_at(b.center());
      renderer.render(tree, cw, ch, false);
      Image cell = renderer.capture();
      for (int y = 0; y < ch && y < cell.height(); ++y) {
        // Rows are copied as raw bytes, four per pixel, so the capture must be cw wide. With four
        // columns of 320, row 1 and column 2 start at 320 * 1280 * 4 + 2 * 320 * 4 = 1640960.
        std::memcpy(sheet.data().data() + (std::size_t(row) * ch + std::size_t(y)) * std::size_t(sheet.width()) * 4 +
                        col * std::size_t(cw) * 4,
                    cell.data().data() + std::size_t(y) * std::size_t(cw) * 4, std::size_t(cw) * 4);
      }
    }
  }
  // Drawn last because the cell copies would overwrite them. The strip is an eighth of the cell,
  // 40 pixels of 320, and at least 24. A label that fails only prints a warning.
  for (std::size_t row = 0; row < items.size(); ++row)
    for (std::size_t col = 0; col < cameras.size(); ++col)
      if (!draw_label(sheet, int(col) * cw, int(row) * ch, cw, std::max(24, ch / 8), items[row].name))
        std::fprintf(stderr, "gallery: no room for the label \"%s\" in %s\n", items[row].name.c_str(), out_png.c_str());
  // Taking the error code stops a failed folder from throwing; save_png then decides the result.
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(out_png).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return sheet.save_png(out_png);
}

}  // namespace lum
