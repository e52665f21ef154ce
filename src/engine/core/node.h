#pragma once
// The scene graph's node: a name, a parent, children in add order, groups, visibility,
// per-frame and fixed-rate updates, and the timers, tweens and coroutines it owns.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace lum {

class SceneTree;
class Tween;
struct CoroutineRoot;
template <class T>
class Task;

enum class ProcessMode {
  Inherit,   // as the parent (the root is pausable)
  Pausable,  // stops while the tree is paused
  Always,    // keeps running under pause
  Disabled,  // never processes
};

class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // --- hierarchy
  Node* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  Node* child(std::size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  template <class T>
  T* add_child(std::unique_ptr<T> c) {
    T* raw = c.get();
    attach(std::unique_ptr<Node>(std::move(c)));
    return raw;
  }
  template <class T, class... A>
  T* add(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches a child and hands it back; the caller decides its fate.
  std::unique_ptr<Node> remove_child(Node* c);
  // Moves this node under another parent. Node3D keeps its global transform.
  virtual void reparent(Node* new_parent);
  int index_in_parent() const;
  void move_child(Node* c, std::size_t to_index);

  Node* find_child(std::string_view name, bool recursive = true) const;
  template <class T>
  T* find(std::string_view name, bool recursive = true) const {
    return dynamic_cast<T*>(find_child(name, recursive));
  }
  // Slash-separated path of child names relative to this node ("a/b/c"); ".." goes up.
  Node* get_node(std::string_view path) const;
  bool is_ancestor_of(const Node* n) const;
  // Calls fn on this node and every descendant, parents first.
  void walk(const std::function<void(Node*)>& fn);

  // --- tree
  bool is_inside_tree() const { return tree_ != nullptr; }
  SceneTree* tree() const { return tree_; }

  // --- groups (membership is kept while out of the tree; the tree indexes it while inside)
  void add_to_group(const std::string& group);
  void remove_from_group(const std::string& group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return groups_; }

  // --- visibility: the node's own flag, and the flag of the whole chain up to the root
  void set_visible(bool v);
  bool is_visible() const { return visible_; }
  bool is_visible_in_tree() const;
  void show() { set_visible(true); }
  void hide() { set_visible(false); }

  // --- processing
  void set_process(bool on) { process_on_ = on; }
  bool is_processing() const { return process_on_; }
  void set_physics_process(bool on) { physics_on_ = on; }
  bool is_physics_processing() const { return physics_on_; }
  void set_process_mode(ProcessMode m) { process_mode_ = m; }
  ProcessMode process_mode() const { return process_mode_; }
  // Whether this node runs now, given pause and the process modes up the chain.
  bool can_process() const;

  // --- lifetime
  // Frees the node (and its subtree) at the end of the frame.
  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }

  // --- owned time-based work; all of it ends when the node is freed
  // One-shot timer; the callback never runs if the node is gone.
  void after(double seconds, std::function<void()> fn, bool ignore_pause = false);
  std::shared_ptr<Tween> create_tween();
  // Starts a coroutine now (it runs until its first wait) and keeps it until it ends.
  void start(Task<void> task);
  void cancel_coroutines();
  std::size_t coroutine_count() const;

  // --- notifications for subclasses
  virtual void enter_tree() {}
  virtual void ready() {}  // once, after the children are ready
  virtual void exit_tree() {}
  virtual void process(double /*dt*/) {}
  virtual void physics_process(double /*dt*/) {}
  virtual void on_visibility_changed() {}

  Signal<> tree_entered;
  Signal<> tree_exiting;
  Signal<> visibility_changed;

 protected:
  virtual void on_parent_changed() {}

 private:
  friend class SceneTree;
  void attach(std::unique_ptr<Node> c);
  void propagate_enter(SceneTree* t);
  void propagate_ready();
  void propagate_exit();
  void propagate_visibility();
  void condemn();  // expire handles of the whole subtree before deletion

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  SceneTree* tree_ = nullptr;
  std::vector<std::string> groups_;
  std::vector<std::shared_ptr<CoroutineRoot>> coroutines_;
  std::size_t order_slot_ = 0;  // index in the tree's update list
  ProcessMode process_mode_ = ProcessMode::Inherit;
  bool visible_ = true;
  bool process_on_ = true;
  bool physics_on_ = true;
  bool ready_done_ = false;
  bool queued_free_ = false;
};

}  // namespace lum
