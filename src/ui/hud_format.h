#pragma once
// What the HUD and the dialogue box show, as plain functions and small timed queues: they run
// headless, so the tests and the automation read exactly what the screens draw.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui.h"

namespace lum {

class Game;
class Node3D;
struct ChecklistItem;

namespace hud {

// --- objective panel

// The arrow's turn from the camera's forward in the ground plane to the offset d = (x, z):
// 0 dead ahead, +π/2 to the right (clockwise on screen). Camera yaw 0 looks along −z.
float arrow_angle(float yaw, vec2 d);
// "12 m": the length cut to a whole number.
std::string distance_text(float metres);
// The arrow as drawn at rotation 0 about its centre (pixels, y down): a filled head on a shaft,
// tip up, with a flat base so that tip and tail never read alike.
std::vector<vec2> arrow_outline();
// The arrow's outline turned clockwise on screen by `rotation` about `centre`.
std::vector<vec2> arrow_at(vec2 centre, float rotation);
// Whether any of the screen points (none behind the camera) falls inside the panel: then the
// objective panel thins so that the marker's pillar and the target show through it.
bool covers_any(Rect panel, const std::vector<vec2>& points);
// Opacity of the objective panel a frame later: toward THIN_PANEL while it covers the marker,
// toward 1 otherwise, at FADE_RATE per second.
inline constexpr float THIN_PANEL = 0.22f;
inline constexpr float FADE_RATE = 4.0f;
float panel_opacity(float now, bool covers, double dt);

inline constexpr const char* DONE_HEX = "#9fd98a";
inline constexpr const char* CURRENT_HEX = "#fff3d0";
inline constexpr const char* TODO_HEX = "#a89c88";
const char* checklist_hex(std::string_view state);
// "[✔] text (3/3)" or "[   ] text (1/3)"; the count only when more than one event is needed.
std::string checklist_line(const ChecklistItem& item);
// Every line coloured by its state, in the rich-text markup, joined by line breaks.
std::string checklist_markup(const std::vector<ChecklistItem>& items);

struct Objective {
  std::string title;
  std::string text;  // rich-text markup
};
Objective objective(const Game& g);

std::string virtues_line(int fe, int compaixao, int sabedoria);
std::string time_line(std::string_view period, std::string_view time);

// --- interaction prompt
// The prompt's text for a target: "Falar com <name>" (or "Conversar") for a character, the
// target's own prompt for anything else that has one, else "".
std::string prompt_text(Node3D* target);
// "[E]  text", or "Usar:  text" in touch mode.
std::string prompt_label(std::string_view text, bool touch);

// --- movement controls
struct MoveControls {
  std::string run_text;  // "Correndo" / "Correr"
  bool run_toggled = false;
  bool buttons_shown = false;
  bool hint_shown = false;
  std::string hint;
};
// The five-value state text; the controls change only when it does.
std::string move_state(bool running, bool always_run, bool click_to_move, bool in_dialogue, bool touch);
MoveControls move_controls(bool running, bool always_run, bool click_to_move, bool in_dialogue, bool touch);

// --- the lower left: the key hint at the bottom, the mouse-mode buttons above it
// Kept clear of a band at the bottom centre that another layer holds (the life layer's bag and
// build buttons, or its placement bar): beside it when the column left of it is wide enough,
// else stacked above it. The interaction prompt moves up above whatever it would cover.
struct BandLayout {
  Rect hint;     // the hint's box (its text wraps at hint.size.x)
  Rect buttons;  // the mouse-mode buttons' row
  float prompt_y = 0.0f;  // the prompt's top edge
};
inline constexpr float HINT_MIN_COLUMN = 280.0f;
// band: the rectangle held (empty: none). hint_size gives the hint's size for a wrap width (0:
// unwrapped); prompt_w is the prompt's width.
BandLayout lower_left(vec2 screen, Rect band, bool hint_shown, bool buttons_shown, float prompt_w,
                      const std::function<vec2(float)>& hint_size);
// The hint's lines packed anew for a width: a line breaks only between its "   •   " parts.
std::string pack_hint(std::string_view hint, float width, const std::function<float(std::string_view)>& text_w);

// --- toasts
struct ToastColors {
  Color border;
  Color text;
};
ToastColors toast_colors(std::string_view kind);

inline constexpr double TOAST_IN = 0.3, TOAST_HOLD = 4.0, TOAST_OUT = 0.6;
inline constexpr std::size_t MAX_TOASTS = 5;
struct Toast {
  std::string text;
  std::string kind;
  double age = 0.0;
  bool held = false;  // waiting for room in the column: its time does not run
  float alpha() const;
  bool finished() const { return age >= TOAST_IN + TOAST_HOLD + TOAST_OUT; }
};
// The column: new toasts at the bottom, at most five (the oldest leave first).
struct ToastQueue {
  std::deque<Toast> items;
  void add(std::string text, std::string kind);
  void update(double dt);
};

// Where the toasts lie: down the column at the right edge from `top`, never over a keep-out
// rect (a button, the teaching card). A toast that would meet one moves beside it while the
// column keeps TOAST_MIN_W there, else under it; one with no room left above the bottom margin
// waits (none), and the newer ones wait behind it. `height` gives a toast's height at a width.
inline constexpr float TOAST_W = 360.0f, TOAST_MIN_W = 240.0f, TOAST_MARGIN = 16.0f, TOAST_GAP = 8.0f;
std::vector<std::optional<Rect>> place_toasts(std::size_t count, const std::function<float(std::size_t, float)>& height,
                                              vec2 screen, float top, const std::vector<Rect>& keep_out);

// --- teaching card: 0.5 s in, 6.5 s held, 0.6 s out, then the next in unlock order
inline constexpr double CARD_IN = 0.5, CARD_HOLD = 6.5, CARD_OUT = 0.6;
inline constexpr double CARD_TIME = CARD_IN + CARD_HOLD + CARD_OUT;
struct TeachingCards {
  std::deque<std::string> queue;  // _teach_queue
  bool busy = false;              // _teach_busy
  std::string current;            // the id on the card
  double age = 0.0;
  // While held (a stage popup lies over the HUD) the card keeps its time and is not drawn.
  bool held = false;
  // Ids shown, with the time each card appeared (the tests read it).
  std::vector<std::pair<std::string, double>> shown_log;
  double clock = 0.0;
  void unlock(const std::string& id);
  void update(double dt);
  float alpha() const;

 private:
  void next();
};

// --- place banner: every call replaces the animation an earlier call started
struct Banner {
  std::string text;
  float alpha = 0.0f;
  void show_place(const std::string& name);  // in 0.8 s, held 2.2 s, out 1.2 s
  void set_banner(const std::string& text);  // "" fades out over 1.0 s; else full at once, kept
  void update(double dt);
  bool animating() const { return anim_ != Anim::None; }
  // Drops a passing place name (or a fade-out) at once; a kept caption stays.
  void clear_passing();

 private:
  enum class Anim { None, Place, FadeOut };
  Anim anim_ = Anim::None;
  double t_ = 0.0;
  float from_ = 0.0f;
};

// The banner's letters fill the band between the HUD's two 400-pixel side columns (the objective
// panel and the time, coins and toasts), so a long name never runs under a panel: the full
// size when the name fits, smaller when it does not, never under BANNER_MIN_SIZE (the band then
// wraps it). width_at_full is the name's width drawn at BANNER_SIZE.
inline constexpr float BANNER_SIZE = 56.0f, BANNER_MIN_SIZE = 30.0f;
float banner_band(float screen_width);
float banner_size(float width_at_full, float screen_width);

// --- dialogue box
// clamp(n / 55, 0.3, 4.0) seconds for n code points.
double typing_duration(std::size_t code_points);
struct SpeakerLook {
  Color color;
  bool italic = false;
  bool name_shown = true;
};
SpeakerLook speaker_look(std::string_view speaker, std::string_view hero_name);
// A generic villager's label ("Morador"/"Moradora", "Servo"/"Serva"…) in the form of the
// speaking villager's sex, when it is known; any other label as it stands.
std::string resident_label(std::string_view label, std::optional<bool> female);
// "%d.  %s" from 1.
std::string choice_label(int index, std::string_view text);
std::string continue_hint(bool touch);
std::string choice_hint(std::size_t choices, bool touch);

}  // namespace hud
}  // namespace lum
