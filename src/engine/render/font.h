#pragma once
// A glyph atlas of signed distance fields, baked on demand from a TrueType font, so that text
// can be drawn at any size with a clean outline.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/image.h"

namespace lum {

struct Glyph {
  vec2 uv0{0.0f}, uv1{0.0f};  // atlas rectangle
  vec2 offset{0.0f};          // top-left of the bitmap from the pen, pixels, y down
  vec2 size{0.0f};            // bitmap size, pixels
  float advance = 0.0f;
};

class FontAtlas {
 public:
  static constexpr float BASE_SIZE = 48.0f;  // pixel height the fields are baked at
  static constexpr int PADDING = 10;          // field reach, pixels (the widest outline)
  static constexpr int ONEDGE = 128;

  // The game's text font (DejaVu Sans); null when the file is missing.
  static FontAtlas* default_font();
  static std::unique_ptr<FontAtlas> load(const std::string& ttf_path);

  const Glyph* glyph(char32_t cp);  // null when the font has no such glyph and no fallback
  float kerning(char32_t a, char32_t b) const;
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float line_gap() const { return line_gap_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  ~FontAtlas();

 private:
  FontAtlas() = default;
  bool bake(char32_t cp, Glyph& out);

  std::vector<unsigned char> ttf_;
  struct Info;
  std::unique_ptr<Info> info_;
  float scale_ = 1.0f;
  float ascent_ = 0, descent_ = 0, line_gap_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::shared_ptr<Texture> texture_;
  int pen_x_ = 1, pen_y_ = 1, row_h_ = 0;
};

// Code points of a UTF-8 text; malformed bytes become U+FFFD.
std::u32string utf8_decode(std::string_view s);

}  // namespace lum
