/*
 * Turns a string into a mesh of textured quads, two per visible glyph, laid out around the origin.
 * A setter that changes something only marks the mesh stale; the next mesh() call, or local_aabb()
 * through it, rebuilds it whole. The same Mesh object is refilled each time, so a pointer taken
 * earlier sees the new text too.
 */
#include "engine/render/label3d.h"

#include "engine/render/font.h"
#include "engine/render/primitives.h"

namespace lum {

Label3D::Label3D(std::string name, std::string text) : VisualInstance3D(std::move(name)), text_(std::move(text)) {
  cast_shadows = false;
}

void Label3D::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}
void Label3D::set_font_size(float px) {
  font_size_ = std::max(1.0f, px);
  dirty_ = true;
}
void Label3D::set_pixel_size(float m) {
  pixel_size_ = std::max(1e-5f, m);
  dirty_ = true;
}

const std::shared_ptr<Mesh>& Label3D::mesh() const {
  if (dirty_) rebuild();
  return mesh_;
}

AABB Label3D::local_aabb() const { return mesh()->aabb(); }

void Label3D::rebuild() const {
  dirty_ = false;
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  mesh_->surfaces.clear();
  Surface& s = mesh_->add_surface();
  FontAtlas* font = FontAtlas::default_font();
  if (font && !text_.empty()) {
    const float k = font_size_ / FontAtlas::BASE_SIZE * pixel_size_;  // atlas pixels to metres
    const float line_h = font->ascent() - font->descent() + font->line_gap();
    std::u32string cps = utf8_decode(text_);
    // Lines, each measured for centring.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cps.size(); ++i) {
      // Running one step past the end lets this branch close the last line as well: "a\nb" gives
      // [0, 1) and [2, 3). A trailing newline yields an empty line that still takes up height.
      if (i == cps.size() || cps[i] == U'\n') {
        lines.emplace_back(start, i);
        start = i + 1;
      }
    }
    struct Quad {
      vec2 p0, p1, uv0, uv1;  // bottom-left and top-right; atlas top-left and bottom-right
    };
    std::vector<Quad> quads;
    float total_h = line_h * float(lines.size());
    float y_top = total_h * 0.5f;  // atlas pixels, y up
    for (std::size_t li = 0; li < lines.size(); ++li) {
      auto [a, b] = lines[li];
      float width = 0.0f;
      for (std::size_t i = a; i < b; ++i) {
        // This sum must match how the pen moves below, kerning and skipped glyphs included, or
        // lines would sit off centre.
        if (const Glyph* g = font->glyph(cps[i])) width += g->advance + (i + 1 < b ? font->kerning(cps[i], cps[i + 1]) : 0.0f);
      }
      float pen = -width * 0.5f;
      float baseline = y_top - float(li) * line_h - font->ascent();
      for (std::size_t i = a; i < b; ++i) {
        const Glyph* g = font->glyph(cps[i]);
        if (!g) continue;
        // A glyph without width gets no quad but still moves the pen.
        if (g->size.x > 0) {
          float x0 = pen + g->offset.x, x1 = x0 + g->size.x;
          float y0 = baseline - g->offset.y, y1 = y0 - g->size.y;  // top, bottom
          quads.push_back({vec2(x0, y1) * k, vec2(x1, y0) * k, g->uv0, g->uv1});
        }
        pen += g->advance + (i + 1 < b ? font->kerning(cps[i], cps[i + 1]) : 0.0f);
      }
    }
    // Every outline first, then every fill (vertex red 0 and 1): a letter's outline reaches
    // over its neighbours, and drawn in turn it would cover the fill of the letter before.
    for (float layer : {0.0f, 1.0f}) {
      for (const Quad& q : quads) {
        auto base = std::uint32_t(s.positions.size());
        vec3 n(0, 0, 1);
        s.positions.insert(s.positions.end(), {vec3(q.p0.x, q.p0.y, 0), vec3(q.p1.x, q.p0.y, 0),
                                               vec3(q.p1.x, q.p1.y, 0), vec3(q.p0.x, q.p1.y, 0)});
        s.normals.insert(s.normals.end(), {n, n, n, n});
        // The v coordinates run opposite to y: the quad's bottom corners take uv1.y, the lower
        // edge in the atlas.
        s.uvs.insert(s.uvs.end(), {vec2(q.uv0.x, q.uv1.y), vec2(q.uv1.x, q.uv1.y), vec2(q.uv1.x, q.uv0.y),
                                   vec2(q.uv0.x, q.uv0.y)});
        s.colors.insert(s.colors.end(), 4, Color(layer, layer, layer, 1.0f));
        add_triangle_cw(s, base, base + 1, base + 2);
        add_triangle_cw(s, base, base + 2, base + 3);
      }
    }
  }
  // Comes after the fill so that the bumped version and stale bounds cover the new vertices. It
  // runs for empty text too, where the surface has none.
  mesh_->changed();
}

}  // namespace lum
