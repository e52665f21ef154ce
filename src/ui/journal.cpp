#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

// The journal's own screen fills this panel; until then it shows the controls table.

JournalScreen::JournalScreen(GameUI& u) : GuiScreen(u, "Journal", JOURNAL) { set_dim(MENU_DIM); }

void JournalScreen::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {1000, 620});
  GameUI::_label(f, "Diário de Viagem", {p.pos + vec2(0, 18), {p.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  draw_controls_grid(f, {p.pos + vec2(40, 80), {p.size.x - 80, 0}}, 16.0f);
  if (GameUI::_close_button(f, "[J]", {{p.end().x - 200, p.end().y - 62}, {180, 46}}))
    ui.defer([u = &ui] { u->_close_all(); });
}

}  // namespace lum::gui
