/*
 * Turns input events into named actions with a pressed state, a strength and stamps of the last
 * press and release. process() matches an event against the bindings and hands each match to
 * set_source(), which stores or removes it as one source of the action. recompute() then folds the
 * sources together, so an action stays pressed until its last pressed source lets go. Presses made
 * by code take the same path as synthetic sources. The "just pressed" queries compare the stamps
 * with the frame or physics counter.
 */
#include "engine/input/action_map.h"

#include <algorithm>
#include <cmath>

namespace lum {

namespace {
const std::vector<InputBinding> NO_BINDINGS;

// Maps [dz, 1] onto [0, 1], so strength grows from zero at the edge of the dead zone without a
// jump: raw 0.6 with dz 0.2 gives 0.4 / 0.8 = 0.5. A dz of 1 would divide by zero, so from there
// on only full deflection counts.
float rescale(float raw, float dz) {
  if (dz >= 1.0f) return raw >= 1.0f ? 1.0f : 0.0f;
  return std::clamp((raw - dz) / (1.0f - dz), 0.0f, 1.0f);
}
}  // namespace

// The pointer leads into actions_, so it holds only until an action is added or erased.
ActionMap::Action* ActionMap::find(std::string_view name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &actions_[it->second];
}

const ActionMap::Action* ActionMap::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &actions_[it->second];
}

bool ActionMap::add_action(std::string_view name, float dead_zone) {
  if (find(name)) return false;
  Action a;
  a.name = std::string(name);
  a.dead_zone = dead_zone;
  // The size before the push is the new action's position, so this must come first.
  index_.emplace(a.name, actions_.size());
  actions_.push_back(std::move(a));
  return true;
}

bool ActionMap::has_action(std::string_view name) const { return find(name) != nullptr; }

void ActionMap::erase_action(std::string_view name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  actions_.erase(actions_.begin() + std::ptrdiff_t(it->second));
  // The erase moved later actions down by one, so the stored positions are rebuilt.
  index_.clear();
  for (std::size_t i = 0; i < actions_.size(); ++i) index_.emplace(actions_[i].name, i);
}

std::vector<std::string> ActionMap::actions() const {
  std::vector<std::string> out;
  out.reserve(actions_.size());
  for (const auto& a : actions_) out.push_back(a.name);
  return out;
}

float ActionMap::dead_zone(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->dead_zone : DEFAULT_DEAD_ZONE;
}

void ActionMap::set_dead_zone(std::string_view name, float dz) {
  if (Action* a = find(name)) {
    a->dead_zone = dz;
    // Held axes are judged against the new dead zone at once, so this can press or release the
    // action without an event.
    recompute(*a);
  }
}

void ActionMap::bind(std::string_view name, InputBinding b) {
  Action* a = find(name);
  if (!a) return;
  if (std::find(a->bindings.begin(), a->bindings.end(), b) == a->bindings.end()) a->bindings.push_back(b);
}

void ActionMap::clear_bindings(std::string_view name) {
  Action* a = find(name);
  if (!a) return;
  a->bindings.clear();
  // With its binding gone, a held control's release event would no longer reach set_source(), so
  // its source is dropped now. Synthetic presses last until they are released.
  std::erase_if(a->sources, [](const Source& s) { return !s.synthetic; });
  recompute(*a);
}

const std::vector<InputBinding>& ActionMap::bindings(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->bindings : NO_BINDINGS;
}

// Writes raw only on a match. The device is not compared, so a pad binding answers to every pad.
bool ActionMap::match(const InputBinding& b, const InputEvent& ev, float& raw) {
  switch (b.kind) {
    case InputBinding::Kind::Key:
      if (ev.type != InputType::Key || int(ev.scancode) != b.code) return false;
      raw = ev.pressed ? 1.0f : 0.0f;
      return true;
    case InputBinding::Kind::MouseButton:
      if (ev.type != InputType::MouseButton || ev.button != b.code) return false;
      raw = ev.pressed ? 1.0f : 0.0f;
      return true;
    case InputBinding::Kind::PadButton:
      if (ev.type != InputType::PadButton || int(ev.pad_button) != b.code) return false;
      raw = ev.pressed ? 1.0f : 0.0f;
      return true;
    case InputBinding::Kind::PadAxis:
      if (ev.type != InputType::PadAxis || int(ev.axis) != b.code) return false;
      // The sign picks one half of the axis: with -1, a value of -0.7 gives 0.7 and 0.7 gives 0.
      // The wrong half still matches, which lets a swing across the centre clear the old source.
      raw = std::clamp(ev.axis_value * float(b.sign), 0.0f, 1.0f);
      return true;
  }
  return false;
}

void ActionMap::set_source(Action& a, const Source& s) {
  // Two keys, or the same button on two pads, are separate sources, so letting go of one does not
  // end the other.
  auto it = std::find_if(a.sources.begin(), a.sources.end(), [&](const Source& o) {
    return o.synthetic == s.synthetic && o.kind == s.kind && o.device == s.device && o.code == s.code &&
           o.sign == s.sign;
  });
  // An axis inside the dead zone is kept, so raw_strength() still reports it. A synthetic press of
  // strength 0 is kept too and counts as pressed.
  if (s.raw <= 0.0f && !s.pressed) {
    if (it != a.sources.end()) a.sources.erase(it);
  } else if (it != a.sources.end()) {
    *it = s;
  } else {
    a.sources.push_back(s);
  }
  recompute(a);
}

void ActionMap::recompute(Action& a) {
  bool pressed = false;
  float strength = 0.0f, raw = 0.0f;
  for (Source& s : a.sources) {
    if (!s.synthetic && s.kind == InputBinding::Kind::PadAxis) {
      // Judged here and not in process(), so a changed dead zone also applies to sources already
      // held. The test against zero stops a dead zone of 0 from pressing an axis at rest.
      s.pressed = s.raw > 0.0f && s.raw >= a.dead_zone;
      s.strength = s.pressed ? rescale(s.raw, a.dead_zone) : 0.0f;
    }
    // The strongest source wins; sources are not summed.
    raw = std::max(raw, s.raw);
    if (s.pressed) {
      pressed = true;
      strength = std::max(strength, s.strength);
    }
  }
  // A change made while in_frame_ is set belongs to the next count: with frame_ at 10 the stamp is
  // 11, and is_just_pressed_frame() turns true when frame_ gets there. Physics is stamped
  // separately by the same rule.
  const std::uint64_t f = in_frame_ ? frame_ + 1 : frame_;
  const std::uint64_t p = in_physics_ ? physics_ + 1 : physics_;
  // Only a change of the combined state is stamped, so a second key pressed while the first is
  // held is no new press.
  if (pressed && !a.pressed) {
    a.press_frame = f;
    a.press_physics = p;
  } else if (!pressed && a.pressed) {
    a.release_frame = f;
    a.release_physics = p;
  }
  a.pressed = pressed;
  a.strength = strength;
  a.raw = raw;
}

void ActionMap::process(const InputEvent& ev) {
  if (ev.type == InputType::Action) {
    if (ev.pressed)
      press(ev.action, ev.strength);
    else
      release(ev.action);
    return;
  }
  if (ev.type == InputType::PadRemoved) {
    release_device(ev.device);
    return;
  }
  // A repeat brings no new state; event_is_action_pressed() can still accept one through
  // allow_echo.
  if (ev.echo) return;
  if (ev.type != InputType::Key && ev.type != InputType::MouseButton && ev.type != InputType::PadButton &&
      ev.type != InputType::PadAxis)
    return;
  // Keys and mouse buttons share device -1, which release_device() never clears.
  const int device = (ev.type == InputType::PadButton || ev.type == InputType::PadAxis) ? ev.device : -1;
  for (Action& a : actions_) {
    for (const InputBinding& b : a.bindings) {
      float raw = 0.0f;
      if (!match(b, ev, raw)) continue;
      Source s{b.kind, device, b.code, b.sign, false, raw, false, 0.0f};
      // Axes leave both fields unset for recompute(), which knows the dead zone.
      if (b.kind != InputBinding::Kind::PadAxis) {
        s.pressed = raw > 0.0f;
        s.strength = raw;
      }
      set_source(a, s);
    }
  }
}

// All synthetic presses of an action share one source, so a second press replaces the strength and
// a single release() ends them.
void ActionMap::press(std::string_view name, float strength) {
  Action* a = find(name);
  if (!a) return;
  strength = std::clamp(strength, 0.0f, 1.0f);
  set_source(*a, Source{InputBinding::Kind::Key, -1, 0, 1, true, strength, true, strength});
}

void ActionMap::release(std::string_view name) {
  Action* a = find(name);
  if (!a) return;
  // Zero and not pressed make set_source() remove the synthetic source; a bound key still held
  // keeps the action pressed.
  set_source(*a, Source{InputBinding::Kind::Key, -1, 0, 1, true, 0.0f, false, 0.0f});
}

void ActionMap::release_all() {
  for (Action& a : actions_) {
    // Synthetic sources go as well. A key still held down presses again only with a new event that
    // is not a repeat.
    a.sources.clear();
    recompute(a);
  }
}

void ActionMap::release_device(int device) {
  for (Action& a : actions_) {
    const std::size_t n = a.sources.size();
    std::erase_if(a.sources, [&](const Source& s) { return !s.synthetic && s.device == device && device >= 0; });
    if (a.sources.size() != n) recompute(a);
  }
}

// Asks only whether the control is bound, so releases and either half of an axis count too.
bool ActionMap::event_is_action(const InputEvent& ev, std::string_view name) const {
  if (ev.type == InputType::Action) return ev.action == name;
  const Action* a = find(name);
  if (!a) return false;
  float raw = 0.0f;
  for (const InputBinding& b : a->bindings)
    if (match(b, ev, raw)) return true;
  return false;
}

// Judges the event alone, not the stored state, so an axis gives true for each event past the dead
// zone, not just the first.
bool ActionMap::event_is_action_pressed(const InputEvent& ev, std::string_view name, bool allow_echo) const {
  if (ev.type == InputType::Action) return ev.action == name && ev.pressed;
  if (ev.echo && !allow_echo) return false;
  const Action* a = find(name);
  if (!a) return false;
  for (const InputBinding& b : a->bindings) {
    float raw = 0.0f;
    if (!match(b, ev, raw)) continue;
    if (b.kind == InputBinding::Kind::PadAxis ? (raw > 0.0f && raw >= a->dead_zone) : raw > 0.0f) return true;
  }
  return false;
}

bool ActionMap::event_is_action_released(const InputEvent& ev, std::string_view name) const {
  if (ev.type == InputType::Action) return ev.action == name && !ev.pressed;
  const Action* a = find(name);
  if (!a) return false;
  for (const InputBinding& b : a->bindings) {
    float raw = 0.0f;
    if (!match(b, ev, raw)) continue;
    // An axis event below the dead zone counts as a release even if the action was never pressed.
    if (b.kind == InputBinding::Kind::PadAxis ? raw < a->dead_zone : raw <= 0.0f) return true;
  }
  return false;
}

bool ActionMap::is_pressed(std::string_view name) const {
  const Action* a = find(name);
  return a && a->pressed;
}

bool ActionMap::is_just_pressed(std::string_view name) const {
  return in_physics_ ? is_just_pressed_physics(name) : is_just_pressed_frame(name);
}

bool ActionMap::is_just_released(std::string_view name) const {
  return in_physics_ ? is_just_released_physics(name) : is_just_released_frame(name);
}

// Reads the stamp and not the pressed state, so a tap that starts and ends within one count still
// reports both its press and its release.
bool ActionMap::is_just_pressed_frame(std::string_view name) const {
  const Action* a = find(name);
  return a && a->press_frame == frame_;
}

bool ActionMap::is_just_released_frame(std::string_view name) const {
  const Action* a = find(name);
  return a && a->release_frame == frame_;
}

bool ActionMap::is_just_pressed_physics(std::string_view name) const {
  const Action* a = find(name);
  return a && a->press_physics == physics_;
}

bool ActionMap::is_just_released_physics(std::string_view name) const {
  const Action* a = find(name);
  return a && a->release_physics == physics_;
}

float ActionMap::strength(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->strength : 0.0f;
}

float ActionMap::raw_strength(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->raw : 0.0f;
}

float ActionMap::axis(std::string_view neg, std::string_view pos) const { return strength(pos) - strength(neg); }

vec2 ActionMap::vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                       std::string_view pos_y, float dz) const {
  // Uses raw strengths, so that one round dead zone applies to the length; separate ones would
  // pull slight diagonals onto an axis.
  vec2 v(raw_strength(pos_x) - raw_strength(neg_x), raw_strength(pos_y) - raw_strength(neg_y));
  // A negative dz asks for the mean of the four actions' dead zones.
  if (dz < 0.0f) dz = 0.25f * (dead_zone(neg_x) + dead_zone(pos_x) + dead_zone(neg_y) + dead_zone(pos_y));
  const float len = glm::length(v);
  if (len <= dz) return vec2(0.0f);
  // Two keys held give (1, 1) with length 1.414, which becomes about (0.707, 0.707), so diagonals
  // are no stronger.
  if (len > 1.0f) return v / len;
  // Rescales the length and keeps the direction: length 0.6 with dz 0.2 comes out as 0.5.
  return v * (rescale(len, dz) / len);
}

}  // namespace lum
