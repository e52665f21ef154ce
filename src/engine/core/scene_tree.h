#pragma once
// The scene tree: the root, the singletons that outlive scenes, the current scene, groups,
// pause, the frame step (fixed-rate physics updates, per-frame updates, timers, tweens,
// coroutines, deferred calls, frees, reload) and quitting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace lum {

class Tween;
struct CoroutineRoot;

// A one-shot timer. Cancel it, or let its owner's death cancel it.
class Timer {
 public:
  void cancel() { cancelled_ = true; }
  bool is_done() const { return fired_ || cancelled_; }
  double time_left() const { return left_; }

 private:
  friend class SceneTree;
  double left_ = 0;
  std::function<void()> fn_;
  std::weak_ptr<ObjectLife> owner_;
  bool has_owner_ = false;
  bool ignore_pause_ = false;
  bool fired_ = false;
  bool cancelled_ = false;
};

class SceneTree {
 public:
  static constexpr double PHYSICS_DT = 1.0 / 60.0;

  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The most recently created live tree (the game has one).
  static SceneTree* current();

  Node* root() const { return root_.get(); }

  // Singletons live under the root, before the scene, and survive scene reloads.
  template <class T>
  T* add_singleton(std::unique_ptr<T> n) {
    T* raw = n.get();
    add_singleton_node(std::unique_ptr<Node>(std::move(n)));
    return raw;
  }

  // The scene factory builds a fresh scene on every reload.
  void set_scene_factory(std::function<std::unique_ptr<Node>()> f) { scene_factory_ = std::move(f); }
  // Replaces the current scene now (use at start-up, outside the frame step).
  Node* set_scene(std::unique_ptr<Node> scene);
  Node* current_scene() const { return scene_; }
  // Frees the current scene and builds a new one from the factory at the end of this frame.
  void reload_scene() { reload_requested_ = true; }
  bool reload_pending() const { return reload_requested_; }

  // --- pause
  void set_paused(bool p) { paused_ = p; }
  bool is_paused() const { return paused_; }

  // --- frames
  // One frame of dt seconds: fixed-rate updates for the physics time that has built up, then
  // per-frame updates, timers, tweens, coroutines, deferred calls, frees and any reload.
  void step(double dt);
  // One frame with exactly one fixed-rate update, as headless runs do.
  void step_fixed() { step(PHYSICS_DT); }
  std::uint64_t frame_count() const { return frames_; }
  std::uint64_t physics_frame_count() const { return physics_frames_; }
  double time() const { return time_; }
  double last_dt() const { return last_dt_; }
  int max_physics_steps_per_frame = 8;

  // --- groups (members in the order they joined)
  const std::vector<Node*>& nodes_in_group(std::string_view group) const;
  Node* first_node_in_group(std::string_view group) const;
  void call_group(std::string_view group, const std::function<void(Node*)>& fn);
  std::size_t node_count() const { return node_count_; }

  // --- deferred work
  void call_deferred(std::function<void()> fn);
  // Skipped if the owner is freed first.
  void call_deferred(const Object* owner, std::function<void()> fn);

  std::shared_ptr<Timer> create_timer(double seconds, std::function<void()> fn, const Node* owner = nullptr,
                                      bool ignore_pause = false);
  // A tween bound to `owner` (inert once the owner is gone), or free-standing.
  std::shared_ptr<Tween> create_tween(const Node* owner = nullptr);

  // --- quitting
  void quit(int exit_code = 0) {
    quit_requested_ = true;
    exit_code_ = exit_code;
  }
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  // Every node that enters the tree anywhere, after its own enter_tree.
  Signal<Node*> node_added;
  Signal<Node*> node_removed;
  // Around each fixed-rate update and each frame, for systems that latch input or sync physics.
  Signal<> physics_step_begin;
  Signal<> physics_step_end;
  Signal<double> frame_begin;
  Signal<> frame_end;
  Signal<> scene_changed;

  // Coroutine bookkeeping (used by Node::start and the awaiters).
  void register_coroutine(const std::shared_ptr<CoroutineRoot>& r);

 private:
  friend class Node;
  void add_singleton_node(std::unique_ptr<Node> n);
  void node_entered(Node* n);
  void node_exited(Node* n);
  void group_add(Node* n, const std::string& g);
  void group_remove(Node* n, const std::string& g);
  void queue_free(Node* n);
  void run_physics(double dt);
  void run_process(double dt);
  void run_timers(double dt);
  void run_tweens(double dt);
  void run_coroutines(double dt);
  void run_deferred();
  void run_frees();
  void run_reload();
  void compact_order();

  std::unique_ptr<Node> root_;
  Node* scene_ = nullptr;
  std::function<std::unique_ptr<Node>()> scene_factory_;
  std::vector<Node*> order_;  // nodes in the order they entered; nullptr where one left
  std::size_t order_holes_ = 0;
  std::size_t node_count_ = 0;
  std::unordered_map<std::string, std::vector<Node*>> groups_;
  std::vector<std::function<void()>> deferred_;
  std::vector<Weak<Node>> free_queue_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::weak_ptr<CoroutineRoot>> coroutines_;
  double physics_accum_ = 0;
  double time_ = 0;
  double last_dt_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t physics_frames_ = 0;
  bool paused_ = false;
  bool reload_requested_ = false;
  bool quit_requested_ = false;
  int exit_code_ = 0;
  SceneTree* previous_current_ = nullptr;
};

}  // namespace lum
