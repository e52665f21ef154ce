#pragma once
// Named actions bound to keys (by scancode), mouse buttons, gamepad buttons and gamepad axes
// with a direction. An action is held while any of its inputs is; analog inputs press it once
// they pass the action's dead zone and give a strength rescaled from the dead zone to 1.
//
// "Just pressed" and "just released" exist at two rates. The frame reading is true during the
// one frame that follows the change; the physics reading is true during the one fixed step that
// follows it, even when several frames pass without a fixed step, and never in two steps.
// A change that happens during a frame (or a fixed step) counts from the next one, so every
// reader of that rate sees it exactly once.

#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_event.h"

namespace lum {

struct InputBinding {
  enum class Kind { Key, MouseButton, PadButton, PadAxis };
  Kind kind = Kind::Key;
  int code = 0;  // scancode, mouse button, pad button or pad axis
  int sign = 1;  // pad axis direction: +1 or -1

  bool operator==(const InputBinding&) const = default;
};

class ActionMap {
 public:
  static constexpr float DEFAULT_DEAD_ZONE = 0.5f;

  // --- the table
  // Adds an action; an action that already exists is left as it is (returns false).
  bool add_action(std::string_view name, float dead_zone = DEFAULT_DEAD_ZONE);
  bool has_action(std::string_view name) const;
  void erase_action(std::string_view name);
  // Names in the order they were added.
  std::vector<std::string> actions() const;
  float dead_zone(std::string_view name) const;
  void set_dead_zone(std::string_view name, float dz);

  // Binding to an unknown action does nothing. A binding is kept once per action.
  void bind(std::string_view name, InputBinding b);
  void bind_key(std::string_view name, SDL_Scancode sc) { bind(name, {InputBinding::Kind::Key, int(sc), 1}); }
  void bind_mouse_button(std::string_view name, int button) {
    bind(name, {InputBinding::Kind::MouseButton, button, 1});
  }
  void bind_pad_button(std::string_view name, SDL_GameControllerButton b) {
    bind(name, {InputBinding::Kind::PadButton, int(b), 1});
  }
  void bind_pad_axis(std::string_view name, SDL_GameControllerAxis a, int sign) {
    bind(name, {InputBinding::Kind::PadAxis, int(a), sign < 0 ? -1 : 1});
  }
  void clear_bindings(std::string_view name);
  const std::vector<InputBinding>& bindings(std::string_view name) const;

  // --- feeding
  // Updates the actions that the event touches (Action events press or release by name).
  void process(const InputEvent& ev);
  // Synthetic presses with a strength (touch buttons, the stick, automation). They hold the
  // action as one more input: release() lets go of the synthetic press only.
  void press(std::string_view name, float strength = 1.0f);
  void release(std::string_view name);
  // Lets go of everything (focus lost, a gamepad unplugged takes its own inputs only).
  void release_all();
  void release_device(int device);

  // --- matching an event against an action (for the consumers of the event chain)
  bool event_is_action(const InputEvent& ev, std::string_view name) const;
  // A press (or an axis passing the dead zone) of the action; key repeats only when asked.
  bool event_is_action_pressed(const InputEvent& ev, std::string_view name, bool allow_echo = false) const;
  bool event_is_action_released(const InputEvent& ev, std::string_view name) const;

  // --- state
  bool is_pressed(std::string_view name) const;
  // Reads at the physics rate inside a fixed step, at the frame rate otherwise.
  bool is_just_pressed(std::string_view name) const;
  bool is_just_released(std::string_view name) const;
  bool is_just_pressed_frame(std::string_view name) const;
  bool is_just_released_frame(std::string_view name) const;
  bool is_just_pressed_physics(std::string_view name) const;
  bool is_just_released_physics(std::string_view name) const;
  // 0..1: 1 for digital inputs, rescaled from the dead zone for axes, as given for synthetic.
  float strength(std::string_view name) const;
  // The largest raw input, also below the dead zone.
  float raw_strength(std::string_view name) const;
  // strength(pos) - strength(neg).
  float axis(std::string_view neg, std::string_view pos) const;
  // A 2D vector from four actions' raw strengths with a round dead zone (default: the mean of
  // the four actions' dead zones), rescaled so that it grows from 0 at the dead zone to 1.
  vec2 vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y, std::string_view pos_y,
              float dead_zone = -1.0f) const;

  // --- clock (Input drives these from the scene tree's signals)
  void begin_frame() { in_frame_ = true; }
  void end_frame() {
    in_frame_ = false;
    ++frame_;
  }
  void begin_physics() { in_physics_ = true; }
  void end_physics() {
    in_physics_ = false;
    ++physics_;
  }
  bool in_physics() const { return in_physics_; }

 private:
  struct Source {
    InputBinding::Kind kind;
    int device;
    int code;
    int sign;
    bool synthetic;
    float raw;
    bool pressed;
    float strength;
  };
  struct Action {
    std::string name;
    float dead_zone = DEFAULT_DEAD_ZONE;
    std::vector<InputBinding> bindings;
    std::vector<Source> sources;  // inputs currently non-zero
    bool pressed = false;
    float strength = 0.0f;
    float raw = 0.0f;
    std::uint64_t press_frame = UINT64_MAX, press_physics = UINT64_MAX;
    std::uint64_t release_frame = UINT64_MAX, release_physics = UINT64_MAX;
  };

  Action* find(std::string_view name);
  const Action* find(std::string_view name) const;
  // Sets one input's value on an action and recomputes the action.
  void set_source(Action& a, const Source& s);
  void recompute(Action& a);
  // How the event drives a binding: whether it matches, and the raw value (0..1) it gives.
  static bool match(const InputBinding& b, const InputEvent& ev, float& raw);

  std::vector<Action> actions_;
  std::map<std::string, std::size_t, std::less<>> index_;
  std::uint64_t frame_ = 0, physics_ = 0;
  bool in_frame_ = false, in_physics_ = false;
};

}  // namespace lum
