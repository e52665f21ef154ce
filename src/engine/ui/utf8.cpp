/*
 * Walks a byte string as UTF-8. seq_len measures the sequence at an offset, and next, count and
 * offset_of step by its result, so they agree on where code points begin, broken bytes included.
 * append goes the other way and encodes one code point.
 */
#include "engine/ui/utf8.h"

namespace lum::utf8 {

namespace {
bool cont(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t seq_len(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the string counts as one byte, which also keeps the loop
  // below within bounds.
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if (!cont(static_cast<unsigned char>(s[i + k]))) return 1;
  return n;
}

std::uint32_t next(std::string_view s, std::size_t& i) {
  const std::size_t n = seq_len(s, i);
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::uint32_t cp;
  if (n == 1) {
    cp = c < 0x80 ? c : 0xFFFD;
  } else {
    // The mask strips the length bits from the lead byte. For C3 A9, n is 2 and the mask 0x1F,
    // giving 3, then (3 << 6) | 0x29 = 0xE9.
    cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  i += n;
  return cp;
}

std::size_t count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += seq_len(s, i)) ++n;
  return n;
}

std::size_t offset_of(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += seq_len(s, i);
  return i;
}

void append(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace lum::utf8
