/*
 * Turns a TrueType file into glyphs stored as distance fields in one fixed-size atlas, and decodes
 * UTF-8 into the code points used to look them up. load() reads the font and its metrics; glyph()
 * bakes on first request, caches the result and falls back to a question mark. Baking packs
 * bitmaps left to right in rows, with pen_x_, pen_y_ and row_h_ marking the next free place.
 */
#include "engine/render/font.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace lum {

struct FontAtlas::Info {
  // stb keeps a pointer into the font bytes, so ttf_ must stay unchanged for as long as this is
  // used.
  stbtt_fontinfo f;
};

namespace {
constexpr int ATLAS = 1024;
}

// Defined here because destroying info_ needs the complete Info type.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::unique_ptr<FontAtlas> a(new FontAtlas());
  a->ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  a->info_ = std::make_unique<Info>();
  // The empty check comes first, since stb reads the header straight from the buffer.
  if (a->ttf_.empty() || !stbtt_InitFont(&a->info_->f, a->ttf_.data(), stbtt_GetFontOffsetForIndex(a->ttf_.data(), 0)))
    return nullptr;
  a->scale_ = stbtt_ScaleForPixelHeight(&a->info_->f, BASE_SIZE);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&a->info_->f, &asc, &desc, &gap);
  a->ascent_ = float(asc) * a->scale_;
  a->descent_ = float(desc) * a->scale_;
  a->line_gap_ = float(gap) * a->scale_;
  auto img = std::make_shared<Image>(ATLAS, ATLAS, Color(0, 0, 0, 0));
  a->texture_ = std::make_shared<Texture>(img);
  // The texels hold distances, not colours, so an sRGB conversion would bend them.
  a->texture_->srgb = false;
  a->texture_->repeat = false;
  a->texture_->filter = TextureFilter::Linear;
  return a;
}

FontAtlas* FontAtlas::default_font() {
  static std::unique_ptr<FontAtlas> font = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return font.get();
}

bool FontAtlas::bake(char32_t cp, Glyph& g) {
  int glyph_index = stbtt_FindGlyphIndex(&info_->f, int(cp));
  // Index 0 is the font's missing glyph. A space may pass without one, as it draws nothing.
  if (glyph_index == 0 && cp != U' ') return false;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info_->f, glyph_index, &adv, &lsb);
  g.advance = float(adv) * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The value is 128 on the outline and falls by 12.8 per pixel outward, reaching 0 at the 10
  // pixel padding.
  unsigned char* sdf = stbtt_GetGlyphSDF(&info_->f, scale_, glyph_index, PADDING, ONEDGE,
                                         float(ONEDGE) / float(PADDING), &w, &h, &xoff, &yoff);
  if (!sdf) {  // blank glyph (space)
    g.size = vec2(0.0f);
    return true;
  }
  // Starts a new row below the tallest bitmap of this one. The extra texel keeps linear filtering
  // from mixing neighbours.
  if (pen_x_ + w + 1 > ATLAS) {
    pen_x_ = 1;
    pen_y_ += row_h_ + 1;
    row_h_ = 0;
  }
  // The advance is already set, so the text keeps its spacing. Returning true gets the blank glyph
  // cached, so it is not baked again.
  if (pen_y_ + h + 1 > ATLAS) {  // atlas full: draw nothing for this glyph
    stbtt_FreeSDF(sdf, nullptr);
    g.size = vec2(0.0f);
    return true;
  }
  auto& data = texture_->image()->data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::size_t o = (std::size_t(pen_y_ + y) * ATLAS + std::size_t(pen_x_ + x)) * 4;
      unsigned char v = sdf[y * w + x];
      data[o] = data[o + 1] = data[o + 2] = data[o + 3] = v;
    }
  }
  stbtt_FreeSDF(sdf, nullptr);
  g.uv0 = vec2(float(pen_x_), float(pen_y_)) / float(ATLAS);
  g.uv1 = vec2(float(pen_x_ + w), float(pen_y_ + h)) / float(ATLAS);
  g.offset = vec2(float(xoff), float(yoff));
  g.size = vec2(float(w), float(h));
  pen_x_ += w + 1;
  row_h_ = std::max(row_h_, h);
  texture_->changed();
  return true;
}

const Glyph* FontAtlas::glyph(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return &it->second;
  Glyph g;
  if (!bake(cp, g)) {
    // Ends the recursion when the font lacks the fallback too.
    if (cp == U'?') return nullptr;
    return glyph(U'?');
  }
  // Pointers to unordered_map elements survive rehashing, so glyphs handed out earlier stay valid.
  return &glyphs_.emplace(cp, g).first->second;
}

float FontAtlas::kerning(char32_t a, char32_t b) const {
  return float(stbtt_GetCodepointKernAdvance(&info_->f, int(a), int(b))) * scale_;
}

std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
    // follows. A stray continuation byte gives -1.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text.
    if (n < 0 || i + std::size_t(n) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips the lead byte alone, so a valid character starting right after it is still read.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += std::size_t(n) + 1;
  }
  return out;
}

}  // namespace lum
