/*
 * Checks how nodes enter, update in and leave a SceneTree, and how Node3D transforms compose. Most
 * tests build a tree, hang nodes under its root and call step_fixed(), which runs the physics and
 * process callbacks and frees queued nodes. Callback order is read back from a log vector owned by
 * the test; recording nodes reach it through a raw pointer, so it has to outlive every step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"

using namespace lum;

namespace {
// Process entries are the bare name, physics entries start with "p:" and ready entries with
// "ready:", so one log shows the order of nodes and of phases together.
struct Recorder : Node {
  Recorder(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
  void process(double) override { log->push_back(name()); }
  void physics_process(double) override { log->push_back("p:" + name()); }
  void ready() override { log->push_back("ready:" + name()); }
  std::vector<std::string>* log;
};
}  // namespace

TEST(Node, UpdatesRunInAddOrderAfterRemovalsAndReadyIsChildrenFirst) {
  SceneTree tree;
  std::vector<std::string> log;
  auto a = std::make_unique<Recorder>("a", &log);
  // "a" is still outside the tree here, so neither node gets ready() until add_child() brings in
  // the pair.
  a->add<Recorder>("a1", &log);
  Recorder* a_raw = tree.root()->add_child(std::move(a));
  Recorder* b = tree.root()->add<Recorder>("b", &log);
  tree.root()->add<Recorder>("c", &log);
  EXPECT_EQ(log, (std::vector<std::string>{"ready:a1", "ready:a", "ready:b", "ready:c"}));
  log.clear();

  b->queue_free();
  tree.step_fixed();
  tree.root()->add<Recorder>("d", &log);
  a_raw->reparent(tree.root()->find_child("c"));  // re-entering moves "a" and "a1" to the end
  log.clear();
  tree.step_fixed();
  // One step finishes the physics pass over all nodes before the process pass starts. Within a
  // pass a parent precedes its child, the reverse of ready().
  EXPECT_EQ(log, (std::vector<std::string>{"p:c", "p:d", "p:a", "p:a1", "c", "d", "a", "a1"}));
}

TEST(Node, GroupsKeepJoinOrderAndFollowTheTree) {
  SceneTree tree;
  Node* x = tree.root()->add<Node>("x");
  Node* y = tree.root()->add<Node>("y");
  y->add_to_group("g");
  x->add_to_group("g");
  auto loose = std::make_unique<Node>("z");
  // z joins before it has a tree. The tree lists it only once add_child() brings it in, so it
  // lands after x.
  loose->add_to_group("g");
  EXPECT_EQ(tree.nodes_in_group("g"), (std::vector<Node*>{y, x}));
  Node* z = tree.root()->add_child(std::move(loose));
  EXPECT_EQ(tree.nodes_in_group("g"), (std::vector<Node*>{y, x, z}));
  // Holding the returned owner keeps x alive outside the tree. x still counts itself in the group,
  // though the tree no longer lists it.
  auto back = tree.root()->remove_child(x);
  EXPECT_EQ(tree.nodes_in_group("g"), (std::vector<Node*>{y, z}));
  EXPECT_TRUE(back->is_in_group("g"));
  z->remove_from_group("g");
  EXPECT_EQ(tree.nodes_in_group("g"), (std::vector<Node*>{y}));
}

TEST(Node, NoticeForEveryNodeAddedAnywhere) {
  SceneTree tree;
  std::vector<std::string> added;
  tree.node_added.connect([&](Node* n) { added.push_back(n->name()); });
  auto sub = std::make_unique<Node>("s");
  sub->add<Node>("s1")->add<Node>("s2");
  tree.root()->add_child(std::move(sub));
  // Parents are announced before their children, unlike ready().
  EXPECT_EQ(added, (std::vector<std::string>{"s", "s1", "s2"}));
}

TEST(Node, VisibilityOwnFlagAndTree) {
  SceneTree tree;
  Node* p = tree.root()->add<Node>("p");
  Node* c = p->add<Node>("c");
  p->hide();
  EXPECT_TRUE(c->is_visible());
  EXPECT_FALSE(c->is_visible_in_tree());
  p->show();
  EXPECT_TRUE(c->is_visible_in_tree());
}

TEST(Node, PathsAndFreeAtFrameEnd) {
  SceneTree tree;
  Node* a = tree.root()->add<Node>("a");
  Node* b = a->add<Node>("b");
  EXPECT_EQ(tree.root()->get_node("a/b"), b);
  EXPECT_EQ(b->get_node("../b"), b);
  EXPECT_EQ(tree.root()->get_node("a/missing"), nullptr);
  // Weak watches b without owning it, so the test can tell when b is destroyed.
  Weak<Node> wb(b);
  a->queue_free();
  b->queue_free();  // freed with its parent; the second request must be harmless
  EXPECT_FALSE(wb.gone());
  tree.step_fixed();
  EXPECT_TRUE(wb.gone());
  EXPECT_EQ(tree.root()->child_count(), 0u);
}

TEST(Node3D, GlobalTransformFollowsParentsAndReparentKeepsIt) {
  SceneTree tree;
  auto* a = tree.root()->add<Node3D>("a");
  auto* b = tree.root()->add<Node3D>("b");
  auto* c = a->add<Node3D>("c");
  a->set_position({10, 0, 0});
  a->set_rotation({0, float(PI / 2), 0});
  c->set_position({0, 0, 1});
  // A quarter turn about y sends +z to +x.
  vec3 g = c->global_position();
  // c's local (0, 0, 1) turns to (1, 0, 0) and adds to a's (10, 0, 0), giving x = 11.
  EXPECT_NEAR(g.x, 11, 1e-5);
  EXPECT_NEAR(g.z, 0, 1e-5);
  b->set_position({0, 5, 0});
  b->set_scale(2.0f);
  // To stay at (11, 0, 0) under a parent at y = 5 with scale 2, c's local position has to become
  // (5.5, -2.5, 0).
  c->reparent(b);
  vec3 g2 = c->global_position();
  EXPECT_NEAR(g2.x, 11, 1e-4);
  EXPECT_NEAR(g2.y, 0, 1e-4);
  EXPECT_NEAR(g2.z, 0, 1e-4);
  a->set_position({0, 0, 0});  // no longer its parent: no effect
  EXPECT_NEAR(c->global_position().x, 11, 1e-4);
}

TEST(Node3D, EulerRoundTripAndYawFacing) {
  Node3D n;
  const vec3 cases[] = {{0.3f, 1.2f, -0.4f}, {-1.0f, -2.5f, 0.7f}, {0.0f, 3.0f, 0.0f}};
  for (const vec3& e : cases) {
    n.set_rotation(e);
    Transform3D t = n.transform();
    Node3D m;
    m.set_transform(t);
    // Compare matrices, not angles: different Euler triples can describe the same rotation.
    mat3 a = basis_from_euler(e), b = basis_from_euler(m.rotation());
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-5);
  }
  // Yaw atan2(dx, dz) faces (dx, dz).
  n.set_rotation({0, std::atan2(1.0f, -1.0f), 0});
  // atan2(1, -1) is 135 degrees, which turns +z to about (0.707, 0, -0.707).
  vec3 f = n.transform().xform_dir({0, 0, 1});
  EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(f.z, -std::sqrt(0.5f), 1e-5);
}

// A node that makes a child when it enters the tree (the sky makes its environment so).
namespace {
struct MakesChildOnEnter : Node {
  std::vector<std::string>* log;
  explicit MakesChildOnEnter(std::vector<std::string>* l) : Node("maker"), log(l) {}
  void enter_tree() override {
    // The guard keeps a second entry into the tree from adding another child.
    if (child_count() == 0) add<Recorder>("made", log);
  }
};
}  // namespace

TEST(Node, ChildMadeOnEnterEntersOnceAndLeavesNothingBehind) {
  SceneTree tree;
  std::vector<std::string> log;
  std::size_t entered = 0;
  tree.node_added.connect([&](Node* n) { entered += n->name() == "made" ? 1 : 0; });
  tree.set_scene(std::make_unique<Node>("scene"));
  tree.current_scene()->add<MakesChildOnEnter>(&log);
  EXPECT_EQ(entered, 1u);
  tree.step_fixed();
  // Only process() logs the bare name, so "p:made" and "ready:made" are not counted.
  EXPECT_EQ(std::count(log.begin(), log.end(), "made"), 1);
  // Freed with its scene, it is never updated again (the update list held it twice before).
  tree.set_scene(std::make_unique<Node>("next"));
  log.clear();
  tree.step_fixed();
  tree.step_fixed();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(tree.node_count(), 2u);  // the root and the new scene
}
