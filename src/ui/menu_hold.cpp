/*
 * Keeps, per Game, the set of owner names that hold the menu flag, and recomputes menu_open from
 * that set at each change.
 */
#include "ui/menu_hold.h"

#include <map>
#include <set>

#include "game/game.h"

namespace lum::gui {

namespace {
std::map<const Game*, std::set<std::string, std::less<>>>& holds() {
  static std::map<const Game*, std::set<std::string, std::less<>>> h;
  return h;
}
}  // namespace

void hold_menu(Game& game, std::string_view owner, bool on) {
  auto& set = holds()[&game];
  if (on) set.emplace(owner);
  else if (auto it = set.find(owner); it != set.end()) set.erase(it);
  game.menu_open = !set.empty();
}

bool menu_held(const Game& game, std::string_view owner) {
  // Uses find and not operator[], so that asking about a Game makes no entry for it.
  auto it = holds().find(&game);
  return it != holds().end() && it->second.count(owner) != 0;
}

void reset_menu_holds(Game& game) {
  holds().erase(&game);
  game.menu_open = false;
}

}  // namespace lum::gui
