/*
 * Supplies the frame number stamped on suspended chains and the test for a tween's end, where an
 * expired pointer counts as ended.
 */
#include "engine/core/coroutine.h"

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

namespace lum {

namespace detail {
std::uint64_t current_frame() {
  SceneTree* t = SceneTree::current();
  return t ? t->frame_count() : 0;
}
}  // namespace detail

bool TweenAwaiter::tween_ended(const std::weak_ptr<Tween>& t) {
  auto p = t.lock();
  return !p || !p->is_running();
}

bool TweenAwaiter::await_ready() const { return tween_ended(tween); }

}  // namespace lum
