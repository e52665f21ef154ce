// The on-foot check over every phase that has its own scene: the walk-through is played from a
// new game, and before each step moves the hero to its target, a path over the ground is looked
// for from where the hero stands and walked by the hero's own body; no target may lie out of
// reach on foot and no ground near a start or a target may trap the hero.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/scratch_dir.h"
#include "main/automation/on_foot.h"
#include "main/harness.h"
#include "main/phase_registry.h"

namespace {

using namespace lum;
using lum_test::Harness;

// Game time far beyond what walking the whole phase takes.
constexpr int MAX_FRAMES = 60 * 60 * 30;

class OnFoot : public ::testing::TestWithParam<std::string> {};

TEST_P(OnFoot, EveryTargetIsReachedOnFootAndNothingTraps) {
  const PhaseModule* phase = find_phase_module(GetParam());
  ASSERT_TRUE(phase);
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=" + phase->id}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  OnFootCheck check;
  m._step_watcher = &check;
  m._run_start();
  bool done = false;
  auto run = [](Main& mm, const PhaseModule* p, bool* flag) -> Task<void> {
    Task<void> t = p->finish(mm);
    co_await t;
    *flag = true;
  };
  m.start(run(m, phase, &done));
  ASSERT_TRUE(h.until([&] { return done; }, MAX_FRAMES)) << check.table();
  std::printf("%s", check.table().c_str());
  EXPECT_GT(check.legs.size(), 5u);
  EXPECT_EQ(check.failures(), 0) << check.table();
}

INSTANTIATE_TEST_SUITE_P(Phases, OnFoot,
                         ::testing::ValuesIn(playable_phases()),
                         [](const auto& i) { return i.param; });

}  // namespace
