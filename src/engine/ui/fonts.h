#pragma once
// The interface's fonts: DejaVu Sans regular, bold and oblique baked at a few sizes into one
// ImGui atlas, with Latin-1 and the further marks the game's texts use (— • … ✔ ✦ ➜ → and
// typographic quotes). Text of any size is drawn from the nearest baked size at or above it.

#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace lum {

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2 };

struct FontConfig {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  std::vector<float> regular_sizes{14, 16, 18, 20, 22, 24, 28, 32, 40, 56, 80};
  std::vector<float> bold_sizes{16, 20, 24, 32, 48, 80};
  std::vector<float> italic_sizes{16, 20, 24, 32};
  // A small set for tests: quick to bake.
  static FontConfig small() {
    FontConfig c;
    c.regular_sizes = {16, 24};
    c.bold_sizes = {24};
    c.italic_sizes = {24};
    return c;
  }
};

class Fonts {
 public:
  // Adds the fonts to the atlas (not yet built). A missing font file falls back to ImGui's
  // built-in font for that style, so the game still shows text.
  void load(ImFontAtlas* atlas, const FontConfig& cfg);
  // The baked font nearest at or above size (the largest when none is).
  ImFont* get(FontStyle style, float size) const;
  ImFont* regular(float size) const { return get(FontStyle::Regular, size); }
  bool loaded_from_files() const { return files_ok_; }
  // The code point ranges baked (pairs, zero-terminated), for tests and tools.
  static const unsigned short* glyph_ranges();

 private:
  struct Baked {
    float size;
    ImFont* font;
  };
  std::vector<Baked> baked_[3];
  bool files_ok_ = false;
};

}  // namespace lum
