/*
 * Plays a tween as a list of steps, each holding tweeners that run side by side. add() decides
 * whether a tweener joins the last step or opens a new one. advance() moves the current step on,
 * passes eased values to the setters and goes on once every tweener in the step has finished.
 * Setters and callbacks may kill the tween or free its owner, so advance() checks for that after
 * each.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace lum {

namespace {

// Gives only the ease-in shape; ease() mirrors it for the others. Results can leave [0, 1]: Back
// at t = 0.5 gives 0.338 - 0.425, about -0.088, so setters must bear some overshoot.
double ease_in(double t, Trans tr) {
  switch (tr) {
    case Trans::Linear:
      return t;
    case Trans::Sine:
      return 1.0 - std::cos(t * PI / 2.0);
    case Trans::Quad:
      return t * t;
    case Trans::Cubic:
      return t * t * t;
    case Trans::Quart:
      return t * t * t * t;
    case Trans::Expo:
      // The power alone would give about 0.001 at t = 0, so zero is returned outright to begin
      // exactly at the start value.
      return t <= 0 ? 0 : std::pow(2.0, 10.0 * t - 10.0);
    case Trans::Circ:
      return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
    case Trans::Back: {
      const double c1 = 1.70158, c3 = c1 + 1.0;
      return c3 * t * t * t - c1 * t * t;
    }
    case Trans::Bounce: {
      // In-bounce mirrors the out-bounce.
      double u = 1.0 - t;
      const double n1 = 7.5625, d1 = 2.75;
      double out;
      if (u < 1 / d1) {
        out = n1 * u * u;
      } else if (u < 2 / d1) {
        u -= 1.5 / d1;
        out = n1 * u * u + 0.75;
      } else if (u < 2.5 / d1) {
        u -= 2.25 / d1;
        out = n1 * u * u + 0.9375;
      } else {
        u -= 2.625 / d1;
        out = n1 * u * u + 0.984375;
      }
      return 1.0 - out;
    }
    case Trans::Elastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double c4 = TAU / 3.0;
      return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
    }
  }
  return t;
}

}  // namespace

double ease(double t, Trans trans, Ease e) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::In:
      return ease_in(t, trans);
    case Ease::Out:
      return 1.0 - ease_in(1.0 - t, trans);
    case Ease::InOut:
      // The second half is the first turned around: Quad at t = 0.75 gives 1 - 0.25 / 2 = 0.875.
      return t < 0.5 ? ease_in(2.0 * t, trans) / 2.0 : 1.0 - ease_in(2.0 - 2.0 * t, trans) / 2.0;
    case Ease::OutIn:
      return t < 0.5 ? (1.0 - ease_in(1.0 - 2.0 * t, trans)) / 2.0 : 0.5 + ease_in(2.0 * t - 1.0, trans) / 2.0;
  }
  return t;
}

bool Tween::owner_gone() const {
  if (!has_owner_) return false;
  auto l = owner_.lock();
  return !l || !l->self;
}

Tweener& Tween::add(double duration) {
  auto tw = std::make_unique<Tweener>();
  tw->duration_ = std::max(0.0, duration);
  tw->trans_ = trans_;
  tw->ease_ = ease_;
  // A pending chain() wins over both parallel modes. Both one-shot flags are used up by this call,
  // whichever applied.
  bool join = !steps_.empty() && !new_step_next_ && (parallel_ || join_next_);
  join_next_ = false;
  new_step_next_ = false;
  if (!join) steps_.emplace_back();
  steps_.back().push_back(std::move(tw));
  return *steps_.back().back();
}

bool Tween::advance(double dt) {
  if (!is_running()) return false;
  // One call may run through several zero-length steps (callbacks, empty intervals).
  double left = dt;
  while (current_ < steps_.size()) {
    auto& step = steps_[current_];
    bool all_done = true;
    for (auto& tw : step) {
      if (tw->finished_) continue;
      tw->elapsed_ += left;
      double local = tw->elapsed_ - tw->delay_;
      if (local < 0) {
        all_done = false;
        continue;
      }
      if (!tw->started_) {
        tw->started_ = true;
        if (tw->on_start_) tw->on_start_();
      }
      if (tw->callback_) {
        // Marked before the call, so the callback cannot run twice.
        tw->finished_ = true;
        tw->callback_();
        if (!is_running()) return false;
        continue;
      }
      // Summed frame times fall a hair short of round durations.
      double k = tw->duration_ > 0 ? std::min(1.0, local / tw->duration_) : 1.0;
      if (k > 1.0 - 1e-9) k = 1.0;
      if (tw->apply_) tw->apply_(ease(k, tw->trans_, tw->ease_));
      if (owner_gone() || killed_) return false;
      if (k >= 1.0) {
        tw->finished_ = true;
      } else {
        all_done = false;
      }
    }
    if (!all_done) return true;
    // The time left over after the step's longest tweener carries into the next step.
    double over = 0;
    for (auto& tw : step) over = std::max(over, tw->elapsed_ - tw->delay_ - tw->duration_);
    // A lone 0.5 s tweener at 0.45 s, advanced by 0.1, overruns by 0.05, and just that 0.05
    // reaches the next step.
    left = std::min(std::max(0.0, left), std::max(0.0, over));
    ++current_;
  }
  // Set before the handlers run, so they see the tween as finished. A tween with no steps gets
  // here on its first advance.
  done_ = true;
  for (auto& fn : finished_callbacks_) fn();
  finished.emit();
  return false;
}

}  // namespace lum
