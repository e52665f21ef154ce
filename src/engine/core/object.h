#pragma once
// Liveness tracking shared by nodes and anything that listens or schedules on their behalf.

#include <memory>

namespace lum {

class Object;

// The control block that weak handles observe. `self` is cleared before the object dies.
struct ObjectLife {
  Object* self = nullptr;
};

class Object {
 public:
  Object() : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { expire(); }

  std::weak_ptr<ObjectLife> life() const { return life_; }
  bool is_expired() const { return life_ == nullptr; }

 protected:
  // Called as soon as an object is condemned, before any destructor runs, so that handles,
  // signal connections, timers and tweens bound to it go quiet during the teardown itself.
  void expire() {
    if (life_) {
      life_->self = nullptr;
      life_.reset();
    }
  }

 private:
  std::shared_ptr<ObjectLife> life_;
};

// A weak handle that can tell "gone": get() returns nullptr once the object has been freed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) { reset(p); }
  template <class U>
  Weak(const Weak<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  void reset(T* p = nullptr) {
    ptr_ = p;
    life_ = p ? static_cast<const Object*>(p)->life() : std::weak_ptr<ObjectLife>();
  }
  T* get() const {
    auto l = life_.lock();
    return (l && l->self) ? ptr_ : nullptr;
  }
  bool gone() const { return get() == nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Identity comparison (a gone handle still compares by the address it held).
  bool same(const T* p) const { return ptr_ == p; }

 private:
  template <class U>
  friend class Weak;
  std::weak_ptr<ObjectLife> life_;
  T* ptr_ = nullptr;
};

template <class T>
Weak<T> weak(T* p) {
  return Weak<T>(p);
}

}  // namespace lum
