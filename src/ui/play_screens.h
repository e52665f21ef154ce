#pragma once
// The screens of play: the HUD, the dialogue box, the journal and the map screen. What they
// show comes from plain functions (hud_format.h, map_view.h) so that it runs headless.

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/content.h"
#include "ui/hud_format.h"
#include "ui/map_view.h"
#include "ui/screens.h"

namespace lum {
class Player;
}

namespace lum::gui {

class HudScreen : public GuiScreen {
 public:
  explicit HudScreen(GameUI& ui);
  void draw(UiFrame& f) override;
  // Animations always; the per-frame reading of the world only while shown with a sky.
  void update(double dt);

  void refresh_objective();
  void refresh_virtues();
  void on_target_changed(Node3D* target);
  void hide_prompt() { prompt_shown = false; }
  void add_toast(const std::string& text, const std::string& kind) { toasts.add(text, kind); }
  // The passing notices (toasts, a place name) gone at once, for a picture of the scene itself.
  void clear_notices() {
    toasts.items.clear();
    banner.clear_passing();
  }
  void _refresh_move_controls();

  // What the screen shows (the tests read it).
  hud::Objective objective;
  std::string virtues_text, time_text, distance;
  float arrow_rotation = 0.0f;
  bool arrow_shown = false;
  // The objective panel thins while the marker's pillar stands behind it (last drawn).
  Rect objective_rect;
  bool objective_covers = false;
  float objective_opacity = 1.0f;
  std::string prompt;
  bool prompt_shown = false;
  hud::MoveControls move;
  std::string _move_ui_state;
  hud::ToastQueue toasts;
  Screen* toast_column = nullptr;  // draws the toasts, above the menus
  hud::Banner banner;
  hud::TeachingCards cards;
  float toast_top = 96.0f;  // the top edge of the toast column
  // Last drawn (the tests read them): the teaching card, and each toast's place (none: waiting).
  std::optional<Rect> card_rect;
  std::vector<std::optional<Rect>> toast_rects;
  // What another layer holds at the bottom this frame (empty for none): the hint, the
  // mouse-mode buttons and the prompt keep clear of it.
  Rect bottom_band;
  hud::BandLayout lower;  // last drawn (the tests read it)
};

class DialogueBox : public GuiScreen {
 public:
  explicit DialogueBox(GameUI& ui);
  void draw(UiFrame& f) override;
  // The typing and the close countdown (also while paused).
  void update(double dt);

  void start(const std::string& id, Node* speaker);
  void advance();
  void choose(int index);
  // Closes at once, no end notices, and clears in_dialogue (the way back to the title).
  void close();
  bool awaiting_choice() const { return _dlg_waiting_choice; }
  bool typing() const { return typing_; }
  // How long the current line has stood whole.
  double whole_for() const { return whole_for_; }
  // A press this soon after a line finished typing by itself is taken as meant for the typing.
  static constexpr double SETTLE_TIME = 0.35;

  std::string _dlg_id;
  Weak<Node> _dlg_speaker;
  std::deque<DialogueLine> _dlg_queue;
  std::vector<std::pair<std::string, Weak<Node>>> _dlg_extra;
  std::optional<DialogueLine> _dlg_current;
  bool _dlg_waiting_choice = false;
  double _dlg_close_time = 0.0;

  // What the box shows.
  std::string name, text, hint;
  bool name_shown = true;
  hud::SpeakerLook look;
  std::vector<std::string> choice_labels;
  std::size_t visible_chars() const;
  std::size_t text_chars = 0;
  double typing_time = 0.0, typing_elapsed = 0.0;

 private:
  void _next_entry();
  void _show_entry(const DialogueLine& l);
  void _show_choices();
  void _end_dialogue();
  void stop_typing();
  bool typing_ = false;
  bool typed_out_ = false;  // the line finished typing by itself, no press has come since
  double whole_for_ = 0.0;
};

// One row of the journal's Missões tab.
struct JournalRow {
  enum Kind { Empty, Active, Heading, Done } kind = Empty;
  std::string quest;
  std::string heading;
  std::string ref;
  std::string summary;
  std::string progress;  // "➜ ..." for an active quest
  bool track_button = false;
};
std::vector<JournalRow> journal_rows(const Game& g);
std::string teaching_detail_markup(const TeachingDef& t);
std::string teaching_count_markup(int unlocked, int total);

class JournalScreen : public GuiScreen {
 public:
  explicit JournalScreen(GameUI& ui);
  void draw(UiFrame& f) override;
  // Rebuilds the lists from Game (each opening).
  void rebuild();
  void _show_teaching_detail(int index);
  // "Acompanhar esta missão".
  void track(const std::string& quest);

  std::vector<JournalRow> rows;
  std::vector<std::string> teaching_titles;
  std::string detail;  // rich-text markup
  int tab = 0;
  int selected = -1;
};

class MapScreen : public GuiScreen {
 public:
  explicit MapScreen(GameUI& ui);
  void draw(UiFrame& f) override;
  void update(double dt) { view.process(dt); }
  // The handler of the view's place_clicked: refuses, or closes the menus and travels.
  void on_place_clicked(const std::string& place_id);
  std::string title = "Mapa";
  MapView view;
};

}  // namespace lum::gui
