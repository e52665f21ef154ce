/*
 * Draws the title and the overlays that open over it, and also the options box and the controls
 * table that other menus reuse. A press is noted while drawing and carried out through ui.defer,
 * with captures of GameUI and of copied values, never of the overlay. An overlay that has been
 * answered calls queue_free first and defers the next step. A new game goes from the phase choice,
 * through the hero choice if the phase has more than one hero, to new_game_pressed. The Continue
 * button shows what refresh_continue last stored, so that must run again whenever the saves
 * change.
 */
#include "game/game.h"
#include "ui/screens.h"

namespace lum::gui {

TitleScreen::TitleScreen(GameUI& u) : GuiScreen(u, "TitleScreen", TITLE) {}

const char* TitleScreen::credit_line() {
  return "Feito com o motor próprio do Lumarel (C++20), sobre SDL2, OpenGL, Dear ImGui, Bullet, "
         "tinygltf, GLM e as fontes DejaVu. Os textos bíblicos são parafraseados.";
}

// An empty phase id, or no Game, leaves the button disabled with its plain label; a phase numbered
// 3 gives "Continuar — Fase 3". The damage note is worked out separately, from last_phase and not
// from the phase that can be continued.
void TitleScreen::refresh_continue() {
  const Game* g = Game::get();
  const std::string c = g ? g->continue_phase() : std::string();
  continue_enabled = !c.empty();
  continue_text = c.empty() ? "Continuar" : "Continuar — Fase " + std::to_string(PhaseData::info(c).number);
  note.clear();
  if (g && g->last_save_damaged())
    note = "O jogo salvo da Fase " + std::to_string(PhaseData::info(g->last_phase).number) +
                    " está danificado e não pode ser continuado.";
}

void TitleScreen::draw(UiFrame& f) {
  const vec2 s = f.size();
  // The shade that darkens the left side; it lets the pointer through.
  theme::gradient(f, {{0, 0}, {s.x * 0.62f, s.y}}, Color(0, 0, 0, 0.72f), Color(0, 0, 0, 0.0f));
  const float x = 72.0f;
  float y = s.y * 0.5f - 250.0f;
  theme::LabelOpts big;
  big.size = 96.0f;
  big.color = GOLD;
  big.style = FontStyle::Bold;
  big.outline = 5.0f;
  theme::label(f, "Lumarel", {{x, y}, {0, 0}}, big);
  y += 112.0f;
  theme::LabelOpts sub;
  sub.size = 26.0f;
  sub.style = FontStyle::Italic;
  theme::label(f, "Histórias que atravessam o tempo", {{x + 4, y}, {0, 0}}, sub);
  y += 40.0f;
  GameUI::_label(f, "Uma jornada pelas histórias da Bíblia, do Éden à Galileia.", {{x + 4, y}, {0, 0}}, 20.0f,
                 Color(0.92f, 0.88f, 0.8f, 1.0f));
  y += 56.0f;
  const vec2 bs(340.0f, 54.0f);
  // The note wraps under the button and pushes the buttons below it down.
  const float note_w = 420.0f;
  // Measured at the same width and size as the note is drawn, so that the buttons below clear it.
  // Without a note this is 0 and the four buttons keep even steps of 54 + 14 = 68.
  const float note_h = note.empty() ? 0.0f : measure_text(f.fonts().regular(17), 17.0f, note, note_w).y + 8.0f;
  f.begin_area("title_buttons", {{x, y}, {note_w, 4 * (bs.y + 14.0f) + note_h}});
  if (GameUI::_button(f, "Novo jogo", {{x, y}, bs})) ui.defer([u = &ui] { u->open_phase_choice(); });
  y += bs.y + 14.0f;
  if (GameUI::_button(f, continue_text + "##title_continue", {{x, y}, bs}, !continue_enabled, "Continuar"))
    ui.defer([u = &ui] { u->continue_pressed.emit(); });
  y += bs.y + 14.0f;
  if (!note.empty()) {
    GameUI::_label(f, note, {{x + 4, y - 8.0f}, {note_w, 0}}, 17.0f, Color(1.0f, 0.78f, 0.55f, 1.0f), TextAlign::Left,
                   note_w);
    y += note_h;
  }
  if (GameUI::_button(f, "Controles", {{x, y}, bs})) ui.defer([u = &ui] { u->open_controls(); });
  y += bs.y + 14.0f;
  // The button stands before the test of quit_app, so it is drawn even when no handler is set; a
  // press then does nothing.
  if (GameUI::_button(f, "Sair", {{x, y}, bs}) && ui.quit_app) ui.defer([u = &ui] { u->quit_app(); });
  f.end_area();
  // Wrapped in a narrow window, and raised by its extra lines so the last stays on the screen.
  const float credit_w = s.x - 48.0f;
  ImFont* credit_font = f.fonts().regular(14);
  // The height that wrapping adds: 0 while the credit fits on one line, one line's height when it
  // breaks in two.
  const float extra = measure_text(credit_font, 14.0f, credit_line(), credit_w).y -
                      measure_text(credit_font, 14.0f, credit_line()).y;
  GameUI::_label(f, credit_line(), {{24, s.y - 34 - extra}, {0, 0}}, 14.0f, Color(0.85f, 0.8f, 0.7f, 0.9f),
                 TextAlign::Left, credit_w);
}

// ---------------------------------------------------------------- phase choice

PhaseChoice::PhaseChoice(GameUI& u) : TitleOverlay(u, "PhaseChoice", 0) { set_dim(MENU_DIM); }

std::string PhaseChoice::card_title(const std::string& id) {
  const Game* g = Game::get();
  const PhaseInfo& info = PhaseData::info(id);
  // Without a Game no phase counts as finished, and the title comes without its tick.
  const bool done = g && std::find(g->phases_done.begin(), g->phases_done.end(), id) != g->phases_done.end();
  return "Fase " + std::to_string(info.number) + " — " + info.title + (done ? "  ✔" : "");
}

void PhaseChoice::draw(UiFrame& f) {
  const vec2 s = f.size();
  // Seven cards of 132 (124 and a gap of 8) are the most the list shows at once. In a window 720
  // high it gets 489.6, and the other cards are reached by scrolling.
  const float list_h = std::min(s.y * 0.68f, 7 * 132.0f);
  const Rect p = GameUI::_center_panel(f, {860.0f, list_h + 150.0f});
  GameUI::_label(f, "Escolha a fase", {p.pos + vec2(0, 18), {p.size.x, 0}}, 32.0f, GOLD, TextAlign::Center);
  const Rect list{p.pos + vec2(24, 70), {p.size.x - 48, list_h}};
  const vec2 o = theme::begin_scroll(f, "phase_list", list);
  float y = 0.0f;
  const float bar = 16.0f;
  const float w = list.size.x - bar;
  // The loop only notes which phase was pressed. Acting on it waits until end_scroll has closed
  // the area, so that begin and end stay paired.
  std::string chosen;
  for (const std::string& id : PhaseData::order()) {
    const PhaseInfo& info = PhaseData::info(id);
    const Rect card{o + vec2(0, y), {w, 124}};
    theme::panel(f, card, _style(Color(0.16f, 0.11f, 0.07f, 0.92f), Color(0.55f, 0.4f, 0.24f, 1.0f), 8, 1.5f, 10));
    GameUI::_label(f, card_title(id), {card.pos + vec2(16, 10), {0, 0}}, 22.0f, GOLD);
    GameUI::_label(f, info.summary, {card.pos + vec2(16, 42), {w - 190, 0}}, 16.0f, PARCH, TextAlign::Left, w - 190);
    theme::LabelOpts ref;
    ref.size = 16.0f;
    ref.style = FontStyle::Italic;
    ref.color = Color(0.85f, 0.78f, 0.62f, 1.0f);
    theme::label(f, info.ref, {card.pos + vec2(16, 98), {0, 0}}, ref);
    theme::ButtonOpts bo;
    bo.font_size = 22.0f;
    bo.name = "Jogar " + id;
    // All the cards show the same word, so the phase id after ## tells their buttons apart.
    if (theme::button(f, "Jogar##" + id, {card.pos + vec2(w - 156, 36), {140, 52}}, bo)) chosen = id;
    y += 132.0f;
  }
  // y is now the height of the whole content, 132 for each card, which the scroll area needs to
  // know how far it can go.
  theme::end_scroll(f, y);
  bool back = GameUI::_button(f, "Voltar", {{p.center().x - 110, p.end().y - 68}, {220, 50}});
  if (!chosen.empty()) {
    queue_free();
    const PhaseInfo& info = PhaseData::info(chosen);
    // A phase with a single hero skips the hero choice and sends that hero's id; a phase with no
    // heroes sends an empty one.
    const std::string hero = info.heroes.empty() ? std::string() : info.heroes.front();
    if (info.heroes.size() > 1) ui.defer([u = &ui, chosen] { u->open_hero_choice(chosen); });
    else ui.defer([u = &ui, chosen, hero] { u->new_game_pressed.emit(chosen, hero); });
  } else if (back) {
    this->back();
  }
}

// ---------------------------------------------------------------- hero choice

HeroChoice::HeroChoice(GameUI& u, std::string ph) : TitleOverlay(u, "HeroChoice", 0), phase(std::move(ph)) {
  set_dim(MENU_DIM);
}

void HeroChoice::draw(UiFrame& f) {
  const PhaseInfo& info = PhaseData::info(phase);
  const Rect p = GameUI::_center_panel(f, {720.0f, 360.0f});
  GameUI::_label(f, "Com quem você quer jogar?", {p.pos + vec2(0, 22), {p.size.x, 0}}, 32.0f, GOLD,
                 TextAlign::Center);
  GameUI::_label(f, "O outro personagem acompanha você no acampamento e ajuda com conselhos.",
                 {p.pos + vec2(40, 80), {p.size.x - 80, 0}}, 20.0f, PARCH, TextAlign::Center, p.size.x - 80);
  const float bw = 240.0f, gap = 30.0f;
  // Two heroes take 2 × 240 + 30 = 510, so the row starts 255 left of the centre. The list must
  // not be empty, as size() - 1 is unsigned; PhaseChoice opens this overlay only for two or more.
  const float total = float(info.heroes.size()) * bw + float(info.heroes.size() - 1) * gap;
  float x = p.center().x - total * 0.5f;
  std::string chosen;
  for (const std::string& h : info.heroes) {
    theme::ButtonOpts bo;
    bo.font_size = 30.0f;
    if (theme::button(f, PhaseData::hero_name(h), {{x, p.pos.y + 160}, {bw, 80}}, bo)) chosen = h;
    x += bw + gap;
  }
  const bool back = GameUI::_button(f, "Voltar", {{p.center().x - 110, p.end().y - 70}, {220, 50}});
  if (!chosen.empty()) {
    queue_free();
    // The phase is copied into the call, which must not read members of an overlay already queued
    // to be freed.
    ui.defer([u = &ui, ph = phase, chosen] { u->new_game_pressed.emit(ph, chosen); });
  } else if (back) {
    this->back();
  }
}

// Goes back one step instead of to the title: this overlay is freed and the phase choice is opened
// anew by a deferred call.
void HeroChoice::back() {
  queue_free();
  ui.defer([u = &ui] { u->open_phase_choice(); });
}

// ---------------------------------------------------------------- a new game over a save

SaveChoice::SaveChoice(GameUI& u, std::function<void()> cont, std::function<void()> fresh)
    : TitleOverlay(u, "SaveChoice", 0), on_continue(std::move(cont)), on_new(std::move(fresh)) {
  set_dim(MENU_DIM);
}

const char* SaveChoice::question() {
  return "Você já tem um jogo salvo nesta fase. Quer continuar de onde parou ou começar de novo? "
         "Se começar de novo, uma cópia do jogo salvo fica guardada.";
}

void SaveChoice::draw(UiFrame& f) {
  const Rect p = GameUI::_center_panel(f, {720.0f, 330.0f});
  GameUI::_label(f, "Jogo salvo", {p.pos + vec2(0, 22), {p.size.x, 0}}, 32.0f, GOLD, TextAlign::Center);
  GameUI::_label(f, question(), {p.pos + vec2(40, 82), {p.size.x - 80, 0}}, 20.0f, PARCH, TextAlign::Center,
                 p.size.x - 80);
  const float bw = 260.0f, gap = 30.0f;
  const float x = p.center().x - bw - gap * 0.5f;
  const float by = p.end().y - 150.0f;
  // Holds a copy of the pressed button's callback, so that the deferred call does not need this
  // overlay alive. A callback that was never set leaves it empty, and the press then changes
  // nothing.
  std::function<void()> chosen;
  if (GameUI::_button(f, "Continuar##save_choice", {{x, by}, {bw, 56}}, false, "Continuar o jogo salvo"))
    chosen = on_continue;
  if (GameUI::_button(f, "Começar de novo", {{x + bw + gap, by}, {bw, 56}}, false, "Começar de novo")) chosen = on_new;
  const bool back = GameUI::_button(f, "Voltar", {{p.center().x - 110, p.end().y - 70}, {220, 50}});
  if (chosen) {
    queue_free();
    ui.defer(std::move(chosen));
  } else if (back) {
    this->back();
  }
}

// ---------------------------------------------------------------- controls popup

ControlsPopup::ControlsPopup(GameUI& u) : TitleOverlay(u, "ControlsPopup", 0), options(u._options_box()) {
  set_dim(MENU_DIM);
}

void ControlsPopup::draw(UiFrame& f) {
  const vec2 s = f.size();
  const Rect p = GameUI::_center_panel(f, {1040.0f, std::min(s.y - 20.0f, 700.0f)});
  GameUI::_label(f, "Controles", {p.pos + vec2(0, 14), {p.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  // The table spans 30 to 630 and the options 660 to 1010, which leaves 30 free at both sides of
  // the 1040 panel.
  draw_controls_grid(f, {p.pos + vec2(30, 62), {600, p.size.y - 140}}, 16.0f);
  options->draw(f, {p.pos + vec2(660, 70), {p.size.x - 690, 0}});
  if (GameUI::_button(f, "Fechar", {{p.center().x - 110, p.end().y - 64}, {220, 50}})) back();
}

float draw_controls_grid(UiFrame& f, Rect r, float size) {
  const Game* g = Game::get();
  const auto& rows = g && g->touch_mode ? GameUI::TOUCH_CONTROLS() : GameUI::CONTROLS();
  const float row_h = size * 1.55f;
  // In the popup's 600 wide table 42% would be 252, so the cap makes it 250 and the descriptions
  // wrap within the other 350.
  const float key_w = std::min(250.0f, r.size.x * 0.42f);
  float y = r.pos.y;
  for (const auto& [key, what] : rows) {
    GameUI::_label(f, key, {{r.pos.x, y}, {0, 0}}, size, GOLD);
    const vec2 sz = GameUI::_label(f, what, {{r.pos.x + key_w, y}, {r.size.x - key_w, 0}}, size, PARCH,
                                   TextAlign::Left, r.size.x - key_w);
    // A row takes at least 1.55 times the font size, 24.8 at size 16. A description that wraps to
    // more lines takes its own height plus 6, so the next row does not overlap it.
    y += std::max(row_h, sz.y + 6.0f);
  }
  return y - r.pos.y;
}

// ---------------------------------------------------------------- options box

void OptionsBox::sync() {
  const Game* g = Game::get();
  if (!g) return;
  click_to_move = g->click_to_move;
  always_run = g->always_run;
  // A quality in Game that matches no entry of quality_names shows as the first one.
  quality = 0;
  const auto& q = Game::quality_names();
  for (std::size_t i = 0; i < q.size(); ++i)
    if (q[i].first == g->quality) quality = int(i);
  touch_sens = float(g->touch_sens);
  touch_scale = float(g->touch_scale);
}

float OptionsBox::height() { return 300.0f; }

// The rows depend on the mode, and so does the returned height: 42 + 46 + 52 = 140 with a mouse,
// 46 + 52 + 64 + 64 = 226 in touch mode. Callers place what follows by it.
float OptionsBox::draw(UiFrame& f, Rect r) {
  Game* g = Game::get();
  const bool touch = g && g->touch_mode;
  const float w = std::max(r.size.x, 300.0f);
  float y = r.pos.y;
  if (!touch) {
    // The toggle comes before the test of g, so the row is drawn without a Game too, only with
    // nothing to write to.
    if (theme::toggle(f, "Andar clicando com o mouse", click_to_move, {{r.pos.x, y}, {w, 36}}) && g) {
      g->click_to_move = click_to_move;
      g->save_settings();
    }
    y += 42.0f;
  }
  if (theme::toggle(f, touch ? "Correr sempre" : "Correr sempre (tecla R)", always_run, {{r.pos.x, y}, {w, 36}}) && g) {
    g->always_run = always_run;
    g->save_settings();
  }
  y += 46.0f;
  GameUI::_label(f, "Qualidade gráfica", {{r.pos.x, y + 8}, {0, 0}}, 20.0f);
  std::vector<std::string> names;
  for (const auto& [id, name] : Game::quality_names()) names.push_back(name);
  // The label keeps the first 190. At a width of 350 the list gets 160, and it stops growing at
  // 200.
  const Rect list{{r.pos.x + 190, y}, {std::min(200.0f, w - 190), 40}};
  if (theme::option_list(f, "Qualidade", names, quality, list) && g)
    g->set_quality(Game::quality_names()[std::size_t(quality)].first);
  theme::tooltip(f, "Baixa deixa o jogo mais leve em celulares simples. Automática ajusta sozinha.");
  y += 52.0f;
  if (touch) {
    GameUI::_label(f, "Sensibilidade do dedo (câmera)", {{r.pos.x, y}, {0, 0}}, 18.0f);
    auto a = theme::slider(f, "touch_sens", touch_sens, 0.002f, 0.012f, 0.0005f, {{r.pos.x, y + 26}, {w, 28}});
    if (a.changed && g) g->touch_sens = touch_sens;
    if (a.released && g) g->save_settings();
    y += 64.0f;
    GameUI::_label(f, "Tamanho dos botões", {{r.pos.x, y}, {0, 0}}, 18.0f);
    auto b = theme::slider(f, "touch_scale", touch_scale, 0.8f, 1.4f, 0.05f, {{r.pos.x, y + 26}, {w, 28}});
    // TouchControls::process compares this value with the scale it last used and lays its buttons
    // out again when they differ.
    if (b.changed && g) g->touch_scale = touch_scale;
    if (b.released && g) g->save_settings();
    y += 64.0f;
  }
  return y - r.pos.y;
}

}  // namespace lum::gui
