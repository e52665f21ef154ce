/*
 * Draws the pause menu as one column: buttons, the options box and, outside touch mode, a mouse
 * slider. No press is acted on inside draw: each is handed to ui.defer with a pointer to GameUI,
 * not to the menu. sync copies the settings from Game into the controls, and draw writes the
 * player's changes back.
 */
#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

// Saves the phase; a failure is told instead of being passed over (save_game logs why).
bool save_or_report(GameUI& ui) {
  Game* g = Game::get();
  if (g && g->save_game(Game::SaveBy::player)) return true;
  ui.toast("Não foi possível salvar o jogo.", "warn");
  return false;
}

PauseMenu::PauseMenu(GameUI& u) : GuiScreen(u, "PauseMenu", PAUSE), options(u._options_box()) { set_dim(MENU_DIM); }

void PauseMenu::sync() {
  options->sync();
  if (const Game* g = Game::get()) mouse_sens = float(g->mouse_sens);
}

void PauseMenu::draw(UiFrame& f) {
  Game* g = Game::get();
  const bool touch = g && g->touch_mode;
  const float h = touch ? 700.0f : 600.0f;
  const Rect p = GameUI::_center_panel(f, {520.0f, h});
  const float x = p.pos.x + 40, w = p.size.x - 80;
  float y = p.pos.y + 16;
  GameUI::_label(f, "Pausa", {{p.pos.x, y}, {p.size.x, 0}}, 34.0f, GOLD, TextAlign::Center);
  y += 56;
  const vec2 bs(w, 46);
  if (GameUI::_button(f, "Continuar", {{x, y}, bs})) ui.defer([u = &ui] { u->_close_all(); });
  y += 54;
  if (GameUI::_button(f, "Salvar jogo", {{x, y}, bs}))
    ui.defer([u = &ui] {
      if (save_or_report(*u)) u->toast("Jogo salvo.", "info");
      u->_close_all();
    });
  y += 54;
  const float half = (w - 12) * 0.5f;
  if (GameUI::_button(f, "Diário", {{x, y}, {half, 46}})) ui.defer([u = &ui] { u->open_journal(); });
  if (GameUI::_button(f, "Mapa", {{x + half + 12, y}, {half, 46}})) ui.defer([u = &ui] { u->open_map(); });
  y += 62;
  y += options->draw(f, {{x, y}, {w, 0}});
  if (!touch) {
    GameUI::_label(f, "Sensibilidade do mouse", {{x, y}, {0, 0}}, 18.0f);
    auto r = theme::slider(f, "mouse_sens", mouse_sens, 0.0008f, 0.006f, 0.0001f, {{x, y + 26}, {w, 28}});
    // The new value counts at once, but the settings are saved only when the slider is let go, not
    // at each step of a drag.
    if (r.changed && g) g->mouse_sens = mouse_sens;
    if (r.released && g) g->save_settings();
    y += 66;
  }
  // The last two buttons keep to the panel's foot: 116 holds 54 + 46 for them and 16 below.
  // Without touch the column ends at 448 of 600, so they start at 484; a longer column would push
  // them down.
  y = std::max(y, p.end().y - 116);
  if (GameUI::_button(f, "Menu principal", {{x, y}, bs}))
    ui.defer([u = &ui] {
      save_or_report(*u);
      // No dialogue box stays open over the title.
      if (u->dialogue_shown()) u->close_dialogue();
      if (Game* game = Game::get()) game->in_dialogue = false;
      u->_close_all();
      u->quit_to_title.emit();
    });
  y += 54;
  if (GameUI::_button(f, "Sair do jogo", {{x, y}, bs}))
    ui.defer([u = &ui] {
      save_or_report(*u);
      if (u->quit_app) u->quit_app();
    });
}

}  // namespace lum::gui
