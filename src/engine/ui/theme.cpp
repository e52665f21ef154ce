/*
 * Draws the interface's widgets on ImGui draw lists and handles their input through ImGui's
 * internal item calls. A typical widget hashes its label into an id, registers its rectangle, lets
 * ButtonBehavior report hover, hold and press, and then picks its colours from that state. Values
 * such as the slider's number or the selected tab belong to the caller and are changed through
 * references, while the palette is shared by all widgets here. Scroll areas push style and open a
 * child window in one call and undo both in another, so the two must be paired. Text goes through
 * the layout and outline functions of text.cpp.
 */
#include "engine/ui/theme.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <imgui.h>
#include <imgui_internal.h>

namespace lum::theme {

namespace {

// Read anew at each draw, so a change made by set_palette shows in whatever is drawn after it. A
// BoxStyle built earlier keeps the colours it copied.
Palette g_palette;

ImU32 u32(Color c, float alpha = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}
ImVec2 iv(vec2 v) { return ImVec2(v.x, v.y); }

// Follows ImGui's label convention: "Save##a" and "Save##b" both show "Save".
std::string_view visible_part(std::string_view label) {
  const std::size_t p = label.find("##");
  return p == std::string_view::npos ? label : label.substr(0, p);
}

// Hashes the whole label, hidden suffix included, so two widgets with the same visible text can
// have different ids. Both ends are passed because a string_view need not end in a zero byte. The
// result also depends on ImGui's current id stack.
ImGuiID item_id(std::string_view label) { return ImGui::GetID(label.data(), label.data() + label.size()); }

// Adds an interactive item; false when ImGui clips it away.
bool add_item(ImGuiID id, Rect r) {
  const ImRect bb(iv(r.pos), iv(r.end()));
  return ImGui::ItemAdd(bb, id);
}

// Centres vertically in every case; align rules only the horizontal place. Text wider than the
// rectangle is not cut: centred, 120 px of text in 100 px starts 10 px to the left of it.
void centered_text(UiFrame& f, std::string_view text, Rect r, float size, Color color, TextAlign align,
                   FontStyle style = FontStyle::Regular, float outline = 1.5f) {
  ImFont* font = f.fonts().get(style, size);
  const vec2 ts = measure_text(font, size, text);
  float x = r.pos.x;
  if (align == TextAlign::Center) x = r.pos.x + (r.size.x - ts.x) * 0.5f;
  if (align == TextAlign::Right) x = r.end().x - ts.x;
  const float y = r.pos.y + (r.size.y - ts.y) * 0.5f;
  // Whole-pixel positions keep the glyphs from being blurred by sampling between texels. The
  // frame's alpha goes into both colours, so text and outline fade together.
  draw_text_outlined(f.draw_list(), font, size, vec2(std::round(x), std::round(y)), with_alpha(color, f.alpha()),
                     text, with_alpha(palette().text_outline, f.alpha()), outline);
}

}  // namespace

Color with_alpha(Color c, float a) { return Color(c.r, c.g, c.b, c.a * a); }

const Palette& palette() { return g_palette; }
void set_palette(const Palette& p) { g_palette = p; }

BoxStyle style(Color bg, std::optional<Color> border, float radius, float border_width, float pad) {
  BoxStyle s;
  s.bg = bg;
  // Without a border colour the accent of the moment is copied in.
  s.border = border.value_or(palette().accent);
  s.radius = radius;
  s.border_width = border_width;
  s.pad = pad;
  s.shadow = false;
  return s;
}

BoxStyle panel_style() { return BoxStyle{}; }

// A soft shadow: eight widening, fading rounded rectangles below and around the box. They are
// drawn as the nested bands they make, each band once with the opacity of all the layers over
// it, so that every pixel is blended once instead of up to eight times: the interface is drawn
// over every frame, and on a software rasteriser the stacked layers cost as much as a pass.
static void draw_soft_shadow(ImDrawList* dl, Rect r, float radius, float alpha) {
  // Every outline has the same 36 points, nine per corner, so the points of two neighbouring
  // layers pair up by index.
  constexpr int LAYERS = 8, ARC = 8, POINTS = 4 * (ARC + 1);
  // Layer k (1 the smallest) grows the box by 1.6 k and lies 5 below it.
  auto outline = [&](int k, ImVec2* out) {
    // The growth goes to all sides and the whole layer is then moved down 5. Layer 8 grows by
    // 12.8, so it reaches 7.8 above the box and 17.8 below it.
    const float g = float(k) * 1.6f;
    const vec2 a(r.pos.x - g, r.pos.y - g + 5.0f), b(r.end().x + g, r.end().y + g + 5.0f);
    // The radius grows with the layer to keep the rounding parallel, but never past half the
    // shorter side, where the corner arcs would cross.
    const float rr = std::clamp(radius + g, 0.0f, 0.5f * std::min(b.x - a.x, b.y - a.y));
    const vec2 centres[4] = {{a.x + rr, a.y + rr}, {b.x - rr, a.y + rr}, {b.x - rr, b.y - rr}, {a.x + rr, b.y - rr}};
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i <= ARC; ++i) {
        // Each corner sweeps a quarter turn, starting from the left end of the top-left arc. With
        // y pointing down the points run clockwise on the screen, in the order of the centres.
        const float t = float(IM_PI) * (1.0f + 0.5f * float(c) + 0.5f * float(i) / float(ARC));
        out[c * (ARC + 1) + i] = ImVec2(centres[c].x + rr * std::cos(t), centres[c].y + rr * std::sin(t));
      }
  };
  // Layer 1 is the strongest with 0.05 and layer 8 the weakest with 0.00625, both times alpha.
  auto layer_alpha = [&](int k) { return 0.05f * alpha * (1.0f - float(k - 1) / float(LAYERS)); };
  // Band k lies inside layers k..LAYERS: what shows through is the product of their clear parts.
  float clear[LAYERS + 2];
  clear[LAYERS + 1] = 1.0f;
  // Worked from the outside in, since each band adds one more layer over it. At alpha 1, clear[8]
  // is 0.99375, and clear[1] is about 0.795, so the middle ends near 0.2 opacity.
  for (int k = LAYERS; k >= 1; --k) clear[k] = clear[k + 1] * (1.0f - layer_alpha(k));
  // The atlas's white pixel makes the vertex colour come out unchanged.
  const ImVec2 uv = dl->_Data->TexUvWhitePixel;
  ImVec2 outer[POINTS], inner[POINTS];
  outline(LAYERS, outer);
  for (int k = LAYERS; k >= 2; --k) {
    outline(k - 1, inner);
    const ImU32 col = u32(Color(0, 0, 0, 1), 1.0f - clear[k]);
    dl->PrimReserve(POINTS * 6, POINTS * 2);
    // Read after PrimReserve, which may start a new vertex offset and reset the index when 16-bit
    // indices would run out. It must also come before the vertex writes, which advance it.
    const auto base = ImDrawIdx(dl->_VtxCurrentIdx);
    for (int i = 0; i < POINTS; ++i) {
      // Vertices are written in pairs, outer then inner, so point i has its outer vertex at 2i and
      // its inner one at 2i + 1. The modulo joins the last pair back to the first and closes the
      // ring.
      const auto o0 = ImDrawIdx(base + 2 * i), i0 = ImDrawIdx(o0 + 1);
      const auto o1 = ImDrawIdx(base + 2 * ((i + 1) % POINTS)), i1 = ImDrawIdx(o1 + 1);
      for (ImDrawIdx v : {o0, o1, i1, o0, i1, i0}) dl->PrimWriteIdx(v);
    }
    for (int i = 0; i < POINTS; ++i) {
      dl->PrimWriteVtx(outer[i], uv, col);
      dl->PrimWriteVtx(inner[i], uv, col);
    }
    // The inner edge becomes the next band's outer edge, so the bands meet without overlap. After
    // the loop, outer holds layer 1, which the fan below fills.
    std::copy(inner, inner + POINTS, outer);
  }
  // The smallest layer's inside, under all eight.
  const ImU32 col = u32(Color(0, 0, 0, 1), 1.0f - clear[1]);
  dl->PrimReserve((POINTS - 2) * 3, POINTS);
  const auto base = ImDrawIdx(dl->_VtxCurrentIdx);
  // A fan from point 0 covers the shape because a rounded rectangle is convex: 34 triangles for 36
  // points.
  for (int i = 1; i + 1 < POINTS; ++i)
    for (int v : {0, i, i + 1}) dl->PrimWriteIdx(ImDrawIdx(base + v));
  for (int i = 0; i < POINTS; ++i) dl->PrimWriteVtx(outer[i], uv, col);
}

void draw_box(ImDrawList* dl, Rect r, const BoxStyle& s, float alpha) {
  if (!dl) return;
  if (s.shadow) draw_soft_shadow(dl, r, s.radius, alpha);
  dl->AddRectFilled(iv(r.pos), iv(r.end()), u32(s.bg, alpha), s.radius);
  if (s.border_width > 0.0f && s.border.a > 0.0f) {
    // ImGui centres a stroke on its path, so the path moves in by half the width and the border
    // stays inside r. The corner radius shrinks by the same amount to follow the box's outer edge.
    const float h = s.border_width * 0.5f;
    dl->AddRect(ImVec2(r.pos.x + h, r.pos.y + h), ImVec2(r.end().x - h, r.end().y - h), u32(s.border, alpha),
                std::max(0.0f, s.radius - h), 0, s.border_width);
  }
}

void panel(UiFrame& f, Rect r, const BoxStyle& s) {
  draw_box(f.draw_list(), r, s, f.alpha());
  f.cover(r);
}

Rect center_rect(UiFrame& f, vec2 size) { return f.full().centered(size); }

// Returns the size of the layout. For centred or right-aligned text with a wrap width, its width
// is the wrap width, not that of the longest line.
vec2 label(UiFrame& f, std::string_view text, Rect r, const LabelOpts& o) {
  TextStyle st;
  st.color = o.color.value_or(palette().text);
  st.bold = o.style == FontStyle::Bold;
  st.italic = o.style == FontStyle::Italic;
  st.size = o.size;
  std::vector<TextSpan> spans{{std::string(text), st}};
  const float wrap = o.wrap > 0.0f ? o.wrap : 0.0f;
  RichLayout l = layout_rich(f.fonts(), spans, o.size, wrap, o.align);
  vec2 origin = r.pos;
  if (o.align != TextAlign::Left && r.size.x > 0.0f) {
    const float box = l.size.x;
    // The layout has already aligned the lines inside its own box, and this places that box in r.
    // With r 400 wide, a wrap of 300 and a centred line of 100, the shifts are 50 and 100, which
    // centres the line in r. A rectangle of zero width leaves r.pos as the box's left edge.
    origin.x += o.align == TextAlign::Center ? (r.size.x - box) * 0.5f : r.size.x - box;
  }
  draw_rich(f.draw_list(), f.fonts(), l, vec2(std::round(origin.x), std::round(origin.y)), f.alpha(),
            std::string::npos, o.outline_color.value_or(palette().text_outline), o.outline);
  return l.size;
}

// Returns true in the frame of the press, which ImGui's default behaviour reports when the mouse
// is released over the button.
bool button(UiFrame& f, std::string_view lbl, Rect r, const ButtonOpts& o) {
  const ImGuiID id = item_id(lbl);
  const std::string_view text = visible_part(lbl);
  f.control(o.name.empty() ? text : std::string_view(o.name), r);
  bool hovered = false, held = false, pressed = false;
  // The order matters: the item is registered even when disabled, and only the input handling is
  // left out.
  if (add_item(id, r) && !o.disabled) pressed = ImGui::ButtonBehavior(ImRect(iv(r.pos), iv(r.end())), id, &hovered, &held);
  // The state is chosen by rank: disabled first, then held or toggled, then hovered. Focus is
  // applied afterwards and changes the border alone.
  Color fill = palette().button, border = palette().border_soft, tc = o.text_color.value_or(palette().text);
  float bw = 1.5f;
  if (o.disabled) {
    fill = palette().button_disabled;
    border = Color(0.4f, 0.38f, 0.35f, 0.8f);
    tc = o.disabled_text.value_or(palette().text_disabled);
  } else if (held || o.toggled) {
    fill = palette().button_pressed;
    border = palette().accent;
    bw = o.toggled ? 3.0f : 2.0f;
  } else if (hovered) {
    fill = palette().button_hover;
    border = palette().hover_border;
  }
  if (o.focused && !o.disabled) {
    border = palette().accent;
    // Focus can only thicken the border: a plain 1.5 becomes 2.5, while a toggled 3 stays.
    bw = std::max(bw, 2.5f);
  }
  const BoxStyle s = o.disabled && o.disabled_look ? *o.disabled_look : style(fill, border, 8.0f, bw, 16.0f);
  draw_box(f.draw_list(), r, s, f.alpha());
  f.cover(r);
  const float outline = o.disabled && !o.disabled_look ? 0.0f : 1.5f;
  Rect inner{r.pos + vec2(12, 0), r.size - vec2(24, 0)};
  if (o.wrap) {
    TextStyle ts;
    // The frame's alpha is put into the colours here, so draw_rich gets 1.0 below; passing the
    // alpha there as well would apply it twice.
    ts.color = with_alpha(tc, f.alpha());
    ts.size = o.font_size;
    RichLayout l = layout_rich(f.fonts(), {{std::string(text), ts}}, o.font_size, inner.size.x, o.align);
    const vec2 origin(inner.pos.x, std::round(inner.pos.y + (inner.size.y - l.size.y) * 0.5f));
    draw_rich(f.draw_list(), f.fonts(), l, origin, 1.0f, std::string::npos, with_alpha(palette().text_outline, f.alpha()),
              outline);
  } else {
    centered_text(f, text, inner, o.font_size, tc, o.align, FontStyle::Regular, outline);
  }
  // Has to follow the button's own item, because tooltip looks at the last item added to ImGui.
  if (!o.tooltip.empty()) tooltip(f, o.tooltip);
  return pressed;
}

// Changes value only while held. A value outside the range is drawn at the nearer end but is not
// corrected until the user drags.
SliderResult slider(UiFrame& f, std::string_view idtext, float& value, float min, float max, float step, Rect r,
                    bool disabled) {
  SliderResult res;
  const ImGuiID id = item_id(idtext);
  f.control(visible_part(idtext), r);
  bool hovered = false, held = false;
  if (add_item(id, r) && !disabled)
    ImGui::ButtonBehavior(ImRect(iv(r.pos), iv(r.end())), id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
  ImGuiStorage* store = ImGui::GetStateStorage();
  // ImGui's per-window storage remembers whether this id was held in the last frame. The release
  // is found by comparison, so a slider that is disabled or clipped away in mid-drag reports it
  // too.
  const bool was_held = store->GetBool(id, false);
  const float knob_r = std::min(r.size.y * 0.5f, 12.0f);
  // The knob's centre travels between these two, inset by its radius, so the knob never sticks out
  // of r at either end.
  const float x0 = r.pos.x + knob_r, x1 = r.end().x - knob_r;
  if (held && max > min) {
    // The divisor is at least 1, so a rectangle no wider than the knob does not divide by zero.
    float t = std::clamp((ImGui::GetIO().MousePos.x - x0) / std::max(x1 - x0, 1.0f), 0.0f, 1.0f);
    float v = min + t * (max - min);
    // Steps count from min, not from zero. From 0 to 1 with a step of 0.25, a pointer at 0.4 gives
    // 1.6 steps, rounded to 2, so 0.5.
    if (step > 0.0f) v = min + std::round((v - min) / step) * step;
    // Rounding can pass the end when the range is no multiple of the step: from 0 to 10 by 4, the
    // far end rounds to 12 and is brought back to 10.
    v = std::clamp(v, min, max);
    if (v != value) {
      value = v;
      res.changed = true;
    }
  }
  if (was_held && !held) res.released = true;
  store->SetBool(id, held);

  ImDrawList* dl = f.draw_list();
  const float a = f.alpha();
  const float cy = r.pos.y + r.size.y * 0.5f;
  // An empty or reversed range puts the knob at the left end instead of dividing by zero.
  const float t = max > min ? std::clamp((value - min) / (max - min), 0.0f, 1.0f) : 0.0f;
  const float kx = x0 + t * (x1 - x0);
  dl->AddRectFilled(ImVec2(x0, cy - 4), ImVec2(x1, cy + 4), u32(palette().track, a), 4.0f);
  dl->AddRect(ImVec2(x0, cy - 4), ImVec2(x1, cy + 4), u32(palette().border_soft, a), 4.0f, 0, 1.0f);
  dl->AddRectFilled(ImVec2(x0, cy - 4), ImVec2(kx, cy + 4), u32(disabled ? palette().text_disabled : palette().accent, a), 4.0f);
  const Color kc = disabled ? palette().button_disabled : held ? palette().button_pressed : hovered ? palette().button_hover : palette().button;
  dl->AddCircleFilled(ImVec2(kx, cy), knob_r, u32(kc, a), 24);
  dl->AddCircle(ImVec2(kx, cy), knob_r, u32(disabled ? palette().text_disabled : palette().accent, a), 24, 2.0f);
  return res;
}

bool tabs(UiFrame& f, std::string_view idtext, const std::vector<std::string>& labels, int& current, Rect r,
          float font_size) {
  // Leaves before PushID, so the id stack stays balanced, and before the division by the number of
  // labels.
  if (labels.empty()) return false;
  bool changed = false;
  ImGui::PushID(idtext.data(), idtext.data() + idtext.size());
  const float w = r.size.x / float(labels.size());
  ImDrawList* dl = f.draw_list();
  const float a = f.alpha();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Tabs share the width equally, each giving up 4 px on its right as a gap.
    Rect tr{vec2(r.pos.x + w * float(i), r.pos.y), vec2(w - 4.0f, r.size.y)};
    // The index is hashed as a pointer value and never dereferenced. Ids come from the position,
    // so two tabs with the same label do not collide.
    const ImGuiID id = ImGui::GetID(reinterpret_cast<const void*>(i + 1));
    f.control(labels[i], tr);
    bool hovered = false, held = false;
    if (add_item(id, tr) && ImGui::ButtonBehavior(ImRect(iv(tr.pos), iv(tr.end())), id, &hovered, &held) &&
        current != int(i)) {
      current = int(i);
      changed = true;
    }
    // Compared after the click is handled, so a newly chosen tab is drawn as selected in the same
    // frame. A current outside the labels selects none.
    const bool sel = current == int(i);
    const Color fill = sel ? palette().selected : held ? palette().button_pressed : hovered ? palette().button_hover : palette().button;
    dl->AddRectFilled(iv(tr.pos), iv(tr.end()), u32(fill, a), 8.0f, ImDrawFlags_RoundCornersTop);
    dl->AddRect(iv(tr.pos), iv(tr.end()), u32(sel ? palette().accent : palette().border_soft, a), 8.0f, ImDrawFlags_RoundCornersTop,
                sel ? 2.0f : 1.0f);
    centered_text(f, labels[i], tr, font_size, sel ? palette().accent : palette().text, TextAlign::Center);
  }
  // The line the tabs stand on.
  dl->AddLine(ImVec2(r.pos.x, r.end().y), ImVec2(r.end().x, r.end().y), u32(palette().accent, a), 2.0f);
  ImGui::PopID();
  return changed;
}

// Flips value and returns true in the frame of the press. The whole of r takes the click, text
// included, not just the box.
bool toggle(UiFrame& f, std::string_view lbl, bool& value, Rect r, float font_size) {
  const ImGuiID id = item_id(lbl);
  const std::string_view text = visible_part(lbl);
  f.control(text, r);
  bool hovered = false, held = false, pressed = false;
  if (add_item(id, r)) pressed = ImGui::ButtonBehavior(ImRect(iv(r.pos), iv(r.end())), id, &hovered, &held);
  if (pressed) value = !value;
  ImDrawList* dl = f.draw_list();
  const float a = f.alpha();
  // The box leaves 4 px above and below, up to a side of 26: a row 30 high gets a box of 22.
  const float box = std::min(r.size.y - 8.0f, 26.0f);
  const Rect b{vec2(r.pos.x + 2, r.pos.y + (r.size.y - box) * 0.5f), vec2(box)};
  dl->AddRectFilled(iv(b.pos), iv(b.end()), u32(hovered ? palette().button_hover : palette().track, a), 5.0f);
  dl->AddRect(iv(b.pos), iv(b.end()), u32(value ? palette().accent : palette().border_soft, a), 5.0f, 0, 2.0f);
  if (value) {
    ImFont* font = f.fonts().get(FontStyle::Bold, box);
    const char* check = "\xE2\x9C\x94";  // ✔
    const vec2 cs = measure_text(font, box * 0.85f, check);
    dl->AddText(font, box * 0.85f, iv(b.center() - cs * 0.5f), u32(palette().accent, a), check);
  }
  // The 12 taken off the width is the box's 2 px inset plus the 10 px gap, so the text area ends
  // at the right edge of r.
  Rect tr{vec2(b.end().x + 10, r.pos.y), vec2(r.size.x - box - 12, r.size.y)};
  centered_text(f, text, tr, font_size, palette().text, TextAlign::Left);
  return pressed;
}

void progress_bar(UiFrame& f, Rect r, float fraction) {
  ImDrawList* dl = f.draw_list();
  const float a = f.alpha();
  const float rad = std::min(8.0f, r.size.y * 0.5f);
  dl->AddRectFilled(iv(r.pos), iv(r.end()), u32(palette().track, a), rad);
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  if (t > 0.0f) {
    // Any progress above zero is at least as wide as the two rounded ends. A bar of 200 by 16 at
    // 0.01 would give 2 px, and it is raised to 16.
    const float w = std::max(r.size.x * t, 2.0f * rad);
    dl->AddRectFilled(iv(r.pos + vec2(2)), ImVec2(r.pos.x + w - 2, r.end().y - 2), u32(palette().accent, a), rad - 1.0f);
    // A lighter band along the top of the fill.
    dl->AddRectFilled(ImVec2(r.pos.x + 4, r.pos.y + 3), ImVec2(r.pos.x + w - 4, r.pos.y + r.size.y * 0.4f),
                      u32(Color(1.0f, 0.93f, 0.7f, 0.35f), a), rad - 2.0f);
  }
  dl->AddRect(iv(r.pos), iv(r.end()), u32(palette().border_soft, a), rad, 0, 1.5f);
}

// A null texture draws nothing. The whole image is stretched over r, without keeping its
// proportions.
void image(UiFrame& f, const std::shared_ptr<Texture>& tex, Rect r, Color tint) {
  if (!tex) return;
  f.draw_list()->AddImage(f.ui().texture_id(tex), iv(r.pos), iv(r.end()), ImVec2(0, 0), ImVec2(1, 1),
                          u32(tint, f.alpha()));
}

}  // namespace lum::theme

namespace lum::theme {

namespace {
// The look of one row, shared by option_list and item_list. Selected outranks held, and held
// outranks hovered.
void draw_choice(UiFrame& f, Rect r, std::string_view text, float size, bool selected, bool hovered, bool held) {
  const Color fill = selected ? palette().selected : held ? palette().button_pressed : hovered ? palette().button_hover : palette().button;
  draw_box(f.draw_list(), r, style(fill, selected ? palette().accent : palette().border_soft, 6.0f, selected ? 2.0f : 1.0f, 10.0f),
           f.alpha());
  centered_text(f, text, {r.pos + vec2(12, 0), r.size - vec2(24, 0)}, size, selected ? palette().accent : palette().text,
                TextAlign::Left);
}
}  // namespace

// The closed field and its popup are handled in one call each frame. Returns true only when
// another entry is chosen; picking the current one just closes the popup.
bool option_list(UiFrame& f, std::string_view idtext, const std::vector<std::string>& labels, int& current, Rect r,
                 float font_size) {
  const ImGuiID id = item_id(idtext);
  f.control(visible_part(idtext), r);
  bool hovered = false, held = false;
  const std::string popup = "##options/" + std::string(idtext);
  // With no labels the popup is never opened, so there is no empty list to close.
  if (add_item(id, r) && ImGui::ButtonBehavior(ImRect(iv(r.pos), iv(r.end())), id, &hovered, &held) &&
      !labels.empty())
    ImGui::OpenPopup(popup.c_str());
  // Asked after OpenPopup, so the field already looks open in the frame of the click.
  const bool open = ImGui::IsPopupOpen(popup.c_str());
  const Color fill = held || open ? palette().button_pressed : hovered ? palette().button_hover : palette().button;
  draw_box(f.draw_list(), r, style(fill, open ? palette().accent : palette().border_soft, 8.0f, open ? 2.0f : 1.5f, 16.0f), f.alpha());
  // An index outside the labels is allowed and shows an empty field.
  const bool valid = current >= 0 && current < int(labels.size());
  centered_text(f, valid ? std::string_view(labels[std::size_t(current)]) : std::string_view(),
                {r.pos + vec2(12, 0), r.size - vec2(44, 0)}, font_size, palette().text, TextAlign::Left);
  // The mark that says it opens: a small triangle pointing down.
  const vec2 c(r.end().x - 20.0f, r.center().y);
  f.draw_list()->AddTriangleFilled(iv(c + vec2(-6, -3)), iv(c + vec2(6, -3)), iv(c + vec2(0, 4)), u32(palette().accent, f.alpha()));

  bool changed = false;
  // Rows are at least as high as the field. With a field of 32 and a font of 20 the row is 36, and
  // three labels make a popup of 3 * 36 + 8 = 116.
  const float row = std::max(r.size.y, font_size * 1.8f);
  const float pad = 4.0f;
  // Set on every call, even when the popup is closed: BeginPopup then discards the pending
  // position and size, so they do not reach the next window.
  ImGui::SetNextWindowPos(ImVec2(r.pos.x, r.end().y + 2.0f));
  ImGui::SetNextWindowSize(ImVec2(r.size.x, row * float(labels.size()) + 2 * pad));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
  if (ImGui::BeginPopup(popup.c_str(), ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                           ImGuiWindowFlags_NoNav)) {
    const Rect box{vec2(r.pos.x, r.end().y + 2.0f), vec2(r.size.x, row * float(labels.size()) + 2 * pad)};
    BoxStyle bs = panel_style();
    bs.radius = 8.0f;
    bs.shadow = false;
    draw_box(f.draw_list(), box, bs, f.alpha());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Rect cr{box.pos + vec2(pad, pad + row * float(i)), vec2(box.size.x - 2 * pad, row - 2.0f)};
      // The id is taken from the index, so equal labels stay apart. It is already computed when
      // PopID runs, so the stack need not stay pushed.
      ImGui::PushID(int(i));
      const ImGuiID cid = ImGui::GetID("choice");
      ImGui::PopID();
      f.control(labels[i], cr);
      bool h = false, hd = false;
      if (add_item(cid, cr) && ImGui::ButtonBehavior(ImRect(iv(cr.pos), iv(cr.end())), cid, &h, &hd)) {
        // Compared before current is overwritten on the next line; the other way round it would
        // always be false.
        changed = current != int(i);
        current = int(i);
        ImGui::CloseCurrentPopup();
      }
      draw_choice(f, cr, labels[i], font_size, current == int(i), h, hd);
    }
    ImGui::EndPopup();
  }
  // Outside the block because the two variables were pushed whether or not the popup opened,
  // whereas EndPopup belongs only to an opened one.
  ImGui::PopStyleVar(2);
  return changed;
}

// Returns the screen position of the content's top-left corner, already moved up by the scroll;
// callers place their rows from it. Every call needs its end_scroll, which closes the child and
// pops the two variables and four colours pushed here.
vec2 begin_scroll(UiFrame& f, std::string_view idtext, Rect r) {
  ImGui::SetCursorScreenPos(iv(r.pos));
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 12.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 6.0f);
  ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImGui::ColorConvertU32ToFloat4(u32(palette().track)));
  ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, ImGui::ColorConvertU32ToFloat4(u32(palette().button_hover)));
  ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, ImGui::ColorConvertU32ToFloat4(u32(palette().button_pressed)));
  ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, ImGui::ColorConvertU32ToFloat4(u32(palette().accent)));
  const std::string id(idtext);
  // The result is not checked because ImGui wants EndChild in either case.
  ImGui::BeginChild(id.c_str(), iv(r.size), false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // A finger drags the list itself; once it does, whatever it first touched is no press.
  const ImGuiIO& io = ImGui::GetIO();
  // The finger must have moved 8 px, so a tap still presses a row, and must have gone down inside
  // this area. The hover flag is needed because the touched row is the active item and would
  // otherwise block the window's hover.
  if (f.ui().pointer_is_touch() && io.MouseDown[0] && ImGui::IsMouseDragging(0, 8.0f) &&
      Rect{r.pos, r.size}.contains(vec2(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y)) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // A finger moving down lowers the scroll, so the content follows it. ImGui applies the new
    // value when the window next begins.
    ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
    // Clears only an item of this child window; an active item elsewhere is left alone.
    if (g.ActiveId != 0 && g.ActiveIdWindow == w) ImGui::ClearActiveID();
  }
  return r.pos - vec2(0.0f, ImGui::GetScrollY());
}

void end_scroll(UiFrame& f, float content_height) {
  (void)f;
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // The content's extent, so that the area knows how far it scrolls.
  ImGui::SetCursorScreenPos(ImVec2(w->Pos.x, w->Pos.y - ImGui::GetScrollY()));
  // An item of the full content height, placed at the scrolled top, is what gives the child its
  // scroll range. The rows alone would not, since they are added without moving ImGui's layout
  // cursor. It must come before EndChild.
  ImGui::Dummy(ImVec2(1.0f, std::max(content_height, 0.0f)));
  ImGui::EndChild();
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
}

bool item_list(UiFrame& f, std::string_view idtext, const std::vector<std::string>& items, int& selected, Rect r,
               float row_height, float font_size) {
  bool changed = false;
  const vec2 o = begin_scroll(f, idtext, r);
  // ImGui knows the range from the content of the frame before, so the rows adapt to a bar one
  // frame after it becomes needed. The 16 px are the 12 px bar and a gap of 4.
  const bool bar = ImGui::GetScrollMaxY() > 0.0f;
  const float w = r.size.x - (bar ? 16.0f : 0.0f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The row's step is row_height, and its box is 4 px shorter to leave a gap.
    const Rect row{o + vec2(0, row_height * float(i)), vec2(w, row_height - 4.0f)};
    ImGui::PushID(int(i));
    const ImGuiID id = ImGui::GetID("row");
    ImGui::PopID();
    f.control(items[i], row);
    bool h = false, held = false;
    // A row scrolled out of the child's clip rectangle fails add_item and takes no input.
    if (add_item(id, row) && ImGui::ButtonBehavior(ImRect(iv(row.pos), iv(row.end())), id, &h, &held) &&
        selected != int(i)) {
      selected = int(i);
      changed = true;
    }
    draw_choice(f, row, items[i], font_size, selected == int(i), h, held);
  }
  // Called for an empty list too, with height 0, so that the child and the pushed styles are
  // always closed.
  end_scroll(f, row_height * float(items.size()));
  return changed;
}

void tooltip(UiFrame& f, std::string_view text) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = g.LastItemData.ID;
  // Shows only for the last item added, and only after the pointer has rested on it for half a
  // second. An id of 0 is refused first, since it would equal HoveredId when nothing is hovered.
  if (text.empty() || id == 0 || g.HoveredId != id || g.HoveredIdTimer < 0.5f) return;
  TextStyle ts;
  ts.color = palette().text;
  ts.size = 16.0f;
  RichLayout l = layout_rich(f.fonts(), {{std::string(text), ts}}, 16.0f, 0.0f);
  // Laid out without wrapping first, so a short text gets a box of its own width and only one
  // above 380 px is wrapped.
  if (l.size.x > 380.0f) l = layout_rich(f.fonts(), {{std::string(text), ts}}, 16.0f, 380.0f);
  const vec2 pad(10.0f, 6.0f);
  const vec2 size = l.size + 2.0f * pad;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const vec2 screen = f.size();
  vec2 p(m.x + 14.0f, m.y + 22.0f);
  // Keeps the box on the screen: on one 1280 wide, a box of 300 with the pointer at 1200 moves
  // from 1214 to 980. The inner max keeps the upper bound from going negative when the box is
  // larger than the screen.
  p = glm::clamp(p, vec2(0.0f), glm::max(screen - size, vec2(0.0f)));
  // The foreground list lies above every window, so neither a scroll area nor a popup clips or
  // covers the box.
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  draw_box(dl, {p, size}, style(palette().panel, palette().accent, 6.0f, 1.0f, 0.0f), 1.0f);
  draw_rich(dl, f.fonts(), l, glm::round(p + pad), 1.0f, std::string::npos, palette().text_outline, 1.0f);
}

void gradient(UiFrame& f, Rect r, Color from, Color to, bool horizontal) {
  // ImGui takes the corners from the top left clockwise, so a, b, b, a runs from left to right and
  // a, a, b, b from top to bottom.
  const ImU32 a = u32(from, f.alpha()), b = u32(to, f.alpha());
  if (horizontal)
    f.draw_list()->AddRectFilledMultiColor(iv(r.pos), iv(r.end()), a, b, b, a);
  else
    f.draw_list()->AddRectFilledMultiColor(iv(r.pos), iv(r.end()), a, a, b, b);
}

}  // namespace lum::theme

namespace lum::theme {

namespace {
// Twice the signed area of triangle abc. The sign tells which side of the line from a to b the
// point c lies on, and zero means all three are in line.
float cross2(vec2 a, vec2 b, vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
}  // namespace

// The triangles hold indices into pts as given, not into the cleaned list, so fill_polygon can
// upload pts unchanged. Either winding works. Fewer than three distinct neighbouring points give
// an empty result.
std::vector<std::array<int, 3>> triangulate(const std::vector<vec2>& pts) {
  std::vector<std::array<int, 3>> out;
  std::vector<int> idx;
  // Neighbours at the same position are dropped, and then the end is checked against the start, so
  // a path that repeats its first point to close itself is accepted.
  for (int i = 0; i < int(pts.size()); ++i)
    if (idx.empty() || pts[std::size_t(i)] != pts[std::size_t(idx.back())]) idx.push_back(i);
  while (idx.size() > 1 && pts[std::size_t(idx.front())] == pts[std::size_t(idx.back())]) idx.pop_back();
  if (idx.size() < 3) return out;
  float area = 0.0f;
  for (std::size_t i = 0; i < idx.size(); ++i) {
    const vec2 a = pts[std::size_t(idx[i])], b = pts[std::size_t(idx[(i + 1) % idx.size()])];
    area += a.x * b.y - b.x * a.y;
  }
  // The sum is twice the signed area. Multiplying by its sign makes a convex corner positive for
  // both windings.
  const float sign = area >= 0.0f ? 1.0f : -1.0f;
  // Ear clipping: cut off a convex corner whose triangle holds no other corner, until three
  // are left. A polygon that has no ear (it crosses itself) is finished as a fan.
  while (idx.size() > 3) {
    // Each round removes one corner or leaves through the fan, so the loop ends. For the square
    // (0,0), (1,0), (1,1), (0,1), the first corner is an ear and gives 3, 0, 1; the remaining
    // three give 1, 2, 3.
    bool cut = false;
    const std::size_t n = idx.size();
    for (std::size_t i = 0; i < n && !cut; ++i) {
      const int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      const vec2 a = pts[std::size_t(ia)], b = pts[std::size_t(ib)], c = pts[std::size_t(ic)];
      const float turn = cross2(a, b, c) * sign;
      if (turn < 0.0f) continue;
      if (turn == 0.0f) {
        // A straight run: the middle point adds nothing.
        idx.erase(idx.begin() + std::ptrdiff_t(i));
        cut = true;
        break;
      }
      bool inside = false;
      for (std::size_t k = 0; k < n && !inside; ++k) {
        const int ip = idx[k];
        if (ip == ia || ip == ib || ip == ic) continue;
        const vec2 p = pts[std::size_t(ip)];
        // Inside means on the same side of all three edges. A point on an edge counts as inside,
        // so such an ear is put off for another corner.
        inside = cross2(a, b, p) * sign >= 0.0f && cross2(b, c, p) * sign >= 0.0f && cross2(c, a, p) * sign >= 0.0f;
      }
      if (inside) continue;
      out.push_back({ia, ib, ic});
      idx.erase(idx.begin() + std::ptrdiff_t(i));
      cut = true;
    }
    if (!cut) {
      for (std::size_t i = 1; i + 1 < idx.size(); ++i) out.push_back({idx[0], idx[i], idx[i + 1]});
      return out;
    }
  }
  // The last three are dropped if they lie in line, so no empty triangle is returned.
  if (cross2(pts[std::size_t(idx[0])], pts[std::size_t(idx[1])], pts[std::size_t(idx[2])]) != 0.0f)
    out.push_back({idx[0], idx[1], idx[2]});
  return out;
}

// The outline does not depend on the fill: it is drawn even when no triangle is found or the fill
// is transparent.
void fill_polygon(ImDrawList* dl, const std::vector<vec2>& pts, Color fill, Color outline, float outline_width) {
  if (!dl || pts.size() < 3) return;
  const auto tris = triangulate(pts);
  if (fill.a > 0.0f && !tris.empty()) {
    const ImU32 col = u32(fill);
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    // Every point is reserved and written, even one no triangle uses, because the indices count
    // positions in pts. The numbers reserved must match the numbers written.
    dl->PrimReserve(int(tris.size()) * 3, int(pts.size()));
    // Taken after the reservation and before the vertices are written, for the same reason as in
    // draw_soft_shadow.
    const auto base = ImDrawIdx(dl->_VtxCurrentIdx);
    for (const vec2& p : pts) dl->PrimWriteVtx(iv(p), uv, col);
    for (const auto& t : tris)
      for (int k : t) dl->PrimWriteIdx(ImDrawIdx(base + ImDrawIdx(k)));
  }
  if (outline_width > 0.0f && outline.a > 0.0f) {
    std::vector<ImVec2> p(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) p[i] = iv(pts[i]);
    dl->AddPolyline(p.data(), int(p.size()), u32(outline), ImDrawFlags_Closed, outline_width);
  }
}

}  // namespace lum::theme

namespace lum::theme {

// Reports the press when the button goes down, not when it is released, and only in that frame.
// The result is measured from the top-left corner of r: a click at (130, 60) on a rectangle at
// (100, 50) gives (30, 10).
std::optional<vec2> pressed_at(UiFrame& f, std::string_view idtext, Rect r) {
  const ImGuiID id = item_id(idtext);
  f.control(visible_part(idtext), r);
  bool hovered = false, held = false;
  if (!add_item(id, r) ||
      !ImGui::ButtonBehavior(ImRect(iv(r.pos), iv(r.end())), id, &hovered, &held, ImGuiButtonFlags_PressedOnClick))
    return std::nullopt;
  const ImVec2 m = ImGui::GetIO().MousePos;
  return vec2(m.x, m.y) - r.pos;
}

}  // namespace lum::theme
