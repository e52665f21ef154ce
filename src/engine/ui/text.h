#pragma once
// Text for the interface: measuring, outlined text, and rich text made of styled spans,
// wrapped to a width and revealed by a count of code points (the typing effect).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/fonts.h"

struct ImDrawList;

namespace lum {

struct TextStyle {
  Color color{1.0f};
  bool bold = false;
  bool italic = false;
  float size = 0.0f;  // 0: the layout's base size
};

struct TextSpan {
  std::string text;
  TextStyle style;
};

// A span list from light markup: [b]…[/b], [i]…[/i], [color=#rrggbb]…[/color] (or #rrggbbaa)
// and [size=N]…[/size]; an unknown or broken tag is kept as text.
std::vector<TextSpan> parse_rich(std::string_view markup, const TextStyle& base);

ImFont* font_for(const Fonts& fonts, const TextStyle& s);

vec2 measure_text(ImFont* font, float size, std::string_view text, float wrap_width = 0.0f);

// Draws text with an outline of the given width (about 1.5 px thin, 5 px thick) behind it.
void draw_text_outlined(ImDrawList* dl, ImFont* font, float size, vec2 pos, Color color, std::string_view text,
                        Color outline, float outline_width);

struct RichRun {
  std::string text;
  std::size_t span = 0;      // index of the span it comes from
  std::size_t first_cp = 0;  // index of its first code point in the whole text
  std::size_t cp_count = 0;
  vec2 pos{0.0f};  // top-left, relative to the layout's origin
  float width = 0.0f;
  float size = 0.0f;
};

struct RichLine {
  std::vector<RichRun> runs;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

enum class TextAlign { Left, Center, Right };

struct RichLayout {
  std::vector<RichLine> lines;
  std::vector<TextStyle> styles;  // per span
  vec2 size{0.0f};
  std::size_t total_cps = 0;
};

// Lays the spans out in lines no wider than wrap_width (0: no wrapping); lines break at
// spaces and at "\n", and a word longer than the width is broken between code points. The
// spaces where a line breaks are counted in the code points but not drawn.
RichLayout layout_rich(const Fonts& fonts, const std::vector<TextSpan>& spans, float base_size,
                       float wrap_width, TextAlign align = TextAlign::Left, float line_spacing = 1.15f);

// The part of a run shown when the first `visible` code points of the whole text are.
std::string_view visible_run_text(const RichRun& r, std::size_t visible);

// Draws the first `visible` code points (all when visible is npos), never a part of one.
void draw_rich(ImDrawList* dl, const Fonts& fonts, const RichLayout& layout, vec2 origin, float alpha = 1.0f,
               std::size_t visible = std::string::npos, Color outline = Color(0.0f), float outline_width = 0.0f);

}  // namespace lum
