#pragma once
// VidaUI: the life layer's interface, one screen on the life overlay layer (11), above the main
// interface. It shows the life HUD (coins, wisdom, the bag and build buttons), the placement
// bar, and five modal panels of which at most one is visible: quiz, shop, bag, build and
// actions. It keeps running and taking input while the tree is paused, and holds Game's
// menu_open under its own name while a panel is open (and 0.15 s after the last one closes).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "ui/ui_theme.h"
#include "vida/quiz.h"

namespace lum {

class GameUI;

// One option of the action panel; without a callback it only closes the panel.
struct ActionOption {
  std::string label;
  std::function<void()> callback;
  bool enabled = true;
};

// What the interface asks of the life layer's controller (building placement only).
struct VidaPlacement {
  virtual ~VidaPlacement() = default;
  virtual bool is_placing() const = 0;
  virtual void place_rotate() = 0;
  virtual void place_confirm() = 0;
  virtual void place_cancel() = 0;
};

class VidaUI : public Screen {
 public:
  static constexpr const char* MENU_HOLDER = "VidaUI";
  static constexpr Color GREEN{0.55f, 0.92f, 0.5f, 1.0f};
  static constexpr Color RED{1.0f, 0.5f, 0.42f, 1.0f};
  static constexpr Color SECONDARY{0.85f, 0.8f, 0.7f, 1.0f};
  static constexpr Color LAVENDER{0.85f, 0.82f, 1.0f, 1.0f};
  static constexpr Color AMBER{1.0f, 0.82f, 0.5f, 1.0f};
  static constexpr double RELEASE = 0.15;

  enum Panel : int { NONE = -1, QUIZ = 0, SHOP, BAG, BUILD, ACTIONS };

  VidaUI();
  ~VidaUI() override;

  // The controller, set by it in its setup.
  VidaPlacement* vida = nullptr;

  // --- quiz panel
  void open_quiz(const std::string& npc_name, const std::string& hello, std::vector<QuizItem> questions,
                 std::function<void(int)> done);
  void answer(int idx);
  void _quiz_next();
  void _close_quiz();

  // --- other panels (their contents are filled elsewhere)
  void open_shop(const std::string& title);
  void open_actions(const std::string& title, const std::string& text, std::vector<ActionOption> options);
  void open_bag();
  // The HUD's bag button text: no key named on a touch screen.
  static const char* bag_label(bool touch) { return touch ? "Mochila" : "Mochila (I)"; }
  void open_build();

  // --- placement bar
  void show_placement(bool on, const std::string& name);
  void set_place_status(bool ok, const std::string& problem);

  // --- panels in general
  bool any_open() const { return shown_ != NONE; }
  Panel shown() const { return shown_; }
  void close_panels();
  void _open(Panel p);
  bool _can_open() const;

  // --- HUD texts
  std::string coin_text() const;
  std::string wisdom_text() const;
  void refresh();

  // Input, ahead of the main interface; true when consumed.
  bool handle_input(const InputEvent& ev);

  void process(double dt) override;
  void draw(UiFrame& f) override;

  // --- quiz state (read by tests and automation)
  struct OptionLook {
    int paint = 0;  // 0 none, 1 green, 2 red
    bool disabled = false;
  };
  std::vector<QuizItem> q_items;
  int q_index = 0;
  int q_right = 0;
  int q_attempt = 0;
  bool q_locked = false;
  std::function<void(int)> q_done;
  std::string q_stage;  // "intro", "question" or "summary"; empty while closed
  std::string q_name, q_intro, q_progress, q_cat_line, q_text, q_feedback, q_reward, q_advance;
  Color q_feedback_color = SECONDARY;
  std::vector<OptionLook> q_looks;
  bool q_advance_shown = false;
  double q_pop = 1.0;  // seconds since the reward line appeared

  // --- the other panels' texts
  std::string shop_title, actions_title, actions_text;
  std::vector<ActionOption> actions_options;

  // --- placement bar
  bool place_shown = false;
  std::string place_title, place_status;
  Color place_color = GREEN;

  std::string coin_label, wisdom_label;

 private:
  void _show_question();
  void _summary();
  void _finish_question();
  std::string _draw_line(const std::vector<std::string>& lines);
  GameUI* main_ui() const;
  void draw_hud(UiFrame& f);
  void draw_place_bar(UiFrame& f);
  void draw_quiz(UiFrame& f, Rect r);
  void draw_actions(UiFrame& f, Rect r);
  bool draw_header(UiFrame& f, Rect r, const std::string& title, const std::string& right);
  bool is_press(const InputEvent& ev, std::string_view action) const;
  void run_deferred();

  Panel shown_ = NONE;
  double release_ = 0.0;
  bool holding_ = false;
  // A quiz opened by this frame's interact press takes no input until the next frame.
  bool fresh_ = false;
  float panel_h_ = 0.0f;
  int defer_answer_ = -1;
  int defer_option_ = -1;
  bool defer_next_ = false;
  bool defer_close_ = false;
  Rng rng_;
};

}  // namespace lum
