// The contact sheets' cell labels: every name the sheets use is written whole inside its cell,
// at a readable size, breaking onto a second line when one is too narrow; and a cell with no
// room for any readable label says so rather than cutting the name.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/gallery/gallery.h"

namespace lum {
namespace {

struct LabelCase {
  const char* text;
  int w, h;
  int min_height_px;  // the ink at least this tall: a readable size, not shrunk to a smear
};

TEST(GalleryLabels, EveryNameFitsWholeInsideItsCell) {
  const LabelCase cases[] = {
      {"house, upper room and stairs", 300, 40, 9},  // a prop sheet's widest name
      {"Cheer (top of a hop)", 240, 36, 9},          // a clip sheet's
      {"guarda_egipcio", 240, 36, 9},                // the looks sheet's
      {"vida_crop_videira_stage_4", 120, 40, 6},     // too wide for one line: two
      {"resource_lumber", 240, 36, 9},
  };
  const Color bg(0.2f, 0.2f, 0.2f, 1.0f);
  for (const LabelCase& c : cases) {
    // The cell sits inside a larger picture, so that ink outside it would show.
    const int x0 = 20, y0 = 10;
    Image img(c.w + 40, c.h + 20, bg);
    ASSERT_TRUE(draw_label(img, x0, y0, c.w, c.h, c.text)) << c.text;
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const Color p = img.get_pixel(x, y);
        if (std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) < 0.02f) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    ASSERT_GE(right, 0) << c.text << ": no ink";
    // Whole: the ink keeps off the cell's edges, where a cut name would end.
    EXPECT_GT(left, x0 + 1) << c.text;
    EXPECT_LT(right, x0 + c.w - 2) << c.text;
    EXPECT_GE(top, y0) << c.text;
    EXPECT_LT(bottom, y0 + c.h) << c.text;
    EXPECT_GE(bottom - top + 1, c.min_height_px) << c.text;
  }
  Image tiny(40, 10, bg);
  EXPECT_FALSE(draw_label(tiny, 0, 0, 30, 8, "house, upper room and stairs"));
}

}  // namespace
}  // namespace lum
