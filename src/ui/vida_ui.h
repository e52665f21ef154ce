#pragma once
// VidaUI: the life layer's interface, one screen on the life overlay layer (11), above the main
// interface. It shows the placement bar and five modal panels of which at most one is visible:
// quiz, shop, bag, build and actions. The life HUD (coins, wisdom, the bag and build buttons)
// is a child screen that stands with the main HUD, so the dialogue box and the menus cover it.
// It keeps running and taking input while the tree is paused, and holds Game's menu_open under
// its own name while a panel is open (and 0.15 s after the last one closes).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "ui/ui_theme.h"
#include "ui/vida_panels.h"
#include "vida/quiz.h"
#include "vida/vida_view.h"

namespace lum {

class GameUI;

class VidaUI : public Screen, public VidaView {
  friend class VidaHudScreen;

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
  void attach(VidaPlacement* controller) override { vida = controller; }

  // --- quiz panel
  void open_quiz(const std::string& npc_name, const std::string& hello, std::vector<QuizItem> questions,
                 std::function<void(int)> done) override;
  void answer(int idx);
  void _quiz_next();
  void _close_quiz();

  // --- shop, bag, build and action panels
  void open_shop(const std::string& title) override;
  bool buy(const std::string& id);
  void sell(const std::string& id, int64_t n);
  void donate(const std::string& id);
  void open_bag();
  // The HUD's bag button text: no key named on a touch screen.
  static const char* bag_label(bool touch) { return touch ? "Mochila" : "Mochila (I)"; }
  void open_build();
  void choose_build(const std::string& type);
  void open_actions(const std::string& title, const std::string& text, std::vector<ActionOption> options) override;
  // Presses a button of the open panel by its name (vida_panels.h), as a click does; false
  // when the open panel has no such button or it is disabled. Scrolled out of sight or not.
  bool press(std::string_view name);
  // The names the action panel's option buttons register under: "Ação 1", "Ação 2"...
  static std::string action_name(std::size_t index);

  // --- placement bar
  void show_placement(bool on, const std::string& name) override;
  void set_place_status(bool ok, const std::string& problem) override;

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
  // The bag and build buttons' row shows: the main HUD shows and no dialogue, placement or menu runs.
  bool buttons_row_shown() const;
  // Where those two buttons stand: side by side, centred 24 px above the bottom edge, unless they
  // would cover one of the discs to keep clear (the touch controls in a small window). Then the
  // nearest free place at the bottom, sideways, side by side or one above the other; else higher
  // up, down to below the top HUD panels. With no free place at all, centred.
  struct Disc {
    vec2 c;
    float r;
  };
  struct RowPlace {
    Rect bag, build;
    Rect bounds() const { return {glm::min(bag.pos, build.pos), glm::max(bag.end(), build.end()) - glm::min(bag.pos, build.pos)}; }
  };
  static RowPlace buttons_row_place(vec2 screen, const std::vector<Disc>& keep_clear);
  RowPlace row_place() const { return row_place_; }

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

  // --- the other panels' contents, rebuilt at each opening and refresh while shown
  std::string shop_title = "Loja", actions_title, actions_text;
  std::vector<ActionOption> actions_options;
  std::vector<vida_panels::ShopTab> shop_tabs;
  vida_panels::BagView bag_view;
  std::vector<vida_panels::Card> build_cards;
  int shop_tab = 0, bag_tab = 0;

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
  float actions_height(UiFrame& f) const;
  void draw_shop(UiFrame& f, Rect r);
  void draw_bag(UiFrame& f, Rect r);
  void draw_build(UiFrame& f, Rect r);
  // One shop line drawn at `at`, `w` wide; returns its height.
  float draw_row(UiFrame& f, const vida_panels::Row& row, vec2 at, float w);
  void draw_panel_button(UiFrame& f, const vida_panels::Button& b, Rect r, float size = 20.0f);
  void _fill_shop();
  void _fill_bag();
  void _fill_build();
  void run_button(vida_panels::Button b);
  bool draw_header(UiFrame& f, Rect r, const std::string& title, const std::string& right);
  bool is_press(const InputEvent& ev, std::string_view action) const;
  void run_deferred();

  RowPlace _layout_row(vec2 screen);
  Panel shown_ = NONE;
  RowPlace row_place_;
  vec2 row_screen_{0.0f};
  std::vector<Disc> row_discs_;
  double release_ = 0.0;
  bool holding_ = false;
  // A quiz opened by this frame's interact press takes no input until the next frame.
  bool fresh_ = false;
  float panel_h_ = 0.0f;
  int defer_answer_ = -1;
  int defer_option_ = -1;
  std::optional<vida_panels::Button> defer_button_;
  bool defer_next_ = false;
  bool defer_close_ = false;
  Rng rng_;
};

}  // namespace lum
