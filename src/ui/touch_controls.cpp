/*
 * Turns finger events into game actions and camera motion. Each frame process decides whether the
 * controls are active, and handle gives each new finger at most one role: a button, the stick,
 * looking or pinching. Buttons post action events, the stick presses the move actions with a
 * strength, and looking and pinching write the player's yaw, pitch and zoom directly. A role holds
 * its finger's id, or a negative number when free. Whatever is pressed must be released when the
 * controls go inactive, or the action would stay down.
 */
#include "ui/touch_controls.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "actors/player.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/text.h"
#include "game/game.h"
#include "ui/game_ui.h"

namespace lum {

namespace touch {

// Turns the gaps between the window and its safe rectangle from window pixels into UI units. In a
// window 2400 wide with a UI of 1200, a safe area that starts at 100 gives a left margin of 50.
// Off mobile, or with an empty window or safe rectangle, the default Margins come back.
Margins safe_margins(bool mobile, vec2 win, Rect safe, vec2 ui_size) {
  Margins m;
  if (!mobile || win.x <= 0.0f || win.y <= 0.0f || safe.size.x <= 0.0f) return m;
  const vec2 k = ui_size / win;
  m.left = std::clamp(safe.pos.x * k.x, 0.0f, 140.0f);
  m.right = std::clamp((win.x - safe.end().x) * k.x, 0.0f, 140.0f);
  m.top = std::clamp(safe.pos.y * k.y, 0.0f, 100.0f);
  m.bottom = std::clamp((win.y - safe.end().y) * k.y, 0.0f, 100.0f);
  return m;
}

const std::array<ButtonDef, 7>& buttons() {
  static const std::array<ButtonDef, 7> b = {{
      {"Usar", "interact", 78, false, {130, 150}},
      {"Pular", "jump", 58, false, {290, 90}},
      {"Correr", "toggle_run", 50, false, {285, 245}},
      {"Orar", "pray", 50, false, {125, 315}},
      {"Menu", "pause", 36, true, {-90, 0}},
      {"Diário", "journal", 36, true, {0, 0}},
      {"Mapa", "map", 36, true, {90, 0}},
  }};
  return b;
}

float label_size(float radius) { return std::clamp(std::trunc(radius * 0.42f), 16.0f, 30.0f); }

Layout layout(vec2 size, float s, const Margins& m) {
  Layout l;
  const vec2 corner(size.x - m.right, size.y - m.bottom);
  // The row stops moving down at scale 1.15, that is at 52.9. At the slider's largest scale, 1.4,
  // the menu buttons have a radius of 50.4 and still clear the top margin.
  const float top = m.top + 46.0f * std::min(s, 1.15f);
  for (std::size_t i = 0; i < buttons().size(); ++i) {
    const ButtonDef& b = buttons()[i];
    l.radius[i] = b.radius * s;
    // Action offsets count left and up from the bottom right corner: at scale 1 on 1280 × 720
    // without margins, "Usar" lies at (1150, 570). Menu offsets count from the top centre.
    l.centre[i] = b.menu ? vec2(size.x * 0.5f + b.offset.x * s, top) : corner - b.offset * s;
  }
  l.stick_rest = vec2(m.left + 190.0f * s, size.y - m.bottom - 190.0f * s);
  return l;
}

vec2 stick_vector(vec2 offset, float s) {
  const float max = STICK_RADIUS * s;
  const float len = glm::length(offset);
  if (len > max) offset *= max / len;
  vec2 v = offset / max;
  const float n = glm::length(v);
  if (n < DEAD_ZONE) return vec2(0.0f);
  // Stretches what lies past the dead zone back to 0..1, so that movement starts from zero instead
  // of with a jump. With a dead zone of 0.2, a push of 0.6 would give 0.5.
  return v / n * ((n - DEAD_ZONE) / (1.0f - DEAD_ZONE));
}

// The two zones never overlap, as they split at 40% of the width. The top 30% of the left part
// belongs to neither.
bool in_stick_zone(vec2 p, vec2 size) { return p.x < size.x * 0.4f && p.y >= size.y * 0.3f; }
bool in_look_zone(vec2 p, vec2 size) { return p.x >= size.x * 0.4f; }

}  // namespace touch

TouchControls::TouchControls(Input& input) : Screen("TouchControls", layers::TOUCH, 0), input_(input) {
  // process has to go on in a paused tree, since it is what turns the controls off there.
  set_process_mode(ProcessMode::Always);
  if (const Game* g = Game::get(); g && g->touch_mode && !Game::is_mobile()) input_.set_emulate_touch_from_mouse(true);
  input_.add_consumer(GameUI::LATE_INPUT_ORDER + 5, [this](const InputEvent& e) { return handle(e); }, this);
  hide();
  _layout();
}

TouchControls::~TouchControls() = default;

bool TouchControls::wanted(const Options& options) { return Game::wants_touch(options); }

void TouchControls::_layout() {
  const Game* g = Game::get();
  scale_in_use = float(g ? g->touch_scale : 1.0);
  size_ = input_.window_size();
  // Stands in until the window has a size; process then sees that size_ differs and lays out
  // again.
  if (size_.x <= 0.0f || size_.y <= 0.0f) size_ = vec2(1280, 720);
  std::optional<Rect> safe = safe_area ? safe_area() : std::nullopt;
  margins = touch::safe_margins(Game::is_mobile(), input_.window_pixels(), safe.value_or(Rect{}), size_);
  lay = touch::layout(size_, scale_in_use, margins);
  // A held stick keeps its centre, so that a new layout does not shift it under the finger.
  if (stick_finger < 0) base = knob = lay.stick_rest;
}

void TouchControls::press_axis(float v, const char* neg, const char* pos) {
  if (v < 0.0f) {
    // The opposite action is released too, so that a stick crossing the centre never holds both
    // directions.
    input_.action_press(neg, -v);
    input_.action_release(pos);
  } else if (v > 0.0f) {
    input_.action_press(pos, v);
    input_.action_release(neg);
  } else {
    input_.action_release(neg);
    input_.action_release(pos);
  }
}

void TouchControls::reset_stick() {
  stick_finger = -1;
  stick_value = vec2(0.0f);
  for (const char* a : {"move_left", "move_right", "move_forward", "move_back"}) input_.action_release(a);
  base = knob = lay.stick_rest;
}

void TouchControls::move_stick(vec2 pos) {
  const float s = scale_in_use;
  vec2 off = pos - base;
  const float len = glm::length(off), max = touch::STICK_RADIUS * s;
  if (len > max) off *= max / len;
  knob = base + off;
  stick_value = touch::stick_vector(off, s);
  press_axis(stick_value.x, "move_left", "move_right");
  press_axis(stick_value.y, "move_forward", "move_back");
}

void TouchControls::press_button(int i, int finger) {
  button_finger[std::size_t(i)] = finger;
  input_.post(InputEvent::action_event(touch::buttons()[std::size_t(i)].action, true));
}

void TouchControls::release_button(int i) {
  // set_active releases all seven buttons, held or not; this keeps a release from being posted
  // without a press.
  if (button_finger[std::size_t(i)] < 0) return;
  button_finger[std::size_t(i)] = -1;
  input_.post(InputEvent::action_event(touch::buttons()[std::size_t(i)].action, false));
}

void TouchControls::set_active(bool on) {
  if (on == active_) return;
  active_ = on;
  if (on) {
    show();
    return;
  }
  hide();
  for (int i = 0; i < 7; ++i) release_button(i);
  look_finger = pinch_finger = -1;
  pinch_dist = 0.0f;
  // A finger that stays down through the switch is forgotten: its drags find no entry here and do
  // nothing until it touches again.
  fingers.clear();
  reset_stick();
}

void TouchControls::process(double) {
  const Game* g = Game::get();
  auto* gui = g ? dynamic_cast<GameUI*>(g->ui.get()) : nullptr;
  SceneTree* t = tree();
  const bool on = gui && gui->hud && gui->hud_shown() && g->playing && !g->menu_open && !g->in_dialogue &&
                  !(t && t->is_paused());
  if (input_.window_size() != size_ || (g && float(g->touch_scale) != scale_in_use)) _layout();
  set_active(on);
}

// The pressable circle is 10% larger than the layout radius, as in handle: at scale 1 "Usar", with
// radius 78, answers up to 85.8.
bool TouchControls::over_button(vec2 p) const {
  for (std::size_t i = 0; i < 7; ++i)
    if (glm::length(p - lay.centre[i]) <= 1.1f * lay.radius[i]) return true;
  return false;
}

bool TouchControls::handle(const InputEvent& ev) {
  if (ev.type == InputType::BackRequest) {
    const Game* g = Game::get();
    if (g && g->playing) {
      // One back request stands for a whole key stroke, so press and release are posted together.
      input_.post(InputEvent::action_event("pause", true));
      input_.post(InputEvent::action_event("pause", false));
      return true;
    }
    return false;
  }
  if (!ev.is_touch()) return false;
  const vec2 p = ev.position;
  if (ev.type == InputType::TouchDown) {
    if (!active_) return false;
    for (std::size_t i = 0; i < 7; ++i)
      if (glm::length(p - lay.centre[i]) <= 1.1f * lay.radius[i]) {
        // A second finger on a held button is consumed without a role; the button stays with the
        // first.
        if (button_finger[i] < 0) press_button(int(i), ev.finger);
        return true;
      }
    if (Ui* ui = Ui::current(); ui && ui->touch_blocked_at(p)) return false;
    fingers[ev.finger] = p;
    if (stick_finger < 0 && touch::in_stick_zone(p, size_)) {
      stick_finger = ev.finger;
      // The stick's centre moves to where the finger lands, so the first touch gives no movement.
      base = p;
      move_stick(p);
    } else if (look_finger < 0 && touch::in_look_zone(p, size_)) {
      look_finger = ev.finger;
    } else if (look_finger >= 0 && pinch_finger < 0 && ev.finger != stick_finger) {
      pinch_finger = ev.finger;
      pinch_dist = glm::length(p - fingers[look_finger]);
    }
    return false;
  }
  if (ev.type == InputType::TouchUp) {
    for (int i = 0; i < 7; ++i)
      if (button_finger[std::size_t(i)] == ev.finger) release_button(i);
    fingers.erase(ev.finger);
    if (ev.finger == stick_finger) reset_stick();
    if (ev.finger == look_finger) {
      // The remaining finger of a pinch goes on turning the camera. Without one, pinch_finger is
      // negative and looking becomes free.
      look_finger = pinch_finger;
      pinch_finger = -1;
      pinch_dist = 0.0f;
    } else if (ev.finger == pinch_finger) {
      pinch_finger = -1;
      pinch_dist = 0.0f;
    }
    return false;
  }
  // A drag.
  for (std::size_t i = 0; i < 7; ++i)
    if (button_finger[i] == ev.finger && glm::length(p - lay.centre[i]) > 1.1f * lay.radius[i])
      release_button(int(i));  // the finger left the button
  auto it = fingers.find(ev.finger);
  if (it == fingers.end()) return false;
  const vec2 prev = it->second;
  // Stored before the pinch distance is taken, which reads both fingers from the map; prev keeps
  // the old point for looking.
  it->second = p;
  if (ev.finger == stick_finger) {
    move_stick(p);
    return false;
  }
  Player* hero = player.get();
  if ((ev.finger == look_finger || ev.finger == pinch_finger) && look_finger >= 0 && pinch_finger >= 0) {
    const float d = glm::length(fingers[look_finger] - fingers[pinch_finger]);
    // Spreading the fingers lowers zoom: from 100 to 150 apart takes off 50 × PINCH_SENS. A
    // distance of 0 means there is nothing yet to compare with.
    if (pinch_dist > 0.0f && hero)
      hero->zoom = std::clamp(hero->zoom - (d - pinch_dist) * touch::PINCH_SENS, Player::ZOOM_MIN, Player::ZOOM_MAX);
    pinch_dist = d;
    return false;
  }
  if (ev.finger == look_finger && hero) {
    const Game* g = Game::get();
    const float sens = float(g ? g->touch_sens : 0.0055);
    const vec2 rel = p - prev;
    hero->yaw -= rel.x * sens;
    hero->pitch = std::clamp(hero->pitch - rel.y * sens, Player::PITCH_MIN, Player::PITCH_MAX);
  }
  return false;
}

namespace {
ImU32 col(Color c) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)); }
}  // namespace

void TouchControls::draw(UiFrame& f) {
  if (!active_) return;
  ImDrawList* dl = f.draw_list();
  const float s = scale_in_use;
  const float a = stick_finger >= 0 ? 1.0f : 0.55f;
  dl->AddCircleFilled(ImVec2(base.x, base.y), touch::STICK_RADIUS * s, col({0.1f, 0.07f, 0.04f, 0.35f * a}), 48);
  dl->AddCircle(ImVec2(base.x, base.y), touch::STICK_RADIUS * s, col({1.0f, 0.95f, 0.8f, 0.55f * a}), 48, 4.0f);
  dl->AddCircleFilled(ImVec2(knob.x, knob.y), touch::KNOB_RADIUS * s, col({1.0f, 0.93f, 0.75f, 0.75f * a}), 48);

  const Game* g = Game::get();
  const auto* hero = player.get();
  for (std::size_t i = 0; i < 7; ++i) {
    const touch::ButtonDef& b = touch::buttons()[i];
    const vec2 c = lay.centre[i];
    const float r = lay.radius[i];
    const bool pressed = button_finger[i] >= 0;
    Color tint(1.0f);
    if (std::string_view(b.label) == "Correr" && g && g->always_run) tint = Color(1.0f, 0.85f, 0.45f, 1.0f);
    // With nothing to interact with the button only fades; handle still accepts a press on it.
    if (std::string_view(b.label) == "Usar" && !(hero && hero->interact_target.get())) tint.a = 0.55f;
    auto tinted = [&](Color k) { return Color(k.r * tint.r, k.g * tint.g, k.b * tint.b, k.a * tint.a); };
    const Color fill = pressed ? Color(0.95f, 0.75f, 0.35f, 0.75f) : Color(0.12f, 0.08f, 0.04f, 0.5f);
    const Color border = pressed ? Color(1.0f) : Color(1.0f, 0.93f, 0.75f, 0.85f);
    dl->AddCircleFilled(ImVec2(c.x, c.y), r - 2.0f, col(tinted(fill)), 40);
    dl->AddCircle(ImVec2(c.x, c.y), r - 2.0f, col(tinted(border)), 40, 4.0f);
    // Uses the unscaled radius, so labels keep their size when the buttons grow: 78 gives 32,
    // capped to 30, and 36 gives 15, raised to 16.
    const float fs = touch::label_size(b.radius);
    ImFont* font = f.fonts().get(FontStyle::Bold, fs);
    const vec2 ts = measure_text(font, fs, b.label);
    draw_text_outlined(dl, font, fs, c - ts * 0.5f, tinted(touch::LABEL), b.label,
                       tinted(Color(0.1f, 0.06f, 0.02f, 0.9f)), 6.0f);
    f.control(b.label, {c - vec2(r), vec2(2 * r)});
  }
}

}  // namespace lum
