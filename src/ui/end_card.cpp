/*
 * Fills and draws the card shown at the end of a phase. rebuild copies the phase's texts, the
 * player's statistics and the next phase into the card's fields, and draw lays out those fields
 * alone, so rebuild has to run before the card is shown. The buttons act through defer, after
 * drawing.
 */
#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {



EndCard::EndCard(GameUI& u) : GuiScreen(u, "EndCard", END_CARD) { set_dim(Color(0, 0, 0, 0.78f)); }

std::string EndCard::stats_text(int teachings, int total, int fe, int compaixao, int sabedoria) {
  return "Ensinamentos aprendidos: " + std::to_string(teachings) + " de " + std::to_string(total) + "\nFé " +
         std::to_string(fe) + "  •  Compaixão " + std::to_string(compaixao) + "  •  Sabedoria " +
         std::to_string(sabedoria);
}

void EndCard::rebuild() {
  const Game* g = Game::get();
  const PhaseInfo& info = g ? g->phase_info() : PhaseData::info("");
  const PhaseEnd& end = info.end;
  title = end.title.empty() ? "Fim da fase" : end.title;
  quote = end.quote;
  note = end.note;
  stats = g ? stats_text(int(g->teachings.size()), int(g->teaching_defs().size()), g->virtue("fe"),
                         g->virtue("compaixao"), g->virtue("sabedoria"))
            : stats_text(0, 0, 0, 0, 0);
  // Stays empty unless the phase table knows the next phase and it is playable; draw then leaves
  // out the second button.
  next_phase = PhaseData::has_phase(end.next) && ui.is_playable(end.next) ? end.next : std::string();
  next_title = next_phase.empty() ? std::string() : PhaseData::info(next_phase).title;
}

void EndCard::draw(UiFrame& f) {
  const vec2 s = f.size();
  const float w = std::min(820.0f, s.x - 60);
  const float x = (s.x - w) * 0.5f;
  float y = s.y * 0.5f - 230;
  theme::LabelOpts t;
  t.size = 48.0f;
  t.color = GOLD;
  t.style = FontStyle::Bold;
  t.align = TextAlign::Center;
  t.outline = 3.0f;
  y += theme::label(f, title, {{x, y}, {w, 0}}, t).y + 20;
  if (!quote.empty()) {
    theme::LabelOpts q;
    q.size = 22.0f;
    q.style = FontStyle::Italic;
    q.align = TextAlign::Center;
    q.wrap = w;
    y += theme::label(f, quote, {{x, y}, {w, 0}}, q).y + 22;
  }
  y += GameUI::_label(f, stats, {{x, y}, {w, 0}}, 22.0f, PARCH, TextAlign::Center).y + 22;
  if (!note.empty()) y += GameUI::_label(f, note, {{x, y}, {w, 0}}, 19.0f, PARCH, TextAlign::Center, w).y + 26;
  const float b1 = 280, b2 = next_phase.empty() ? 0.0f : 380.0f, gap = next_phase.empty() ? 0.0f : 24.0f;
  // Centres the buttons as one group: together they take 280 + 24 + 380 = 684 and start 342 left
  // of the middle, while one alone starts 140 left.
  float bx = s.x * 0.5f - (b1 + b2 + gap) * 0.5f;
  // The buttons sit at least 120 below the middle and move further down when the texts above are
  // long.
  y = std::max(y, s.y * 0.5f + 120);
  if (GameUI::_button(f, "Continuar explorando", {{bx, y}, {b1, 52}})) ui.defer([u = &ui] { u->_close_all(); });
  if (!next_phase.empty() &&
      GameUI::_button(f, "Próxima fase: " + next_title, {{bx + b1 + gap, y}, {b2, 52}}, false, "Próxima fase"))
    ui.defer([u = &ui, next = next_phase] {
      // The order matters: the save is made before start_phase leaves the finished phase. An
      // existing save of the next phase is continued, otherwise it starts new.
      u->_close_all();
      save_or_report(*u);
      if (Game* game = Game::get()) game->start_phase(next, game->has_save(next) ? "continue" : "new", "");
    });
}

}  // namespace lum::gui
