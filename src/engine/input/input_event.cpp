/*
 * Each maker starts from a default event, fills in the fields its type uses and marks it
 * synthetic. The SDL layer and the hub's mouse-to-touch conversion reuse some makers and then set
 * that flag themselves.
 */
#include "engine/input/input_event.h"

#include <utility>

namespace lum {

InputEvent InputEvent::key(SDL_Scancode sc, bool pressed, bool echo) {
  InputEvent e;
  e.type = InputType::Key;
  e.scancode = sc;
  e.pressed = pressed;
  e.echo = echo;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::mouse_button(int button, bool pressed, vec2 pos, bool double_click) {
  InputEvent e;
  e.type = InputType::MouseButton;
  e.button = button;
  e.pressed = pressed;
  e.position = pos;
  // A release never counts as a double click, whatever the caller passes.
  e.double_click = double_click && pressed;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::mouse_motion(vec2 pos, vec2 rel) {
  InputEvent e;
  e.type = InputType::MouseMotion;
  e.position = pos;
  e.relative = rel;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::mouse_wheel(vec2 delta, vec2 pos) {
  InputEvent e;
  e.type = InputType::MouseWheel;
  e.wheel = delta;
  e.position = pos;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::touch(int finger, bool down, vec2 pos) {
  InputEvent e;
  // The type and the pressed flag both come from down, so they agree.
  e.type = down ? InputType::TouchDown : InputType::TouchUp;
  e.finger = finger;
  e.pressed = down;
  e.position = pos;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::touch_drag(int finger, vec2 pos, vec2 rel) {
  InputEvent e;
  e.type = InputType::TouchDrag;
  e.finger = finger;
  // A drag implies a finger that is down, so it reads as pressed.
  e.pressed = true;
  e.position = pos;
  e.relative = rel;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::pad_button_event(int device, SDL_GameControllerButton b, bool pressed) {
  InputEvent e;
  e.type = InputType::PadButton;
  e.device = device;
  e.pad_button = b;
  e.pressed = pressed;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::pad_axis(int device, SDL_GameControllerAxis a, float value) {
  InputEvent e;
  e.type = InputType::PadAxis;
  e.device = device;
  e.axis = a;
  // The value is stored as given, with no clamping; the pressed flag stays false for an axis.
  e.axis_value = value;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::action_event(std::string name, bool pressed, float strength) {
  InputEvent e;
  e.type = InputType::Action;
  e.action = std::move(name);
  e.pressed = pressed;
  // A release carries strength 0 even when the caller gives another value.
  e.strength = pressed ? strength : 0.0f;
  e.synthetic = true;
  return e;
}

// For types that need no further data. A caller can still add some, as the SDL layer does with the
// device of PadAdded.
InputEvent InputEvent::notice(InputType t) {
  InputEvent e;
  e.type = t;
  e.synthetic = true;
  return e;
}

InputEvent InputEvent::resized(vec2 size) {
  InputEvent e;
  e.type = InputType::WindowResized;
  // This is in window pixels; the hub derives the interface size from it when the event is
  // dispatched.
  e.size = size;
  e.synthetic = true;
  return e;
}

}  // namespace lum
