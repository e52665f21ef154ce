/*
 * Fills the widget library's palette and the box styles from the shared colour constants.
 */
#include "ui/ui_theme.h"

namespace lum::gui {

theme::Palette theme_main() {
  theme::Palette p;
  p.text = PARCH;
  p.accent = GOLD;
  p.panel = DARK;
  p.text_outline = TEXT_OUTLINE;
  p.button = Color(0.36f, 0.24f, 0.14f, 0.95f);
  p.button_hover = Color(0.47f, 0.32f, 0.19f, 0.97f);
  p.button_pressed = Color(0.58f, 0.41f, 0.24f, 1.0f);
  p.button_disabled = Color(0.24f, 0.22f, 0.2f, 0.75f);
  p.text_disabled = Color(0.6f, 0.57f, 0.52f, 1.0f);
  p.border_soft = Color(0.55f, 0.4f, 0.24f, 1.0f);
  p.track = Color(0.2f, 0.14f, 0.09f, 0.95f);
  p.selected = Color(0.5f, 0.35f, 0.2f, 1.0f);
  p.hover_border = Color(0.85f, 0.68f, 0.38f, 1.0f);
  return p;
}

void install_theme() { theme::set_palette(theme_main()); }

theme::BoxStyle _style(Color bg, Color border, float radius, float border_width, float margin) {
  return theme::style(bg, border, radius, border_width, margin);
}

theme::BoxStyle panel_style() {
  // The margin of 14 is repeated as a number in VidaUI::actions_height and in the heights
  // VidaUI::draw asks for (19.6 is 1.4 × 14), so a change here must be carried over to them.
  theme::BoxStyle s = _style(DARK, GOLD, 10.0f, 2.0f, 14.0f);
  s.shadow = true;
  return s;
}

}  // namespace lum::gui
