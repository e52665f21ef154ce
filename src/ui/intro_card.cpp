/*
 * Draws a full-screen black card with a gold title and the body text below it, and derives from
 * the text's length how long it is to show.
 */
#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {


IntroCard::IntroCard(GameUI& u) : GuiScreen(u, "IntroCard", INTRO) { set_modal(true); }

double IntroCard::showing_time(const std::string& text) {
  // Spaces plus one stand for the words: 40 words give 9.6, while 22 or fewer stay at 5.5 and 55
  // or more at 13.
  const double words = double(std::count(text.begin(), text.end(), ' ') + 1);
  return std::clamp(words * 0.24, 5.5, 13.0);
}

void IntroCard::draw(UiFrame& f) {
  const vec2 s = f.size();
  theme::gradient(f, f.full(), Color(0, 0, 0, 1), Color(0, 0, 0, 1));
  const float w = std::min(860.0f, s.x - 80);
  theme::LabelOpts t;
  t.size = 44.0f;
  t.color = GOLD;
  t.style = FontStyle::Bold;
  t.align = TextAlign::Center;
  t.outline = 3.0f;
  const float th = theme::label(f, title, {{0, s.y * 0.5f - 150}, {s.x, 0}}, t).y;
  GameUI::_label(f, text, {{(s.x - w) * 0.5f, s.y * 0.5f - 150 + th + 34}, {w, 0}}, 22.0f, PARCH, TextAlign::Center,
                 w);
}

}  // namespace lum::gui
