#include "ui/vida_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "game/game.h"
#include "ui/game_ui.h"
#include "ui/menu_hold.h"
#include "ui/play_screens.h"
#include "ui/screens.h"
#include "vida/vida_tables.h"

namespace lum {

using namespace gui;

namespace {

std::string fmt(const char* f, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

constexpr const char* LETTERS[] = {"A", "B", "C", "D"};

}  // namespace

VidaUI::VidaUI() : Screen("VidaUI", layers::LIFE, 0), rng_(random_seed()) {
  set_process_mode(ProcessMode::Always);
  if (Input* in = Input::current())
    in->add_consumer(GameUI::LIFE_INPUT_ORDER, [this](const InputEvent& e) { return handle_input(e); }, this);
  if (Game* g = Game::get()) {
    g->vida_changed.connect(this, [this] { refresh(); });
    g->virtues_changed.connect(this, [this] { refresh(); });
    // The toast column starts below the life HUD.
    if (GameUI* u = main_ui()) u->hud->toast_top = 196.0f;
  }
  refresh();
}

VidaUI::~VidaUI() {
  if (holding_)
    if (Game* g = Game::get()) hold_menu(*g, MENU_HOLDER, false);
}

GameUI* VidaUI::main_ui() const {
  const Game* g = Game::get();
  return g ? dynamic_cast<GameUI*>(g->ui.get()) : nullptr;
}

// ---------------------------------------------------------------- HUD

std::string VidaUI::coin_text() const {
  const Game* g = Game::get();
  return fmt("%lld moedas", (long long)(g ? g->coins() : 0));
}

std::string VidaUI::wisdom_text() const {
  const Game* g = Game::get();
  return fmt("Sabedoria nível %d  •  %lld acertos", g ? g->quiz_level() : 1,
             (long long)(g ? g->quiz_stats.correct : 0));
}

void VidaUI::refresh() {
  coin_label = coin_text();
  wisdom_label = wisdom_text();
  // The shop, bag and build panels refill here once they have contents.
}

// ---------------------------------------------------------------- panels

void VidaUI::_open(Panel p) {
  if (p != shown_) panel_h_ = 0.0f;
  if (vida && vida->is_placing()) vida->place_cancel();
  shown_ = p;
  release_ = 0.0;
  set_dim(MENU_DIM);
  if (Game* g = Game::get()) {
    hold_menu(*g, MENU_HOLDER, true);
    holding_ = true;
    if (auto* pl = dynamic_cast<Player*>(g->player.get())) pl->_cancel_move();
  }
  GameUI::show_pointer();
}

void VidaUI::close_panels() {
  const bool was = shown_ != NONE;
  shown_ = NONE;
  q_stage.clear();
  set_dim(Color(0.0f));
  if (!was) return;
  release_ = RELEASE;
  Game* g = Game::get();
  if (g && g->playing && !g->in_dialogue) g->capture_mouse();
}

bool VidaUI::_can_open() const {
  const Game* g = Game::get();
  if (!g || !g->playing || g->in_dialogue) return false;
  if (GameUI* u = main_ui()) {
    if (u->any_menu_open() || u->title_shown()) return false;
    if (u->cinematic && u->cinematic()) return false;
  }
  return true;
}

void VidaUI::open_shop(const std::string& title) {
  shop_title = title;
  _open(SHOP);
}

void VidaUI::open_actions(const std::string& title, const std::string& text, std::vector<ActionOption> options) {
  actions_title = title;
  actions_text = text;
  actions_options = std::move(options);
  _open(ACTIONS);
}

void VidaUI::open_bag() {
  if (_can_open()) _open(BAG);
}

void VidaUI::open_build() {
  if (_can_open()) _open(BUILD);
}

// ---------------------------------------------------------------- placement bar

void VidaUI::show_placement(bool on, const std::string& name) {
  place_shown = on;
  place_title = "Construindo: " + (on ? name : std::string());
  if (on)
    if (Game* g = Game::get()) g->notify.emit("Ande para escolher o lugar. Verde = pode construir.", "info");
}

void VidaUI::set_place_status(bool ok, const std::string& problem) {
  const Game* g = Game::get();
  const bool touch = g && g->touch_mode;
  if (ok) {
    place_status = touch ? "Bom lugar! Toque em Construir aqui." : "Bom lugar! Aperte E ou o botão para construir.";
    place_color = GREEN;
  } else {
    place_status = problem;
    place_color = RED;
  }
}

// ---------------------------------------------------------------- quiz

std::string VidaUI::_draw_line(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  return lines[std::size_t(rng_.randi_range(0, int64_t(lines.size()) - 1))];
}

void VidaUI::open_quiz(const std::string& npc_name, const std::string& hello, std::vector<QuizItem> questions,
                       std::function<void(int)> done) {
  q_items = std::move(questions);
  q_index = 0;
  q_right = 0;
  q_attempt = 0;
  q_locked = false;
  q_done = std::move(done);
  q_name = npc_name;
  _open(QUIZ);
  fresh_ = true;
  q_stage = "intro";
  const bool empty = q_items.empty();
  q_intro = empty ? "Você já respondeu a todas as minhas perguntas! Volte outra hora." : hello;
  q_cat_line.clear();
  q_text.clear();
  q_looks.clear();
  q_feedback.clear();
  q_reward.clear();
  q_progress = empty ? std::string() : fmt("%d perguntas", int(q_items.size()));
  q_advance = empty ? "Fechar" : "Vamos lá!";
  q_advance_shown = true;
}

void VidaUI::_show_question() {
  const Game* g = Game::get();
  const QuizItem& q = q_items[std::size_t(q_index)];
  q_stage = "question";
  q_attempt = 0;
  q_locked = false;
  q_progress = fmt("Pergunta %d de %d", q_index + 1, int(q_items.size()));
  q_cat_line = fmt("Tema: %s   •   %s   •   vale %d moedas", q.cat.c_str(), Quiz::level_name(q.lvl).c_str(),
                   Quiz::reward(q.lvl, false));
  q_text = q.q;
  q_looks.assign(q.options.size(), OptionLook{});
  q_feedback = g && g->touch_mode ? "Toque na resposta"
                                  : fmt("Escolha a resposta (clique ou teclas 1-%d)", int(q.options.size()));
  q_feedback_color = SECONDARY;
  q_reward.clear();
  q_advance_shown = false;
}

void VidaUI::_finish_question() {
  q_locked = true;
  for (OptionLook& l : q_looks) l.disabled = true;
  q_advance = q_index + 1 < int(q_items.size()) ? "Próxima" : "Ver resultado";
  q_advance_shown = true;
}

void VidaUI::answer(int idx) {
  if (q_stage != "question" || q_locked || shown_ != QUIZ) return;
  const QuizItem& q = q_items[std::size_t(q_index)];
  if (idx < 0 || idx >= int(q.options.size()) || q_looks[std::size_t(idx)].disabled) return;
  Game* g = Game::get();
  const VidaTables& t = vida_tables();
  if (idx == q.correct) {
    const int coins = Quiz::reward(q.lvl, q_attempt == 1);
    if (g) {
      g->add_coins(coins);
      g->record_answer(q.id, q.cat, true);
    }
    ++q_right;
    q_looks[std::size_t(q.correct)].paint = 1;
    q_feedback = _draw_line(t.encourage_right);
    q_feedback_color = GREEN;
    q_reward = fmt("+%d moedas", coins);
    q_pop = 0.0;
    _finish_question();
  } else if (q_attempt == 0 && q.options.size() > 2) {
    q_attempt = 1;
    q_looks[std::size_t(idx)] = OptionLook{2, true};
    q_feedback = _draw_line(t.encourage_retry) + fmt(" (agora vale %d moedas)", Quiz::reward(q.lvl, true));
    q_feedback_color = AMBER;
  } else {
    if (g) g->record_answer(q.id, q.cat, false);
    q_looks[std::size_t(q.correct)].paint = 1;
    q_looks[std::size_t(idx)].paint = 2;
    q_feedback = _draw_line(t.encourage_wrong) + "\nA resposta certa é: " + q.options[std::size_t(q.correct)];
    q_feedback_color = AMBER;
    _finish_question();
  }
}

void VidaUI::_summary() {
  Game* g = Game::get();
  const int n = int(q_items.size());
  q_stage = "summary";
  q_looks.clear();
  q_cat_line.clear();
  q_text = fmt("Você acertou %d de %d!", q_right, n);
  q_progress.clear();
  std::vector<std::string> lines;
  if (q_right == n) {
    if (g) {
      g->add_coins(VD::QUIZ_PERFECT_BONUS);
      g->add_virtue("sabedoria", 1);
    }
    lines.push_back(fmt("Rodada perfeita! Bônus de +%d moedas e +1 Sabedoria.", VD::QUIZ_PERFECT_BONUS));
  } else if (q_right > 0) {
    lines.emplace_back("Muito bem! Cada pergunta é uma semente de sabedoria.");
  } else {
    lines.emplace_back("Não desanime! Na próxima você vai acertar mais.");
  }
  if (g) {
    const int lvl = g->quiz_level();
    const int64_t before = g->quiz_stats.correct - q_right;
    const int64_t at = lvl == 3 ? VD::LEVEL_3_AT : VD::LEVEL_2_AT;
    if (lvl >= 2 && before < at)
      lines.push_back(fmt("Novo nível de sabedoria: %d! Agora aparecem perguntas %s.", lvl,
                          lvl == 2 ? "médias" : "de desafio"));
  }
  lines.emplace_back("Use as moedas na loja do mercador: sementes, ferramentas e materiais.");
  q_feedback.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) q_feedback += (i ? "\n" : "") + lines[i];
  q_feedback_color = PARCH;
  q_reward = fmt("Você tem %lld moedas", (long long)(g ? g->coins() : 0));
  q_pop = 1.0;
  q_advance = "Fechar";
  q_advance_shown = true;
}

void VidaUI::_quiz_next() {
  if (shown_ != QUIZ) return;
  if (q_stage == "intro") {
    if (q_items.empty()) _close_quiz();
    else _show_question();
  } else if (q_stage == "question") {
    if (!q_locked) return;
    ++q_index;
    if (q_index < int(q_items.size())) _show_question();
    else _summary();
  } else if (q_stage == "summary") {
    _close_quiz();
  }
}

void VidaUI::_close_quiz() {
  close_panels();
  std::function<void(int)> done = std::move(q_done);
  q_done = nullptr;
  if (done) done(q_right);
}

// ---------------------------------------------------------------- input

bool VidaUI::is_press(const InputEvent& ev, std::string_view action) const {
  const Input* in = Input::current();
  return in && in->actions().has_action(action) && in->actions().event_is_action_pressed(ev, action);
}

bool VidaUI::handle_input(const InputEvent& ev) {
  Game* g = Game::get();
  if (!g || !g->playing) return false;
  if (shown_ != NONE) {
    if (is_press(ev, "pause")) {
      if (shown_ == QUIZ) _close_quiz();
      else close_panels();
      return true;
    }
    if (is_press(ev, "journal") || is_press(ev, "map")) return true;
    if ((shown_ == BAG && is_press(ev, "bag")) || (shown_ == BUILD && is_press(ev, "build"))) {
      close_panels();
      return true;
    }
    if (shown_ == QUIZ) {
      // The press that opened the quiz belongs to the hero's talk, not to the panel.
      if (fresh_) return false;
      for (int i = 0; i < 4; ++i)
        if (is_press(ev, "choice_" + std::to_string(i + 1))) {
          answer(i);
          return true;
        }
      if (q_advance_shown && (is_press(ev, "interact") || is_press(ev, "jump"))) {
        _quiz_next();
        return true;
      }
    }
    return false;
  }
  if (g->menu_open || g->in_dialogue || g->placing) return false;
  if (is_press(ev, "bag")) {
    open_bag();
    return true;
  }
  if (is_press(ev, "build")) {
    open_build();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- per frame

void VidaUI::process(double dt) {
  fresh_ = false;
  q_pop += dt;
  if (release_ > 0.0) {
    release_ -= dt;
    if (release_ <= 0.0 && shown_ == NONE) {
      release_ = 0.0;
      if (Game* g = Game::get()) hold_menu(*g, MENU_HOLDER, false);
      holding_ = false;
    }
  }
}

// ---------------------------------------------------------------- drawing

bool VidaUI::draw_header(UiFrame& f, Rect r, const std::string& title, const std::string& right) {
  GameUI::_label(f, title, {r.pos, {r.size.x - 140, 0}}, 32.0f, GOLD);
  if (!right.empty()) GameUI::_label(f, right, {{r.pos.x, r.pos.y + 6}, {r.size.x - 140, 0}}, 22.0f, GOLD, TextAlign::Right);
  theme::ButtonOpts o;
  o.font_size = 20.0f;
  o.name = "Fechar";
  return theme::button(f, "Fechar", {{r.pos.x + r.size.x - 120, r.pos.y}, {120, 46}}, o);
}

void VidaUI::draw_hud(UiFrame& f) {
  const vec2 s = f.size();
  const Rect box{{s.x - 296, 104}, {276, 62}};
  // In an area of its own, so that an open panel's area lies above it.
  f.begin_area("vida_hud", box);
  theme::panel(f, box, _style(DARK, GOLD, 10, 2, 10));
  // The coin: a dark gold disc, a bright one 2.5 px smaller and a ring.
  const vec2 tw = measure_text(f.fonts().regular(24), 24.0f, coin_label);
  const vec2 c{box.pos.x + box.size.x - 14 - tw.x - 20, box.pos.y + 20};
  const float rad = 13.0f;
  theme::fill_polygon(f.draw_list(), [&] {
    std::vector<vec2> pts;
    for (int i = 0; i < 24; ++i) pts.push_back(c + rad * vec2(std::cos(i * 0.2618f), std::sin(i * 0.2618f)));
    return pts;
  }(), Color(0.62f, 0.42f, 0.1f, 1.0f));
  theme::fill_polygon(f.draw_list(), [&] {
    std::vector<vec2> pts;
    for (int i = 0; i < 24; ++i) pts.push_back(c + (rad - 2.5f) * vec2(std::cos(i * 0.2618f), std::sin(i * 0.2618f)));
    return pts;
  }(), Color(1.0f, 0.82f, 0.3f, 1.0f), Color(0.8f, 0.56f, 0.14f, 1.0f));
  GameUI::_label(f, coin_label, {{box.pos.x, box.pos.y + 6}, {box.size.x - 14, 0}}, 24.0f, GOLD, TextAlign::Right);
  GameUI::_label(f, wisdom_label, {{box.pos.x, box.pos.y + 38}, {box.size.x - 14, 0}}, 16.0f,
                 Color(0.9f, 0.86f, 1.0f, 1.0f), TextAlign::Right);
  f.end_area();

  const Game* g = Game::get();
  if (!g || g->in_dialogue || g->placing || g->menu_open) return;
  const bool touch = g->touch_mode;
  const Rect row{{(s.x - 460) * 0.5f, s.y - 82}, {460, 58}};
  f.begin_area("vida_hud_botoes", row, true);
  theme::ButtonOpts o;
  o.font_size = 20.0f;
  o.name = "Mochila";
  o.tooltip = "Seus itens, moedas e o progresso no quiz";
  if (theme::button(f, bag_label(touch), {row.pos, {223, 58}}, o)) open_bag();
  o.name = "Construir";
  o.tooltip = "Canteiros, cerca, fogueira, forno, poço, tenda, casa e altar";
  if (theme::button(f, touch ? "Construir" : "Construir (C)", {{row.pos.x + 237, row.pos.y}, {223, 58}}, o))
    open_build();
  f.end_area();
}

void VidaUI::draw_place_bar(UiFrame& f) {
  const vec2 s = f.size();
  const Game* g = Game::get();
  const bool touch = g && g->touch_mode;
  const Rect bar{{(s.x - 760) * 0.5f, s.y - 170}, {760, 146}};
  f.begin_area("vida_barra", bar, true);
  theme::panel(f, bar, panel_style());
  GameUI::_label(f, place_title, {{bar.pos.x, bar.pos.y + 12}, {bar.size.x, 0}}, 24.0f, GOLD, TextAlign::Center);
  GameUI::_label(f, place_status, {{bar.pos.x, bar.pos.y + 46}, {bar.size.x, 0}}, 18.0f, place_color,
                 TextAlign::Center);
  const float y = bar.pos.y + 82, w1 = 160, w2 = 240, w3 = 180, gap = 12;
  float x = bar.pos.x + (bar.size.x - (w1 + w2 + w3 + 2 * gap)) * 0.5f;
  theme::ButtonOpts o;
  o.name = "Girar";
  if (theme::button(f, touch ? "Girar" : "Girar (Q)", {{x, y}, {w1, 46}}, o) && vida) vida->place_rotate();
  x += w1 + gap;
  o.name = "Construir aqui";
  if (theme::button(f, touch ? "Construir aqui" : "Construir aqui (E)", {{x, y}, {w2, 46}}, o) && vida)
    vida->place_confirm();
  x += w2 + gap;
  o.name = "Cancelar";
  if (theme::button(f, touch ? "Cancelar" : "Cancelar (Esc)", {{x, y}, {w3, 46}}, o) && vida) vida->place_cancel();
  f.end_area();
}

void VidaUI::draw_quiz(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  float y = in.pos.y;
  GameUI::_label(f, q_name, {{in.pos.x, y}, {in.size.x - 220, 0}}, 30.0f, GOLD);
  GameUI::_label(f, q_progress, {{in.pos.x, y + 8}, {in.size.x, 0}}, 20.0f, SECONDARY, TextAlign::Right);
  y += 48;
  if (q_stage == "intro") y += GameUI::_label(f, q_intro, {{in.pos.x, y}, {in.size.x, 0}}, 24.0f, PARCH, TextAlign::Left, 880).y + 12;
  if (!q_cat_line.empty()) y += GameUI::_label(f, q_cat_line, {{in.pos.x, y}, {in.size.x, 0}}, 18.0f, LAVENDER).y + 12;
  if (!q_text.empty()) y += GameUI::_label(f, q_text, {{in.pos.x, y}, {in.size.x, 0}}, 30.0f, PARCH, TextAlign::Left, 880).y + 14;
  if (q_stage == "question") {
    const QuizItem& q = q_items[std::size_t(q_index)];
    for (std::size_t i = 0; i < q.options.size() && i < 4; ++i) {
      const OptionLook& l = q_looks[i];
      theme::ButtonOpts o;
      o.font_size = 24.0f;
      o.align = TextAlign::Left;
      o.wrap = true;
      o.disabled = l.disabled;
      o.name = std::string("Opção ") + LETTERS[i];
      if (l.paint) {
        const Color c = l.paint == 1 ? GREEN : RED;
        theme::BoxStyle b = _style(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.0f), c, 8, 3, 16);
        o.disabled_look = b;
        o.disabled_text = Color(1.0f);
        if (!l.disabled) o.text_color = c;
      }
      if (theme::button(f, fmt("%s)  %s", LETTERS[i], q.options[i].c_str()), {{in.pos.x + 10, y}, {860, 58}}, o)) {
        defer_answer_ = int(i);
      }
      y += 68;
    }
  }
  if (!q_feedback.empty())
    y += GameUI::_label(f, q_feedback, {{in.pos.x, y}, {in.size.x, 0}}, 24.0f, q_feedback_color, TextAlign::Center, 880).y + 10;
  if (!q_reward.empty()) {
    // The reward pops from 0.4 to full size with an overshoot.
    const double t = std::clamp(q_pop / 0.35, 0.0, 1.0);
    const float k = 0.4f + 0.6f * float(ease(t, Trans::Back, Ease::Out));
    y += GameUI::_label(f, q_reward, {{in.pos.x, y}, {in.size.x, 0}}, 30.0f * k, GOLD, TextAlign::Center).y + 12;
  }
  if (q_advance_shown) {
    theme::ButtonOpts o;
    o.font_size = 24.0f;
    o.name = "Avançar";
    if (theme::button(f, q_advance, {{in.pos.x + (in.size.x - 260) * 0.5f, y}, {260, 52}}, o)) defer_next_ = true;
    y += 52;
  }
  panel_h_ = y - r.pos.y + 20.0f;
}

void VidaUI::draw_actions(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  if (draw_header(f, in, actions_title, {})) defer_close_ = true;
  float y = in.pos.y + 60;
  y += GameUI::_label(f, actions_text, {{in.pos.x, y}, {in.size.x, 0}}, 22.0f, PARCH, TextAlign::Left, in.size.x).y + 16;
  for (std::size_t i = 0; i < actions_options.size(); ++i) {
    const ActionOption& a = actions_options[i];
    theme::ButtonOpts o;
    o.disabled = !a.enabled;
    if (theme::button(f, a.label, {{in.pos.x + (in.size.x - 360) * 0.5f, y}, {360, 50}}, o)) defer_option_ = int(i);
    y += 60;
  }
  panel_h_ = y - r.pos.y + 10.0f;
}

void VidaUI::draw(UiFrame& f) {
  GameUI* u = main_ui();
  if (u && u->hud_shown()) draw_hud(f);
  if (place_shown) draw_place_bar(f);
  if (shown_ == NONE) return;
  // The panel takes the height its contents took on the last frame.
  const vec2 min = shown_ == QUIZ ? vec2(920, std::max(260.0f, panel_h_)) : vec2(620, std::max(200.0f, panel_h_));
  const vec2 size = glm::min(min, f.size() - vec2(16.0f));
  const Rect r = theme::center_rect(f, size);
  f.begin_area("vida_painel", r);
  theme::panel(f, r, panel_style());
  switch (shown_) {
    case QUIZ: draw_quiz(f, r); break;
    case ACTIONS: draw_actions(f, r); break;
    case SHOP: if (draw_header(f, panel_style().content(r), shop_title, coin_label)) defer_close_ = true; break;
    case BAG: if (draw_header(f, panel_style().content(r), "Mochila", coin_label)) defer_close_ = true; break;
    case BUILD: if (draw_header(f, panel_style().content(r), "Construir", {})) defer_close_ = true; break;
    default: break;
  }
  f.end_area();
  run_deferred();
}

void VidaUI::run_deferred() {
  // Presses act once the panel is drawn: an answer or a close may run the giver's callbacks.
  const int ans = std::exchange(defer_answer_, -1);
  const int opt = std::exchange(defer_option_, -1);
  const bool next = std::exchange(defer_next_, false);
  const bool close = std::exchange(defer_close_, false);
  if (ans >= 0) answer(ans);
  if (next) _quiz_next();
  if (close) close_panels();
  if (opt >= 0 && opt < int(actions_options.size()) && shown_ == ACTIONS) {
    std::function<void()> cb = actions_options[std::size_t(opt)].callback;
    close_panels();
    if (cb) cb();
  }
}

}  // namespace lum
