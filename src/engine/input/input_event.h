#pragma once
// One input event as the game sees it: keys by physical position (SDL scancodes), mouse,
// touch fingers, gamepad buttons and axes (SDL game controller numbering), named actions and
// the window's notices. Real events come from the SDL layer; synthetic ones are made with the
// helpers below and travel the same road.

#include <string>

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include "engine/core/math.h"

namespace lum {

enum class InputType {
  Key,
  MouseButton,
  MouseMotion,
  MouseWheel,
  TouchDown,
  TouchUp,
  TouchDrag,
  PadButton,
  PadAxis,
  PadAdded,
  PadRemoved,
  Action,
  WindowResized,
  FocusLost,
  FocusGained,
  CloseRequest,
  Background,
  Foreground,
  BackRequest,
};

// SDL's numbering.
enum MouseButtonIndex : int { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3, MOUSE_X1 = 4, MOUSE_X2 = 5 };

struct InputEvent {
  InputType type = InputType::Key;
  bool pressed = false;    // keys, mouse and pad buttons, touches (down), actions
  bool echo = false;       // key repeat
  bool synthetic = false;  // made by the game, not by the system
  // A mouse event that the system made up from a touch; touch readers ignore these.
  bool emulated = false;

  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  int button = 0;  // MouseButtonIndex
  bool double_click = false;
  vec2 position{0.0f};  // interface pixels (Input::set_base_size): mouse, touch
  vec2 relative{0.0f};  // motion and drags, likewise; in captured mode the raw motion
  vec2 wheel{0.0f};     // +y away from the user
  int finger = -1;      // touch index: 0 for the first finger down, lowest free index after

  int device = -1;  // gamepad instance id
  SDL_GameControllerButton pad_button = SDL_CONTROLLER_BUTTON_INVALID;
  SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
  float axis_value = 0.0f;  // -1..1 (triggers 0..1)

  std::string action;  // Action events
  float strength = 1.0f;

  vec2 size{0.0f};  // WindowResized: window pixels (the hub's window_size() is in interface pixels)

  bool is_mouse() const {
    return type == InputType::MouseButton || type == InputType::MouseMotion || type == InputType::MouseWheel;
  }
  bool is_touch() const {
    return type == InputType::TouchDown || type == InputType::TouchUp || type == InputType::TouchDrag;
  }
  bool is_pointer() const { return is_mouse() || is_touch(); }
  bool is_mouse_press(int b = MOUSE_LEFT) const {
    return type == InputType::MouseButton && pressed && button == b;
  }

  // --- makers for synthetic events
  static InputEvent key(SDL_Scancode sc, bool pressed, bool echo = false);
  static InputEvent mouse_button(int button, bool pressed, vec2 pos, bool double_click = false);
  static InputEvent mouse_motion(vec2 pos, vec2 rel);
  static InputEvent mouse_wheel(vec2 delta, vec2 pos);
  static InputEvent touch(int finger, bool down, vec2 pos);
  static InputEvent touch_drag(int finger, vec2 pos, vec2 rel);
  static InputEvent pad_button_event(int device, SDL_GameControllerButton b, bool pressed);
  static InputEvent pad_axis(int device, SDL_GameControllerAxis a, float value);
  static InputEvent action_event(std::string name, bool pressed, float strength = 1.0f);
  static InputEvent notice(InputType t);
  static InputEvent resized(vec2 size);
};

}  // namespace lum
