// The game's input actions and their default bindings.

#include "engine/input/action_map.h"
#include "game/game.h"
#include "game/input_actions.h"

namespace lum {

// Supplies the rows that register_input_actions turns into bindings: name, keyboard scancodes, pad
// buttons, and for some rows a stick axis with the direction that counts. The table is a
// function-local static, built on the first call and shared by reference afterwards.
const std::vector<InputActionDef>& Game::input_actions() {
  // SDL reports a stick pushed up or left as negative, so move_forward takes LEFTY with -1 and
  // move_back takes the same axis with +1.
  static const std::vector<InputActionDef> table = {
      {"move_forward", {SDL_SCANCODE_W, SDL_SCANCODE_UP}, {}, SDL_CONTROLLER_AXIS_LEFTY, -1},
      {"move_back", {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {}, SDL_CONTROLLER_AXIS_LEFTY, +1},
      {"move_left", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, {}, SDL_CONTROLLER_AXIS_LEFTX, -1},
      {"move_right", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {}, SDL_CONTROLLER_AXIS_LEFTX, +1},
      {"cam_left", {}, {}, SDL_CONTROLLER_AXIS_RIGHTX, -1},
      {"cam_right", {}, {}, SDL_CONTROLLER_AXIS_RIGHTX, +1},
      {"cam_up", {}, {}, SDL_CONTROLLER_AXIS_RIGHTY, -1},
      {"cam_down", {}, {}, SDL_CONTROLLER_AXIS_RIGHTY, +1},
      {"jump", {SDL_SCANCODE_SPACE}, {SDL_CONTROLLER_BUTTON_A}},
      // Either Shift key.
      {"sprint", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
       {SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_B}},
      {"toggle_run", {SDL_SCANCODE_R}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK}},
      {"interact", {SDL_SCANCODE_E, SDL_SCANCODE_RETURN}, {SDL_CONTROLLER_BUTTON_X}},
      {"pray", {SDL_SCANCODE_F}, {SDL_CONTROLLER_BUTTON_Y}},
      {"journal", {SDL_SCANCODE_J, SDL_SCANCODE_TAB}, {SDL_CONTROLLER_BUTTON_BACK}},
      {"map", {SDL_SCANCODE_M}, {SDL_CONTROLLER_BUTTON_DPAD_UP}},
      {"pause", {SDL_SCANCODE_ESCAPE}, {SDL_CONTROLLER_BUTTON_START}},
      {"choice_1", {SDL_SCANCODE_1}, {}},
      {"choice_2", {SDL_SCANCODE_2}, {}},
      {"choice_3", {SDL_SCANCODE_3}, {}},
      {"choice_4", {SDL_SCANCODE_4}, {}},
      {"bag", {SDL_SCANCODE_I}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
      {"build", {SDL_SCANCODE_C}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
      {"rotate_build", {SDL_SCANCODE_Q}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}},
  };
  return table;
}

void Game::register_input_actions(ActionMap& map) {
  for (const InputActionDef& a : input_actions()) {
    // When add_action returns false the whole row is skipped, so none of its keys, buttons or axis
    // are bound here.
    if (!map.add_action(a.name, DEAD_ZONE)) continue;
    for (SDL_Scancode k : a.keys) map.bind_key(a.name, k);
    for (SDL_GameControllerButton b : a.buttons) map.bind_pad_button(a.name, b);
    // The test is against the INVALID constant because 0 is a real axis in SDL (LEFTX); a plain
    // zero test would drop move_left and move_right.
    if (a.axis != SDL_CONTROLLER_AXIS_INVALID) map.bind_pad_axis(a.name, a.axis, a.axis_dir);
  }
}

}  // namespace lum
