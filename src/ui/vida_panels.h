#pragma once
// What the life layer's shop, bag and build panels show, made from Game's state alone, and
// the shop's purchases, sales and donations. No drawing here: VidaUI lays these models out
// and runs a button's action when it is pressed, so tests read and press them headless.
//
// Every button has a name for automation that stays the same whatever its label says:
//   "Comprar: <item>", "Vender 1: <item>", "Vender tudo: <item>", "Doar: <item>",
//   "Obra: <structure type>" (a build card's button); the action panel's are "Ação 1", "Ação 2"...

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

class Game;
struct QuizBank;

namespace vida_panels {

enum class Act { None, Buy, Sell1, SellAll, Donate, Build };

struct Button {
  std::string name;   // the automation's name
  std::string label;  // what it reads
  float min_w = 200.0f;
  bool enabled = true;
  Act act = Act::None;
  std::string id;     // the item or structure it acts on
};

// One line of a shop tab: title, optional description, the count held and its buttons.
struct Row {
  std::string title, desc, count;
  std::vector<Button> buttons;
};

struct ShopTab {
  std::string title;
  std::string intro;  // a text above the rows (the donation tab's)
  std::vector<Row> rows;
  std::string empty;  // shown instead of rows when there are none
};

// The bag's kinds in display order, with their headings.
struct KindName {
  std::string_view kind, heading;
};
inline constexpr KindName KIND_NAMES[] = {{"semente", "Sementes e mudas"},
                                          {"ferramenta", "Ferramentas"},
                                          {"material", "Materiais"},
                                          {"alimento", "Alimentos"}};

// Where a missing building material comes from.
std::string where(std::string_view material);

// --- the shop
std::string coins_text(const Game& g);
// The buying tabs, then "Vender" and "Doar aos pobres".
std::vector<ShopTab> shop_tabs(const Game& g);
// One of the item, paid in coins; false for a tool already held or too few coins (with a toast).
bool buy(Game& g, std::string_view id);
// Up to n of the item for its sale price; nothing when none is held.
void sell(Game& g, std::string_view id, int64_t n);
// One of the item to the poor: compassion, 2 for bread.
void donate(Game& g, std::string_view id);

// --- the bag
struct KindGroup {
  std::string heading;
  std::string line;  // three blanks, then the entries joined by bullets
};
struct CatBar {
  std::string name;
  int value = 0;  // the category's questions answered right at least once
  int max = 1;    // the bar's maximum: its number of questions, 1 when it has none
  std::string count;
};
struct GuideSection {
  std::string heading, text;
};
struct BagView {
  std::string coins;
  std::vector<KindGroup> groups;
  std::string empty;   // when nothing at all is held
  std::string builds;  // "Construções nesta fase: %d"
  std::string level, stats, missing;  // missing is empty at level 3
  std::vector<CatBar> cats;
  std::vector<GuideSection> guide;
};
BagView bag_view(const Game& g, const QuizBank& bank);

// --- the build panel
struct Card {
  std::string type, name, desc, needs;
  bool affordable = false;  // the bag holds the whole cost
  Button button;
};
std::map<std::string, int64_t> cost_of(std::string_view type);
std::vector<Card> build_cards(const Game& g);
// "Faltam 4 palhas: ..." ("Falta 1 ..." for one) for each material of the cost the bag lacks, in the cost's order.
std::vector<std::string> shortfall(const Game& g, std::string_view type);

}  // namespace vida_panels
}  // namespace lum
