#pragma once
// UTF-8 helpers for the interface: counting and cutting text by code points, never inside a
// sequence. Broken bytes count as one code point each, so a bad string still cuts safely.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lum::utf8 {

// Byte length of the sequence that starts at s[i] (1 for a stray or broken byte).
std::size_t seq_len(std::string_view s, std::size_t i);
// Decodes the code point at s[i] and moves i past it (U+FFFD for a broken sequence).
std::uint32_t next(std::string_view s, std::size_t& i);
std::size_t count(std::string_view s);
// Byte offset just past the first n code points (the whole length when n is larger).
std::size_t offset_of(std::string_view s, std::size_t n);
// The first n code points.
inline std::string_view prefix(std::string_view s, std::size_t n) { return s.substr(0, offset_of(s, n)); }
void append(std::string& out, std::uint32_t cp);

}  // namespace lum::utf8
