/*
 * Drains SDL's event queue, translates each event into the game's own form and dispatches it to
 * the hub at once. In the other direction it is the hub's backend, carrying out mouse mode, warp
 * and cursor requests through SDL. It owns the opened gamepads, keyed by instance id, and the
 * system cursors it creates on demand. The finger table turns SDL's touch ids into small indices
 * that stay fixed while a finger is down.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>

namespace lum {

SdlInput::SdlInput(Input& input, SDL_Window* window) : input_(input), window_(window) {
  // A phone's back button comes to us as a key (the pause menu) rather than closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // The hub needs the starting size, since resize events report only later changes. Without a
  // window it keeps the size it has.
  if (window_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    input_.set_window_size(vec2(float(w), float(h)));
  }
  // This calls straight back into apply_mouse_mode() and apply_cursor(), so it comes after the
  // members are set.
  input_.set_backend(this);
}

SdlInput::~SdlInput() {
  // Detaching first keeps the hub from calling a backend that is being torn down.
  input_.set_backend(nullptr);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
}

void SdlInput::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Opens the pads that are already plugged in, without sending PadAdded for them.
void SdlInput::open_connected_pads() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (!pad) continue;
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL counts opens of the same pad, so closing here drops only the extra reference and the
    // stored handle stays valid.
    if (pads_.count(id))
      SDL_GameControllerClose(pad);
    else
      pads_[id] = pad;
  }
}

void SdlInput::handle(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // Added events carry the device index; the rest carry the instance id.
    SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
    if (pad) {
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      // A pad already opened by open_connected_pads() may also be announced by an event; it is
      // then ignored and no second PadAdded goes out.
      if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
      }
      pads_[id] = pad;
      InputEvent ev = InputEvent::notice(InputType::PadAdded);
      ev.synthetic = false;
      ev.device = id;
      input_.dispatch(ev);
    }
    return;
  }
  // The handle is closed and forgotten here, then control falls through to translate(), which
  // produces the PadRemoved event. Consumers therefore see it when the pad is already gone from
  // the table.
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = pads_.find(e.cdevice.which);
    if (it != pads_.end()) {
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
    }
  }
  for (const InputEvent& ev : translate(e)) input_.dispatch(ev);
}

// Returns the index held by this finger, or -1 if it is unknown and create is false. With fingers
// 0 and 1 down, lifting 0 frees that index: the next finger gets 0 while the other keeps 1. The
// key includes the touch device, so equal finger ids on two devices stay apart.
int SdlInput::finger_index(SDL_TouchID touch, SDL_FingerID finger, bool create) {
  auto key = std::make_pair(touch, finger);
  auto it = fingers_.find(key);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest index not in use, as a phone numbers its fingers.
  int idx = 0;
  for (;;) {
    bool used = false;
    for (const auto& [k, v] : fingers_) used = used || v == idx;
    if (!used) break;
    ++idx;
  }
  fingers_[key] = idx;
  return idx;
}

// Gives zero, one or two events. It dispatches nothing itself, but it does update the finger
// table.
std::vector<InputEvent> SdlInput::translate(const SDL_Event& e) {
  std::vector<InputEvent> out;
  InputEvent ev;
  ev.synthetic = false;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev.type = InputType::Key;
      ev.scancode = e.key.keysym.scancode;
      ev.pressed = e.type == SDL_KEYDOWN;
      ev.echo = e.key.repeat != 0;
      out.push_back(ev);
      // The back key gives two events, the plain key and then a BackRequest. Repeats are left out,
      // so holding the key asks once.
      if (ev.scancode == SDL_SCANCODE_AC_BACK && ev.pressed && !ev.echo) {
        InputEvent back = InputEvent::notice(InputType::BackRequest);
        back.synthetic = false;
        out.push_back(back);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ev.type = InputType::MouseButton;
      ev.button = e.button.button;
      ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      ev.double_click = ev.pressed && e.button.clicks >= 2;
      ev.position = input_.to_interface(vec2(float(e.button.x), float(e.button.y)));
      // SDL tags the mouse events it makes from touches with this id. The hub keeps such events
      // out of its mouse state.
      ev.emulated = e.button.which == SDL_TOUCH_MOUSEID;
      out.push_back(ev);
      break;
    case SDL_MOUSEMOTION:
      ev.type = InputType::MouseMotion;
      ev.position = input_.to_interface(vec2(float(e.motion.x), float(e.motion.y)));
      ev.relative = input_.to_interface(vec2(float(e.motion.xrel), float(e.motion.yrel)));
      ev.emulated = e.motion.which == SDL_TOUCH_MOUSEID;
      out.push_back(ev);
      break;
    case SDL_MOUSEWHEEL: {
      ev.type = InputType::MouseWheel;
      // A flipped wheel reports reversed values, so negating them gives the same sign convention
      // for both settings.
      float sgn = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ev.wheel = vec2(float(e.wheel.x), float(e.wheel.y)) * sgn;
      // The pointer position is taken from the hub, which already holds it in interface pixels.
      ev.position = input_.mouse_position();
      ev.emulated = e.wheel.which == SDL_TOUCH_MOUSEID;
      if (ev.wheel != vec2(0.0f)) out.push_back(ev);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL also turns the mouse into touches when asked to; our own emulation covers that.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Fingers come normalised to the window: straight into interface pixels.
      const vec2 size = input_.window_size();
      // For example, x = 0.5 in an interface 1280 wide gives 640. The motion is a fraction of the
      // window too and scales the same way.
      ev.position = vec2(e.tfinger.x * size.x, e.tfinger.y * size.y);
      ev.relative = vec2(e.tfinger.dx * size.x, e.tfinger.dy * size.y);
      if (e.type == SDL_FINGERDOWN) {
        ev.type = InputType::TouchDown;
        ev.pressed = true;
        ev.finger = finger_index(e.tfinger.touchId, e.tfinger.fingerId, true);
      } else if (e.type == SDL_FINGERUP) {
        ev.type = InputType::TouchUp;
        // The index must be read before the entry is erased. A finger that is not in the table
        // gives -1 and its lift is dropped.
        ev.finger = finger_index(e.tfinger.touchId, e.tfinger.fingerId, false);
        fingers_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
        if (ev.finger < 0) break;
      } else {
        ev.type = InputType::TouchDrag;
        ev.pressed = true;
        // Motion never creates an index, so a finger still moving after focus loss cleared the
        // table is ignored until it goes down again.
        ev.finger = finger_index(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (ev.finger < 0) break;
      }
      out.push_back(ev);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      ev.type = InputType::PadButton;
      ev.device = e.cbutton.which;
      ev.pad_button = SDL_GameControllerButton(e.cbutton.button);
      ev.pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
      out.push_back(ev);
      break;
    case SDL_CONTROLLERAXISMOTION:
      ev.type = InputType::PadAxis;
      ev.device = e.caxis.which;
      ev.axis = SDL_GameControllerAxis(e.caxis.axis);
      // SDL's axis range is -32768 to 32767, so the lowest value would come out slightly below -1
      // without the clamp.
      ev.axis_value = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      out.push_back(ev);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ev.type = InputType::PadRemoved;
      ev.device = e.cdevice.which;
      out.push_back(ev);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          ev.type = InputType::WindowResized;
          ev.size = vec2(float(e.window.data1), float(e.window.data2));
          out.push_back(ev);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The hub lifts every finger; a late lift of one of them is then dropped.
          fingers_.clear();
          ev.type = InputType::FocusLost;
          out.push_back(ev);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ev.type = InputType::FocusGained;
          out.push_back(ev);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          ev.type = InputType::CloseRequest;
          out.push_back(ev);
          break;
        default:
          break;
      }
      break;
    // Quitting and closing a window both become CloseRequest, so consumers handle one type.
    // Closing the last window can produce both.
    case SDL_QUIT:
      ev.type = InputType::CloseRequest;
      out.push_back(ev);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ev.type = InputType::Background;
      out.push_back(ev);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      ev.type = InputType::Foreground;
      out.push_back(ev);
      break;
    default:
      break;
  }
  return out;
}

// Does nothing until SDL's video part is running. Captured uses relative motion, and the cursor
// shows only in Visible mode.
void SdlInput::apply_mouse_mode(MouseMode mode) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_SetRelativeMouseMode(mode == MouseMode::Captured ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(mode == MouseMode::Visible ? SDL_ENABLE : SDL_DISABLE);
}

// The hub has already converted the position to window pixels; fractions are cut off.
void SdlInput::warp_mouse(vec2 pos) {
  if (window_) SDL_WarpMouseInWindow(window_, int(pos.x), int(pos.y));
}

void SdlInput::apply_cursor(CursorShape shape) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The reference picks which cached cursor to use, so the creation below fills that member and
  // each shape is normally made once. If creation fails, the current cursor stays and the next
  // request tries again.
  SDL_Cursor*& c = shape == CursorShape::PointingHand ? hand_ : arrow_;
  if (!c) c = SDL_CreateSystemCursor(shape == CursorShape::PointingHand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  if (c) SDL_SetCursor(c);
}

}  // namespace lum
