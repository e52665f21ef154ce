#pragma once
// Game's menu_open has more than one owner: this interface and the life layer's panels. Each
// owner holds the flag under its own name and the flag is their OR, so that one owner letting
// go never unlocks the player under another's open menu.

#include <string>
#include <string_view>

namespace lum {

class Game;

namespace gui {

void hold_menu(Game& game, std::string_view owner, bool on);
bool menu_held(const Game& game, std::string_view owner);
// Forgets every holder (a new scene starts with no menu open).
void reset_menu_holds(Game& game);

}  // namespace gui
}  // namespace lum
