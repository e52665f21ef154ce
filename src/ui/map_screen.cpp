#include <algorithm>

#include "actors/player.h"
#include "engine/ui/theme.h"
#include "game/game.h"
#include "ui/play_screens.h"
#include "world/world.h"

namespace lum::gui {

MapScreen::MapScreen(GameUI& u) : GuiScreen(u, "Map", MAP) {
  set_dim(MENU_DIM);
  view.place_clicked.connect(this, [this](std::string id) { on_place_clicked(id); });
}

void MapScreen::on_place_clicked(const std::string& id) {
  Game* g = Game::get();
  if (!g) return;
  const auto* p = dynamic_cast<Player*>(ui.player.get());
  auto* director = Game::service<DirectorService>(ui.director);
  const bool seated = p && (p->seated_on.get() || p->is_seated());
  switch (map::travel_check(g->has_flag("visited:" + id), director ? director->boat_state() : "", seated)) {
    case map::Travel::NotVisited:
      g->notify.emit("Você ainda não visitou esse lugar.", "info");
      return;
    case map::Travel::Boat:
    case map::Travel::Seated:
      return;
    case map::Travel::Go:
      break;
  }
  ui._close_all();
  // Owned by the interface, not the map: it outlives the screen closing, and the director
  // ends it harmlessly when its scene is rebuilt or freed first.
  if (director) ui.start(director->fast_travel(id));
}

void MapScreen::draw(UiFrame& f) {
  const Game* g = Game::get();
  // The map keeps its 640 px; the title, hint and close button stand in a column beside it,
  // so the whole screen fits a 720 px high window. A smaller window shrinks the map, so that
  // the panel and its close button stay on the screen.
  const float col = 280.0f;
  const vec2 room = f.size() - vec2(16.0f) - vec2(col + 72.0f, 48.0f);
  const float side = std::max(std::min({640.0f, room.x, room.y}), 160.0f);
  const Rect p = GameUI::_center_panel(f, {side + col + 72, side + 48});
  const Rect r{{p.end().x - 24 - side, p.pos.y + 24}, {side, side}};
  const float x = p.pos.x + 24, w = col;
  const vec2 ts = GameUI::_label(f, title, {{x, p.pos.y + 24}, {w, 0}}, 30.0f, GOLD, TextAlign::Left, w);
  const std::string hint =
      std::string(g && g->touch_mode ? "Toque" : "Clique") + " num lugar já visitado para viajar até lá.";
  GameUI::_label(f, hint, {{x, p.pos.y + 24 + ts.y + 18}, {w, 0}}, 18.0f, PARCH, TextAlign::Center, w);
  if (GameUI::_close_button(f, "[M]", {{x, r.end().y - 46}, {w, 46}})) ui.defer([u = &ui] { u->_close_all(); });
  view.draw(f, r);
  if (auto at = theme::pressed_at(f, "mapa_view", r)) {
    const vec2 local = *at, size = r.size;
    ui.defer([this, local, size] { view.press(local, size); });
  }
}

}  // namespace lum::gui
