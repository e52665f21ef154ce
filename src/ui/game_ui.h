#pragma once
// GameUI: the whole 2D interface of a phase scene, one overlay layer (10) holding every screen
// in a fixed stacking order, the shared building blocks, the three signals the root scene
// listens to, the routing of input between the screens (an early pass before the widgets and a
// late pass after them), the pointer rule, the loading screen and the fade. It keeps running
// while the tree is paused. Created first in every scene, it is reached through Game.ui.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/signal.h"
#include "engine/input/input.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"
#include "game/services.h"
#include "ui/ui_theme.h"
#include "vida/vida_view.h"

namespace lum {

class Game;
class World;
struct DialogueLine;
class SkySystem;

namespace gui {
class HudScreen;
class DialogueBox;
class JournalScreen;
class MapScreen;
class PauseMenu;
class EndCard;
class StagePopup;
class IntroCard;
class TitleScreen;
class LoadingScreen;
class FadeRect;
class GuiScreen;
struct OptionsBox;
}  // namespace gui

class GameUI : public Node,
               public UiPauseService,
               public UiFadeService,
               public UiPopupService,
               public UiBannerService,
               public UiEndCardService,
               public UiLoadingService {
 public:
  // Places in the input chain: the life layer's interface first, then this early pass, the
  // widgets (20), this late pass, then the player.
  static constexpr int LIFE_INPUT_ORDER = lum::LIFE_INPUT_ORDER;
  static constexpr int EARLY_INPUT_ORDER = 10;
  static constexpr int WIDGETS_INPUT_ORDER = 20;
  static constexpr int LATE_INPUT_ORDER = 30;
  static constexpr int PLAYER_INPUT_ORDER = 40;

  // The holder name of this interface in Game's menu_open.
  static constexpr const char* MENU_HOLDER = "GameUI";

  using ControlRow = std::pair<std::string, std::string>;  // key text, description
  static const std::vector<ControlRow>& CONTROLS();
  static const std::vector<ControlRow>& TOUCH_CONTROLS();

  GameUI();
  ~GameUI() override;

  // --- signals (the root scene connects them)
  Signal<std::string, std::string> new_game_pressed;  // phase, hero
  Signal<> continue_pressed;
  Signal<> quit_to_title;

  // Scene references; until this is called the HUD's per-frame work does nothing.
  void setup(World* world, Node3D* player, SkySystem* sky, Node* director);
  // The player's cut-scene flag (the player character answers it); false when unset.
  std::function<bool()> cinematic;
  // Ends the application (the title's "Sair", the pause menu's "Sair do jogo").
  std::function<void()> quit_app;
  // Whether a phase of the phase table can be played (its module is built); unset: every one.
  // A card of a phase that cannot says so instead of starting it, and no button leads there.
  std::function<bool(const std::string&)> playable;
  bool is_playable(const std::string& phase) const { return !playable || playable(phase); }

  // --- loading screen and fade
  void set_loading(float fraction, const std::string& text) override;
  void hide_loading() override;
  Task<void> fade(float alpha, double seconds) override;
  float fade_alpha() const;
  // Clears a fade left at black at once.
  void reset_fade();

  // --- title
  void show_title();
  void hide_title();
  void open_phase_choice();
  void open_hero_choice(const std::string& phase);
  void open_controls();
  // The question before a new game over a save; each answer removes it and then runs its own.
  void open_save_choice(std::function<void()> on_continue, std::function<void()> on_new);

  // --- HUD and toasts
  void show_hud();
  void hide_hud();
  void show_place(const std::string& name) override;
  void set_banner(const std::string& text) override;
  void toast(const std::string& text, const std::string& kind = "info");
  void clear_notices();
  void _refresh_objective();

  // --- dialogue box
  void start_dialogue(const std::string& id, Node* speaker);
  void _advance();
  void _choose(int index);
  // Closes the box at once and clears in_dialogue (the way back to the title).
  void close_dialogue();
  // The line shown now (null while closed) and whether its choices await a pick.
  const DialogueLine* _dlg_current() const;
  bool _dlg_waiting_choice() const;

  // --- menus
  void open_pause() override;
  void _open_pause();
  bool any_menu_open() const override;
  bool has_pending_popup() const override;
  void show_end_card() override;
  Task<void> play_intro();
  void _close_stage_popup();
  // Shows the popup of a started quest now (the per-frame check calls it when play is free).
  void show_stage_popup(const std::string& quest_id);
  void _close_all();
  void open_journal();
  void open_map();

  // --- input passes
  bool early_input(const InputEvent& ev);
  bool late_input(const InputEvent& ev);

  // --- screen state
  bool title_shown() const;
  bool loading_shown() const;
  bool intro_shown() const;
  bool dialogue_shown() const;
  bool pause_shown() const;
  bool end_card_shown() const;
  bool stage_popup_shown() const;
  bool journal_shown() const;
  bool map_shown() const;
  bool hud_shown() const;
  // The names of the screens now visible, bottom to top (tests, automation, the shots tool).
  std::vector<std::string> visible_screens() const;

  // --- screens, in stacking order
  gui::HudScreen* hud = nullptr;
  gui::DialogueBox* dialogue = nullptr;
  gui::JournalScreen* journal = nullptr;
  gui::MapScreen* map = nullptr;
  gui::PauseMenu* pause_menu = nullptr;
  gui::EndCard* end_card = nullptr;
  gui::StagePopup* stage_popup = nullptr;
  gui::IntroCard* intro = nullptr;
  gui::TitleScreen* title = nullptr;
  gui::LoadingScreen* loading = nullptr;
  gui::FadeRect* fade_rect = nullptr;

  std::deque<std::string> _popup_queue;
  bool _intro_skip = false;

  // Scene references set by setup.
  Weak<World> world;
  Weak<Node3D> player;
  Weak<SkySystem> sky;
  Weak<Node> director;

  // --- building blocks shared by the screens
  static vec2 _label(UiFrame& f, std::string_view text, Rect r, float size = 20.0f, Color color = gui::PARCH,
                     TextAlign align = TextAlign::Left, float wrap = 0.0f);
  static bool _button(UiFrame& f, std::string_view text, Rect r, bool disabled = false,
                      std::string_view name = {});
  static bool _close_button(UiFrame& f, std::string_view key_text, Rect r);
  static bool _move_button(UiFrame& f, std::string_view text, Rect r);
  // A panel of at least min_size centred on the screen.
  static Rect _center_panel(UiFrame& f, vec2 min_size);
  // The options box: toggles, quality list and (touch mode) sliders, each change written to
  // Game at once. It reads the settings when made and on sync().
  std::unique_ptr<gui::OptionsBox> _options_box();

  void process(double dt) override;
  void enter_tree() override;

  // Overlay screens of the title are appended above every other screen.
  int next_overlay_order() { return overlay_order_++; }
  // The pointer shown (menus) or handed back to play.
  static void show_pointer();
  void return_pointer();
  void hold_menu(bool on);
  // Runs fn after this frame's drawing (button actions change screens and may reload).
  void defer(std::function<void()> fn);

 private:
  void wire_game();
  bool is_action_press(const InputEvent& ev, std::string_view action) const;

  std::shared_ptr<Tween> fade_tween_;
  int overlay_order_ = 100;
  gui::GuiScreen* phase_choice_ = nullptr;
};

}  // namespace lum
