#pragma once
// A number unique to one object for the whole run. Backend caches key on it rather than on the
// object's address, which a new object can take over once the old one is freed. A copy is a new
// object and gets a number of its own.

#include <atomic>
#include <cstdint>

namespace lum {

class Serial {
 public:
  Serial() : v_(next()) {}
  Serial(const Serial&) : v_(next()) {}
  Serial& operator=(const Serial&) {
    v_ = next();
    return *this;
  }
  std::uint64_t value() const { return v_; }

 private:
  static std::uint64_t next() {
    static std::atomic<std::uint64_t> n{0};
    return ++n;
  }
  std::uint64_t v_;
};

}  // namespace lum
