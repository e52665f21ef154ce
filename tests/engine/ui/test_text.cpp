/*
 * Tests text handling and polygon filling from UTF-8 bytes up to wrapped lines. The first part
 * checks that code points are counted and cut whole, that baked fonts hold the needed glyphs, and
 * that spans laid out by layout_rich keep their style and order through wrapping and gradual
 * reveal. Positions in a layout are code points of the joined spans, not bytes, which ties
 * utf8::count, total_cps and visible_run_text together. The last part checks triangulation by
 * comparing the triangles' summed area with the outline's own area.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/utf8.h"

namespace lum {
namespace {

// Walks from lead byte to lead byte and checks that the right number of continuation bytes
// follows. An empty view is valid, so a prefix of zero code points passes.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so
    // three. A stray continuation byte matches no case and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // This catches a sequence cut off at the end and keeps s[i + k] below inside the view.
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(Utf8, CountAndCutByCodePoints) {
  const std::string s = "Não há ação — ✔ ✦ ➜";
  EXPECT_EQ(utf8::count(s), 19u);
  // The limit goes two past the 19 code points, so asking for more than there is must return the
  // whole text.
  for (std::size_t n = 0; n <= 21; ++n) {
    std::string_view p = utf8::prefix(s, n);
    EXPECT_TRUE(valid_utf8(p)) << n;
    EXPECT_EQ(utf8::count(p), std::min<std::size_t>(n, 19)) << n;
  }
  // A broken byte counts as one and never swallows the next character.
  const std::string bad = "a\xC3" "b\xE2\x9C";
  EXPECT_EQ(utf8::count(bad), 5u);
  // The literal is in two pieces because b is a hex digit and would otherwise be read as part of
  // the \xC3 escape.
  EXPECT_EQ(utf8::prefix(bad, 3), std::string_view("a\xC3" "b"));
  std::string out;
  utf8::append(out, 0x279C);
  EXPECT_EQ(out, "➜");
}

struct TextTest : ::testing::Test {
  Ui ui{FontConfig::small()};
  // Refers to the fonts inside ui, so ui must stay declared above it: members are initialised in
  // declaration order.
  const Fonts& fonts = ui.fonts();
};

TEST_F(TextTest, FontsHaveTheGamesMarksInEveryStyle) {
  ASSERT_TRUE(fonts.loaded_from_files());
  for (FontStyle st : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic}) {
    ImFont* f = fonts.get(st, 24);
    ASSERT_NE(f, nullptr);
    for (ImWchar c : {0x00E3, 0x00E7, 0x2014, 0x2022, 0x2026, 0x2714, 0x2726, 0x279C, 0x2192})
      EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << int(st) << " U+" << std::hex << c;
  }
  // The nearest baked size at or above the asked one; the largest beyond.
  EXPECT_EQ(fonts.get(FontStyle::Regular, 18)->FontSize, 24.0f);
  EXPECT_EQ(fonts.get(FontStyle::Regular, 12)->FontSize, 16.0f);
  EXPECT_EQ(fonts.get(FontStyle::Regular, 90)->FontSize, 24.0f);
}

// Every mark the game's texts use, in every style and every baked size: a size baked without
// one would show ImGui's fallback box in that one place only.
TEST(Fonts, EveryBakedFontHasEveryMarkTheTextsUse) {
  Ui ui;  // the game's own sizes
  const Fonts& fonts = ui.fonts();
  ASSERT_TRUE(fonts.loaded_from_files());
  std::vector<ImWchar> marks{0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026,
                             0x2190, 0x2192, 0x2212, 0x2714, 0x2726, 0x279C};
  // Portuguese letters and the Latin-1 signs (º ª « » ° ·).
  for (ImWchar c : std::u16string(u"ÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúüºª«»°·")) marks.push_back(c);
  const FontConfig cfg;
  // Indexed by int(st) below, so the order here must match the values of FontStyle.
  const std::vector<float>* sizes[3] = {&cfg.regular_sizes, &cfg.bold_sizes, &cfg.italic_sizes};
  for (FontStyle st : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic})
    for (float size : *sizes[int(st)]) {
      ImFont* f = fonts.get(st, size);
      ASSERT_NE(f, nullptr);
      // Without an exact match get would have moved on to another baked size, and the marks of the
      // asked size would go unchecked.
      EXPECT_EQ(f->FontSize, size);
      for (ImWchar c : marks)
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << int(st) << " " << size << " U+" << std::hex << int(c);
    }
}

TEST_F(TextTest, TypingRevealNeverCutsASequence) {
  TextStyle base;
  std::vector<TextSpan> spans{{"Não há ação sem coração — ", base}, {"✔ ✦ ➜ → ", base}, {"ôéíú çãõ", base}};
  RichLayout l = layout_rich(fonts, spans, 24, 160);
  ASSERT_GT(l.lines.size(), 1u);
  std::string all;
  for (const auto& s : spans) all += s.text;
  // The total includes the spaces later dropped at line breaks; the bounds in the loop rest on
  // this.
  ASSERT_EQ(l.total_cps, utf8::count(all));
  for (std::size_t n = 0; n <= l.total_cps + 2; ++n) {
    std::size_t shown = 0;
    for (const RichLine& line : l.lines)
      for (const RichRun& r : line.runs) {
        // n counts from the start of the whole text, so a run must work out its own share of it.
        std::string_view t = visible_run_text(r, n);
        EXPECT_TRUE(valid_utf8(t)) << "reveal " << n;
        shown += utf8::count(t);
      }
    // Every code point up to n is shown but for the spaces dropped at line breaks.
    EXPECT_LE(shown, std::min(n, l.total_cps));
    // Each line may lose one space at its break, hence the allowance of one code point per line.
    EXPECT_GE(shown + l.lines.size(), std::min(n, l.total_cps));
  }
}

TEST_F(TextTest, WrappingKeepsSpanStylesAcrossLines) {
  TextStyle grey;
  grey.color = Color(0.82f, 0.8f, 0.76f, 1);
  grey.italic = true;
  TextStyle gold;
  gold.color = Color(0.96f, 0.8f, 0.42f, 1);
  gold.bold = true;
  TextStyle parch;
  std::vector<TextSpan> spans{{"O vento sopra sobre as águas do lago enquanto ", grey},
                              {"Pedro Pescador", gold},
                              {" puxa a rede vazia mais uma vez", parch}};
  const float wrap = 190;
  RichLayout l = layout_rich(fonts, spans, 24, wrap);
  ASSERT_GE(l.lines.size(), 4u);
  std::vector<int> lines_of_span(3, 0);
  std::size_t covered = 0, last_end = 0;
  for (const RichLine& line : l.lines) {
    EXPECT_LE(line.width, wrap + 0.5f);
    std::vector<bool> here(3, false);
    for (const RichRun& r : line.runs) {
      // Stops the test before an out-of-range span could index the three-element vectors.
      ASSERT_LT(r.span, 3u);
      here[r.span] = true;
      // A gap between runs is allowed, for a dropped space; an overlap or a step backwards is not.
      EXPECT_GE(r.first_cp, last_end) << "runs follow the text";
      last_end = r.first_cp + r.cp_count;
      covered += r.cp_count;
      // The run's text is its span's text.
      EXPECT_NE(spans[r.span].text.find(r.text), std::string::npos) << r.text;
    }
    // A line counts once for a span however many of its runs it holds.
    for (int s = 0; s < 3; ++s) lines_of_span[s] += here[s] ? 1 : 0;
  }
  EXPECT_GE(lines_of_span[0], 2) << "the narration wraps and stays grey italic";
  EXPECT_GE(lines_of_span[2], 2);
  EXPECT_EQ(l.styles[0].italic, true);
  EXPECT_EQ(l.styles[1].bold, true);
  EXPECT_LE(covered, l.total_cps);
  EXPECT_GE(covered + l.lines.size(), l.total_cps);
  // Without a width the text keeps to one line.
  EXPECT_EQ(layout_rich(fonts, spans, 24, 0).lines.size(), 1u);
}

TEST_F(TextTest, LineBreaksAndLongWords) {
  TextStyle base;
  RichLayout l = layout_rich(fonts, {{"um\n\ndois", base}}, 24, 0);
  EXPECT_EQ(l.lines.size(), 3u);
  EXPECT_TRUE(l.lines[1].runs.empty());
  // A single word wider than the limit has no space to break at, so it must be split inside.
  RichLayout w = layout_rich(fonts, {{"Supercalifragilisticoexpialidoso", base}}, 24, 80);
  EXPECT_GT(w.lines.size(), 2u);
  for (const RichLine& line : w.lines) EXPECT_LE(line.width, 80.5f);
}

TEST_F(TextTest, MarkupMakesSpans) {
  TextStyle base;
  // Nested tags add up, so "luz" is both italic and coloured, and tags that close side by side
  // leave no empty span between them.
  auto spans = parse_rich("[b]Fé[/b] e [i][color=#ff8000]luz[/color][/i] [x]", base);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].text, "Fé");
  EXPECT_TRUE(spans[0].style.bold);
  EXPECT_EQ(spans[1].text, " e ");
  EXPECT_EQ(spans[2].text, "luz");
  EXPECT_TRUE(spans[2].style.italic);
  EXPECT_NEAR(spans[2].style.color.g, 128.0f / 255.0f, 1e-5);
  EXPECT_EQ(spans[3].text, " [x]") << "an unknown tag stays text";
}

}  // namespace
}  // namespace lum

#include "engine/ui/theme.h"

namespace lum {
namespace {

// Half the cross product of two edges. Taking the absolute value makes winding irrelevant and
// keeps overlapping triangles from cancelling out.
float tri_area(const std::vector<vec2>& p, const std::array<int, 3>& t) {
  const vec2 a = p[std::size_t(t[0])], b = p[std::size_t(t[1])], c = p[std::size_t(t[2])];
  return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

// The shoelace formula, with the last point joined to the first by the modulo. For the unit square
// the terms are 0, 1, 1 and 0, so the area is 1.
float poly_area(const std::vector<vec2>& p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const vec2 u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

// Ten points 36 degrees apart around (100, 100), with even ones on the outer radius; the first
// lies straight up, at (100, 80) for an outer radius of 20.
std::vector<vec2> star(float outer, float inner, bool clockwise) {
  std::vector<vec2> p;
  for (int k = 0; k < 10; ++k) {
    const float a = float(k) * float(TAU) / 10.0f * (clockwise ? 1.0f : -1.0f);
    const float r = k % 2 == 0 ? outer : inner;
    p.emplace_back(100 + r * std::sin(a), 100 - r * std::cos(a));
  }
  return p;
}

// The map's star and the hero's arrow are concave: a fan over them would paint outside.
TEST(Polygons, ConcaveShapesFillExactlyTheirArea) {
  struct Case {
    const char* name;
    std::vector<vec2> pts;
  };
  const Case cases[] = {
      {"star, one winding", star(20, 9, true)},
      {"star, the other", star(20, 9, false)},
      {"arrow", {{0, -10}, {8, 4}, {0, 0}, {-8, 4}}},
      {"L with a straight run and a repeated point", {{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}},
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tris = theme::triangulate(c.pts);
    // A simple polygon of n points needs n - 2 triangles; repeated or collinear points may need
    // fewer.
    EXPECT_LE(tris.size(), c.pts.size() - 2);
    float sum = 0;
    for (const auto& t : tris) sum += tri_area(c.pts, t);
    // A gap lowers the sum, while an overlap or a triangle outside the outline raises it. The
    // tolerance is a thousandth of each shape's own area.
    EXPECT_NEAR(sum, poly_area(c.pts), 1e-3f * poly_area(c.pts));
  }
  EXPECT_TRUE(theme::triangulate({{0, 0}, {1, 1}}).empty());
  EXPECT_TRUE(theme::triangulate({{0, 0}, {1, 1}, {2, 2}}).empty()) << "a line has no area";
}

}  // namespace
}  // namespace lum
