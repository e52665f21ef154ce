/*
 * A GUI screen goes on layers::MAIN and keeps its GameUI reference.
 */
#include "ui/screens.h"

namespace lum::gui {

GuiScreen::GuiScreen(GameUI& u, std::string name, int order) : Screen(std::move(name), layers::MAIN, order), ui(u) {}

}  // namespace lum::gui
