#pragma once
// The Nativity's walk-through and screenshot tour.

#include <string>

#include "engine/core/coroutine.h"

namespace lum {

class Main;

namespace natal {

// The whole walk-through from a new game, its checks printed through the run's report.
Task<void> playtest(Main& m);
// The walk-through's steps from the state the game is in: every step whose task is already done
// is passed over, so it finishes the phase from any saved stage.
Task<void> finish(Main& m);
// The tour's pictures into `folder` (`only`: comma-separated tags, empty for all).
Task<void> shots(Main& m, std::string folder, std::string only);

}  // namespace natal
}  // namespace lum
