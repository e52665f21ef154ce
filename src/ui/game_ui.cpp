/*
 * Creates the game's screens and passes signals, input and frame time on to them. The constructor
 * builds the lasting screens and connects to Game; setup later hands over the scene's world,
 * player, sky and director. Opening the journal, map or pause menu closes the others, fills and
 * shows the screen, raises the menu hold and frees the pointer, and _close_all undoes this. Input
 * passes an early handler for intro, popup and dialogue, and a late one for the menu keys. Quest
 * popups wait in a queue that process serves when nothing covers play.
 */
#include "ui/game_ui.h"

#include <algorithm>

#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "game/game.h"
#include "ui/menu_hold.h"
#include "ui/screens.h"
#include "ui/play_screens.h"
#include "actors/player.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

using namespace gui;

const std::vector<GameUI::ControlRow>& GameUI::CONTROLS() {
  static const std::vector<ControlRow> rows = {
      {"Clique esquerdo", "Andar até o local / falar com quem você clicar"},
      {"Duplo clique", "Correr até o local"},
      {"Segurar clique esquerdo", "Seguir o cursor"},
      {"Botão direito (segurar)", "Girar a câmera (modo clique)"},
      {"WASD / Setas", "Andar"},
      {"Mouse / Analógico direito", "Girar a câmera (modo clássico)"},
      {"Roda do mouse", "Zoom"},
      {"Shift (segurar)", "Correr"},
      {"R", "Ligar / desligar \"correr sempre\""},
      {"Espaço", "Pular"},
      {"E", "Interagir / falar / continuar diálogo"},
      {"1-4", "Escolher resposta"},
      {"F (segurar)", "Orar (o tempo passa mais rápido)"},
      {"I", "Mochila, moedas e progresso no quiz"},
      {"C", "Construir (Q gira, E constrói, Esc cancela)"},
      {"J / Tab", "Diário: missões e ensinamentos"},
      {"M", "Mapa e viagem rápida"},
      {"Esc", "Pausa e opções"},
  };
  return rows;
}

const std::vector<GameUI::ControlRow>& GameUI::TOUCH_CONTROLS() {
  static const std::vector<ControlRow> rows = {
      {"Dedo no lado esquerdo", "Joystick: andar (empurre até a borda para ir mais rápido)"},
      {"Arrastar no lado direito", "Girar a câmera"},
      {"Dois dedos (pinça)", "Aproximar ou afastar a câmera"},
      {"Usar", "Falar, pegar, construir e continuar o diálogo"},
      {"Pular", "Pular"},
      {"Correr", "Ligar / desligar \"correr sempre\""},
      {"Orar (segurar)", "Orar (o tempo passa mais rápido)"},
      {"Toque na tela", "Continuar o diálogo / escolher a resposta"},
      {"Mochila / Construir", "Itens, quiz e construções"},
      {"Menu / Diário / Mapa", "No alto da tela; o botão Voltar do celular abre o Menu"},
  };
  return rows;
}

GameUI::GameUI() : Node("GameUI") {
  // The interface has to keep processing while the tree is paused, as the pause menu pauses it.
  set_process_mode(ProcessMode::Always);
  install_theme();
  if (Game* g = Game::get()) reset_menu_holds(*g);
  // Creation order is stacking order.
  hud = add<HudScreen>(*this);
  dialogue = add<DialogueBox>(*this);
  journal = add<JournalScreen>(*this);
  map = add<MapScreen>(*this);
  pause_menu = add<PauseMenu>(*this);
  end_card = add<EndCard>(*this);
  stage_popup = add<StagePopup>(*this);
  intro = add<IntroCard>(*this);
  title = add<TitleScreen>(*this);
  loading = add<LoadingScreen>(*this);
  fade_rect = add<FadeRect>(*this);
  // The loading screen and the fade rectangle are left out: the first is shown from the start, the
  // second is made transparent, and fade changes only its opacity.
  for (Screen* s : std::initializer_list<Screen*>{hud, dialogue, journal, map, pause_menu, end_card, stage_popup,
                                                   intro, title})
    s->hide();
  loading->show();
  fade_rect->set_opacity(0.0f);
  wire_game();
  if (Input* in = Input::current()) {
    in->add_consumer(EARLY_INPUT_ORDER, [this](const InputEvent& e) { return early_input(e); }, this);
    in->add_consumer(LATE_INPUT_ORDER, [this](const InputEvent& e) { return late_input(e); }, this);
  }
  quit_app = [this] {
    // Falls back to the current tree when this node is not in one.
    if (SceneTree* t = tree() ? tree() : SceneTree::current()) t->quit(0);
  };
}

GameUI::~GameUI() {
  // The tween's callbacks hold a bare pointer to the fade screen, so it is stopped before the
  // screens go.
  if (fade_tween_) fade_tween_->kill();
}

void GameUI::enter_tree() {}

void GameUI::wire_game() {
  Game* g = Game::get();
  if (!g) return;
  g->notify.connect(this, [this](std::string text, std::string kind) { toast(text, kind); });
  g->dialogue_requested.connect(this, [this](std::string id, Node* speaker) { start_dialogue(id, speaker); });
  g->quest_stage_changed.connect(this, [this](std::string, int) { _refresh_objective(); });
  // The popup is only queued here. process opens it once play is uncovered, so quests started
  // together show theirs one after another.
  g->quest_started.connect(this, [this](std::string id) {
    _refresh_objective();
    const Game* game = Game::get();
    const QuestDef* def = game ? game->quest_def(id) : nullptr;
    if (def && def->popup) _popup_queue.push_back(id);
  });
  g->quest_completed.connect(this, [this](std::string) {
    _refresh_objective();
    // Game clears the tracking after it announces the completion: look again once it has.
    defer([this] { _refresh_objective(); });
  });
  g->virtues_changed.connect(this, [this] { hud->refresh_virtues(); });
  g->teaching_unlocked.connect(this, [this](std::string id) { hud->cards.unlock(id); });
}

void GameUI::setup(World* w, Node3D* p, SkySystem* s, Node* d) {
  // Held weakly, since the scene's objects can go while the interface stays; each use has to check
  // the handle for null.
  world = Weak<World>(w);
  player = Weak<Node3D>(p);
  sky = Weak<SkySystem>(s);
  director = Weak<Node>(d);
  map->view.world = Weak<World>(w);
  map->view.player = Weak<Node3D>(p);
  if (auto* hero = dynamic_cast<Player*>(p))
    hero->interact_target_changed.connect(this, [this](Node3D* t) { hud->on_target_changed(t); });
}

// ---------------------------------------------------------------- building blocks

vec2 GameUI::_label(UiFrame& f, std::string_view text, Rect r, float size, Color color, TextAlign align,
                    float wrap) {
  theme::LabelOpts o;
  o.size = size;
  o.color = color;
  o.align = align;
  o.wrap = wrap;
  return theme::label(f, text, r, o);
}

bool GameUI::_button(UiFrame& f, std::string_view text, Rect r, bool disabled, std::string_view name) {
  theme::ButtonOpts o;
  o.disabled = disabled;
  o.font_size = 22.0f;
  o.name = std::string(name);
  return theme::button(f, text, r, o);
}

bool GameUI::_close_button(UiFrame& f, std::string_view key_text, Rect r) {
  const Game* g = Game::get();
  // The key's name is left out in touch mode, where there is no key to press. The button keeps the
  // name "Fechar" either way.
  const std::string text = g && g->touch_mode ? "Fechar" : "Fechar  " + std::string(key_text);
  theme::ButtonOpts o;
  o.font_size = 20.0f;
  o.name = "Fechar";
  return theme::button(f, text, r, o);
}

bool GameUI::_move_button(UiFrame& f, std::string_view text, Rect r) {
  theme::ButtonOpts o;
  o.font_size = 18.0f;
  return theme::button(f, text, r, o);
}

Rect GameUI::_center_panel(UiFrame& f, vec2 min_size) {
  // min_size gives way to a small window, leaving 8 on each side: a width of 1000 in a window of
  // 800 becomes 784.
  const vec2 s = glm::min(min_size, f.size() - vec2(16.0f));
  const Rect r = theme::center_rect(f, s);
  theme::panel(f, r, panel_style());
  return r;
}

std::unique_ptr<OptionsBox> GameUI::_options_box() {
  auto box = std::make_unique<OptionsBox>();
  box->sync();
  return box;
}

// ---------------------------------------------------------------- pointer and menu flag

void GameUI::show_pointer() {
  if (Game* g = Game::get()) g->mouse_captured = false;
  if (Input* in = Input::current()) in->set_mouse_mode(MouseMode::Visible);
}

// Captures the mouse only in play and outside dialogue, so closing a menu opened over a dialogue
// leaves the pointer free for the choices.
void GameUI::return_pointer() {
  Game* g = Game::get();
  if (g && g->playing && !g->in_dialogue) g->capture_mouse();
}

void GameUI::defer(std::function<void()> fn) {
  // With no tree at all the function runs at once, so a caller cannot count on the delay.
  if (SceneTree* t = tree() ? tree() : SceneTree::current()) t->call_deferred(this, std::move(fn));
  else fn();
}

void GameUI::hold_menu(bool on) {
  // The title, intro, popup and menus share this one holder name. Before dropping it, a caller has
  // to know that no other of them still needs it, as _close_all checks for the title.
  if (Game* g = Game::get()) gui::hold_menu(*g, MENU_HOLDER, on);
}

// ---------------------------------------------------------------- loading and fade

void GameUI::set_loading(float fraction, const std::string& text) {
  loading->fraction = std::clamp(fraction, 0.0f, 1.0f);
  loading->status = text;
}

void GameUI::hide_loading() {
  // hiding marks a fade-out under way, so a second call does not start another tween. It is
  // cleared at the end, when the screen can be shown and hidden again.
  if (!loading->is_visible() || loading->hiding) return;
  loading->hiding = true;
  auto t = loading->create_tween();
  t->set_ignore_pause(true);
  LoadingScreen* l = loading;
  t->tween_property<float>([l] { return l->opacity(); }, [l](const float& a) { l->set_opacity(a); }, 0.0f, 0.8);
  t->on_finished([l] {
    l->hide();
    l->hiding = false;
  });
}

Task<void> GameUI::fade(float alpha, double seconds) {
  // A fade still running is stopped first, otherwise two tweens would pull the same opacity to
  // different values.
  if (fade_tween_) fade_tween_->kill();
  FadeRect* r = fade_rect;
  // With no duration the opacity is set at once and the caller has nothing to wait for.
  if (seconds <= 0.0) {
    r->set_opacity(alpha);
    co_return;
  }
  auto t = r->create_tween();
  t->set_ignore_pause(true);
  t->tween_property<float>([r] { return r->opacity(); }, [r](const float& a) { r->set_opacity(a); }, alpha, seconds);
  fade_tween_ = t;
  co_await t;
}

float GameUI::fade_alpha() const { return fade_rect->opacity(); }

void GameUI::reset_fade() {
  if (fade_tween_) fade_tween_->kill();
  fade_tween_.reset();
  fade_rect->set_opacity(0.0f);
}

// ---------------------------------------------------------------- title

void GameUI::show_title() {
  // Comes first because, with the title still hidden, it drops the menu hold and may capture the
  // mouse. The hold and the pointer are set again at the end.
  _close_all();
  // A popup of the play left behind would open after the next game's intro.
  _popup_queue.clear();
  hide_hud();
  title->refresh_continue();
  title->show();
  hold_menu(true);
  show_pointer();
}

void GameUI::hide_title() {
  title->hide();
  hold_menu(false);
}

void GameUI::open_phase_choice() {
  auto* s = add<PhaseChoice>(*this);
  // late_input backs out of the overlay with the highest order, so this number also decides which
  // one Esc closes first.
  s->set_order(next_overlay_order());
}

void GameUI::open_hero_choice(const std::string& phase) {
  auto* s = add<HeroChoice>(*this, phase);
  s->set_order(next_overlay_order());
}

void GameUI::open_save_choice(std::function<void()> on_continue, std::function<void()> on_new) {
  auto* s = add<SaveChoice>(*this, std::move(on_continue), std::move(on_new));
  s->set_order(next_overlay_order());
}

void GameUI::open_controls() {
  auto* s = add<ControlsPopup>(*this);
  s->set_order(next_overlay_order());
}

// ---------------------------------------------------------------- HUD

void GameUI::show_hud() {
  hud->show();
  hud->refresh_objective();
  hud->refresh_virtues();
}
void GameUI::hide_hud() { hud->hide(); }

void GameUI::show_place(const std::string& name) { hud->banner.show_place(name); }
void GameUI::set_banner(const std::string& text) { hud->banner.set_banner(text); }
void GameUI::toast(const std::string& text, const std::string& kind) { hud->add_toast(text, kind); }
void GameUI::clear_notices() { hud->clear_notices(); }
void GameUI::_refresh_objective() { hud->refresh_objective(); }

// ---------------------------------------------------------------- dialogue

void GameUI::start_dialogue(const std::string& id, Node* speaker) { dialogue->start(id, speaker); }
void GameUI::_advance() { dialogue->advance(); }
void GameUI::_choose(int index) { dialogue->choose(index); }
void GameUI::close_dialogue() { dialogue->close(); }
// Null when no line is shown. The pointer leads into the box's own current line, so it must not be
// kept past the next advance, choice or close.
const DialogueLine* GameUI::_dlg_current() const { return dialogue->_dlg_current ? &*dialogue->_dlg_current : nullptr; }
bool GameUI::_dlg_waiting_choice() const { return dialogue->_dlg_waiting_choice; }

// ---------------------------------------------------------------- menus

bool GameUI::title_shown() const { return title->is_visible(); }
bool GameUI::loading_shown() const { return loading->is_visible(); }
bool GameUI::intro_shown() const { return intro->is_visible(); }
bool GameUI::dialogue_shown() const { return dialogue->is_visible(); }
bool GameUI::pause_shown() const { return pause_menu->is_visible(); }
bool GameUI::end_card_shown() const { return end_card->is_visible(); }
bool GameUI::stage_popup_shown() const { return stage_popup->is_visible(); }
bool GameUI::journal_shown() const { return journal->is_visible(); }
bool GameUI::map_shown() const { return map->is_visible(); }
bool GameUI::hud_shown() const { return hud->is_visible(); }

// Lists the names from the bottom of the stack to the top. The sort is stable, so screens of equal
// order stay in child order.
std::vector<std::string> GameUI::visible_screens() const {
  std::vector<std::pair<int, std::string>> v;
  for (const auto& c : children())
    if (auto* s = dynamic_cast<Screen*>(c.get()); s && s->is_visible() && !c->is_queued_for_deletion()) {
      // The fade rectangle counts only while it covers something.
      if (s == fade_rect && s->opacity() <= 0.0f) continue;
      v.emplace_back(s->order(), s->name());
    }
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [o, n] : v) out.push_back(n);
  return out;
}

// Leaves out the title, loading, intro and dialogue; callers for whom those matter, such as
// open_pause, test them separately.
bool GameUI::any_menu_open() const {
  return journal_shown() || map_shown() || pause_shown() || end_card_shown() || stage_popup_shown();
}

// True also for a popup still waiting in the queue, not only for one on screen.
bool GameUI::has_pending_popup() const { return stage_popup_shown() || !_popup_queue.empty(); }

void GameUI::_close_all() {
  journal->hide();
  map->hide();
  pause_menu->hide();
  end_card->hide();
  stage_popup->hide();
  if (SceneTree* t = tree()) t->set_paused(false);
  // Under the title the hold and the free pointer have to stay, because the title itself needs
  // them.
  if (!title_shown()) {
    hold_menu(false);
    return_pointer();
  }
}

// The guarded way in: it does nothing under another screen or in a cinematic. The pause key
// reaches _open_pause directly after the tests in late_input, so it also works over a dialogue.
void GameUI::open_pause() {
  if (title_shown() || loading_shown() || intro_shown() || dialogue_shown() || any_menu_open()) return;
  if (cinematic && cinematic()) return;
  _open_pause();
}

void GameUI::_open_pause() {
  // Must precede set_paused(true) below, since it unpauses the tree. Of the menus opened here,
  // only this one pauses it; the journal and map leave it running.
  _close_all();
  pause_menu->sync();
  pause_menu->show();
  hold_menu(true);
  if (SceneTree* t = tree()) t->set_paused(true);
  show_pointer();
}

void GameUI::open_journal() {
  _close_all();
  journal->rebuild();
  journal->show();
  hold_menu(true);
  show_pointer();
}

void GameUI::open_map() {
  _close_all();
  // The map keeps its previous title when the world is gone.
  if (World* w = world.get()) map->title = w->map_title;
  map->show();
  hold_menu(true);
  show_pointer();
}

void GameUI::show_end_card() {
  _close_all();
  if (Game* g = Game::get()) {
    // The phase is marked as done before rebuild reads the game's state for the card.
    g->mark_phase_done();
    g->flags.erase(Game::END_CARD_FLAG);
  }
  end_card->rebuild();
  // Set to transparent before show, so the card does not appear at full strength for a moment
  // ahead of the fade-in.
  end_card->set_opacity(0.0f);
  end_card->show();
  auto t = end_card->create_tween();
  t->set_ignore_pause(true);
  EndCard* c = end_card;
  t->tween_property<float>([c] { return c->opacity(); }, [c](const float& a) { c->set_opacity(a); }, 1.0f, 1.5);
  hold_menu(true);
  show_pointer();
}

void GameUI::show_stage_popup(const std::string& id) {
  const Game* g = Game::get();
  const QuestDef* def = g ? g->quest_def(id) : nullptr;
  stage_popup->quest = id;
  // Cleared first, because the one popup screen is reused and would keep the last quest's texts
  // where this one has none.
  stage_popup->title.clear();
  stage_popup->text.clear();
  stage_popup->ref.clear();
  // def is set only when g is, so g needs no check in either branch. A popup without a title takes
  // the quest's title.
  if (def && def->popup) {
    const QuestPopup& p = *def->popup;
    stage_popup->title = g->fill_text(!p.title.empty() ? p.title : def->title);
    stage_popup->text = g->fill_text(p.text);
    stage_popup->ref = p.ref;
  } else if (def) {
    stage_popup->title = g->fill_text(def->title);
  }
  stage_popup->set_opacity(0.0f);
  stage_popup->show();
  auto t = stage_popup->create_tween();
  t->set_ignore_pause(true);
  StagePopup* s = stage_popup;
  t->tween_property<float>([s] { return s->opacity(); }, [s](const float& a) { s->set_opacity(a); }, 1.0f, 0.6);
  hold_menu(true);
  show_pointer();
}

void GameUI::_close_stage_popup() {
  // Without this test a stray call would drop the menu hold and capture the mouse under another
  // open menu.
  if (!stage_popup_shown()) return;
  stage_popup->hide();
  hold_menu(false);
  return_pointer();
}

Task<void> GameUI::play_intro() {
  Game* g = Game::get();
  const PhaseInfo& info = g ? g->phase_info() : PhaseData::info("");
  intro->title = info.intro_title;
  intro->text = g ? g->fill_text(info.intro) : info.intro;
  intro->set_opacity(1.0f);
  intro->show();
  // Reset so that a press left from an earlier intro does not skip this one.
  _intro_skip = false;
  hold_menu(true);
  const double showing = IntroCard::showing_time(intro->text);
  double waited = 0.0;
  // Adds up frame time until the text has had its showing time or early_input sets the skip flag.
  // Outside a tree the time does not grow, and only a skip ends the wait.
  while (waited < showing && !_intro_skip) {
    co_await next_frame();
    if (SceneTree* t = tree()) waited += t->last_dt();
  }
  auto t = intro->create_tween();
  t->set_ignore_pause(true);
  IntroCard* c = intro;
  t->tween_property<float>([c] { return c->opacity(); }, [c](const float& a) { c->set_opacity(a); }, 0.0f, 1.5);
  // The intro still counts as shown during the 1.5 s fade, so confirming presses are still taken
  // by it; the menu hold is dropped only after it.
  co_await t;
  intro->hide();
  hold_menu(false);
}

// ---------------------------------------------------------------- input

bool GameUI::is_action_press(const InputEvent& ev, std::string_view action) const {
  const Input* in = Input::current();
  // has_action comes first, so an action name that is not defined gives false.
  return in && in->actions().has_action(action) && in->actions().event_is_action_pressed(ev, action);
}

bool GameUI::early_input(const InputEvent& ev) {
  const Game* g = Game::get();
  const bool confirm = is_action_press(ev, "interact") || is_action_press(ev, "jump");
  // The intro is asked before the popup and the dialogue. The press only sets a flag, which
  // play_intro reads on its next frame.
  if (intro_shown() && (confirm || ev.is_mouse_press(MOUSE_LEFT))) {
    _intro_skip = true;
    return true;
  }
  if (stage_popup_shown() && confirm) {
    _close_stage_popup();
    return true;
  }
  // With a menu open over the dialogue, presses are left to the menu and the lines do not move.
  if (dialogue_shown() && g && !g->menu_open) {
    const bool choosing = dialogue->awaiting_choice();
    // A tap anywhere is a press (a phone's own made-up mouse press is not a second one).
    const bool press = (ev.is_mouse_press(MOUSE_LEFT) && !ev.emulated) || (ev.type == InputType::TouchDown);
    // While choices are shown, a confirm key is taken but does nothing, and a click or tap is
    // passed on instead of advancing, leaving it to the choice buttons.
    if (confirm || (press && !choosing)) {
      if (!choosing) _advance();
      return true;
    }
    if (choosing) {
      // Keys 1 to 4 give indexes 0 to 3. With two choices, key 4 is still taken, but choose
      // ignores index 3.
      for (int i = 0; i < 4; ++i)
        if (is_action_press(ev, "choice_" + std::to_string(i + 1))) {
          _choose(i);
          return true;
        }
    }
  }
  return false;
}

bool GameUI::late_input(const InputEvent& ev) {
  const Game* g = Game::get();
  if (title_shown() && is_action_press(ev, "pause")) {
    // Esc backs out of the topmost of the title's overlays, as its Voltar or Fechar button does.
    gui::TitleOverlay* top = nullptr;
    for (const auto& c : children())
      if (auto* o = dynamic_cast<gui::TitleOverlay*>(c.get()); o && !o->is_queued_for_deletion())
        if (!top || o->order() > top->order()) top = o;
    if (top) top->back();
    // With no overlay open the press is not taken, and the title itself stays.
    return top != nullptr;
  }
  if (title_shown() || loading_shown() || intro_shown() || !g || !g->playing) return false;
  if (is_action_press(ev, "pause")) {
    // The key closes whatever menu is open and opens the pause menu only when there is none.
    if (any_menu_open()) _close_all();
    else _open_pause();
    return true;
  }
  // A dialogue blocks the journal and map keys, but not the pause key above.
  if (dialogue_shown()) return false;
  if (is_action_press(ev, "journal")) {
    // The key toggles the journal, and from the map it switches straight over, as open_journal
    // closes the rest. Under the pause menu it is taken without effect.
    if (journal_shown()) _close_all();
    else if (!pause_shown()) open_journal();
    return true;
  }
  if (is_action_press(ev, "map")) {
    if (map_shown()) _close_all();
    else if (!pause_shown()) open_map();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- per frame

void GameUI::process(double dt) {
  Game* g = Game::get();
  // No hover cursor of the hero's under a menu.
  if (g && g->menu_open)
    if (auto* p = dynamic_cast<Player*>(player.get()); p && p->_hovering) p->_set_hover(false);
  // A popup waits for play with nothing over it.
  if (!_popup_queue.empty() && !stage_popup_shown() && hud_shown() && g && g->playing && !g->menu_open &&
      !g->in_dialogue && !dialogue_shown() && !intro_shown()) {
    // Copied before the pop, which destroys the element. One popup opens at a time: once shown, it
    // fails the test above until it is closed.
    const std::string id = _popup_queue.front();
    _popup_queue.pop_front();
    show_stage_popup(id);
  }
  // A teaching card under the popup waits for it, so the two are never read through each other.
  hud->cards.held = stage_popup_shown();
  // Runs after the popup step, so a popup opened in this frame already holds the teaching cards
  // back.
  hud->update(dt);
  // Called for a hidden box too, because the countdown that clears in_dialogue runs after the box
  // has closed.
  dialogue->update(dt);
  map->update(dt);
}

}  // namespace lum
