/*
 * Runs coroutines, timers, tweens, deferred calls, pausing and scene reloads on a real SceneTree
 * and checks what has happened after a counted number of frames. Apart from the pure easing
 * checks, a test builds its own tree, hangs work on a node or on the tree, then moves time on by
 * hand, so no wall clock takes part. Results come back through local variables that the callbacks
 * write by reference. Many tests also free, pause or cancel the owner of the work, since the owner
 * decides whether waiting work goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

using namespace lum;

namespace {
// Time moves in whole frames of 1/60 s, so 15 frames are 0.25 s and 60 are one second.
void run(SceneTree& t, int frames) {
  for (int i = 0; i < frames; ++i) t.step_fixed();
}

// Has no end of its own: it waits first and adds one per resume, so *n equals the number of frames
// in which it was resumed. It stops only when its owner or a cancel destroys it.
Task<> counter(int* n) {
  for (;;) {
    co_await next_frame();
    ++*n;
  }
}

// Suspends before it has a result, so the awaiting coroutine must be resumed by this one
// finishing. The wait of 0.1 s is six frames.
Task<int> add_later(int a, int b) {
  co_await wait_seconds(0.1);
  co_return a + b;
}

// Logs after each kind of wait, so the last entry tells which wait it now stands in. Both pointers
// are used after suspensions and must outlive the coroutine.
Task<> sequence(std::vector<std::string>* log, bool* flag) {
  log->push_back("start");
  co_await next_frame();
  log->push_back("frame");
  co_await wait_seconds(0.5);
  log->push_back("seconds");
  int v = co_await add_later(2, 3);
  log->push_back("task" + std::to_string(v));
  // Captures the pointer, not the bool, so a change the test makes later is seen.
  co_await wait_until([flag] { return *flag; });
  log->push_back("cond");
}
}  // namespace

TEST(Coroutine, WaitsForFramesSecondsTasksAndConditions) {
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("o");
  std::vector<std::string> log;
  bool flag = false;
  owner->start(sequence(&log, &flag));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));  // runs to its first wait at once
  run(tree, 1);
  EXPECT_EQ(log.back(), "frame");
  run(tree, 29);
  EXPECT_EQ(log.back(), "frame");  // 29/60 s < 0.5 s
  // The 30th frame since the wait began: 30/60 is exactly 0.5 s, and reaching the limit is enough.
  run(tree, 1);
  EXPECT_EQ(log.back(), "seconds");
  run(tree, 6);
  EXPECT_EQ(log.back(), "task5");
  run(tree, 5);
  EXPECT_EQ(log.back(), "task5");
  flag = true;
  run(tree, 1);
  EXPECT_EQ(log.back(), "cond");
  EXPECT_EQ(owner->coroutine_count(), 0u);
}

TEST(Coroutine, FreedOwnerNeverResumes) {
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("o");
  int n = 0;
  owner->start(counter(&n));
  run(tree, 3);
  EXPECT_EQ(n, 3);
  // Only queued: the node goes during the next step, and n staying at 3 shows that the counter is
  // not resumed in that frame either.
  owner->queue_free();
  run(tree, 3);  // the frame is destroyed with the owner; ASan would flag a resume
  EXPECT_EQ(n, 3);
}

TEST(Coroutine, CancelFromInsideItsOwnChain) {
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("o");
  int steps = 0;
  // Takes its data as parameters because those are copied into the coroutine frame; captures would
  // stay in the closure object.
  auto self_cancel = [](Node* o, int* s) -> Task<> {
    co_await next_frame();
    ++*s;
    // The coroutine cancels itself while running. The code after the call still runs up to the
    // next co_await, and that suspension is final, so steps stays 1.
    o->cancel_coroutines();
    co_await next_frame();
    ++*s;
  };
  owner->start(self_cancel(owner, &steps));
  run(tree, 4);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(owner->coroutine_count(), 0u);
}

TEST(Pause, PausableStopsAlwaysRuns) {
  SceneTree tree;
  struct Counter : Node {
    using Node::Node;
    int frames = 0, physics = 0;
    void process(double) override { ++frames; }
    void physics_process(double) override { ++physics; }
  };
  auto* game = tree.root()->add<Counter>("game");
  auto* ui = tree.root()->add<Counter>("ui");
  ui->set_process_mode(ProcessMode::Always);
  auto* ui_child = ui->add<Counter>("child");  // inherits "always"
  int game_timer = 0, ui_timer = 0, game_co = 0, ui_co = 0;
  game->after(0.06, [&] { ++game_timer; });
  ui->after(0.06, [&] { ++ui_timer; });
  game->start(counter(&game_co));
  ui->start(counter(&ui_co));
  // Paused after the timers and coroutines were set up, so this checks that work already waiting
  // freezes with its owner's process mode.
  tree.set_paused(true);
  run(tree, 10);
  EXPECT_EQ(game->frames, 0);
  EXPECT_EQ(game->physics, 0);
  EXPECT_EQ(game_timer, 0);
  EXPECT_EQ(game_co, 0);
  EXPECT_EQ(ui->frames, 10);
  EXPECT_EQ(ui_child->frames, 10);
  // 0.06 s is 3.6 frames, so it fired in the fourth of the ten frames and did not repeat.
  EXPECT_EQ(ui_timer, 1);
  EXPECT_EQ(ui_co, 10);
  tree.set_paused(false);
  run(tree, 3);
  EXPECT_EQ(game->frames, 3);
  EXPECT_EQ(game_timer, 0);  // 3 frames < 0.06 s
  // The paused timer kept its whole delay: 3/60 = 0.05 s falls short, 4/60 = 0.067 s passes it.
  run(tree, 1);
  EXPECT_EQ(game_timer, 1);
  EXPECT_EQ(game_co, 4);
}

TEST(Timer, FiresOnceAndNeverForAFreedOwner) {
  SceneTree tree;
  Node* a = tree.root()->add<Node>("a");
  Node* b = tree.root()->add<Node>("b");
  int fa = 0, fb = 0;
  a->after(0.1, [&] { ++fa; });
  b->after(0.1, [&] { ++fb; });
  auto cancelled = tree.create_timer(0.1, [&] { ADD_FAILURE() << "cancelled timer fired"; });
  cancelled->cancel();
  b->queue_free();
  // 20 frames are 0.33 s, more than three delays, so a repeating timer would push fa above 1.
  run(tree, 20);
  EXPECT_EQ(fa, 1);
  EXPECT_EQ(fb, 0);
}

TEST(Tween, SequenceParallelEasingAndFinish) {
  SceneTree tree;
  auto* n = tree.root()->add<Node3D>("n");
  float alpha = 0;
  std::vector<std::string> log;
  auto tw = n->create_tween();
  tw->tween_property<vec3>([n] { return n->position(); }, [n](const vec3& p) { n->set_position(p); },
                           vec3(6, 0, 0), 0.5);
  // parallel() puts this into the same step as the move. The step lasts as long as its longer
  // part, so alpha is done at 0.25 s while the move goes on to 0.5 s.
  tw->parallel().tween_method<float>([&](const float& v) { alpha = v; }, 0.0f, 1.0f, 0.25);
  tw->tween_callback([&] { log.push_back("after-step"); });
  tw->tween_property<vec3>([n] { return n->position(); }, [n](const vec3& p) { n->set_position(p); },
                           vec3(6, 2, 0), 0.5)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  tw->on_finished([&] { log.push_back("done"); });
  run(tree, 15);  // 0.25 s
  EXPECT_NEAR(n->position().x, 3, 1e-3);
  EXPECT_NEAR(alpha, 1, 1e-6);
  run(tree, 15);
  EXPECT_NEAR(n->position().x, 6, 1e-4);
  EXPECT_EQ(log, (std::vector<std::string>{"after-step"}));
  run(tree, 15);
  EXPECT_NEAR(n->position().y, 1, 1e-3);  // sine in-out is symmetric about the middle
  run(tree, 15);
  EXPECT_NEAR(n->position().y, 2, 1e-4);
  EXPECT_EQ(log, (std::vector<std::string>{"after-step", "done"}));
  EXPECT_FALSE(tw->is_running());
}

TEST(Tween, EasingsHitTheirEnds) {
  const Trans all[] = {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Cubic, Trans::Quart,
                       Trans::Expo,   Trans::Circ, Trans::Back, Trans::Bounce, Trans::Elastic};
  const Ease eases[] = {Ease::In, Ease::Out, Ease::InOut, Ease::OutIn};
  // A curve that missed 0 or 1 would make a tween jump at its start or stop short of its target.
  for (Trans t : all) {
    for (Ease e : eases) {
      EXPECT_NEAR(ease(0, t, e), 0, 1e-3) << int(t) << "/" << int(e);
      EXPECT_NEAR(ease(1, t, e), 1, 1e-3) << int(t) << "/" << int(e);
    }
  }
  EXPECT_LT(ease(0.2, Trans::Back, Ease::In), 0);  // back overshoots below the start
  EXPECT_NEAR(ease(0.5, Trans::Quad, Ease::InOut), 0.5, 1e-9);
}

TEST(Tween, TargetGoneDoesNothing) {
  SceneTree tree;
  auto* n = tree.root()->add<Node3D>("n");
  int finished = 0;
  int writes = 0;
  auto tw = n->create_tween();
  tw->tween_method<float>([&](const float&) { ++writes; }, 0.f, 1.f, 1.0);
  tw->on_finished([&] { ++finished; });
  run(tree, 5);
  int before = writes;
  n->queue_free();
  // 120 frames are 2 s, twice the tween's length, so a tween still running would have finished and
  // shown it.
  run(tree, 120);
  EXPECT_EQ(writes, before);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(tw->is_running());
}

TEST(Coroutine, AwaitsATween) {
  SceneTree tree;
  Node* n = tree.root()->add<Node>("n");
  bool resumed = false;
  auto tw = n->create_tween();
  tw->tween_interval(0.2);
  // The shared_ptr is taken by value, so the waiting coroutine itself keeps the tween alive.
  auto waiter = [](std::shared_ptr<Tween> t, bool* r) -> Task<> {
    co_await t;
    *r = true;
  };
  n->start(waiter(tw, &resumed));
  // 0.2 s is 12 frames. The checks stand at 11 and 13, which leaves open whether the waiter
  // resumes in the very frame the tween ends.
  run(tree, 11);
  EXPECT_FALSE(resumed);
  run(tree, 2);
  EXPECT_TRUE(resumed);
}

TEST(Deferred, RunsAtFrameEndAndSkipsFreedOwners) {
  SceneTree tree;
  Node* a = tree.root()->add<Node>("a");
  Node* b = tree.root()->add<Node>("b");
  std::vector<int> log;
  tree.call_deferred([&] { log.push_back(1); });
  tree.call_deferred(a, [&] { log.push_back(2); });
  tree.call_deferred(b, [&] { log.push_back(4); });
  a->queue_free();
  tree.root()->remove_child(b).reset();  // gone before the deferred pass
  // The inner call is added while the deferred pass is running, yet it still runs in the same
  // frame, after the earlier ones.
  tree.call_deferred([&] { tree.call_deferred([&] { log.push_back(3); }); });
  EXPECT_TRUE(log.empty());
  tree.step_fixed();
  // Queued frees happen after the deferred pass of the same frame, so 2 still runs.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(Reload, KeepsTheSingletonAndEndsTheOldScenesWork) {
  SceneTree tree;
  struct Game : Node {
    using Node::Node;
    int reloads = 0;
  };
  auto* game = tree.add_singleton(std::make_unique<Game>("Game"));
  int built = 0;
  // reload_scene() gets its new scene here. The first scene is handed over directly, so built
  // counts reloads only.
  tree.set_scene_factory([&] {
    ++built;
    return std::make_unique<Node>("Main");
  });
  Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
  Node* actor = scene->add<Node>("actor");
  int co = 0, timer = 0, tween_writes = 0;
  actor->start(counter(&co));
  actor->after(0.5, [&] { ++timer; });
  auto tw = actor->create_tween();
  tw->tween_method<float>([&](const float&) { ++tween_writes; }, 0.f, 1.f, 2.0);
  run(tree, 2);
  int tw_before = tween_writes;
  tree.reload_scene();
  run(tree, 1);
  EXPECT_EQ(built, 1);
  EXPECT_NE(tree.current_scene(), nullptr);
  EXPECT_EQ(tree.root()->child(0), game);
  EXPECT_EQ(tree.root()->child_count(), 2u);
  int co_after = co;
  // One second is past the 0.5 s timer but within the 2 s tween, so leftovers of either would
  // show.
  run(tree, 60);
  EXPECT_EQ(co, co_after);
  EXPECT_EQ(timer, 0);
  // One more write is allowed for the frame in which the reload happens.
  EXPECT_LE(tween_writes, tw_before + 1);
  EXPECT_EQ(game->reloads, 0);
}

TEST(Frames, PhysicsRunsAtAFixedRate) {
  SceneTree tree;
  struct P : Node {
    using Node::Node;
    int n = 0;
    void physics_process(double dt) override {
      EXPECT_DOUBLE_EQ(dt, SceneTree::PHYSICS_DT);
      ++n;
    }
  };
  auto* p = tree.root()->add<P>("p");
  // Each frame of 1/30 s holds two physics steps, so 30 frames give 60.
  for (int i = 0; i < 30; ++i) tree.step(1.0 / 30.0);
  EXPECT_EQ(p->n, 60);
  // 10 s would need 600 steps. The cap drops the rest, since catching up in full would make the
  // next frame late too.
  tree.step(10.0);  // a long stall does not spiral
  EXPECT_EQ(p->n, 60 + tree.max_physics_steps_per_frame);
}
