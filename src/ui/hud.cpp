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

// ---------------------------------------------------------------- dialogue box

DialogueBox::DialogueBox(GameUI& u) : GuiScreen(u, "DialogueBox", DIALOGUE) {}

void DialogueBox::start(const std::string& id, Node* who) {
  Game* g = Game::get();
  if (!g) return;
  const Dialogue* d = g->dialogues().find(id);
  if (!d) return;
  lines.clear();
  for (const DialogueLine& l : *d)
    if (l.t) lines.push_back(g->fill_dialogue_text(*l.t));
  if (lines.empty()) return;
  speaker = who ? who->name() : std::string();
  if (!d->empty()) speaker = d->front().s;
  line = 0;
  g->in_dialogue = true;
  show();
}

bool DialogueBox::awaiting_choice() const { return false; }

void DialogueBox::advance() {
  if (!is_visible()) return;
  if (++line >= lines.size()) close();
}

void DialogueBox::choose(int) { advance(); }

void DialogueBox::close() {
  hide();
  lines.clear();
  line = 0;
  if (Game* g = Game::get()) g->in_dialogue = false;
  ui.return_pointer();
}

void DialogueBox::draw(UiFrame& f) {
  if (line >= lines.size()) return;
  const vec2 s = f.size();
  const Rect r{{s.x * 0.5f - 460, s.y - 210}, {920, 180}};
  theme::panel(f, r, panel_style());
  GameUI::_label(f, speaker, {r.pos + vec2(24, 14), {0, 0}}, 24.0f, GOLD);
  GameUI::_label(f, lines[line], {r.pos + vec2(24, 52), {r.size.x - 48, 0}}, 21.0f, PARCH, TextAlign::Left,
                 r.size.x - 48);
}

// ---------------------------------------------------------------- journal and map (their own screens fill these)

JournalScreen::JournalScreen(GameUI& u) : GuiScreen(u, "Journal", JOURNAL) { set_dim(MENU_DIM); }

void JournalScreen::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {1000, 620});
  GameUI::_label(f, "Diário de Viagem", {p.pos + vec2(0, 18), {p.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  draw_controls_grid(f, {p.pos + vec2(40, 80), {p.size.x - 80, 0}}, 16.0f);
  if (GameUI::_close_button(f, "[J]", {{p.end().x - 200, p.end().y - 62}, {180, 46}}))
    ui.defer([u = &ui] { u->_close_all(); });
}

MapScreen::MapScreen(GameUI& u) : GuiScreen(u, "Map", MAP) { set_dim(MENU_DIM); }

void MapScreen::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {760, 640});
  GameUI::_label(f, "Mapa", {p.pos + vec2(0, 18), {p.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  if (GameUI::_close_button(f, "[M]", {{p.end().x - 200, p.end().y - 62}, {180, 46}}))
    ui.defer([u = &ui] { u->_close_all(); });
}

}  // namespace lum::gui
