#pragma once
// The input hub: the action map, the ordered chain of event consumers, pointer and touch
// state, mouse capture, pointer warp, cursor shape and the window's size. Everything here is
// plain logic: the SDL layer (sdl_input.h) feeds it real events and carries out the pointer
// requests, and tests feed it synthetic events with no window at all.
//
// Every event, real or synthetic, first updates the state (the action map sees events that a
// consumer later takes, as a held key must stay held), then passes the consumers in order until
// one takes it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/input/action_map.h"
#include "engine/input/input_event.h"

namespace lum {

class SceneTree;

enum class MouseMode { Visible, Hidden, Captured };
enum class CursorShape { Arrow, PointingHand };

// What the window system does for the hub; the SDL layer implements it.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void apply_mouse_mode(MouseMode mode) = 0;
  virtual void warp_mouse(vec2 pos) = 0;
  virtual void apply_cursor(CursorShape shape) = 0;
};

using ConsumerId = std::uint64_t;

class Input : public Object {
 public:
  // Returns true to take the event, so later consumers never see it.
  using Consumer = std::function<bool(const InputEvent&)>;

  Input();
  ~Input() override;
  // The most recently created live hub (the game has one).
  static Input* current();

  ActionMap& actions() { return actions_; }
  const ActionMap& actions() const { return actions_; }

  // Drives the action map's clocks from the tree and dispatches posted events at the start of
  // every frame.
  void attach(SceneTree& tree);
  void set_backend(InputBackend* b);

  // --- the chain
  // Lower order first; equal orders in the order they were added. With an owner, the consumer
  // goes away when the owner is freed.
  ConsumerId add_consumer(int order, Consumer fn, const Object* owner = nullptr);
  void remove_consumer(ConsumerId id);
  std::size_t consumer_count() const;

  // Updates the state and runs the chain now; true when a consumer took the event.
  bool dispatch(const InputEvent& ev);
  // Queues an event for the start of the next frame (or the next flush()).
  void post(InputEvent ev);
  void flush();
  std::size_t posted_count() const { return posted_.size(); }

  // --- synthetic helpers
  // Presses or releases an action's state only, without an event (touch buttons, the stick).
  void action_press(std::string_view name, float strength = 1.0f) { actions_.press(name, strength); }
  void action_release(std::string_view name) { actions_.release(name); }
  // Sends an action event through the chain, as a key bound to it would be (the back key).
  void parse_action(std::string_view name, bool pressed, float strength = 1.0f);

  // --- state
  bool is_key_pressed(SDL_Scancode sc) const;
  bool is_mouse_button_pressed(int button) const;
  vec2 mouse_position() const { return mouse_pos_; }
  bool is_touch_down(int finger) const { return fingers_.count(finger) != 0; }
  vec2 touch_position(int finger) const;
  const std::map<int, vec2>& touches() const { return fingers_; }
  // The interface's size: the window's, in interface pixels (see set_base_size).
  vec2 window_size() const { return window_size_; }
  // The window's size in its own pixels.
  void set_window_size(vec2 window_pixels);
  vec2 window_pixels() const { return window_pixels_; }

  // Interface pixels. With a base size set, the window shows that size scaled to fit (the
  // aspect kept, the other side extended), and every position, motion, size and warp the hub
  // deals in is in interface pixels; without one (the default) they are window pixels.
  void set_base_size(vec2 base);
  vec2 base_size() const { return base_size_; }
  // Window pixels per interface pixel.
  float interface_scale() const { return scale_; }
  vec2 to_interface(vec2 window_px) const { return window_px / scale_; }
  vec2 to_window(vec2 interface_px) const { return interface_px * scale_; }
  bool has_focus() const { return focused_; }

  // Mouse input turned into touches (finger 0 for the left button); the mouse buttons so
  // turned do not also reach the chain as clicks.
  void set_emulate_touch_from_mouse(bool on);
  bool emulate_touch_from_mouse() const { return emulate_touch_; }

  // --- pointer
  void set_mouse_mode(MouseMode m);
  MouseMode mouse_mode() const { return mouse_mode_; }
  void warp_mouse(vec2 pos);
  void set_default_cursor(CursorShape c);
  CursorShape default_cursor() const { return cursor_; }
  // The shape a control under the pointer asks for (the interface sets it every frame); it
  // wins over the default while set.
  void set_control_cursor(std::optional<CursorShape> c);
  // The shape shown now.
  CursorShape cursor() const { return control_cursor_.value_or(cursor_); }

  // Emitted after an event has updated the state, before the chain (for logging and tests).
  Signal<const InputEvent&> event_seen;

 private:
  struct Entry {
    ConsumerId id;
    int order;
    Consumer fn;
    std::weak_ptr<ObjectLife> owner;
    bool has_owner;
    bool active;
  };
  bool run_chain(const InputEvent& ev);
  void update_state(const InputEvent& ev);
  bool dispatch_one(const InputEvent& ev);
  void apply_cursor(CursorShape before);

  ActionMap actions_;
  std::vector<std::shared_ptr<Entry>> chain_;
  ConsumerId next_id_ = 1;
  std::vector<InputEvent> posted_;
  InputBackend* backend_ = nullptr;

  std::vector<SDL_Scancode> keys_down_;
  std::uint32_t mouse_buttons_ = 0;
  vec2 mouse_pos_{0.0f};
  std::map<int, vec2> fingers_;
  vec2 window_size_{1280.0f, 720.0f};
  vec2 window_pixels_{1280.0f, 720.0f};
  vec2 base_size_{0.0f};
  float scale_ = 1.0f;
  void update_scale();
  bool focused_ = true;
  bool emulate_touch_ = false;
  bool emulated_finger_down_ = false;
  MouseMode mouse_mode_ = MouseMode::Visible;
  CursorShape cursor_ = CursorShape::Arrow;
  std::optional<CursorShape> control_cursor_;
  Input* previous_current_ = nullptr;
};

}  // namespace lum
