/*
 * Checks that a Signal stays consistent when listeners change it during an emit: by connecting,
 * disconnecting, emitting again or destroying its owner. Listeners are lambdas that record calls
 * in locals of the test. Where nodes are queued for freeing, a SceneTree step carries it out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

using namespace lum;

TEST(Signal, DeliversInConnectionOrderAndSurvivesReentrantChanges) {
  Signal<int> sig;
  std::vector<std::string> log;
  // Declared first because the lambda reads it by reference; connect() fills it in before the
  // first emit.
  ConnectionId self_id = 0;
  self_id = sig.connect([&](int v) {
    log.push_back("a" + std::to_string(v));
    sig.disconnect(self_id);                                             // removes itself mid-emit
    sig.connect([&](int w) { log.push_back("late" + std::to_string(w)); });  // joins from the next emit
  });
  sig.connect([&](int v) { log.push_back("b" + std::to_string(v)); });
  sig.emit(1);
  // "a" is gone by now and one "late" listener has joined behind b.
  sig.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "late2"}));
}

TEST(Signal, ListenerDisconnectingALaterListenerStopsItThisEmit) {
  Signal<> sig;
  int b_calls = 0;
  ConnectionId b = 0;
  sig.connect([&] { sig.disconnect(b); });
  // The first listener captured b by reference, so it sees the id assigned here.
  b = sig.connect([&] { ++b_calls; });
  sig.emit();
  EXPECT_EQ(b_calls, 0);
}

TEST(Signal, NestedEmitIsDelivered) {
  Signal<int> sig;
  std::vector<int> seen;
  sig.connect([&](int v) {
    seen.push_back(v);
    // The limit ends the recursion: 1 emits 2, 2 emits 3, and 3 emits nothing.
    if (v < 3) sig.emit(v + 1);
  });
  sig.emit(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

struct Emitter : Node {
  using Node::Node;
  Signal<> fired;
};

TEST(Signal, ListenerThatDestroysTheEmitterMidEmit) {
  SceneTree tree;
  auto holder = std::make_unique<Emitter>();
  Emitter* e = holder.get();
  int after = 0;
  e->fired.connect([&] { holder.reset(); });  // the signal itself dies here
  e->fired.connect([&] { ++after; });
  e->fired.emit();  // must not touch freed memory (ASan checks)
  EXPECT_EQ(after, 0);
}

TEST(Signal, ConnectionsOfAFreedListenerAreDropped) {
  SceneTree tree;
  Signal<> sig;
  Node* listener = tree.root()->add<Node>("listener");
  int calls = 0;
  // Passing the node ties the connection to its lifetime.
  sig.connect(listener, [&] { ++calls; });
  sig.emit();
  listener->queue_free();
  tree.step_fixed();
  sig.emit();
  EXPECT_EQ(calls, 1);
  // Read after a second emit, so this holds whether the entry goes at the free or at the next
  // emit.
  EXPECT_EQ(sig.listener_count(), 0u);
}

TEST(Signal, QueueFreeOfEmitterDuringEmitKeepsItAliveUntilFrameEnd) {
  SceneTree tree;
  Emitter* e = tree.root()->add<Emitter>("e");
  Weak<Emitter> w(e);
  int calls = 0;
  e->fired.connect([&] { e->queue_free(); });
  e->fired.connect([&] { ++calls; });
  e->fired.emit();
  // Unlike the immediate destruction above, a queued free lets the remaining listeners run.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(w.gone());
  tree.step_fixed();
  EXPECT_TRUE(w.gone());
}
