#pragma once
// printf into a string, for notices and report lines with counts in them.

#include <string>

namespace lum {

std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lum
