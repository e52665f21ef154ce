#pragma once
// Synchronous signals: delivered at once, inside emit(), to listeners in connection order.
// Re-entrant: a listener may connect, disconnect (itself or others), emit again, or free the
// emitter while an emit runs. Listeners connected during an emit are called from the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace lum {

using ConnectionId = std::uint64_t;

template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() { *alive_ = false; }

  ConnectionId connect(Fn fn) { return add(std::move(fn), {}, false); }
  // The connection is dropped once `owner` is freed.
  ConnectionId connect(const Object* owner, Fn fn) {
    return add(std::move(fn), owner ? owner->life() : std::weak_ptr<ObjectLife>(), owner != nullptr);
  }

  void disconnect(ConnectionId id) {
    for (auto& s : slots_) {
      if (s->id == id) s->active = false;
    }
    prune();
  }
  void disconnect_all() {
    for (auto& s : slots_) s->active = false;
    prune();
  }
  bool is_connected(ConnectionId id) const {
    for (const auto& s : slots_) {
      if (s->id == id && live(*s)) return true;
    }
    return false;
  }
  std::size_t listener_count() const {
    std::size_t n = 0;
    for (const auto& s : slots_) n += live(*s) ? 1 : 0;
    return n;
  }

  void emit(Args... args) {
    if (slots_.empty()) return;
    std::shared_ptr<bool> alive = alive_;
    // Snapshot: slots stay alive even if the signal itself is destroyed by a listener.
    std::vector<std::shared_ptr<Slot>> snapshot = slots_;
    ++emitting_;
    for (const auto& s : snapshot) {
      if (!live(*s)) continue;
      s->fn(args...);
      if (!*alive) return;
    }
    --emitting_;
    prune();
  }

 private:
  struct Slot {
    ConnectionId id;
    Fn fn;
    std::weak_ptr<ObjectLife> owner;
    bool has_owner;
    bool active = true;
  };

  static bool live(const Slot& s) {
    if (!s.active) return false;
    if (s.has_owner) {
      auto l = s.owner.lock();
      if (!l || !l->self) return false;
    }
    return true;
  }

  ConnectionId add(Fn fn, std::weak_ptr<ObjectLife> owner, bool has_owner) {
    auto s = std::make_shared<Slot>(Slot{next_id_++, std::move(fn), std::move(owner), has_owner});
    slots_.push_back(std::move(s));
    return slots_.back()->id;
  }

  void prune() {
    if (emitting_ > 0) return;
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !live(*s); });
  }

  std::vector<std::shared_ptr<Slot>> slots_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ConnectionId next_id_ = 1;
  int emitting_ = 0;
};

}  // namespace lum
