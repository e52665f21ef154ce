/*
 * Bakes three font faces at the configured sizes into an ImGui atlas, then hands out the font to
 * draw with for a style and a text size. load() fills one list per style and sorts it by size;
 * get() relies on that order to stop at the first entry large enough. The lists hold plain
 * pointers: the fonts belong to the atlas and last only as long as it keeps them.
 */
#include "engine/ui/fonts.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

namespace lum {

namespace {
// ImGui keeps this pointer, not a copy, until the atlas is built, so the table needs static
// storage.
const ImWchar RANGES[] = {
    0x0020, 0x00FF,  // Latin-1: Portuguese
    0x2013, 0x2014,  // – —
    0x2018, 0x201D,  // ‘ ’ “ ”
    0x2022, 0x2022,  // •
    0x2026, 0x2026,  // …
    0x2190, 0x2193,  // ← ↑ → ↓
    0x2212, 0x2212,  // −
    0x2605, 0x2606,  // ★ ☆
    0x2714, 0x2714,  // ✔
    0x2716, 0x2716,  // ✖
    0x2726, 0x2726,  // ✦
    0x279C, 0x279C,  // ➜
    0,
};
// Marks the bold and oblique faces may lack: merged from the regular face where missing
// (a merge never replaces a glyph the face has).
const ImWchar* const FALLBACK_RANGES = RANGES + 2;

bool readable(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}
}  // namespace

const unsigned short* Fonts::glyph_ranges() { return RANGES; }

void Fonts::load(ImFontAtlas* atlas, const FontConfig& cfg) {
  const char* files[3] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"};
  const std::vector<float>* sizes[3] = {&cfg.regular_sizes, &cfg.bold_sizes, &cfg.italic_sizes};
  const std::string regular_path = cfg.dir + "/" + files[0];
  files_ok_ = true;
  for (int s = 0; s < 3; ++s) {
    baked_[s].clear();
    const std::string path = cfg.dir + "/" + files[s];
    const bool ok = readable(path);
    files_ok_ = files_ok_ && ok;
    for (float size : *sizes[s]) {
      ImFont* f = nullptr;
      if (ok) {
        ImFontConfig fc;
        // One sample a pixel keeps the atlas small; the sizes are close enough to not need more.
        fc.OversampleH = size <= 24 ? 2 : 1;
        fc.OversampleV = 1;
        fc.PixelSnapH = size > 24;
        std::snprintf(fc.Name, sizeof fc.Name, "%s %.0f", files[s], double(size));
        f = atlas->AddFontFromFileTTF(path.c_str(), size, &fc, RANGES);
        // A merge goes into the font added last, so it must directly follow the call above; f
        // stays the styled face.
        if (f && s != 0 && readable(regular_path)) {
          ImFontConfig merge;
          merge.MergeMode = true;
          merge.OversampleH = fc.OversampleH;
          merge.OversampleV = 1;
          atlas->AddFontFromFileTTF(regular_path.c_str(), size, &merge, FALLBACK_RANGES);
        }
      }
      if (!f) {
        ImFontConfig fc;
        fc.SizePixels = size;
        f = atlas->AddFontDefault(&fc);
      }
      baked_[s].push_back({size, f});
    }
    std::sort(baked_[s].begin(), baked_[s].end(), [](const Baked& a, const Baked& b) { return a.size < b.size; });
  }
}

ImFont* Fonts::get(FontStyle style, float size) const {
  const auto& list = baked_[int(style)].empty() ? baked_[0] : baked_[int(style)];
  if (list.empty()) return nullptr;
  // With regular sizes 16 and 24, a request for 18 returns 24, and so does 30, through the
  // fallback to the last entry.
  for (const Baked& b : list)
    if (b.size + 0.01f >= size) return b.font;
  return list.back().font;
}

}  // namespace lum
