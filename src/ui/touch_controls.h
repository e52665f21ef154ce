#pragma once
// TouchControls: the on-screen controls of phones, tablets and "--touch": a floating stick on
// the left that presses the four movement actions with analog strength, a look drag on the
// right, a two-finger pinch that zooms, four round action buttons at the lower right and three
// menu buttons at the top centre. The interface has one pointer, so the fingers are told apart
// here; the controls work only through the input actions and the hero's yaw, pitch and zoom.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace lum {

class GameUI;
class Player;
class Options;

namespace touch {

inline constexpr float STICK_RADIUS = 120.0f;
inline constexpr float KNOB_RADIUS = 50.0f;
inline constexpr float DEAD_ZONE = 0.15f;
inline constexpr float PINCH_SENS = 0.025f;
inline constexpr Color LABEL{0.97f, 0.92f, 0.8f, 1.0f};

struct Margins {
  float left = 0, top = 0, right = 0, bottom = 0;
};
// Zero off mobile, or without a window size or a safe area; otherwise the window outside the
// safe area on each side in interface pixels, held to 0..140 at the sides and 0..100 above
// and below.
Margins safe_margins(bool mobile, vec2 window_px, Rect safe_area_px, vec2 interface_size);

struct ButtonDef {
  const char* label;
  const char* action;
  float radius;  // unscaled
  bool menu;     // the menu group (top centre) or play (lower right)
  vec2 offset;   // play: from the lower-right corner (subtracted); menu: x from the centre
};
const std::array<ButtonDef, 7>& buttons();
// clamp(radius × 0.42, 16, 30) of the unscaled radius, in whole points.
float label_size(float radius);

struct Layout {
  std::array<vec2, 7> centre{};
  std::array<float, 7> radius{};  // scaled: the hit radius
  vec2 stick_rest{0.0f};
};
Layout layout(vec2 size, float scale, const Margins& m);

// The stick's reading for an offset from its base: clamped to 120·s, then the dead zone.
vec2 stick_vector(vec2 offset, float scale);
// The left 40 % below the top 30 %; the look zone is the right 60 %.
bool in_stick_zone(vec2 p, vec2 size);
bool in_look_zone(vec2 p, vec2 size);

}  // namespace touch

class TouchControls : public Screen {
 public:
  explicit TouchControls(Input& input);
  ~TouchControls() override;

  // "--touch" on the command line, or a mobile platform.
  static bool wanted(const Options& options);

  Weak<Player> player;
  // The display's safe area in window pixels (none off mobile); the platform sets it.
  std::function<std::optional<Rect>()> safe_area;

  void process(double dt) override;
  void draw(UiFrame& f) override;
  bool handle(const InputEvent& ev);
  void _layout();

  // State (the tests read it).
  bool active() const { return active_; }
  int stick_finger = -1, look_finger = -1, pinch_finger = -1;
  std::map<int, vec2> fingers;
  vec2 base{0.0f}, knob{0.0f};
  float pinch_dist = 0.0f;
  float scale_in_use = 0.0f;
  touch::Margins margins;
  touch::Layout lay;
  std::array<int, 7> button_finger{-1, -1, -1, -1, -1, -1, -1};
  vec2 stick_value{0.0f};
  bool button_pressed(int i) const { return button_finger[std::size_t(i)] >= 0; }

 private:
  void set_active(bool on);
  void reset_stick();
  void move_stick(vec2 pos);
  void press_axis(float v, const char* neg, const char* pos);
  void press_button(int i, int finger);
  void release_button(int i);
  bool over_button(vec2 p) const;
  Input& input_;
  bool active_ = false;
  vec2 size_{0.0f};
};

}  // namespace lum
