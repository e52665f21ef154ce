/*
 * Runs the life layer's interface: a HUD box with two buttons, the placement bar, and one panel at
 * a time, named by shown_. _open takes the menu hold and close_panels starts a countdown after
 * which process lets it go. The game's signals lead to refresh, which rebuilds the labels and the
 * open panel's model; draw lays these out. Panel presses found while drawing wait in the defer_
 * fields until run_deferred, since they may replace what is being drawn. Keys come in through
 * handle_input and automation through press, and both end in the same methods as the clicks.
 */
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
#include "ui/touch_controls.h"
#include "vida/vida_tables.h"
#include "vida/vida_words.h"

namespace lum {

using namespace gui;

namespace {

// The result is cut at 511 bytes, and strings must be given as c_str() because the arguments pass
// through C varargs.
std::string fmt(const char* f, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

// One letter for each of the actions choice_1 to choice_4. draw_quiz stops at four options, so it
// does not read past the end.
constexpr const char* LETTERS[] = {"A", "B", "C", "D"};

}  // namespace

// The life HUD, drawn just above the main HUD (its own screen order, added after it) and under
// the dialogue box, journal, map and pause menu, as the main HUD is.
class VidaHudScreen : public Screen {
 public:
  // VidaUI itself sits on layers::LIFE with its panels; this child screen is what lets the HUD lie
  // on another layer than they do.
  explicit VidaHudScreen(VidaUI& v) : Screen("VidaHud", layers::MAIN, gui::HUD), vida_ui_(v) {}
  void draw(UiFrame& f) override {
    GameUI* u = vida_ui_.main_ui();
    if (u && u->hud_shown()) vida_ui_.draw_hud(f);
  }

 private:
  VidaUI& vida_ui_;
};

VidaUI::VidaUI() : Screen("VidaUI", layers::LIFE, 0), rng_(random_seed()) {
  // process counts down to the end of the menu hold, so it has to keep running whatever the open
  // panel does to the rest of the game.
  set_process_mode(ProcessMode::Always);
  add<VidaHudScreen>(*this);
  if (Input* in = Input::current())
    in->add_consumer(GameUI::LIFE_INPUT_ORDER, [this](const InputEvent& e) { return handle_input(e); }, this);
  if (Game* g = Game::get()) {
    // buy, sell and donate do not call refresh themselves. An open panel shows the new counts and
    // prices because the change comes back through these signals.
    g->vida_changed.connect(this, [this] { refresh(); });
    g->virtues_changed.connect(this, [this] { refresh(); });
    // The toast column starts below the life HUD.
    if (GameUI* u = main_ui()) u->hud->toast_top = 196.0f;
  }
  // The labels are filled before the first draw, without waiting for a signal.
  refresh();
}

VidaUI::~VidaUI() {
  // holding_ is still true when the screen goes away with a panel open or during the countdown
  // after one. Without this the hold would outlive its holder, as no process call would be left to
  // end it.
  if (holding_)
    if (Game* g = Game::get()) hold_menu(*g, MENU_HOLDER, false);
  // Otherwise the main HUD would go on keeping clear of a band where nothing is drawn any more.
  if (GameUI* u = main_ui()) u->hud->bottom_band = Rect{};
}

// Null without a game, or while the game's interface is not a GameUI, so each caller tests the
// result.
GameUI* VidaUI::main_ui() const {
  const Game* g = Game::get();
  return g ? dynamic_cast<GameUI*>(g->ui.get()) : nullptr;
}

// ---------------------------------------------------------------- HUD

std::string VidaUI::coin_text() const {
  const Game* g = Game::get();
  return counted(g ? g->coins() : 0, "moeda", "moedas");
}

std::string VidaUI::wisdom_text() const {
  const Game* g = Game::get();
  return fmt("Sabedoria nível %d  •  ", g ? g->quiz_level() : 1) +
         counted(g ? g->quiz_stats.correct : 0, "acerto", "acertos");
}

// Only the model of the panel shown is rebuilt. Those of closed panels may be out of date, which
// is why the methods that open the shop, the bag and the build panel fill them again after _open.
void VidaUI::refresh() {
  coin_label = coin_text();
  wisdom_label = wisdom_text();
  switch (shown_) {
    case SHOP: _fill_shop(); break;
    case BAG: _fill_bag(); break;
    case BUILD: _fill_build(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- panels

void VidaUI::_open(Panel p) {
  // The measured height belongs to the panel shown before; zero makes the next one start from its
  // minimum. Opening the same panel again keeps the height and so avoids a jump.
  if (p != shown_) panel_h_ = 0.0f;
  // A panel and a placement do not run side by side: the placement is given up before the panel
  // appears.
  if (vida && vida->is_placing()) vida->place_cancel();
  shown_ = p;
  // Stops the countdown of a panel closed a moment ago, so that one panel can follow another, as
  // when an action opens the build panel, under a single unbroken hold.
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
  // With no panel open, the call has cleared the quiz stage and the dimming and ends here: it
  // starts no countdown and does not capture the mouse.
  if (!was) return;
  // The menu hold outlasts the panel by RELEASE; process ends it unless another panel opens first.
  release_ = RELEASE;
  Game* g = Game::get();
  if (g && g->playing && !g->in_dialogue) g->capture_mouse();
}

// Asked by the bag and the build panel. The shop, quiz and action panels open without it. It
// leaves out g->menu_open, which handle_input tests by itself: "Voltar para Construir" calls
// open_build while the hold of the action panel just closed is still running.
bool VidaUI::_can_open() const {
  const Game* g = Game::get();
  if (!g || !g->playing || g->in_dialogue) return false;
  if (GameUI* u = main_ui()) {
    if (u->any_menu_open() || u->title_shown()) return false;
    if (u->cinematic && u->cinematic()) return false;
  }
  return true;
}

// shop_tab is not reset, so the shop opens again on the tab last used.
void VidaUI::open_shop(const std::string& title) {
  shop_title = title;
  _open(SHOP);
  _fill_shop();
}

bool VidaUI::buy(const std::string& id) {
  Game* g = Game::get();
  return g && vida_panels::buy(*g, id);
}

void VidaUI::sell(const std::string& id, int64_t n) {
  if (Game* g = Game::get()) vida_panels::sell(*g, id, n);
}

void VidaUI::donate(const std::string& id) {
  if (Game* g = Game::get()) vida_panels::donate(*g, id);
}

void VidaUI::open_bag() {
  if (!_can_open()) return;
  _open(BAG);
  _fill_bag();
}

void VidaUI::open_build() {
  if (!_can_open()) return;
  _open(BUILD);
  _fill_build();
}

void VidaUI::choose_build(const std::string& type) {
  const VD::StructureDef* s = VD::structure(type);
  Game* g = Game::get();
  if (!s || !g) return;
  // The cost is only tested here, not taken. When it can be paid, the panel closes before the
  // placement begins; otherwise the action panel replaces the build panel and names each missing
  // material.
  if (g->can_afford(vida_panels::cost_of(type))) {
    close_panels();
    if (vida) vida->begin_place(type);
    return;
  }
  std::string text;
  for (const std::string& line : vida_panels::shortfall(*g, type)) text += (text.empty() ? "" : "\n") + line;
  open_actions(std::string(s->name), text,
               {{"Voltar para Construir", [this] { open_build(); }}, {"Fechar", nullptr}});
}

void VidaUI::open_actions(const std::string& title, const std::string& text, std::vector<ActionOption> options) {
  actions_title = title;
  actions_text = text;
  actions_options = std::move(options);
  _open(ACTIONS);
}

std::string VidaUI::action_name(std::size_t index) { return "Ação " + std::to_string(index + 1); }

void VidaUI::_fill_shop() {
  if (const Game* g = Game::get()) shop_tabs = vida_panels::shop_tabs(*g);
  // The tab index outlives a refill and is held to the list: with 5 tabs it stays within 0 to 4.
  // An empty list gives 0, and draw_shop returns before using it.
  shop_tab = std::clamp(shop_tab, 0, std::max(0, int(shop_tabs.size()) - 1));
}

void VidaUI::_fill_bag() {
  if (const Game* g = Game::get()) bag_view = vida_panels::bag_view(*g, quiz_bank());
}

void VidaUI::_fill_build() {
  if (const Game* g = Game::get()) build_cards = vida_panels::build_cards(*g);
}

// Taken by value: a purchase can refill shop_tabs through the game's signals, and a reference to a
// button in there would be left dangling while its id is still in use.
void VidaUI::run_button(vida_panels::Button b) {
  using vida_panels::Act;
  if (!b.enabled) return;
  switch (b.act) {
    case Act::Buy: buy(b.id); break;
    case Act::Sell1: sell(b.id, 1); break;
    case Act::SellAll:
      // The stock is read at the moment of the press, not taken from the number in the label.
      if (const Game* g = Game::get()) sell(b.id, g->item_count(b.id));
      break;
    case Act::Donate: donate(b.id); break;
    case Act::Build: choose_build(b.id); break;
    case Act::None: break;
  }
}

// Looks among the buttons of the panel shown. True means that the button was found and enabled,
// not that its action succeeded: a purchase refused for want of coins still gives true. The quiz's
// buttons are not searched, so during a quiz the result is false.
bool VidaUI::press(std::string_view name) {
  auto run = [this](const vida_panels::Button& b) {
    if (!b.enabled) return false;
    run_button(b);
    return true;
  };
  if (name == "Fechar" && (shown_ == SHOP || shown_ == BAG || shown_ == BUILD)) {
    close_panels();
    return true;
  }
  if (shown_ == SHOP) {
    // The loops are left as soon as the button has run. Its action may replace shop_tabs, and
    // going on would walk a list that is gone.
    for (const vida_panels::ShopTab& t : shop_tabs)
      for (const vida_panels::Row& r : t.rows)
        for (const vida_panels::Button& b : r.buttons)
          if (b.name == name) return run(vida_panels::Button(b));
  } else if (shown_ == BUILD) {
    for (const vida_panels::Card& c : build_cards)
      if (c.button.name == name) return run(vida_panels::Button(c.button));
  } else if (shown_ == ACTIONS) {
    for (std::size_t i = 0; i < actions_options.size(); ++i) {
      if (action_name(i) != name) continue;
      if (!actions_options[i].enabled) return false;
      // The callback is copied and the panel closed before the call. The callback may open another
      // action panel, which replaces actions_options and would destroy the function while it runs;
      // closing afterwards would shut the panel it had just opened. An empty callback just closes.
      std::function<void()> cb = actions_options[i].callback;
      close_panels();
      if (cb) cb();
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- placement bar

void VidaUI::show_placement(bool on, const std::string& name) {
  place_shown = on;
  place_title = "Construindo: " + (on ? name : std::string());
  if (on)
    if (Game* g = Game::get()) g->notify.emit("Ande para escolher o lugar. Verde = pode construir.", "info");
}

// problem is used only when ok is false; the text for a good place is chosen here, with or without
// the key, by touch mode.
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
  // An empty list has to return here, since the upper bound below would be −1. With three lines
  // the bounds are 0 and 2.
  if (lines.empty()) return {};
  return lines[std::size_t(rng_.randi_range(0, int64_t(lines.size()) - 1))];
}

// done is kept until _close_quiz and then gets the number of right answers. It is also called when
// the list was empty, with 0, and when the round is left early with the pause key, with the
// answers right so far.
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
  // Until the next process call clears this, handle_input takes no choice or advance key.
  // Otherwise the press that began the talk would also skip the greeting.
  fresh_ = true;
  q_stage = "intro";
  // An empty list still opens the panel, with a farewell and a closing button; _quiz_next then
  // closes it instead of reading a first question that isn't there.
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

// Needs q_index to lie inside q_items, which _quiz_next makes sure of before both calls.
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
  // One look for each option, because answer and draw_quiz use the same index for q.options and
  // q_looks.
  q_looks.assign(q.options.size(), OptionLook{});
  q_feedback = g && g->touch_mode ? "Toque na resposta"
                                  : fmt("Escolha a resposta (clique ou teclas 1-%d)", int(q.options.size()));
  q_feedback_color = SECONDARY;
  q_reward.clear();
  q_advance_shown = false;
}

void VidaUI::_finish_question() {
  // The lock makes further answers do nothing and is also what allows _quiz_next to leave the
  // question.
  q_locked = true;
  for (OptionLook& l : q_looks) l.disabled = true;
  // With three questions, index 1 offers "Próxima" and index 2 "Ver resultado".
  q_advance = q_index + 1 < int(q_items.size()) ? "Próxima" : "Ver resultado";
  q_advance_shown = true;
}

// There are three outcomes. A right answer pays and ends the question. A first miss among more
// than two options costs that option and allows a second try. Any other miss ends the question and
// shows the right answer. With two options there is no second try, since the one left would be the
// answer. record_answer runs once for each question, at its end, so a first miss by itself is not
// recorded.
void VidaUI::answer(int idx) {
  if (q_stage != "question" || q_locked || shown_ != QUIZ) return;
  const QuizItem& q = q_items[std::size_t(q_index)];
  // The option ruled out by a first miss is disabled, so pressing it again does not use up the
  // second try.
  if (idx < 0 || idx >= int(q.options.size()) || q_looks[std::size_t(idx)].disabled) return;
  Game* g = Game::get();
  const VidaTables& t = vida_tables();
  if (idx == q.correct) {
    // q_attempt is 1 after a first miss, so the coins paid are those the retry message announced.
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
    // Starts the growth of the reward text again; draw_quiz works out its size from this time.
    q_pop = 0.0;
    _finish_question();
  } else if (q_attempt == 0 && q.options.size() > 2) {
    q_attempt = 1;
    // Paint 2 is drawn in red and paint 1 in green. Only this option is disabled; the others stay
    // open for the second try.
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
  // This method is reached only after a question has been ended, so n is at least 1 and "0 of 0"
  // can't pass for a perfect round.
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
    // Counts on record_answer having added this round's right answers already. If level 2 began at
    // 10, a total of 12 with 3 from this round would give 9 before it, so the new level is
    // announced; a total of 14 would give 11, and nothing is said.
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
  q_reward = "Você tem " + counted(g ? g->coins() : 0, "moeda", "moedas");
  // Already past the 0.35 seconds of the growth, so this line stands at full size from its first
  // frame.
  q_pop = 1.0;
  q_advance = "Fechar";
  q_advance_shown = true;
}

// Moves one stage on: greeting, questions, summary, closed. A question that has not been ended
// stays where it is, even if this is called from a key.
void VidaUI::_quiz_next() {
  if (shown_ != QUIZ) return;
  if (q_stage == "intro") {
    if (q_items.empty()) _close_quiz();
    else _show_question();
  } else if (q_stage == "question") {
    if (!q_locked) return;
    // After the last question the index equals the size of q_items, so q_items may be read by it
    // only in the "question" stage, as draw_quiz does.
    ++q_index;
    if (q_index < int(q_items.size())) _show_question();
    else _summary();
  } else if (q_stage == "summary") {
    _close_quiz();
  }
}

void VidaUI::_close_quiz() {
  close_panels();
  // The callback is moved out and the member cleared before the call, so it runs once for a round
  // and may itself open another quiz, which sets q_done anew.
  std::function<void(int)> done = std::move(q_done);
  q_done = nullptr;
  if (done) done(q_right);
}

// ---------------------------------------------------------------- input

bool VidaUI::is_press(const InputEvent& ev, std::string_view action) const {
  const Input* in = Input::current();
  // An action that the input map does not have counts as not pressed.
  return in && in->actions().has_action(action) && in->actions().event_is_action_pressed(ev, action);
}

// Returns true when the event has been used up here. With a panel open, its own keys come first
// and the shortcuts that open panels are not reached.
bool VidaUI::handle_input(const InputEvent& ev) {
  Game* g = Game::get();
  if (!g || !g->playing) return false;
  if (shown_ != NONE) {
    if (is_press(ev, "pause")) {
      // The quiz has to end through _close_quiz, or its giver's callback would not run.
      if (shown_ == QUIZ) _close_quiz();
      else close_panels();
      return true;
    }
    // Used up without any effect, so that the journal and the map do not open over the panel.
    if (is_press(ev, "journal") || is_press(ev, "map")) return true;
    if ((shown_ == BAG && is_press(ev, "bag")) || (shown_ == BUILD && is_press(ev, "build"))) {
      close_panels();
      return true;
    }
    if (shown_ == QUIZ) {
      // The press that opened the quiz belongs to the hero's talk, not to the panel.
      if (fresh_) return false;
      // The key is used up even when answer ignores it, as with the fourth choice in a question of
      // three options.
      for (int i = 0; i < 4; ++i)
        if (is_press(ev, "choice_" + std::to_string(i + 1))) {
          answer(i);
          return true;
        }
      // While a question waits for its answer the advance button is hidden, and these keys are
      // passed on instead of skipping it.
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

bool VidaUI::buttons_row_shown() const {
  const Game* g = Game::get();
  GameUI* u = main_ui();
  // The test of g also serves draw_hud, which reads g->touch_mode without a test of its own once
  // this has returned true.
  return u && u->hud_shown() && g && !g->in_dialogue && !g->placing && !g->menu_open;
}

// Finds a place for the two buttons clear of the given discs. The centred row at the bottom comes
// first; then the search climbs in steps of 4 pixels, at each height trying the buttons side by
// side before stacked, and from the middle outwards. If nothing fits, the centred row is returned
// although something overlaps it.
VidaUI::RowPlace VidaUI::buttons_row_place(vec2 screen, const std::vector<Disc>& keep_clear) {
  const vec2 b{223, 58};
  const float gap = 8.0f, margin = 16.0f, top = 140.0f;
  auto clear = [&](const Rect& r) {
    for (const Disc& d : keep_clear) {
      // The point of the rectangle nearest to the disc's centre; their distance must be at least
      // the radius plus 8. A disc of radius 50 whose centre lies 60 pixels right of the
      // rectangle's edge is clear, since 60 is not below 58.
      const vec2 near = glm::clamp(d.c, r.pos, r.end());
      if (glm::length(d.c - near) < d.r + gap) return false;
    }
    return r.pos.x >= margin && r.end().x <= screen.x - margin && r.pos.y >= top;
  };
  // Placed by the bottom-left corner of the lower button.
  auto side = [&](vec2 at) { return RowPlace{{{at.x, at.y - b.y}, b}, {{at.x + b.x + 14, at.y - b.y}, b}}; };
  auto stack = [&](vec2 at) { return RowPlace{{{at.x, at.y - 2 * b.y - 14}, b}, {{at.x, at.y - b.y}, b}}; };
  const float bottom = screen.y - 24.0f;
  // 460 is two buttons of 223 and the 14 between them. In a window 1280 wide the row starts at
  // (1280 − 460) / 2 = 410.
  const RowPlace centred = side({(screen.x - 460) * 0.5f, bottom});
  auto fits = [&](const RowPlace& p) { return clear(p.bag) && clear(p.build); };
  if (fits(centred)) return centred;
  auto search = [&](float y, auto make, float width, RowPlace& out) {
    // At each distance from the middle the place on the left is tried before the one on the right,
    // so of two equally near ones the left wins.
    for (float off = 0.0f; off <= screen.x; off += 4.0f)
      for (float x : {(screen.x - width) * 0.5f - off, (screen.x - width) * 0.5f + off})
        if (const RowPlace p = make(vec2(x, y)); fits(p)) {
          out = p;
          return true;
        }
    return false;
  };
  RowPlace out = centred;
  // The lowest bound is 140 + 58 = 198, where the top edge of a single row touches the upper
  // limit. A stack is taller and is turned down earlier by clear.
  for (float y = bottom; y >= top + b.y; y -= 4.0f)
    if (search(y, side, 460.0f, out) || search(y, stack, b.x, out)) return out;
  return centred;
}

VidaUI::RowPlace VidaUI::_layout_row(vec2 screen) {
  std::vector<Disc> discs;
  const Game* g = Game::get();
  if (g && g->touch_mode && parent())
    if (const auto* tc = parent()->find<TouchControls>("TouchControls", false)) {
      // While scale_in_use is zero the controls' stored layout is not used; one is worked out from
      // the game's touch scale instead, so the first frames already keep clear of the controls.
      const touch::Layout lay =
          tc->scale_in_use > 0.0f ? tc->lay : touch::layout(screen, float(g->touch_scale), tc->margins);
      const float s = tc->scale_in_use > 0.0f ? tc->scale_in_use : float(g->touch_scale);
      // Only the play buttons count, since the menu group stands at the top centre. Their radius
      // is taken a tenth larger: 60 gives a disc of 66, and the search adds its own gap of 8.
      for (std::size_t i = 0; i < touch::buttons().size(); ++i)
        if (!touch::buttons()[i].menu) discs.push_back({lay.centre[i], lay.radius[i] * 1.1f});
      // The stick floats, but the circle around its resting place is what is kept clear.
      discs.push_back({lay.stick_rest, touch::STICK_RADIUS * s});
    }
  // The search may try many thousands of places and process asks for the row on each frame, so it
  // runs again only when the window or a disc has changed. Comparing the floats exactly is enough,
  // because the same inputs give the same values.
  const bool same = screen == row_screen_ && discs.size() == row_discs_.size() &&
                    std::equal(discs.begin(), discs.end(), row_discs_.begin(),
                               [](const Disc& a, const Disc& b) { return a.c == b.c && a.r == b.r; });
  if (!same) {
    row_screen_ = screen;
    row_discs_ = discs;
    row_place_ = buttons_row_place(screen, discs);
  }
  return row_place_;
}

void VidaUI::process(double dt) {
  fresh_ = false;
  // The main HUD keeps its hint, its buttons and the prompt clear of what is held here at the
  // bottom: the placement bar, or the bag and build buttons.
  if (GameUI* u = main_ui()) {
    const Input* in = Input::current();
    const vec2 screen = in ? in->window_size() : vec2(1280, 720);
    const Rect row = _layout_row(screen).bounds();
    // The same rectangle as the bar in draw_place_bar, 760 by 146 and starting 170 above the lower
    // edge; the two must be changed together.
    u->hud->bottom_band = place_shown ? Rect{{(screen.x - 760) * 0.5f, screen.y - 170}, {760, 146}}
                          : buttons_row_shown() ? row
                                                : Rect{};
  }
  q_pop += dt;
  if (release_ > 0.0) {
    release_ -= dt;
    // The hold ends only with no panel shown, so one opened in the meantime keeps it.
    if (release_ <= 0.0 && shown_ == NONE) {
      release_ = 0.0;
      if (Game* g = Game::get()) hold_menu(*g, MENU_HOLDER, false);
      holding_ = false;
    }
  }
}

// ---------------------------------------------------------------- drawing

bool VidaUI::draw_header(UiFrame& f, Rect r, const std::string& title, const std::string& right) {
  // Returns true on the frame in which the close button is pressed; the callers keep that for
  // run_deferred. The title and the text on the right stop 140 pixels short, to leave room for the
  // button of 120.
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
  // Placed from the measured width of the text, which is aligned to the right, so the coin keeps
  // its distance when the number gets longer.
  const vec2 c{box.pos.x + box.size.x - 14 - tw.x - 20, box.pos.y + 20};
  const float rad = 13.0f;
  theme::fill_polygon(f.draw_list(), [&] {
    std::vector<vec2> pts;
    // 0.2618 radians are 15 degrees, so 24 points go once round the circle.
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
  if (!buttons_row_shown()) return;
  const bool touch = g->touch_mode;
  // The same place that process hands to the main HUD, so the band kept clear and the buttons
  // agree.
  const RowPlace place = _layout_row(s);
  const Rect row = place.bounds();
  f.begin_area("vida_hud_botoes", row, true);
  theme::ButtonOpts o;
  o.font_size = 20.0f;
  o.name = "Mochila";
  o.tooltip = "Seus itens, moedas e o progresso no quiz";
  // Acts at once, unlike the presses in the panels: opening the bag replaces nothing that this
  // area is drawing.
  if (theme::button(f, bag_label(touch), place.bag, o)) open_bag();
  o.name = "Construir";
  o.tooltip = "Canteiros, cerca, fogueira, forno, poço, tenda, casa e altar";
  if (theme::button(f, touch ? "Construir" : "Construir (C)", place.build, o)) open_build();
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
  // The three buttons and two gaps make 160 + 240 + 180 + 24 = 604, which leaves 78 on each side
  // of the 760 wide bar.
  float x = bar.pos.x + (bar.size.x - (w1 + w2 + w3 + 2 * gap)) * 0.5f;
  theme::ButtonOpts o;
  o.name = "Girar";
  // The button comes first in the condition so that it is drawn even when vida is gone; with the
  // test in front it would disappear.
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
  // y moves down by the measured height of each text, so the parts below follow when a question or
  // a message takes more lines.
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
      // An option is disabled whenever it is painted, so its colours go into the disabled look;
      // otherwise the right answer would be greyed like the rest.
      if (l.paint) {
        const Color c = l.paint == 1 ? GREEN : RED;
        theme::BoxStyle b = _style(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.0f), c, 8, 3, 16);
        o.disabled_look = b;
        o.disabled_text = Color(1.0f);
        if (!l.disabled) o.text_color = c;
      }
      if (theme::button(f, fmt("%s)  %s", LETTERS[i], q.options[i].c_str()), {{in.pos.x + 10, y}, {860, 58}}, o)) {
        // Only noted here: answer changes the looks and texts that the rest of this method still
        // draws.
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
    // y moves on by the size of the scaled text, so the button below and the panel's height shift
    // with it while it grows.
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
  // Used by the next draw, so a change in the contents reaches the size of the box one frame
  // later.
  panel_h_ = y - r.pos.y + 20.0f;
}

namespace {

// Shop lines and build cards share one box.
theme::BoxStyle row_box() { return _style(Color(0.2f, 0.14f, 0.09f, 0.8f), Color(0.6f, 0.47f, 0.25f, 1.0f), 8, 1, 12); }

// Measured as the labels lay their text out.
vec2 text_size(UiFrame& f, std::string_view text, float size, float wrap = 0.0f) {
  // An empty text takes no room at all, not even the height of a line.
  if (text.empty()) return vec2(0.0f);
  TextStyle st;
  st.size = size;
  return layout_rich(f.fonts(), {{std::string(text), st}}, size, wrap).size;
}

}  // namespace

// Keeps a copy of the pressed button, because the model it comes from may be replaced before
// run_deferred gets to it.
void VidaUI::draw_panel_button(UiFrame& f, const vida_panels::Button& b, Rect r, float size) {
  theme::ButtonOpts o;
  o.font_size = size;
  o.disabled = !b.enabled;
  o.name = b.name;
  // One ImGui id per button: several rows read alike ("Vender 1 (+1)").
  if (theme::button(f, b.label + "##" + b.name, r, o)) defer_button_ = b;
}

// Draws one line of the shop and returns its height, from which draw_shop places the next.
// Everything is measured first, since the box is drawn before its contents and has to be tall
// enough for them.
float VidaUI::draw_row(UiFrame& f, const vida_panels::Row& row, vec2 at, float w) {
  const theme::BoxStyle box = row_box();
  const float gap = 14.0f, bh = 46.0f;
  std::vector<float> bw;
  float buttons = 0.0f;
  for (const vida_panels::Button& b : row.buttons) {
    // A button grows beyond its minimum when its label needs more, as with a long price, and the
    // title column gives up the room.
    bw.push_back(std::max(b.min_w, text_size(f, b.label, 20.0f).x + 32.0f));
    buttons += bw.back() + (bw.size() > 1 ? gap : 0.0f);
  }
  const float cw = std::max(112.0f, text_size(f, row.count, 17.0f).x);
  // The title gets what the buttons and the count leave. With w = 900, a pad of 12, buttons of 364
  // in all and a count of 112, that is 900 − 24 − 364 − 112 − 28 = 372; it does not fall below
  // 120.
  const float col = std::max(120.0f, w - 2 * box.pad - buttons - cw - 2 * gap);
  const float wrap = std::min(520.0f, col);
  const float th = text_size(f, row.title, 22.0f).y;
  const float dh = row.desc.empty() ? 0.0f : text_size(f, row.desc, 16.0f, wrap).y + 2.0f;
  // The taller of text and button sets the height, and both are centred in it, so a row without a
  // description is still high enough for its buttons.
  const float inner = std::max(th + dh, bh);
  const float h = inner + 1.4f * box.pad;
  const Rect r{at, {w, h}};
  theme::panel(f, r, box);
  const float top = at.y + 0.7f * box.pad;
  const float cy = top + inner * 0.5f;
  float x = at.x + box.pad;
  float ty = top + (inner - th - dh) * 0.5f;
  GameUI::_label(f, row.title, {{x, ty}, {col, 0}}, 22.0f, GOLD);
  if (!row.desc.empty()) GameUI::_label(f, row.desc, {{x, ty + th + 2}, {wrap, 0}}, 16.0f, PARCH, TextAlign::Left, wrap);
  x += col + gap;
  GameUI::_label(f, row.count, {{x, cy - text_size(f, row.count, 17.0f).y * 0.5f}, {cw, 0}}, 17.0f, SECONDARY,
                 TextAlign::Right);
  x += cw + gap;
  for (std::size_t i = 0; i < row.buttons.size(); ++i) {
    draw_panel_button(f, row.buttons[i], {{x, cy - bh * 0.5f}, {bw[i], bh}});
    x += bw[i] + gap;
  }
  return h;
}

void VidaUI::draw_shop(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  if (draw_header(f, in, shop_title, coin_label)) defer_close_ = true;
  float y = in.pos.y + 46 + 12;
  y += GameUI::_label(f, "Compre com as moedas que ganhou respondendo às perguntas. Venda o que colheu, pescou e caçou.",
                      {{in.pos.x, y}, {in.size.x, 0}}, 17.0f, SECONDARY, TextAlign::Left, std::min(940.0f, in.size.x)).y + 12;
  if (shop_tabs.empty()) return;
  std::vector<std::string> names;
  for (const vida_panels::ShopTab& t : shop_tabs) names.push_back(t.title);
  // shop_tab is handed over to be changed by a click, so the tab is looked up after this call and
  // not before.
  theme::tabs(f, "vida_loja_abas", names, shop_tab, {{in.pos.x, y}, {in.size.x, 44}});
  y += 44 + 8;
  const vida_panels::ShopTab& t = shop_tabs[std::size_t(shop_tab)];
  const Rect body{{in.pos.x, y}, {in.size.x, std::max(80.0f, in.end().y - y)}};
  // Named after the tab, so that the tabs do not share one scroll area.
  const vec2 o = theme::begin_scroll(f, t.title, body);
  const float w = body.size.x - 18.0f;
  float cy = o.y;
  if (!t.intro.empty())
    cy += GameUI::_label(f, t.intro, {{o.x, cy}, {w, 0}}, 19.0f, LAVENDER, TextAlign::Left, std::min(900.0f, w)).y + 10;
  for (const vida_panels::Row& row : t.rows) cy += draw_row(f, row, {o.x, cy}, w) + 8;
  if (!t.empty.empty())
    cy += GameUI::_label(f, t.empty, {{o.x, cy}, {w, 0}}, 19.0f, PARCH, TextAlign::Left, std::min(900.0f, w)).y;
  // o is where the contents start and cy where they end, so the difference is their full height.
  theme::end_scroll(f, cy - o.y);
}

void VidaUI::draw_bag(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  if (draw_header(f, in, "Mochila", coin_label)) defer_close_ = true;
  float y = in.pos.y + 46 + 12;
  // The order must match the values 0, 1 and 2 that the branches below test bag_tab for.
  static const std::vector<std::string> names = {"Itens", "Sabedoria (quiz)", "Como jogar"};
  theme::tabs(f, "vida_mochila_abas", names, bag_tab, {{in.pos.x, y}, {in.size.x, 44}});
  y += 44 + 8;
  const Rect body{{in.pos.x, y}, {in.size.x, std::max(80.0f, in.end().y - y)}};
  const vec2 o = theme::begin_scroll(f, names[std::size_t(std::clamp(bag_tab, 0, 2))], body);
  const vida_panels::BagView& v = bag_view;
  float cy = o.y;
  const float narrow = std::min(900.0f, body.size.x - 18.0f);
  auto line = [&](const std::string& text, float size, Color c, float after = 8.0f, float wrap = 0.0f) {
    // An empty text leaves no gap either. This is how the hint about the next level disappears at
    // level 3, and the empty-bag text when something is held.
    if (text.empty()) return;
    if (wrap <= 0.0f) wrap = narrow;
    cy += GameUI::_label(f, text, {{o.x, cy}, {wrap, 0}}, size, c, TextAlign::Left, wrap).y + after;
  };
  if (bag_tab == 0) {
    for (const vida_panels::KindGroup& k : v.groups) {
      line(k.heading, 24.0f, GOLD, 4.0f);
      line(k.line, 20.0f, PARCH, 14.0f);
    }
    line(v.empty, 20.0f, PARCH, 14.0f);
    line(v.builds, 18.0f, SECONDARY);
  } else if (bag_tab == 1) {
    line(v.level, 26.0f, GOLD);
    line(v.stats, 19.0f, PARCH);
    line(v.missing, 19.0f, LAVENDER, 14.0f);
    for (const vida_panels::CatBar& c : v.cats) {
      GameUI::_label(f, c.name, {{o.x, cy}, {230, 0}}, 19.0f, PARCH);
      // The bar takes what the name and the count leave, between 120 and 500. A body of 700 gives
      // 700 − 18 − 240 − 90 = 352.
      const float bar = std::clamp(body.size.x - 18.0f - 240.0f - 90.0f, 120.0f, 500.0f);
      theme::progress_bar(f, {{o.x + 240, cy + 3}, {bar, 20}}, float(c.value) / float(std::max(1, c.max)));
      GameUI::_label(f, c.count, {{o.x + 256 + bar, cy + 1}, {0, 0}}, 18.0f, SECONDARY);
      cy += 32;
    }
  } else {
    for (const vida_panels::GuideSection& s : v.guide) {
      line(s.heading, 22.0f, GOLD, 4.0f);
      line(s.text, 18.0f, PARCH, 14.0f);
    }
  }
  theme::end_scroll(f, cy - o.y);
}

void VidaUI::draw_build(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  if (draw_header(f, in, "Construir", {})) defer_close_ = true;
  float y = in.pos.y + 46 + 12;
  y += GameUI::_label(f, "Escolha uma obra. Depois ande até o lugar desejado e confirme. Materiais: compre na loja, corte lenha e junte pedras.",
                      {{in.pos.x, y}, {in.size.x, 0}}, 17.0f, SECONDARY, TextAlign::Left, std::min(960.0f, in.size.x)).y + 12;
  const Rect body{{in.pos.x, y}, {in.size.x, std::max(80.0f, std::min(500.0f, in.end().y - y))}};
  const vec2 o = theme::begin_scroll(f, "vida_obras", body);
  const theme::BoxStyle box = row_box();
  // Two columns, or one in a window too narrow for them.
  const float gap = 12.0f, bh = 46.0f;
  // Two columns need 2 × 470 + 12 + 14 = 966 pixels.
  const std::size_t cols = body.size.x >= 2 * 470.0f + gap + 14.0f ? 2 : 1;
  const float cw = std::min(470.0f, body.size.x - 14.0f), wrap = cw - 30.0f;
  // Adds up the same texts, wraps and gaps as the drawing below. The two must change together: the
  // button is placed from the lower edge of the card and would otherwise run into the text.
  auto card_h = [&](const vida_panels::Card& c) {
    return 1.4f * box.pad + text_size(f, c.name, 23.0f).y + 4 + text_size(f, c.desc, 16.0f, wrap).y + 6 +
           text_size(f, c.needs, 16.0f, wrap).y + 10 + bh;
  };
  float cy = o.y;
  for (std::size_t i = 0; i < build_cards.size(); i += cols) {
    float h = 0.0f;
    // Cards side by side share the height of the taller one. The minimum ends a last row that
    // isn't full: with 9 cards in two columns, the row starting at 8 holds just that one.
    for (std::size_t k = i; k < std::min(i + cols, build_cards.size()); ++k) h = std::max(h, card_h(build_cards[k]));
    for (std::size_t k = i; k < std::min(i + cols, build_cards.size()); ++k) {
      const vida_panels::Card& c = build_cards[k];
      const Rect cr{{o.x + float(k - i) * (cw + gap), cy}, {cw, h}};
      theme::panel(f, cr, box);
      const float x = cr.pos.x + box.pad;
      float ty = cr.pos.y + 0.7f * box.pad;
      ty += GameUI::_label(f, c.name, {{x, ty}, {wrap, 0}}, 23.0f, GOLD).y + 4;
      ty += GameUI::_label(f, c.desc, {{x, ty}, {wrap, 0}}, 16.0f, PARCH, TextAlign::Left, wrap).y + 6;
      GameUI::_label(f, c.needs, {{x, ty}, {wrap, 0}}, 16.0f, c.affordable ? GREEN : RED, TextAlign::Left, wrap);
      const float bw = std::max(c.button.min_w, text_size(f, c.button.label, 20.0f).x + 32.0f);
      // Placed from the lower right corner, so the buttons of one row line up even when their
      // texts differ in length.
      draw_panel_button(f, c.button, {{cr.end().x - box.pad - bw, cr.end().y - 0.7f * box.pad - bh}, {bw, bh}});
    }
    cy += h + gap;
  }
  // The loop adds a gap after the last row too, which is taken off here.
  theme::end_scroll(f, cy - o.y - gap);
}

float VidaUI::actions_height(UiFrame& f) const {
  // Measured before drawing, so that the buttons stand where a click aimed on the frame before.
  float h = 0.7f * 14 * 2 + 4 + text_size(f, actions_title, 30.0f).y + 12;
  if (!actions_text.empty()) h += text_size(f, actions_text, 21.0f, 720).y + 16;
  // Each button takes 46 and a gap of 8, and the last one needs no gap: three make 162 − 8 = 154.
  h += float(actions_options.size()) * 54.0f - (actions_options.empty() ? 0.0f : 8.0f);
  return std::max(120.0f, h);
}

void VidaUI::draw_actions(UiFrame& f, Rect r) {
  const Rect in = panel_style().content(r);
  // Advanced by the measures actions_height took, so that the buttons stay inside the box.
  float y = in.pos.y + 4;
  GameUI::_label(f, actions_title, {{in.pos.x, y}, {in.size.x, 0}}, 30.0f, GOLD, TextAlign::Center);
  // The height comes from text_size and not from the label's result, so that this sum and the one
  // in actions_height can't drift apart.
  y += text_size(f, actions_title, 30.0f).y + 12;
  if (!actions_text.empty()) {
    GameUI::_label(f, actions_text, {{in.pos.x, y}, {in.size.x, 0}}, 21.0f, PARCH, TextAlign::Center, 720);
    y += text_size(f, actions_text, 21.0f, 720).y + 16;
  }
  for (std::size_t i = 0; i < actions_options.size(); ++i) {
    const ActionOption& a = actions_options[i];
    theme::ButtonOpts o;
    o.font_size = 21.0f;
    o.disabled = !a.enabled;
    o.name = action_name(i);
    const float bw = std::max(600.0f, text_size(f, a.label, 21.0f).x + 32.0f);
    if (theme::button(f, a.label + "##" + o.name, {{in.pos.x + (in.size.x - bw) * 0.5f, y}, {bw, 46}}, o))
      defer_option_ = int(i);
    y += 46 + 8;
  }
}

void VidaUI::draw(UiFrame& f) {
  if (place_shown) draw_place_bar(f);
  if (shown_ == NONE) return;
  // Each panel's height: the quiz and action panels take what their contents took on the last
  // frame; the others have fixed tab or scroll areas and shrink them to fit a small window.
  vec2 want{620, std::max(200.0f, panel_h_)};
  // A quiz just opened has a panel_h_ of zero and starts at 260; from then on draw_quiz supplies
  // the height. The action panel is measured by actions_height in this same frame instead.
  if (shown_ == QUIZ) want = {920, std::max(260.0f, panel_h_)};
  else if (shown_ == ACTIONS) want = {760, actions_height(f)};
  else if (shown_ == SHOP) want = {980, 19.6f + 46 + 12 + text_size(f, "Compre com as moedas que ganhou respondendo às perguntas. Venda o que colheu, pescou e caçou.", 17.0f, 940).y + 12 + 470};
  else if (shown_ == BAG) want = {980, 19.6f + 46 + 12 + 500};
  else if (shown_ == BUILD) want = {1000, 19.6f + 46 + 12 + text_size(f, "Escolha uma obra. Depois ande até o lugar desejado e confirme. Materiais: compre na loja, corte lenha e junte pedras.", 17.0f, 960).y + 12 + 500};
  // Leaves 8 pixels free on each side of the centred panel: in a window 800 wide, a panel that
  // wants 980 gets 784.
  const vec2 size = glm::min(want, f.size() - vec2(16.0f));
  const Rect r = theme::center_rect(f, size);
  f.begin_area("vida_painel", r);
  theme::panel(f, r, panel_style());
  switch (shown_) {
    case QUIZ: draw_quiz(f, r); break;
    case ACTIONS: draw_actions(f, r); break;
    case SHOP: draw_shop(f, r); break;
    case BAG: draw_bag(f, r); break;
    case BUILD: draw_build(f, r); break;
    default: break;
  }
  f.end_area();
  // Only after the area is closed, when no drawing code holds a reference into the models any
  // more.
  run_deferred();
}

void VidaUI::run_deferred() {
  // Presses act once the panel is drawn: an answer or a close may run the giver's callbacks,
  // and a purchase refills the rows being drawn.
  const int ans = std::exchange(defer_answer_, -1);
  const int opt = std::exchange(defer_option_, -1);
  // All five fields are emptied before anything runs, so a callback finds them clear and no press
  // is carried out a second time on the next frame.
  const bool next = std::exchange(defer_next_, false);
  const bool close = std::exchange(defer_close_, false);
  std::optional<vida_panels::Button> button = std::exchange(defer_button_, std::nullopt);
  if (ans >= 0) answer(ans);
  if (next) _quiz_next();
  if (close) close_panels();
  // The panel is looked at again because what ran above may have closed or replaced it; a button
  // of a panel no longer shown is dropped.
  if (button && (shown_ == SHOP || shown_ == BUILD)) run_button(*button);
  // Goes through press, so that a click and the automation share the same closing, copying and
  // calling of the option.
  if (opt >= 0 && opt < int(actions_options.size()) && shown_ == ACTIONS) press(action_name(std::size_t(opt)));
}

}  // namespace lum
