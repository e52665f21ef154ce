/*
 * Measures the output with one vsnprintf call and writes it with a second, which needs its own
 * copied va_list.
 */
#include "engine/core/strf.h"

#include <cstdarg>
#include <cstdio>

namespace lum {

std::string strf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  return s;
}

}  // namespace lum
