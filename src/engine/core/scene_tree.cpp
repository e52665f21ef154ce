/*
 * Runs the node tree frame by frame. Nodes report their entry and exit, which maintains order_,
 * the flat list that both update passes walk. Callbacks may change the work lists during a pass,
 * so passes go by index up to the size seen at the start, and finished entries are erased
 * afterwards. Timers, tweens and deferred calls bound to an owner watch its life record weakly and
 * are dropped once it is gone. Nodes queued for freeing are destroyed late in step(), after the
 * frame's updates and callbacks.
 */
#include "engine/core/scene_tree.h"

#include <algorithm>
#include <cassert>

#include "engine/core/coroutine.h"
#include "engine/core/tween.h"

namespace lum {

namespace {
SceneTree* g_current = nullptr;
// Static lifetime, because nodes_in_group() returns it by reference for an unknown group.
const std::vector<Node*> kNoNodes;
}  // namespace

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
  previous_current_ = g_current;
  // Set before the root enters, so whatever runs during the two propagate calls already finds this
  // tree through current().
  g_current = this;
  root_->propagate_enter(this);
  root_->propagate_ready();
}

SceneTree::~SceneTree() {
  root_->propagate_exit();
  root_->condemn();
  timers_.clear();
  tweens_.clear();
  deferred_.clear();
  // Reset by hand: root_ is declared before the node lists and groups, so implicit destruction
  // would reach it only after they were gone.
  root_.reset();
  if (g_current == this) g_current = previous_current_;
}

SceneTree* SceneTree::current() { return g_current; }

void SceneTree::add_singleton_node(std::unique_ptr<Node> n) {
  Node* raw = root_->add_child(std::move(n));
  // Singletons stand before the scene.
  if (scene_) root_->move_child(raw, std::size_t(scene_->index_in_parent()));
}

// The old scene is destroyed before the new one enters, so the two are never in the tree together.
// Null leaves the tree without a scene, and scene_changed is emitted either way.
Node* SceneTree::set_scene(std::unique_ptr<Node> scene) {
  if (scene_) {
    std::unique_ptr<Node> old = root_->remove_child(scene_);
    // Cleared before the destruction, so current_scene() gives null then and not a dying node.
    scene_ = nullptr;
    old->condemn();
    old.reset();
  }
  if (scene) scene_ = root_->add_child(std::move(scene));
  scene_changed.emit();
  return scene_;
}

void SceneTree::node_entered(Node* n) {
  n->order_slot_ = order_.size();
  order_.push_back(n);
  ++node_count_;
}

void SceneTree::node_exited(Node* n) {
  // The slot is only nulled, because a pass may be walking order_ by index and an erase would
  // shift the later nodes under it.
  if (n->order_slot_ < order_.size() && order_[n->order_slot_] == n) {
    order_[n->order_slot_] = nullptr;
    ++order_holes_;
  }
  --node_count_;
}

// Slides the live nodes down over the holes in place, keeping their order: [A, null, B, null, C]
// becomes [A, B, C], and C's slot goes from 4 to 2. It must not run during a pass.
void SceneTree::compact_order() {
  if (order_holes_ == 0) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < order_.size(); ++r) {
    if (Node* n = order_[r]) {
      n->order_slot_ = w;
      order_[w++] = n;
    }
  }
  order_.resize(w);
  order_holes_ = 0;
}

// Duplicates are not checked here, and group_remove() erases only the first match, so each add
// needs its own remove.
void SceneTree::group_add(Node* n, const std::string& g) { groups_[g].push_back(n); }

void SceneTree::group_remove(Node* n, const std::string& g) {
  auto it = groups_.find(g);
  if (it == groups_.end()) return;
  auto& v = it->second;
  auto pos = std::find(v.begin(), v.end(), n);
  if (pos != v.end()) v.erase(pos);
}

// The reference is to the live list, so a loop over it must not change the group's membership;
// call_group() allows that.
const std::vector<Node*>& SceneTree::nodes_in_group(std::string_view group) const {
  auto it = groups_.find(std::string(group));
  return it == groups_.end() ? kNoNodes : it->second;
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
  const auto& v = nodes_in_group(group);
  return v.empty() ? nullptr : v.front();
}

void SceneTree::call_group(std::string_view group, const std::function<void(Node*)>& fn) {
  // A copy of handles: members may leave or be freed by the callback.
  std::vector<Weak<Node>> members;
  for (Node* n : nodes_in_group(group)) members.emplace_back(n);
  for (auto& w : members) {
    if (Node* n = w.get(); n && n->is_in_group(group)) fn(n);
  }
}

void SceneTree::call_deferred(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

// The owner must not be null, as it is dereferenced at once. Waiting here does not keep it alive.
void SceneTree::call_deferred(const Object* owner, std::function<void()> fn) {
  std::weak_ptr<ObjectLife> life = owner->life();
  deferred_.push_back([life, fn = std::move(fn)] {
    auto l = life.lock();
    if (l && l->self) fn();
  });
}

std::shared_ptr<Timer> SceneTree::create_timer(double seconds, std::function<void()> fn, const Node* owner,
                                               bool ignore_pause) {
  auto t = std::make_shared<Timer>();
  t->left_ = seconds;
  t->fn_ = std::move(fn);
  if (owner) {
    t->owner_ = owner->life();
    // Tells a timer whose owner has died from one that never had an owner, since lock() gives null
    // for both.
    t->has_owner_ = true;
  }
  t->ignore_pause_ = ignore_pause;
  timers_.push_back(t);
  return t;
}

std::shared_ptr<Tween> SceneTree::create_tween(const Node* owner) {
  auto t = owner ? std::make_shared<Tween>(owner->life(), true) : std::make_shared<Tween>();
  tweens_.push_back(t);
  return t;
}

void SceneTree::register_coroutine(const std::shared_ptr<CoroutineRoot>& r) { coroutines_.push_back(r); }

// The handle is weak, so queueing a node twice, or along with its ancestor, does no harm.
void SceneTree::queue_free(Node* n) { free_queue_.emplace_back(n); }

void SceneTree::step(double dt) {
  if (dt < 0) dt = 0;
  last_dt_ = dt;
  ++frames_;
  frame_begin.emit(dt);
  physics_accum_ += dt;
  int steps = 0;
  // The 1e-9 lets a sum that rounding left a hair short count as a full step. A dt of 0.05 gives
  // three steps of 1/60.
  while (physics_accum_ + 1e-9 >= PHYSICS_DT && steps < max_physics_steps_per_frame) {
    physics_accum_ -= PHYSICS_DT;
    ++steps;
    physics_step_begin.emit();
    run_physics(PHYSICS_DT);
    ++physics_frames_;
    physics_step_end.emit();
  }
  // Once the cap is hit, the backlog is cut to one step at most, so a stall is not chased over
  // later frames. With a cap of 8, a 0.5 s frame holds 30 steps: 8 run and one of the other 22 is
  // kept.
  if (steps == max_physics_steps_per_frame) physics_accum_ = std::min(physics_accum_, PHYSICS_DT);
  // Only this clock stops in a pause; physics time still builds up, and can_process() decides for
  // each node.
  if (!paused_) time_ += dt;
  run_process(dt);
  run_timers(dt);
  run_tweens(dt);
  run_coroutines(dt);
  // Deferred calls come before frees, so a node they queue is gone in this same frame. Compaction
  // waits until no pass is using indices into order_.
  run_deferred();
  run_frees();
  run_reload();
  compact_order();
  frame_end.emit();
}

void SceneTree::run_physics(double dt) {
  // Nodes that enter during the pass start on the next one.
  const std::size_t n = order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read again by index each time, as a node that enters may reallocate order_ and one that
    // leaves nulls its slot.
    Node* node = order_[i];
    if (node && node->physics_on_ && !node->queued_free_ && node->can_process()) node->physics_process(dt);
  }
}

void SceneTree::run_process(double dt) {
  const std::size_t n = order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Node* node = order_[i];
    if (node && node->process_on_ && !node->queued_free_ && node->can_process()) node->process(dt);
  }
}

namespace {
bool owner_alive(const std::weak_ptr<ObjectLife>& w) {
  auto l = w.lock();
  return l && l->self;
}
Node* owner_node(const std::weak_ptr<ObjectLife>& w) {
  auto l = w.lock();
  return l && l->self ? dynamic_cast<Node*>(l->self) : nullptr;
}
// A node queued for deletion is as good as gone for the work it owns.
bool owner_doomed(const std::weak_ptr<ObjectLife>& w) {
  Node* n = owner_node(w);
  // owner_node() is null for a dead owner but also for a live object that is not a Node, so both
  // tests are needed.
  return !owner_alive(w) || (n && n->is_queued_for_deletion());
}
}  // namespace

void SceneTree::run_timers(double dt) {
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The copy keeps the timer valid if its callback creates others and timers_ reallocates.
    std::shared_ptr<Timer> t = timers_[i];
    if (t->is_done()) continue;
    if (t->has_owner_ && owner_doomed(t->owner_)) {
      t->cancelled_ = true;
      continue;
    }
    bool runs = t->ignore_pause_;
    if (!runs) {
      Node* o = t->has_owner_ ? owner_node(t->owner_) : nullptr;
      runs = o ? o->can_process() : !paused_;
    }
    if (!runs) continue;
    t->left_ -= dt;
    if (t->left_ <= 1e-9) {
      // Set before the call, so is_done() is already true inside the callback.
      t->fired_ = true;
      if (t->fn_) t->fn_();
    }
  }
  std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->is_done(); });
}

void SceneTree::run_tweens(double dt) {
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<Tween> t = tweens_[i];
    if (!t->is_running()) continue;
    if (t->has_owner() && owner_doomed(t->owner())) {
      t->kill();
      continue;
    }
    bool runs = t->ignores_pause();
    if (!runs) {
      if (t->has_owner()) {
        Node* o = owner_node(t->owner());
        runs = o ? o->can_process() : false;
      } else {
        runs = !paused_;
      }
    }
    if (runs) t->advance(dt);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void SceneTree::run_coroutines(double dt) {
  const std::size_t n = coroutines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<CoroutineRoot> r = coroutines_[i].lock();
    if (!r || r->done || r->cancelled || !r->waiting || !r->owner_alive()) continue;
    Node* owner = r->owner_node;
    if (owner->is_queued_for_deletion() || !owner->can_process()) continue;
    if (r->suspended_frame == frames_) continue;  // suspended during this very step
    // Polled last, so a wait receives no time while its owner cannot process.
    if (!r->wake || !r->wake(dt)) continue;
    // Handle and wake are cleared before resuming, so a new wait set up by the coroutine is not
    // wiped afterwards.
    std::coroutine_handle<> h = std::exchange(r->waiting, {});
    r->wake = nullptr;
    r->running = true;
    h.resume();
    r->running = false;
    if (r->done || r->cancelled) {
      // The resumed code may have freed the owner, so it is checked again before its list is
      // touched.
      if (r->owner_alive()) std::erase(owner->coroutines_, r);
    }
  }
  std::erase_if(coroutines_, [](const std::weak_ptr<CoroutineRoot>& w) {
    auto r = w.lock();
    return !r || r->done || r->cancelled;
  });
}

void SceneTree::run_deferred() {
  // Calls deferred by deferred calls run in the same pass, up to a bound against loops.
  for (int round = 0; round < 16 && !deferred_.empty(); ++round) {
    std::vector<std::function<void()>> batch;
    // Swapped out first, because the calls may push to deferred_ while the loop runs. Anything
    // left after the last round waits for the next step.
    batch.swap(deferred_);
    for (auto& fn : batch) fn();
  }
}

void SceneTree::run_frees() {
  while (!free_queue_.empty()) {
    std::vector<Weak<Node>> batch;
    batch.swap(free_queue_);
    for (auto& w : batch) {
      Node* n = w.get();
      if (!n) continue;  // already gone with an ancestor
      if (n == root_.get()) continue;
      if (n == scene_) scene_ = nullptr;
      // Ownership is taken from the parent, so a node without one is left alone.
      if (Node* p = n->parent()) {
        std::unique_ptr<Node> owned = p->remove_child(n);
        owned->condemn();
        owned.reset();
      }
    }
  }
}

void SceneTree::run_reload() {
  if (!reload_requested_) return;
  // Cleared first, so a reload requested while the new scene is built or enters is kept for the
  // next frame.
  reload_requested_ = false;
  set_scene(scene_factory_ ? scene_factory_() : nullptr);
}

}  // namespace lum
