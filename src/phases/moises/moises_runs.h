#pragma once
// The Moses phase's walk-through and screenshot tour.

#include <string>

#include "engine/core/coroutine.h"

namespace lum {

class Main;

namespace moises {

// The whole walk-through from a new game, its checks printed through the run's report.
Task<void> playtest(Main& m);
// The walk-through's steps from the state the game is in: every step whose task is already done
// is passed over, so it finishes the phase from any saved stage. Ends once every quest is done
// and the end card shows (or after the wait), without quitting.
Task<void> finish(Main& m);
// The tour's pictures into `folder` (`only`: comma-separated tags, empty for all).
Task<void> shots(Main& m, std::string folder, std::string only);

}  // namespace moises
}  // namespace lum
