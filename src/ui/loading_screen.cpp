/*
 * Draws two full-screen covers: the loading screen and a plain black one. The phase and its quote
 * are copied once, in the constructor, while fraction and status are read again on each draw, so
 * progress shows by changing those two alone.
 */
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

LoadingScreen::LoadingScreen(GameUI& u) : GuiScreen(u, "LoadingScreen", LOADING) {
  set_modal(true);
  // The phase selected when the interface is made, even if it changes later in this scene.
  const Game* g = Game::get();
  // Without a game the first phase in the order stands in, which needs that order not to be empty.
  const PhaseInfo& info = g ? g->phase_info() : PhaseData::info(PhaseData::order().front());
  phase_number = info.number;
  phase_title = info.title;
  quote = info.loading_quote;
}

void LoadingScreen::draw(UiFrame& f) {
  const vec2 s = f.size();
  theme::gradient(f, f.full(), Color(0.09f, 0.06f, 0.04f, 1.0f), Color(0.03f, 0.02f, 0.015f, 1.0f), false);
  const float cy = s.y * 0.5f;
  theme::LabelOpts big;
  big.size = 80.0f;
  big.color = GOLD;
  big.align = TextAlign::Center;
  big.style = FontStyle::Bold;
  big.outline = 4.0f;
  theme::label(f, "Lumarel", {{0, cy - 190}, {s.x, 0}}, big);
  GameUI::_label(f, "Fase " + std::to_string(phase_number) + " — " + phase_title, {{0, cy - 80}, {s.x, 0}}, 28.0f,
                 PARCH, TextAlign::Center);
  theme::LabelOpts q;
  q.size = 20.0f;
  q.style = FontStyle::Italic;
  q.align = TextAlign::Center;
  q.color = Color(0.9f, 0.85f, 0.74f, 1.0f);
  // The wrap width is also the box width, which keeps the quote centred: a window 1280 wide gives
  // 760, starting at 260.
  q.wrap = std::min(760.0f, s.x - 80.0f);
  theme::label(f, quote, {{(s.x - q.wrap) * 0.5f, cy - 30}, {q.wrap, 0}}, q);
  const float bw = std::min(560.0f, s.x - 80.0f);
  theme::progress_bar(f, {{(s.x - bw) * 0.5f, cy + 70}, {bw, 22}}, fraction);
  GameUI::_label(f, status, {{0, cy + 106}, {s.x, 0}}, 20.0f, PARCH, TextAlign::Center);
}

FadeRect::FadeRect(GameUI& u) : GuiScreen(u, "Fade", FADE) {}

void FadeRect::draw(UiFrame& f) {
  theme::gradient(f, f.full(), Color(0, 0, 0, 1), Color(0, 0, 0, 1));
}

}  // namespace lum::gui
