/*
 * Keeps the ownership tree and carries tree entry, readiness, exit and visibility through it. A
 * parent owns its children, and attach and remove_child are the points where a subtree joins or
 * leaves, so both drive the propagate functions. Entering runs parents first, while ready and exit
 * run children first. Timers, tweens and coroutines go to the node's own tree, or to the current
 * one while the node is outside.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

namespace lum {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  expire();
  // Coroutine frames may reference this node: end them before the members go.
  coroutines_.clear();
  // Cleared by hand so the subtree dies while this node's members are intact; left to member
  // destruction, groups_ would already be gone.
  children_.clear();
}

void Node::attach(std::unique_ptr<Node> c) {
  assert(c && !c->parent_);
  Node* raw = c.get();
  raw->parent_ = this;
  children_.push_back(std::move(c));
  // The parent hook runs before entry, and the whole subtree enters before any ready call made
  // here.
  raw->on_parent_changed();
  if (tree_) {
    raw->propagate_enter(tree_);
    raw->propagate_ready();
  }
}

std::unique_ptr<Node> Node::remove_child(Node* c) {
  auto it = std::find_if(children_.begin(), children_.end(), [c](const auto& p) { return p.get() == c; });
  if (it == children_.end()) return nullptr;
  // Exit runs while the child is still linked, so its exit_tree can still reach its ancestors.
  if (tree_) c->propagate_exit();
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  out->on_parent_changed();
  return out;
}

// Moving below itself would form a cycle, so that is refused. Inside a tree the move causes an
// exit and a new entry, but ready does not run twice.
void Node::reparent(Node* new_parent) {
  if (!parent_ || !new_parent || new_parent == parent_ || is_ancestor_of(new_parent) || new_parent == this) return;
  std::unique_ptr<Node> self = parent_->remove_child(this);
  new_parent->attach(std::move(self));
}

int Node::index_in_parent() const {
  if (!parent_) return -1;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i) {
    if (parent_->children_[i].get() == this) return int(i);
  }
  return -1;
}

void Node::move_child(Node* c, std::size_t to_index) {
  auto it = std::find_if(children_.begin(), children_.end(), [c](const auto& p) { return p.get() == c; });
  if (it == children_.end()) return;
  std::unique_ptr<Node> keep = std::move(*it);
  children_.erase(it);
  // The index counts the list without the moved child: in a, b, c, moving a to 1 gives b, a, c,
  // and any index past the end puts it last.
  to_index = std::min(to_index, children_.size());
  children_.insert(children_.begin() + std::ptrdiff_t(to_index), std::move(keep));
}

// Direct children win over deeper matches; after that each child's subtree is searched in full
// before the next one.
Node* Node::find_child(std::string_view name, bool recursive) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  if (recursive) {
    for (const auto& c : children_) {
      if (Node* n = c->find_child(name, true)) return n;
    }
  }
  return nullptr;
}

// Empty parts and "." stay in place, so "a//b" equals "a/b" and an empty path gives this node.
// Climbing past the root or missing a name gives null.
Node* Node::get_node(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (part == "..") {
      cur = cur->parent_;
    } else if (!part.empty() && part != ".") {
      cur = cur->find_child(part, false);
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

bool Node::is_ancestor_of(const Node* n) const {
  for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

void Node::walk(const std::function<void(Node*)>& fn) {
  fn(this);
  // Indexing instead of iterators lets fn append children during the walk; those added to this
  // node are visited too.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->walk(fn);
}

void Node::add_to_group(const std::string& group) {
  if (is_in_group(group)) return;
  groups_.push_back(group);
  if (tree_) tree_->group_add(this, group);
}

void Node::remove_from_group(const std::string& group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it == groups_.end()) return;
  groups_.erase(it);
  if (tree_) tree_->group_remove(this, group);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::set_visible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  propagate_visibility();
}

void Node::propagate_visibility() {
  on_visibility_changed();
  visibility_changed.emit();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_visibility();
}

bool Node::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

bool Node::can_process() const {
  if (!tree_) return false;
  for (const Node* n = this; n; n = n->parent_) {
    switch (n->process_mode_) {
      case ProcessMode::Inherit:
        // Continues the loop, not the switch: the nearest ancestor with a mode of its own decides,
        // so an Always node runs even under a Disabled parent.
        continue;
      case ProcessMode::Pausable:
        return !tree_->is_paused();
      case ProcessMode::Always:
        return true;
      case ProcessMode::Disabled:
        return false;
    }
  }
  return !tree_->is_paused();
}

void Node::queue_free() {
  if (queued_free_) return;
  queued_free_ = true;
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->queue_free(this);
}

void Node::after(double seconds, std::function<void()> fn, bool ignore_pause) {
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->create_timer(seconds, std::move(fn), this, ignore_pause);
}

std::shared_ptr<Tween> Node::create_tween() {
  SceneTree* t = tree_ ? tree_ : SceneTree::current();
  if (!t) return std::make_shared<Tween>(life(), true);
  return t->create_tween(this);
}

void Node::start(Task<void> task) {
  if (!task.valid()) return;
  auto root = std::make_shared<CoroutineRoot>();
  auto h = task.release();
  // Must be set before the first resume, because a wait stores its wake condition through this
  // pointer. The handle's ownership has moved from the task to the CoroutineRoot, whose destructor
  // destroys the frame.
  h.promise().root = root.get();
  root->root = h;
  root->owner = life();
  root->owner_node = this;
  coroutines_.push_back(root);
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->register_coroutine(root);
  // Tells cancel_coroutines that this frame is executing, so it only marks the chain instead of
  // destroying it; the erase below then drops a chain that ended or was cancelled during its first
  // run.
  root->running = true;
  h.resume();
  root->running = false;
  if (root->done || root->cancelled) std::erase(coroutines_, root);
}

void Node::cancel_coroutines() {
  // A coroutine may cancel its own chain; its frame is destroyed once it suspends.
  std::erase_if(coroutines_, [](const std::shared_ptr<CoroutineRoot>& r) {
    if (r->running) {
      r->cancelled = true;
      return false;
    }
    return true;
  });
}

std::size_t Node::coroutine_count() const {
  std::size_t n = 0;
  for (const auto& r : coroutines_) n += (r->done || r->cancelled) ? 0 : 1;
  return n;
}

void Node::propagate_enter(SceneTree* t) {
  // Set before enter_tree so that children added there enter and become ready through attach.
  tree_ = t;
  t->node_entered(this);
  for (const auto& g : groups_) t->group_add(this, g);
  enter_tree();
  tree_entered.emit();
  t->node_added.emit(this);
  // A child added by enter_tree above has entered already.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->tree_ != t) children_[i]->propagate_enter(t);
}

void Node::propagate_ready() {
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_ready();
  if (!ready_done_ && tree_) {
    // Set before the call and never reset, so a node that leaves and enters again is not readied
    // twice.
    ready_done_ = true;
    ready();
  }
}

void Node::propagate_exit() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->propagate_exit();
  if (!tree_) return;
  exit_tree();
  tree_exiting.emit();
  SceneTree* t = tree_;
  t->node_removed.emit(this);
  for (const auto& g : groups_) t->group_remove(this, g);
  t->node_exited(this);
  // Cleared last, since exit_tree and the signal handlers may still use the tree.
  tree_ = nullptr;
}

// Goes through the whole subtree without deleting a node, so coroutine frames end while the nodes
// they may refer to still exist.
void Node::condemn() {
  expire();
  coroutines_.clear();
  for (auto& c : children_) c->condemn();
}

}  // namespace lum
