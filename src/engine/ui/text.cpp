/*
 * Turns styled text into lines of positioned runs and draws them through an ImGui draw list.
 * Markup becomes a flat list of spans, layout_rich cuts the spans into word, space and newline
 * pieces, and a Builder packs those into lines. Code points are numbered across the whole text,
 * dropped spaces and newlines included, so drawing can stop at a given count without laying the
 * text out again. Sizes come from measure_text at layout time, and drawing only reads the stored
 * positions and sizes.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <imgui.h>

#include "engine/ui/utf8.h"

namespace lum {

namespace {

// The factor multiplies the colour's own alpha, and the product is clamped: 0.5 with a factor of
// 0.5 gives 0.25.
ImU32 to_u32(Color c, float alpha = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// Writes out only on success, so a rejected string leaves the caller's colour as it was. The
// leading # is optional, and six digits mean an opaque colour: "#ff8000" gives 1, 128/255, 0 and
// 1.
bool parse_hex_color(std::string_view hex, Color& out) {
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned x = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = hex[i * 2 + std::size_t(k)];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      // Two hex digits make one byte: "80" gives 8, then 8 * 16 + 0 = 128.
      x = x * 16 + unsigned(d);
    }
    v[i] = x;
  }
  out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
  return true;
}

}  // namespace

std::vector<TextSpan> parse_rich(std::string_view m, const TextStyle& base) {
  std::vector<TextSpan> out;
  // The last entry is the style in force. The base style is never popped, so stack stays one
  // longer than tags and back() is always valid.
  std::vector<TextStyle> stack{base};
  std::vector<std::string> tags;
  std::string cur;
  auto flush = [&] {
    if (cur.empty()) return;
    // Text whose style equals the last span's is joined to it, so an empty pair such as "[b][/b]"
    // in the middle of plain text does not split a span.
    if (!out.empty() && out.back().style.color == stack.back().color && out.back().style.bold == stack.back().bold &&
        out.back().style.italic == stack.back().italic && out.back().style.size == stack.back().size)
      out.back().text += cur;
    else
      out.push_back({cur, stack.back()});
    cur.clear();
  };
  std::size_t i = 0;
  while (i < m.size()) {
    if (m[i] == '[') {
      const std::size_t close = m.find(']', i);
      if (close != std::string_view::npos) {
        std::string_view tag = m.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!tag.empty() && tag[0] == '/') {
          std::string_view name = tag.substr(1);
          // Only the innermost open tag can be closed. In "[b][i]x[/b]" the closing tag does not
          // match "i", so it stays in the text.
          if (!tags.empty() && tags.back() == name) {
            // The pending text has to leave with the old style before the stack changes.
            flush();
            tags.pop_back();
            stack.pop_back();
            handled = true;
          }
        } else {
          // Starts from the current style, so nested tags add up: a size inside bold text stays
          // bold.
          TextStyle s = stack.back();
          std::string name;
          if (tag == "b") {
            s.bold = true;
            name = "b";
            handled = true;
          } else if (tag == "i") {
            s.italic = true;
            name = "i";
            handled = true;
          } else if (tag.substr(0, 6) == "color=") {
            Color c;
            if (parse_hex_color(tag.substr(6), c)) {
              s.color = c;
              name = "color";
              handled = true;
            }
          } else if (tag.substr(0, 5) == "size=") {
            const std::string num(tag.substr(5));
            char* end = nullptr;
            const double v = std::strtod(num.c_str(), &end);
            // The whole value must be a number: "12px" stops at the p and is refused, and an empty
            // value reads as 0, which is refused too.
            if (end && *end == '\0' && v > 0 && v < 1000) {
              s.size = float(v);
              name = "size";
              handled = true;
            }
          }
          if (handled) {
            flush();
            stack.push_back(s);
            tags.push_back(name);
          }
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // A bracket that opens no valid tag is copied alone and scanning goes on right after it, so in
    // "[[b]" the first bracket is text and the bold tag still works.
    cur += m[i];
    ++i;
  }
  flush();
  return out;
}

// There is no combined face here: bold wins when a style is both bold and italic.
ImFont* font_for(const Fonts& fonts, const TextStyle& s) {
  const FontStyle st = s.bold ? FontStyle::Bold : s.italic ? FontStyle::Italic : FontStyle::Regular;
  return fonts.get(st, s.size);
}

vec2 measure_text(ImFont* font, float size, std::string_view text, float wrap_width) {
  // Empty text still reports one line's height, so callers that centre by height keep their
  // position.
  if (!font || text.empty()) return vec2(0.0f, size);
  ImVec2 v = font->CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  return vec2(v.x, v.y);
}

// The outline is made of copies of the text shifted around a circle, with the fill drawn last over
// them. A fill with zero alpha leaves just the ring, which draw_rich uses for its first pass.
void draw_text_outlined(ImDrawList* dl, ImFont* font, float size, vec2 pos, Color color, std::string_view text,
                        Color outline, float w) {
  if (!dl || !font || text.empty()) return;
  const char* b = text.data();
  const char* e = b + text.size();
  if (w > 0.0f && outline.a > 0.0f) {
    const ImU32 oc = to_u32(outline);
    // A thin outline takes 8 copies. Above 2 px there are 16 on each of two rings, 32 in all; the
    // inner ring, at 2.5 for a width of 5, fills the gap a single wide ring would leave.
    const int dirs = w <= 2.0f ? 8 : 16;
    for (int ring = 0; ring < (w > 2.0f ? 2 : 1); ++ring) {
      const float r = ring == 0 ? w : w * 0.5f;
      for (int k = 0; k < dirs; ++k) {
        const float a = float(k) / float(dirs) * float(TAU);
        dl->AddText(font, size, ImVec2(pos.x + std::cos(a) * r, pos.y + std::sin(a) * r), oc, b, e);
      }
    }
  }
  if (color.a > 0.0f) dl->AddText(font, size, ImVec2(pos.x, pos.y), to_u32(color), b, e);
}

namespace {

// A stretch of one kind of character inside one span. Its text is a view into the caller's spans,
// which must stay alive and unchanged during the layout.
struct Piece {
  enum Kind { Word, Space, Newline } kind;
  std::size_t span;
  std::string_view text;
  std::size_t first_cp, cps;
};

// Holds the line being filled and the pen position x. A line reaches the result only through
// end_line, which also resets x.
struct Builder {
  const Fonts& fonts;
  const std::vector<TextSpan>& spans;
  const std::vector<TextStyle>& styles;
  float base, wrap, spacing;
  RichLayout& out;
  RichLine line;
  float x = 0.0f;

  float size_of(std::size_t span) const { return styles[span].size > 0 ? styles[span].size : base; }
  float width(std::size_t span, std::string_view t) const {
    return measure_text(font_for(fonts, styles[span]), size_of(span), t).x;
  }
  void place(const Piece& p, std::string_view t, std::size_t first_cp, std::size_t cps, float w) {
    // Pieces that follow each other in the same span grow one run, so a run always covers
    // consecutive code points, which visible_run_text counts on.
    if (!line.runs.empty() && line.runs.back().span == p.span &&
        line.runs.back().first_cp + line.runs.back().cp_count == first_cp) {
      RichRun& r = line.runs.back();
      r.text.append(t);
      r.cp_count += cps;
      r.width += w;
    } else {
      RichRun r;
      r.text = std::string(t);
      r.span = p.span;
      r.first_cp = first_cp;
      r.cp_count = cps;
      r.pos = vec2(x, 0.0f);
      r.width = w;
      r.size = size_of(p.span);
      line.runs.push_back(std::move(r));
    }
    x += w;
    line.width = x;
  }
  void end_line() {
    float h = 0.0f;
    for (const RichRun& r : line.runs) h = std::max(h, r.size * spacing);
    // A line without runs, such as the one between two newlines, takes the height of the base
    // size.
    if (h == 0.0f) h = base * spacing;
    line.height = h;
    line.y = out.size.y;
    // Smaller runs are pushed down to the bottom of the line. With sizes 20 and 30 and spacing
    // 1.15 the heights are 23 and 34.5, so the small run starts 11.5 lower.
    for (RichRun& r : line.runs) r.pos.y = line.y + (h - r.size * spacing);
    out.size.y += h;
    out.size.x = std::max(out.size.x, line.width);
    out.lines.push_back(std::move(line));
    line = RichLine{};
    x = 0.0f;
  }
  // A word wider than the whole line: broken between code points.
  void place_broken(const Piece& p) {
    std::size_t i = 0, cp = p.first_cp;
    while (i < p.text.size()) {
      const std::size_t n = utf8::seq_len(p.text, i);
      std::string_view ch = p.text.substr(i, n);
      const float w = width(p.span, ch);
      // The test on x lets a code point wider than the whole line be placed alone, so no empty
      // lines are made. With glyphs 10 wide and a wrap of 35, each line takes three.
      if (x > 0.0f && x + w > wrap) end_line();
      place(p, ch, cp, 1, w);
      i += n;
      ++cp;
    }
  }
};

}  // namespace

// Spaces are held back until the next word shows whether the line goes on: then they are placed,
// or dropped if the line breaks there.
RichLayout layout_rich(const Fonts& fonts, const std::vector<TextSpan>& spans, float base_size, float wrap_width,
                       TextAlign align, float line_spacing) {
  RichLayout out;
  out.styles.reserve(spans.size());
  for (const TextSpan& s : spans) out.styles.push_back(s.style);

  // Pieces in text order, each within one span.
  std::vector<Piece> pieces;
  std::size_t cp = 0;
  for (std::size_t si = 0; si < spans.size(); ++si) {
    std::string_view t = spans[si].text;
    std::size_t i = 0;
    while (i < t.size()) {
      const char c = t[i];
      Piece::Kind k = c == '\n' ? Piece::Newline : c == ' ' ? Piece::Space : Piece::Word;
      std::size_t j = i, n = 0;
      if (k == Piece::Newline) {
        j = i + 1;
        n = 1;
      } else {
        while (j < t.size() && (t[j] == '\n' ? Piece::Newline : t[j] == ' ' ? Piece::Space : Piece::Word) == k) {
          // Steps over whole UTF-8 sequences, so a piece never ends inside a code point.
          j += utf8::seq_len(t, j);
          ++n;
        }
      }
      pieces.push_back({k, si, t.substr(i, j - i), cp, n});
      cp += n;
      i = j;
    }
  }
  out.total_cps = cp;

  Builder b{fonts, spans, out.styles, base_size, wrap_width, line_spacing, out, {}, 0.0f};
  bool wrapped_line = false;  // the current line began at a wrap: its leading spaces go
  std::vector<const Piece*> spaces;
  std::size_t i = 0;
  while (i < pieces.size()) {
    const Piece& p = pieces[i];
    if (p.kind == Piece::Newline) {
      spaces.clear();
      b.end_line();
      wrapped_line = false;
      ++i;
      continue;
    }
    if (p.kind == Piece::Space) {
      spaces.push_back(&p);
      ++i;
      continue;
    }
    // A word: the fragments up to the next space or line break, across spans.
    std::size_t j = i;
    // A word may change style midway, as in "un[b]do[/b]". Its fragments are measured together so
    // that a style change alone gives no place to break.
    float ww = 0.0f;
    while (j < pieces.size() && pieces[j].kind == Piece::Word) {
      ww += b.width(pieces[j].span, pieces[j].text);
      ++j;
    }
    float sw = 0.0f;
    for (const Piece* s : spaces) sw += b.width(s->span, s->text);
    const bool empty = b.line.runs.empty();
    // With a wrap of 100, x at 60, a space of 5 and a word of 40, the sum is 105 and the word
    // moves to a new line.
    if (!empty && wrap_width > 0.0f && b.x + sw + ww > wrap_width) {
      b.end_line();
      wrapped_line = true;
      spaces.clear();
    } else if (!(empty && wrapped_line)) {
      for (const Piece* s : spaces) b.place(*s, s->text, s->first_cp, s->cps, b.width(s->span, s->text));
      spaces.clear();
    } else {
      spaces.clear();
    }
    for (std::size_t k = i; k < j; ++k) {
      const Piece& w = pieces[k];
      const float fw = b.width(w.span, w.text);
      if (wrap_width > 0.0f && b.x + fw > wrap_width && (ww > wrap_width || b.x > 0.0f)) {
        b.place_broken(w);
        if (b.x > 0.0f) wrapped_line = true;
      } else {
        b.place(w, w.text, w.first_cp, w.cps, fw);
      }
    }
    i = j;
  }
  // Trailing spaces belong to the last line.
  for (const Piece* s : spaces) b.place(*s, s->text, s->first_cp, s->cps, b.width(s->span, s->text));
  // Runs even with nothing pending, so empty input gives one blank line and a final newline gives
  // a blank last line.
  b.end_line();

  const float box = wrap_width > 0.0f ? wrap_width : out.size.x;
  if (align != TextAlign::Left) {
    for (RichLine& l : out.lines) {
      // In a box of 300, a line of 100 moves by 100 when centred and by 200 when right-aligned.
      const float shift = align == TextAlign::Center ? (box - l.width) * 0.5f : box - l.width;
      for (RichRun& r : l.runs) r.pos.x += shift;
    }
    out.size.x = box;
  }
  return out;
}

std::string_view visible_run_text(const RichRun& r, std::size_t visible) {
  if (r.first_cp >= visible) return {};
  // A run that starts at code point 10 and holds 5 shows 2 of them when visible is 12.
  return utf8::prefix(r.text, std::min(r.cp_count, visible - r.first_cp));
}

void draw_rich(ImDrawList* dl, const Fonts& fonts, const RichLayout& layout, vec2 origin, float alpha,
               std::size_t visible, Color outline, float outline_width) {
  if (!dl) return;
  // All outlines are drawn before any fill, so a run's outline cannot cover the letters of its
  // neighbour. Without an outline the first pass is skipped.
  for (int pass = (outline_width > 0.0f && outline.a > 0.0f) ? 0 : 1; pass < 2; ++pass) {
    bool done = false;
    for (const RichLine& line : layout.lines) {
      if (done) break;
      for (const RichRun& r : line.runs) {
        // Runs are in rising code point order, so the first hidden one ends the pass.
        if (r.first_cp >= visible) {
          done = true;
          break;
        }
        std::string_view t = visible_run_text(r, visible);
        const TextStyle& st = layout.styles[r.span];
        ImFont* f = font_for(fonts, st);
        Color c = st.color;
        c.a *= alpha;
        if (pass == 0) {
          Color oc = outline;
          oc.a *= alpha;
          // Only the ring: the fill comes in the second pass, above every outline.
          draw_text_outlined(dl, f, r.size, origin + r.pos, Color(0.0f), t, oc, outline_width);
        } else {
          draw_text_outlined(dl, f, r.size, origin + r.pos, c, t, Color(0.0f), 0.0f);
        }
      }
    }
  }
}

}  // namespace lum
