#pragma once
// The game's input actions: name, keys by physical position, gamepad buttons and one
// optional axis direction. Kept apart from game.h so that only the readers of the
// table see SDL's key codes.

#include <string>
#include <vector>

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include "game/game.h"

namespace lum {

struct InputActionDef {
  std::string name;
  std::vector<SDL_Scancode> keys;
  std::vector<SDL_GameControllerButton> buttons;
  SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;  // none
  int axis_dir = 0;  // -1 or +1
};

}  // namespace lum
