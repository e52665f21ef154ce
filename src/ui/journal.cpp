/*
 * Builds and draws the travel journal, with tabs for quests, teachings and controls. rebuild()
 * copies the game's state into rows, titles and a detail text, and draw() shows those copies, so a
 * change in the game's quests appears only after another rebuild(). Closing the screen and
 * tracking a quest go through ui.defer instead of running in the middle of drawing, while picking
 * a teaching acts at once because it only replaces the selection and the detail text.
 */
#include <algorithm>

#include "engine/ui/text.h"
#include "engine/ui/theme.h"
#include "game/game.h"
#include "ui/play_screens.h"

namespace lum::gui {

namespace {
const Color DONE_GREEN{0.45f, 0.8f, 0.45f, 1.0f};
const Color LIGHT_GREEN{0.62f, 0.92f, 0.58f, 1.0f};
}  // namespace

// Active quests come first, then a heading and the finished ones, each group in the order the game
// gives. Two active quests and one finished make four rows: Active, Active, Heading, Done. With no
// quest at all a single Empty row carries the message.
std::vector<JournalRow> journal_rows(const Game& g) {
  std::vector<JournalRow> rows;
  const auto active = g.active_quests();
  const auto done = g.completed_quests();
  if (active.empty() && done.empty()) {
    rows.push_back({JournalRow::Empty, "", "Nenhuma missão ainda."});
    return rows;
  }
  auto entry = [&](const std::string& id, bool is_done) {
    JournalRow r;
    r.kind = is_done ? JournalRow::Done : JournalRow::Active;
    r.quest = id;
    const QuestDef* def = g.quest_def(id);
    // A quest id without a definition still gets its row: the id serves as the heading, and ref
    // and summary stay empty.
    r.heading = (is_done ? "✔ " : "") + (def ? def->title : id) + (def && def->side ? "  (secundária)" : "");
    r.ref = def ? def->ref : "";
    r.summary = def ? def->summary : "";
    if (!is_done) {
      r.progress = "➜ " + g.stage_progress_text(id);
      r.track_button = id != g.tracked;
    }
    return r;
  };
  for (const auto& id : active) rows.push_back(entry(id, false));
  if (!done.empty()) {
    rows.push_back({JournalRow::Heading, "", "Concluídas"});
    for (const auto& id : done) rows.push_back(entry(id, true));
  }
  return rows;
}

std::string teaching_count_markup(int unlocked, int total) {
  return "[i]" + std::to_string(unlocked) + " de " + std::to_string(total) +
         " ensinamentos aprendidos.[/i]\nSelecione um ensinamento à esquerda.";
}

std::string teaching_detail_markup(const TeachingDef& t) {
  return "[b][color=#f5cc6b]" + t.title + "[/color][/b]\n[color=#bfb4a0]" + t.ref + "[/color]\n\n" + t.text +
         "\n\n[i][color=#cbbcf0]Para refletir: " + t.reflection + "[/color][/i]";
}

JournalScreen::JournalScreen(GameUI& u) : GuiScreen(u, "Journal", JOURNAL) { set_dim(MENU_DIM); }

void JournalScreen::rebuild() {
  const Game* g = Game::get();
  if (!g) return;
  rows = journal_rows(*g);
  teaching_titles.clear();
  // An id without a definition is listed by the id itself and not skipped, so that an index in the
  // titles is also the index in g->teachings.
  for (const std::string& id : g->teachings) {
    const TeachingDef* d = g->teaching_defs().find(id);
    teaching_titles.push_back(d ? d->title : id);
  }
  selected = -1;
  detail = teaching_count_markup(int(g->teachings.size()), int(g->teaching_defs().size()));
}

void JournalScreen::_show_teaching_detail(int index) {
  const Game* g = Game::get();
  if (!g || index < 0 || index >= int(g->teachings.size())) return;
  selected = index;
  if (const TeachingDef* d = g->teaching_defs().find(g->teachings[std::size_t(index)]))
    detail = teaching_detail_markup(*d);
}

void JournalScreen::track(const std::string& quest) {
  Game* g = Game::get();
  if (!g || !g->is_active(quest)) return;
  // The rows' track_button flags were set when the rows were built, so changing the tracked quest
  // alone would leave the button on this quest and none on the former one.
  g->tracked = quest;
  ui._refresh_objective();
  ui.open_journal();
}

namespace {

// Returns the height of the laid-out text, which lets the caller place the next block below it.
float rich_text(UiFrame& f, std::string_view markup, vec2 at, float width, float size, Color base,
                bool italic = false) {
  TextStyle st;
  st.color = base;
  st.italic = italic;
  const RichLayout l = layout_rich(f.fonts(), parse_rich(markup, st), size, width);
  draw_rich(f.draw_list(), f.fonts(), l, at, f.alpha(), std::string::npos, TEXT_OUTLINE, 1.2f);
  return l.size.y;
}

// Runs the same parse and layout as rich_text without drawing, because a panel has to be painted
// before the text that lies on it. Size and width must equal those used for drawing, or the panel
// will not fit its text.
float rich_height(UiFrame& f, std::string_view markup, float width, float size) {
  TextStyle st;
  return layout_rich(f.fonts(), parse_rich(markup, st), size, width).size.y;
}

}  // namespace

void JournalScreen::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {1040, 640});
  const float x = p.pos.x + 28, w = p.size.x - 56;
  GameUI::_label(f, "Diário de Viagem", {{x, p.pos.y + 18}, {0, 0}}, 32.0f, GOLD);
  if (GameUI::_close_button(f, "[J]", {{p.end().x - 28 - 190, p.pos.y + 16}, {190, 44}}))
    ui.defer([u = &ui] { u->_close_all(); });
  static const std::vector<std::string> names = {"Missões", "Ensinamentos", "Controles"};
  const float ty = p.pos.y + 74;
  theme::tabs(f, "journal_tabs", names, tab, {{x, ty}, {w, 44}});
  const Rect body{{x, ty + 54}, {w, p.end().y - ty - 54 - 20}};

  if (tab == 0) {
    const vec2 o = theme::begin_scroll(f, "journal_quests", body);
    float y = o.y;
    const float ew = body.size.x - 24, iw = ew - 28;
    for (const JournalRow& r : rows) {
      if (r.kind == JournalRow::Empty) {
        GameUI::_label(f, r.heading, {{o.x + 8, y}, {0, 0}}, 20.0f, PARCH);
        y += 36;
        continue;
      }
      if (r.kind == JournalRow::Heading) {
        GameUI::_label(f, r.heading, {{o.x + 8, y + 6}, {0, 0}}, 24.0f, DONE_GREEN);
        y += 42;
        continue;
      }
      const bool done = r.kind == JournalRow::Done;
      const float sh = rich_height(f, r.summary, iw, 17.0f);
      const float ph = done ? 0.0f : rich_height(f, r.progress, iw, 17.0f) + 6;
      // Top margin 14, heading 30, summary and its gap, progress and its gap, button 48, bottom
      // margin 12. With 20-pixel texts, an active quest that has a button takes 14 + 30 + 20 + 6 +
      // 26 + 48 + 12 = 156. The drawing below advances yy by the same steps, starting at 44 = 14 +
      // 30, so change both together.
      const float h = 14 + 30 + sh + 6 + ph + (r.track_button ? 48.0f : 0.0f) + 12;
      const Rect e{{o.x, y}, {ew, h}};
      theme::panel(f, e, _style(DARK, done ? DONE_GREEN : GOLD, 8, 2, 12));
      GameUI::_label(f, r.heading, {{e.pos.x + 14, y + 10}, {0, 0}}, 21.0f, done ? LIGHT_GREEN : GOLD);
      GameUI::_label(f, r.ref, {{e.pos.x + 14, y + 12}, {iw, 0}}, 16.0f, Color(0.75f, 0.7f, 0.6f, 1.0f),
                     TextAlign::Right);
      float yy = y + 44;
      yy += rich_text(f, r.summary, {e.pos.x + 14, yy}, iw, 17.0f, PARCH) + 6;
      if (!done) yy += rich_text(f, r.progress, {e.pos.x + 14, yy}, iw, 17.0f, Color(1.0f, 0.95f, 0.8f, 1.0f)) + 6;
      if (r.track_button) {
        theme::ButtonOpts bo;
        bo.font_size = 17.0f;
        bo.name = "Acompanhar " + r.quest;
        // The id is copied into the call because r refers into rows, whose contents rebuild()
        // replaces.
        if (theme::button(f, "Acompanhar esta missão", {{e.pos.x + 14, yy}, {260, 40}}, bo))
          ui.defer([this, q = r.quest] { track(q); });
      }
      y += h + 10;
    }
    theme::end_scroll(f, y - o.y);
  } else if (tab == 1) {
    const float lw = 320.0f;
    // The list works on a copy, so the selection changes only through _show_teaching_detail, which
    // checks the index first.
    int sel = selected;
    if (theme::item_list(f, "journal_teachings", teaching_titles, sel, {body.pos, {lw, body.size.y}}, 40.0f, 18.0f))
      _show_teaching_detail(sel);
    const Rect d{{body.pos.x + lw + 16, body.pos.y}, {body.size.x - lw - 16, body.size.y}};
    theme::panel(f, d, _style(Color(0.16f, 0.11f, 0.07f, 0.7f), Color(0.55f, 0.4f, 0.24f, 1.0f), 8, 1.5f, 12));
    rich_text(f, detail, d.pos + vec2(16, 12), d.size.x - 32, 19.0f, PARCH);
  } else {
    const vec2 o = theme::begin_scroll(f, "journal_controls", body);
    const float h = draw_controls_grid(f, {o, {body.size.x - 24, 0}}, 17.0f);
    theme::end_scroll(f, h);
  }
}

}  // namespace lum::gui
