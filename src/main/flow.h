#pragma once
// The decisions of the start-up that need no scene: the options the program accepts, the phase
// and hero of the scene being loaded, what the loaded scene hands over to, and where the title
// camera stands.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/options.h"

namespace lum {

class Game;
struct PendingRequest;

// Every option of the game, with what its value must be.
const std::vector<OptionSpec>& main_options();
// The automation options, in dispatch order.
const std::vector<std::string>& automation_options();
bool has_automation(const Options& args);

// Takes the pending request from Game (emptying it), applies "fase" and "heroi" when there
// was none, and makes Game's hero one that the selected phase offers (a save's hero first for
// the phase Continue would resume). A phase that is not in `playable` (the registered phases in
// play order; empty: any) is not built yet: the first playable phase is loaded instead, with a
// line on stderr, and the request's mode is dropped so the title shows. Returns the request taken.
PendingRequest select_phase_and_hero(Game& game, const Options& args, const std::vector<std::string>& playable = {});

enum class Dispatch { Switchtest, Shots, Playtest, Smoke, Perf, Vidatest, Clicktest, Touchtest, NewGame, Continue, Title };
// The first that applies: an automation option in its order, the pending request's mode, the title.
Dispatch dispatch_for(const Options& args, const PendingRequest& pending);
const char* dispatch_name(Dispatch d);

// The orbiting title camera: at the focus plus (34 cos a, 13, 34 sin a), raised to at least
// 6 m above the ground under it.
vec3 title_camera_position(const vec3& focus, double angle, const std::function<float(float, float)>& height);
inline constexpr double TITLE_ORBIT_SPEED = 0.035;  // rad/s
inline constexpr float TITLE_FOV = 55.0f;
inline constexpr float TITLE_FAR = 900.0f;

}  // namespace lum
