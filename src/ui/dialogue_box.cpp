#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

// A plain box that steps through a dialogue's lines; the dialogue box of its own replaces it.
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

}  // namespace lum::gui
