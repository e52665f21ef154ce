#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

// The map screen's own view fills this panel.
MapScreen::MapScreen(GameUI& u) : GuiScreen(u, "Map", MAP) { set_dim(MENU_DIM); }

void MapScreen::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {760, 640});
  GameUI::_label(f, "Mapa", {p.pos + vec2(0, 18), {p.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  if (GameUI::_close_button(f, "[M]", {{p.end().x - 200, p.end().y - 62}, {180, 46}}))
    ui.defer([u = &ui] { u->_close_all(); });
}

}  // namespace lum::gui
