/*
 * Draws a centred card with a title, a text, an optional reference and a button that closes it
 * through a deferred call. The text is laid out once just to measure it, since the panel is drawn
 * first and needs its height.
 */
#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {


StagePopup::StagePopup(GameUI& u) : GuiScreen(u, "StagePopup", STAGE_POPUP) { set_dim(MENU_DIM); }

void StagePopup::draw(UiFrame& f) {
  const float w = 640.0f;
  // The panel grows with its text.
  theme::LabelOpts body;
  body.size = 20.0f;
  body.align = TextAlign::Center;
  body.wrap = w - 60;
  const RichLayout probe = layout_rich(f.fonts(), {{text, TextStyle{PARCH, false, false, 20.0f}}}, 20.0f, w - 60,
                                       TextAlign::Center);
  // 190 is the share that does not depend on the text, and a reference adds 34: a text 60 high
  // with a reference gives 284.
  const float h = 190.0f + probe.size.y + (ref.empty() ? 0.0f : 34.0f);
  const Rect p = GameUI::_center_panel(f, {w, h});
  float y = p.pos.y + 20;
  y += GameUI::_label(f, title, {{p.pos.x + 30, y}, {w - 60, 0}}, 30.0f, GOLD, TextAlign::Center, w - 60).y + 16;
  y += theme::label(f, text, {{p.pos.x + 30, y}, {w - 60, 0}}, body).y + 12;
  if (!ref.empty()) {
    theme::LabelOpts r;
    r.size = 18.0f;
    r.style = FontStyle::Italic;
    r.align = TextAlign::Center;
    r.wrap = w - 60;
    r.color = Color(0.9f, 0.82f, 0.64f, 1.0f);
    theme::label(f, ref, {{p.pos.x + 30, y}, {w - 60, 0}}, r);
  }
  if (GameUI::_button(f, "Continuar", {{p.center().x - 110, p.end().y - 66}, {220, 50}}))
    ui.defer([u = &ui] { u->_close_stage_popup(); });
}

}  // namespace lum::gui
