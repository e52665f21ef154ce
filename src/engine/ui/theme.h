#pragma once
// The widget machinery: flat boxes with rounded corners and a soft shadow, outlined labels,
// buttons that lighten when hovered and pressed (an accent outline when focused, a greyed look
// when disabled), sliders, tabs, toggles, option lists, scroll areas and a progress bar. Their
// colours come from one palette, which an application sets once to give every screen its look.
// Widgets are placed by screen rectangle and register themselves by name (their label unless
// given one) for automation.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"

namespace lum::theme {

// Every colour the widgets draw with.
struct Palette {
  Color text{0.95f, 0.95f, 0.95f, 1.0f};            // label and button text
  Color accent{0.45f, 0.7f, 1.0f, 1.0f};            // borders, focus, fills, selected entries
  Color panel{0.1f, 0.1f, 0.12f, 0.86f};            // panel background
  Color text_outline{0.02f, 0.02f, 0.03f, 0.9f};
  Color button{0.25f, 0.26f, 0.3f, 0.95f};
  Color button_hover{0.33f, 0.35f, 0.4f, 0.97f};
  Color button_pressed{0.42f, 0.45f, 0.52f, 1.0f};
  Color button_disabled{0.2f, 0.2f, 0.22f, 0.75f};
  Color text_disabled{0.58f, 0.58f, 0.6f, 1.0f};
  Color border_soft{0.45f, 0.47f, 0.52f, 1.0f};
  Color track{0.14f, 0.14f, 0.16f, 0.95f};
  Color selected{0.36f, 0.4f, 0.5f, 1.0f};          // a chosen tab or list row
  Color hover_border{0.65f, 0.72f, 0.85f, 1.0f};    // a hovered button's border
};
const Palette& palette();
void set_palette(const Palette& p);

// A flat box: fill, border, corner radius, border width, inner margins (pad at the sides,
// 0.7 × pad above and below) and an optional soft shadow.
struct BoxStyle {
  Color bg = palette().panel;
  Color border = palette().accent;
  float radius = 10.0f;
  float border_width = 2.0f;
  float pad = 14.0f;
  bool shadow = true;
  // The rectangle inside the margins.
  Rect content(Rect r) const { return {r.pos + vec2(pad, pad * 0.7f), r.size - vec2(2 * pad, 1.4f * pad)}; }
};
BoxStyle style(Color bg, std::optional<Color> border = std::nullopt, float radius = 10.0f, float border_width = 2.0f, float pad = 14.0f);
BoxStyle panel_style();

Color with_alpha(Color c, float a);
void draw_box(ImDrawList* dl, Rect r, const BoxStyle& s, float alpha = 1.0f);
// A panel: the box alone (drawn on the current window).
void panel(UiFrame& f, Rect r, const BoxStyle& s = panel_style());
// A rectangle of `size` centred on the screen.
Rect center_rect(UiFrame& f, vec2 size);

struct LabelOpts {
  float size = 20.0f;
  std::optional<Color> color;  // the palette's text colour unless given
  TextAlign align = TextAlign::Left;
  FontStyle style = FontStyle::Regular;
  float outline = 1.5f;  // 0 for none; about 5 for a thick title outline
  std::optional<Color> outline_color;
  float wrap = 0.0f;  // wrap width; aligned within r's width when r has one
};
// Draws a label in r (its width aligns; its height is free); returns the text's size.
vec2 label(UiFrame& f, std::string_view text, Rect r, const LabelOpts& o = {});

struct ButtonOpts {
  float font_size = 20.0f;
  bool disabled = false;
  bool focused = false;  // the gold focus outline
  bool toggled = false;  // shows the pressed look while not held
  std::optional<Color> text_color;
  TextAlign align = TextAlign::Center;
  std::string name;  // registry name; the label when empty
  bool wrap = false;  // the label wraps within the button (long answers), lines aligned as above
  // The disabled look instead of the greyed one (a settled answer painted green or red).
  std::optional<BoxStyle> disabled_look;
  std::optional<Color> disabled_text;
  std::string tooltip;  // shown after the pointer rests on the button a moment
};
// A button; true on the frame it is clicked.
bool button(UiFrame& f, std::string_view label, Rect r, const ButtonOpts& o = {});

// A slider; `changed` while dragged or clicked, `released` on the frame a drag ends.
struct SliderResult {
  bool changed = false;
  bool released = false;
};
SliderResult slider(UiFrame& f, std::string_view id, float& value, float min, float max, float step, Rect r,
                    bool disabled = false);

// A row of tabs over r; returns true when the selection changed.
bool tabs(UiFrame& f, std::string_view id, const std::vector<std::string>& labels, int& current, Rect r,
          float font_size = 20.0f);

bool toggle(UiFrame& f, std::string_view label, bool& value, Rect r, float font_size = 20.0f);

void progress_bar(UiFrame& f, Rect r, float fraction);

// A button that shows the current choice and opens the list of choices under it; true when
// another one was chosen. The button registers under `id`, each choice under its label.
bool option_list(UiFrame& f, std::string_view id, const std::vector<std::string>& labels, int& current, Rect r,
                 float font_size = 20.0f);

// A vertically scrolling area over r (never sideways), scrolled by the wheel, its bar, or a
// finger dragging it. Lay the content out from the returned origin (r's top left moved by the
// scroll), then close it with the content's height. Controls scrolled out of sight are not
// registered, so automation never clicks through the area's edge.
vec2 begin_scroll(UiFrame& f, std::string_view id, Rect r);
void end_scroll(UiFrame& f, float content_height);

// Selectable rows in a scroll area; true when the selection changed. Rows register by text.
bool item_list(UiFrame& f, std::string_view id, const std::vector<std::string>& items, int& selected, Rect r,
               float row_height = 40.0f, float font_size = 20.0f);

// A surface that reports where a left press lands on it (the map view's clicks), relative to
// r's top left, on the frame of the press.
std::optional<vec2> pressed_at(UiFrame& f, std::string_view id, Rect r);

// The text in a small panel by the pointer once it has rested on the last widget a moment.
void tooltip(UiFrame& f, std::string_view text);

// Triangles (indices into pts) that fill a simple polygon, convex or not, in either winding;
// repeated points and straight runs are fine. n points give at most n - 2 triangles.
std::vector<std::array<int, 3>> triangulate(const std::vector<vec2>& pts);
// Fills a simple polygon (a star, an arrow) and, with a width above 0, outlines it.
void fill_polygon(ImDrawList* dl, const std::vector<vec2>& pts, Color fill, Color outline = Color(0.0f),
                  float outline_width = 0.0f);

// A rectangle shaded from one colour to another, left to right or top to bottom.
void gradient(UiFrame& f, Rect r, Color from, Color to, bool horizontal = true);

// A texture from a CPU image, stretched over r.
void image(UiFrame& f, const std::shared_ptr<Texture>& tex, Rect r, Color tint = Color(1.0f));

}  // namespace lum::theme
