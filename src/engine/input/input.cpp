/*
 * Every event takes one path: dispatch() may first turn mouse input into touches, dispatch_one()
 * updates the state, emits event_seen and runs the consumer chain. Posted events join that path
 * when the tree's frame begins, or on a direct flush(). Because state comes before consumers, a
 * consumer that queries the hub sees the effect of the event it is handling. Pointer requests are
 * remembered here and forwarded to the backend when one is set, so the hub also works without a
 * window.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/scene_tree.h"

namespace lum {

namespace {
Input* g_current = nullptr;
}

// Hubs nest: creating B while A lives makes B current, and destroying B puts A back.
Input::Input() {
  previous_current_ = g_current;
  g_current = this;
}

Input::~Input() {
  expire();
  if (g_current == this) g_current = previous_current_;
}

Input* Input::current() { return g_current; }

void Input::attach(SceneTree& tree) {
  // Flushing before begin_frame() places the changes from posted events ahead of the frame that is
  // starting, so that frame can read them as just pressed. In the other order they would count one
  // frame later.
  tree.frame_begin.connect(this, [this](double) {
    flush();
    actions_.begin_frame();
  });
  tree.frame_end.connect(this, [this] { actions_.end_frame(); });
  tree.physics_step_begin.connect(this, [this] { actions_.begin_physics(); });
  tree.physics_step_end.connect(this, [this] { actions_.end_physics(); });
}

// Replays the mouse mode and cursor chosen so far, so requests made while there was no backend
// still take effect. Null detaches it.
void Input::set_backend(InputBackend* b) {
  backend_ = b;
  if (backend_) {
    backend_->apply_mouse_mode(mouse_mode_);
    backend_->apply_cursor(cursor());
  }
}

ConsumerId Input::add_consumer(int order, Consumer fn, const Object* owner) {
  // The has_owner flag is needed because an empty weak_ptr looks the same for a consumer without
  // an owner and for one whose owner is gone.
  auto e = std::make_shared<Entry>(Entry{next_id_++, order, std::move(fn),
                                         owner ? owner->life() : std::weak_ptr<ObjectLife>(), owner != nullptr,
                                         true});
  // Stable: after every entry of the same or a lower order.
  auto it = std::upper_bound(chain_.begin(), chain_.end(), order,
                             [](int o, const std::shared_ptr<Entry>& x) { return o < x->order; });
  chain_.insert(it, e);
  return e->id;
}

// A running chain holds its own snapshot of the shared entries, so erasing from chain_ would not
// stop it. Clearing the flag first makes it skip the entry.
void Input::remove_consumer(ConsumerId id) {
  for (auto& e : chain_)
    if (e->id == id) e->active = false;
  std::erase_if(chain_, [](const std::shared_ptr<Entry>& e) { return !e->active; });
}

std::size_t Input::consumer_count() const {
  std::size_t n = 0;
  for (const auto& e : chain_) {
    if (!e->active) continue;
    if (e->has_owner) {
      auto l = e->owner.lock();
      if (!l || !l->self) continue;
    }
    ++n;
  }
  return n;
}

// Consumers added during the run are not in the snapshot and first see a later event. Entries with
// a freed owner are switched off as they are reached and erased once the loop ends.
bool Input::run_chain(const InputEvent& ev) {
  // Snapshot: consumers may add or remove consumers, or free their owners, while we run.
  std::vector<std::shared_ptr<Entry>> snapshot = chain_;
  bool dead = false;
  bool taken = false;
  for (const auto& e : snapshot) {
    if (!e->active) continue;
    if (e->has_owner) {
      auto l = e->owner.lock();
      if (!l || !l->self) {
        e->active = false;
        dead = true;
        continue;
      }
    }
    if (e->fn(ev)) {
      taken = true;
      break;
    }
  }
  if (dead) std::erase_if(chain_, [](const std::shared_ptr<Entry>& e) { return !e->active; });
  return taken;
}

void Input::update_state(const InputEvent& ev) {
  switch (ev.type) {
    case InputType::Key:
      if (ev.pressed) {
        // Key repeats arrive as further presses, so a held key is listed once.
        if (std::find(keys_down_.begin(), keys_down_.end(), ev.scancode) == keys_down_.end())
          keys_down_.push_back(ev.scancode);
      } else {
        std::erase(keys_down_, ev.scancode);
      }
      break;
    case InputType::MouseButton:
      if (!ev.emulated) {
        // The button number is the bit position: button 3 sets bit 3, value 8. The upper bound
        // keeps the shift within the 32-bit mask.
        if (ev.button > 0 && ev.button < 32) {
          if (ev.pressed)
            mouse_buttons_ |= (1u << ev.button);
          else
            mouse_buttons_ &= ~(1u << ev.button);
        }
        mouse_pos_ = ev.position;
      }
      break;
    case InputType::MouseMotion:
    case InputType::MouseWheel:
      if (!ev.emulated) mouse_pos_ = ev.position;
      break;
    case InputType::TouchDown:
    case InputType::TouchDrag:
      fingers_[ev.finger] = ev.position;
      break;
    case InputType::TouchUp:
      fingers_.erase(ev.finger);
      break;
    case InputType::WindowResized:
      set_window_size(ev.size);
      break;
    case InputType::FocusLost:
      // Keys let go while the window is away never send their release to us.
      focused_ = false;
      keys_down_.clear();
      mouse_buttons_ = 0;
      actions_.release_all();
      break;
    case InputType::FocusGained:
      focused_ = true;
      break;
    default:
      break;
  }
  actions_.process(ev);
}

bool Input::dispatch_one(const InputEvent& ev) {
  update_state(ev);
  event_seen.emit(ev);
  return run_chain(ev);
}

bool Input::dispatch(const InputEvent& ev) {
  if (emulate_touch_ && !ev.emulated) {
    if (ev.type == InputType::MouseButton && ev.button == MOUSE_LEFT) {
      // The button becomes finger 0; the click itself goes no further.
      if (ev.pressed == emulated_finger_down_) return false;
      emulated_finger_down_ = ev.pressed;
      // The chain gets a touch, for which update_state() leaves the mouse fields alone, so
      // position and button are recorded here.
      mouse_pos_ = ev.position;
      if (ev.pressed)
        mouse_buttons_ |= (1u << MOUSE_LEFT);
      else
        mouse_buttons_ &= ~(1u << MOUSE_LEFT);
      InputEvent t = InputEvent::touch(0, ev.pressed, ev.position);
      // The maker marks its event synthetic; copying the flag keeps a real click a real touch.
      t.synthetic = ev.synthetic;
      return dispatch_one(t);
    }
    if (ev.type == InputType::MouseMotion && emulated_finger_down_) {
      mouse_pos_ = ev.position;
      InputEvent t = InputEvent::touch_drag(0, ev.position, ev.relative);
      t.synthetic = ev.synthetic;
      return dispatch_one(t);
    }
  }
  if (ev.type == InputType::FocusLost) {
    // Fingers lifted while the window is away never send their lift: lift them now, so that
    // whatever they held (the stick, a drag) lets go and their indices come free.
    emulated_finger_down_ = false;
    // Each lift erases its finger from fingers_ through update_state(), so the loop walks a copy.
    const std::map<int, vec2> down = fingers_;
    for (const auto& [finger, pos] : down) {
      InputEvent up = InputEvent::touch(finger, false, pos);
      up.synthetic = ev.synthetic;
      dispatch_one(up);
    }
  }
  return dispatch_one(ev);
}

void Input::post(InputEvent ev) { posted_.push_back(std::move(ev)); }

void Input::flush() {
  // Events posted by consumers during the flush wait for the next one.
  std::vector<InputEvent> batch;
  // The swap leaves posted_ free to grow while the loop walks a separate vector.
  batch.swap(posted_);
  for (const InputEvent& ev : batch) dispatch(ev);
}

void Input::parse_action(std::string_view name, bool pressed, float strength) {
  dispatch(InputEvent::action_event(std::string(name), pressed, strength));
}

bool Input::is_key_pressed(SDL_Scancode sc) const {
  return std::find(keys_down_.begin(), keys_down_.end(), sc) != keys_down_.end();
}

bool Input::is_mouse_button_pressed(int button) const {
  return button > 0 && button < 32 && (mouse_buttons_ & (1u << button)) != 0;
}

// A finger that is not down gives the zero vector, which is also a valid position; is_touch_down()
// tells them apart.
vec2 Input::touch_position(int finger) const {
  auto it = fingers_.find(finger);
  return it == fingers_.end() ? vec2(0.0f) : it->second;
}

// Switching off in mid-press lifts finger 0 at the last mouse position, as the later button
// release will no longer be turned into a touch.
void Input::set_emulate_touch_from_mouse(bool on) {
  if (!on && emulated_finger_down_) {
    emulated_finger_down_ = false;
    dispatch_one(InputEvent::touch(0, false, mouse_pos_));
  }
  emulate_touch_ = on;
}

void Input::set_window_size(vec2 window_pixels) {
  window_pixels_ = window_pixels;
  update_scale();
}

void Input::set_base_size(vec2 base) {
  base_size_ = base;
  update_scale();
}

void Input::update_scale() {
  scale_ = 1.0f;
  if (base_size_.x > 0.0f && base_size_.y > 0.0f && window_pixels_.x > 0.0f && window_pixels_.y > 0.0f)
    scale_ = std::min(window_pixels_.x / base_size_.x, window_pixels_.y / base_size_.y);
  window_size_ = window_pixels_ / scale_;
}

void Input::set_mouse_mode(MouseMode m) {
  mouse_mode_ = m;
  if (backend_) backend_->apply_mouse_mode(m);
}

// The stored position changes at once, without waiting for a motion event; the backend receives
// window pixels.
void Input::warp_mouse(vec2 pos) {
  mouse_pos_ = pos;
  if (backend_) backend_->warp_mouse(to_window(pos));
}

// Callers read the visible shape before changing a field. A control asking for the same shape
// every frame therefore reaches the backend only once.
void Input::apply_cursor(CursorShape before) {
  if (backend_ && cursor() != before) backend_->apply_cursor(cursor());
}

void Input::set_default_cursor(CursorShape c) {
  const CursorShape before = cursor();
  cursor_ = c;
  apply_cursor(before);
}

void Input::set_control_cursor(std::optional<CursorShape> c) {
  const CursorShape before = cursor();
  control_cursor_ = c;
  apply_cursor(before);
}

}  // namespace lum
