#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

HudScreen::HudScreen(GameUI& u) : GuiScreen(u, "HUD", HUD) {}

void HudScreen::update(double dt) {
  for (Toast& t : toasts) t.age += dt;
  while (!toasts.empty() && toasts.front().age > 4.0) toasts.pop_front();
  if (place_left > 0.0) place_left = std::max(0.0, place_left - dt);
}

void HudScreen::draw(UiFrame& f) {
  const vec2 s = f.size();
  float y = toast_top;
  for (const Toast& t : toasts) {
    const float a = float(std::clamp(4.0 - t.age, 0.0, 0.5) * 2.0);
    const vec2 ts = measure_text(f.fonts().regular(20), 20.0f, t.text);
    const Rect r{{(s.x - ts.x) * 0.5f - 18, y}, {ts.x + 36, 40}};
    theme::BoxStyle b = _style(theme::with_alpha(DARK, a), theme::with_alpha(t.kind == "warn" ? Color(0.95f, 0.5f, 0.3f, 1) : GOLD, a), 8, 1.5f, 10);
    theme::panel(f, r, b);
    GameUI::_label(f, t.text, {{r.pos.x, y + 8}, {r.size.x, 0}}, 20.0f, theme::with_alpha(PARCH, a),
                   TextAlign::Center);
    y += 46;
  }
  if (place_left > 0.0) {
    theme::LabelOpts o;
    o.size = 40.0f;
    o.color = theme::with_alpha(GOLD, float(std::min(1.0, place_left)));
    o.align = TextAlign::Center;
    o.outline = 3.0f;
    theme::label(f, place, {{0, s.y * 0.22f}, {s.x, 0}}, o);
  }
  if (!banner.empty()) GameUI::_label(f, banner, {{0, s.y - 70}, {s.x, 0}}, 22.0f, GOLD, TextAlign::Center);
}

}  // namespace lum::gui
