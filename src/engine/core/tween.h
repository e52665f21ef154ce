#pragma once
// Property tweens: values driven through setters with the usual easings, in sequence or in
// parallel, with a finish callback. A tween bound to a node goes quiet once the node is gone.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace lum {

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Expo, Circ, Back, Bounce, Elastic };
enum class Ease { In, Out, InOut, OutIn };

// Eased fraction of t in [0, 1].
double ease(double t, Trans trans, Ease e);

class Tween;

// a + (b - a)·k for numbers and glm vectors.
template <class T>
T tween_lerp(const T& a, const T& b, double k) {
  if constexpr (std::is_arithmetic_v<T>) {
    return T(a + (b - a) * k);
  } else {
    return a + (b - a) * static_cast<typename T::value_type>(k);
  }
}

class Tweener {
 public:
  Tweener& set_trans(Trans t) {
    trans_ = t;
    return *this;
  }
  Tweener& set_ease(Ease e) {
    ease_ = e;
    return *this;
  }
  Tweener& set_delay(double d) {
    delay_ = d;
    return *this;
  }

 private:
  friend class Tween;
  double duration_ = 0;
  double delay_ = 0;
  double elapsed_ = 0;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
  bool started_ = false;
  bool finished_ = false;
  std::function<void()> on_start_;           // captures the start value
  std::function<void(double)> apply_;        // eased fraction
  std::function<void()> callback_;           // callback tweeners
};

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  explicit Tween(std::weak_ptr<ObjectLife> owner = {}, bool has_owner = false)
      : owner_(std::move(owner)), has_owner_(has_owner) {}

  // Animates from the value the getter gives when this step starts to `to`.
  template <class T>
  Tweener& tween_property(std::function<T()> getter, std::function<void(const T&)> setter, T to, double duration) {
    auto from = std::make_shared<T>();
    Tweener& tw = add(duration);
    tw.on_start_ = [from, getter] { *from = getter(); };
    tw.apply_ = [from, setter, to](double k) { setter(tween_lerp(*from, to, k)); };
    return tw;
  }
  // Animates between two given values.
  template <class T>
  Tweener& tween_method(std::function<void(const T&)> setter, T from, T to, double duration) {
    Tweener& tw = add(duration);
    tw.apply_ = [setter, from, to](double k) { setter(tween_lerp(from, to, k)); };
    return tw;
  }
  Tweener& tween_interval(double seconds) { return add(seconds); }
  Tweener& tween_callback(std::function<void()> fn) {
    Tweener& tw = add(0);
    tw.callback_ = std::move(fn);
    return tw;
  }

  // In parallel mode every new tweener joins the current step.
  Tween& set_parallel(bool on = true) {
    parallel_ = on;
    return *this;
  }
  // The next tweener joins the previous one's step.
  Tween& parallel() {
    join_next_ = true;
    return *this;
  }
  // The next tweener starts a new step, even in parallel mode.
  Tween& chain() {
    new_step_next_ = true;
    return *this;
  }
  // Defaults for tweeners added afterwards.
  Tween& set_trans(Trans t) {
    trans_ = t;
    return *this;
  }
  Tween& set_ease(Ease e) {
    ease_ = e;
    return *this;
  }
  // Keeps running while the tree is paused.
  Tween& set_ignore_pause(bool on = true) {
    ignore_pause_ = on;
    return *this;
  }
  Tween& on_finished(std::function<void()> fn) {
    finished_callbacks_.push_back(std::move(fn));
    return *this;
  }

  void kill() { killed_ = true; }
  bool is_running() const { return !killed_ && !done_ && !owner_gone(); }
  bool is_finished() const { return done_; }
  bool is_killed() const { return killed_; }
  bool ignores_pause() const { return ignore_pause_; }
  bool owner_gone() const;
  bool has_owner() const { return has_owner_; }
  const std::weak_ptr<ObjectLife>& owner() const { return owner_; }

  // Advances by dt; returns false once the tween has ended (finished, killed or orphaned).
  bool advance(double dt);

  Signal<> finished;

 private:
  Tweener& add(double duration);

  std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
  std::size_t current_ = 0;
  std::vector<std::function<void()>> finished_callbacks_;
  std::weak_ptr<ObjectLife> owner_;
  bool has_owner_ = false;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
  bool parallel_ = false;
  bool join_next_ = false;
  bool new_step_next_ = false;
  bool ignore_pause_ = false;
  bool killed_ = false;
  bool done_ = false;
};

}  // namespace lum
