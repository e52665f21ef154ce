#pragma once
// The screens of GameUI. Each draws itself from its own state and GameUI's; what they do on a
// press goes back through GameUI, so that keys, buttons and automation take one road.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "ui/game_ui.h"

namespace lum::gui {

// The stacking order of the shell's screens (later above earlier).
enum ScreenOrder : int {
  HUD = 1,
  DIALOGUE = 2,
  JOURNAL = 3,
  MAP = 4,
  PAUSE = 5,
  END_CARD = 6,
  STAGE_POPUP = 7,
  INTRO = 8,
  TITLE = 9,
  LOADING = 10,
  FADE = 11,
};

inline constexpr Color MENU_DIM{0.0f, 0.0f, 0.0f, 0.55f};

class GuiScreen : public Screen {
 public:
  GuiScreen(GameUI& ui, std::string name, int order);
  GameUI& ui;
};

// The options box of the controls popup and the pause menu.
struct OptionsBox {
  bool click_to_move = true;
  bool always_run = false;
  int quality = 0;
  float touch_sens = 0.0055f;
  float touch_scale = 1.0f;
  // Reads every control's value from Game, running no change action.
  void sync();
  // Draws the box in a column from r's top left; returns its height.
  float draw(UiFrame& f, Rect r);
  // The height the box takes.
  static float height();
};

// The HUD, the dialogue box, the journal and the map screen are declared in ui/play_screens.h.

class PauseMenu : public GuiScreen {
 public:
  explicit PauseMenu(GameUI& ui);
  void draw(UiFrame& f) override;
  void sync();
  std::unique_ptr<OptionsBox> options;
  float mouse_sens = 0.0028f;
};

class EndCard : public GuiScreen {
 public:
  explicit EndCard(GameUI& ui);
  void draw(UiFrame& f) override;
  // Fills the column from the running phase's end record.
  void rebuild();
  static std::string stats_text(int teachings, int total, int fe, int compaixao, int sabedoria);
  std::string title, quote, stats, note, next_phase, next_title;
};

class StagePopup : public GuiScreen {
 public:
  explicit StagePopup(GameUI& ui);
  void draw(UiFrame& f) override;
  std::string quest, title, text, ref;
};

class IntroCard : public GuiScreen {
 public:
  explicit IntroCard(GameUI& ui);
  void draw(UiFrame& f) override;
  // clamp(words × 0.24, 5.5, 13) s; words are the pieces between single spaces.
  static double showing_time(const std::string& text);
  std::string title, text;
};

class TitleScreen : public GuiScreen {
 public:
  explicit TitleScreen(GameUI& ui);
  void draw(UiFrame& f) override;
  // Sets the Continue button from Game's continue_phase.
  void refresh_continue();
  static const char* credit_line();
  std::string continue_text = "Continuar";
  bool continue_enabled = false;
  // The line under Continue: the last phase's save cannot be read, or a save could not be kept
  // aside; empty otherwise.
  std::string note;
};

class LoadingScreen : public GuiScreen {
 public:
  explicit LoadingScreen(GameUI& ui);
  void draw(UiFrame& f) override;
  int phase_number = 0;
  std::string phase_title, quote;
  float fraction = 0.0f;
  std::string status = "Preparando...";
  bool hiding = false;
};

class FadeRect : public GuiScreen {
 public:
  explicit FadeRect(GameUI& ui);
  void draw(UiFrame& f) override;
};

// The title's overlays: made when they open, freed when they close. back() is their Voltar or
// Fechar button, which the pause key (Esc) presses too.
class TitleOverlay : public GuiScreen {
 public:
  using GuiScreen::GuiScreen;
  virtual void back() { queue_free(); }
};

class PhaseChoice : public TitleOverlay {
 public:
  explicit PhaseChoice(GameUI& ui);
  void draw(UiFrame& f) override;
  // "Fase %d — %s", with "  ✔" once the phase is finished.
  static std::string card_title(const std::string& phase);
};

class HeroChoice : public TitleOverlay {
 public:
  HeroChoice(GameUI& ui, std::string phase);
  void draw(UiFrame& f) override;
  void back() override;  // to the phase choice
  std::string phase;
};

// Asked before a new game replaces a phase's save: continue it, or start anew.
class SaveChoice : public TitleOverlay {
 public:
  SaveChoice(GameUI& ui, std::function<void()> on_continue, std::function<void()> on_new);
  void draw(UiFrame& f) override;
  static const char* question();
  std::function<void()> on_continue, on_new;
};

class ControlsPopup : public TitleOverlay {
 public:
  explicit ControlsPopup(GameUI& ui);
  void draw(UiFrame& f) override;
  std::unique_ptr<OptionsBox> options;
};

// Saves the phase; on failure tells the player ("Não foi possível salvar o jogo.") and returns false.
bool save_or_report(GameUI& ui);

// The two-column table of controls (the popup and the journal); returns its height.
float draw_controls_grid(UiFrame& f, Rect r, float font_size = 17.0f);

}  // namespace lum::gui
