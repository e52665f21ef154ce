#pragma once
// Coroutines owned by a node. A coroutine runs until its first wait when started, then resumes
// from the frame step; it never resumes once its owner is freed (its frame is destroyed with
// the owner) and it does not advance while its owner cannot process (pause).
//
//   Task<> walk_in(Npc* npc) {
//     co_await wait_seconds(1.5);
//     co_await next_frame();
//     co_await wait_until([npc] { return npc->arrived(); });
//     co_await some_tween;          // a std::shared_ptr<Tween>
//     co_await other_task();        // another Task
//   }
//   node->start(walk_in(npc));
//
// GCC 12 destroys a temporary inside a co_await expression twice: a condition that captures
// anything with a destructor (a shared_ptr, a std::string) must be named before the co_await:
//     wait_until arrived([who] { return who->arrived(); });
//     co_await arrived;

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/node.h"

namespace lum {

class SceneTree;
class Tween;

// The state of one started coroutine chain (the root task and whatever it awaits).
struct CoroutineRoot {
  std::coroutine_handle<> root;      // owns the outermost frame
  std::coroutine_handle<> waiting;   // innermost frame suspended on a wait
  // Polled once per frame step with that frame's dt; true wakes `waiting`.
  std::function<bool(double)> wake;
  std::weak_ptr<ObjectLife> owner;
  Node* owner_node = nullptr;
  std::uint64_t suspended_frame = 0;
  bool running = false;
  bool done = false;
  bool cancelled = false;

  CoroutineRoot() = default;
  CoroutineRoot(const CoroutineRoot&) = delete;
  CoroutineRoot& operator=(const CoroutineRoot&) = delete;
  ~CoroutineRoot() {
    if (root) root.destroy();
  }
  bool owner_alive() const {
    auto l = owner.lock();
    return l && l->self;
  }
};

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  CoroutineRoot* root = nullptr;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.root) p.root->done = true;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  // A failure in a started coroutine surfaces from the frame step; one in an awaited task
  // surfaces in its awaiter.
  void unhandled_exception() {
    if (!continuation) throw;
    error = std::current_exception();
  }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  void return_value(T v) { value = std::move(v); }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

// Suspends the current chain until `wake(dt)` holds on a later frame step.
template <class P>
void suspend_on(std::coroutine_handle<P> h, std::function<bool(double)> wake);

// The frame number of the current tree (0 without one).
std::uint64_t current_frame();

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() {
    if (h_) h_.destroy();
  }

  bool valid() const { return bool(h_); }
  bool done() const { return h_ && h_.done(); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a task runs it inside the awaiting chain and resumes the awaiter when it ends.
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      h.promise().continuation = parent;
      h.promise().root = parent.promise().root;
      return h;
    }
    T await_resume() {
      if (h && h.promise().error) std::rethrow_exception(h.promise().error);
      if constexpr (!std::is_void_v<T>) return std::move(*h.promise().value);
    }
  };
  Awaiter operator co_await() && { return Awaiter{h_}; }
  Awaiter operator co_await() & { return Awaiter{h_}; }

 private:
  Handle h_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

template <class P>
void suspend_on(std::coroutine_handle<P> h, std::function<bool(double)> wake) {
  CoroutineRoot* r = h.promise().root;
  r->waiting = h;
  r->wake = std::move(wake);
  r->suspended_frame = current_frame();
}
}  // namespace detail

// Resumes on the next frame step.
struct next_frame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspend_on(h, [](double) { return true; });
  }
  void await_resume() const noexcept {}
};

// Resumes once the summed frame time (while the owner processes) reaches seconds / factor.
struct wait_seconds {
  double seconds;
  explicit wait_seconds(double s, double factor = 1.0) : seconds(factor > 0 ? s / factor : s) {}
  bool await_ready() const noexcept { return seconds <= 0; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto left = std::make_shared<double>(seconds);
    detail::suspend_on(h, [left](double dt) {
      *left -= dt;
      return *left <= 1e-9;
    });
  }
  void await_resume() const noexcept {}
};

// Resumes on the first frame step at which the condition holds (at once if it holds now).
struct wait_until {
  std::function<bool()> cond;
  explicit wait_until(std::function<bool()> c) : cond(std::move(c)) {}
  bool await_ready() const { return cond(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspend_on(h, [c = cond](double) { return c(); });
  }
  void await_resume() const noexcept {}
};

// Resumes when the tween has ended (finished, killed, or its owner gone).
struct TweenAwaiter {
  std::weak_ptr<Tween> tween;
  bool await_ready() const;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspend_on(h, [t = tween](double) { return tween_ended(t); });
  }
  void await_resume() const noexcept {}
  static bool tween_ended(const std::weak_ptr<Tween>& t);
};
inline TweenAwaiter operator co_await(const std::shared_ptr<Tween>& t) { return TweenAwaiter{t}; }

}  // namespace lum
