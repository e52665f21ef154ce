/*
 * Converts between float colours and a packed RGBA byte buffer, and moves that buffer to and from
 * PNG files through the stb libraries. Pixel (x, y) starts at byte (y * width + x) * 4, with no
 * padding between rows.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace lum {

namespace {
// Clamping comes first because converting an out-of-range float to a byte is undefined. Adding a
// half rounds to nearest: 0.5 becomes 127.5 + 0.5 and is stored as 128.
std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Image::Image(int w, int h, Color fill_color) : w_(std::max(0, w)), h_(std::max(0, h)) {
  data_.resize(std::size_t(w_) * std::size_t(h_) * 4);
  fill(fill_color);
}

void Image::set_pixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  std::uint8_t* p = &data_[(std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4];
  p[0] = to_byte(c.r);
  p[1] = to_byte(c.g);
  p[2] = to_byte(c.b);
  p[3] = to_byte(c.a);
}

Color Image::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0.0f);
  const std::uint8_t* p = &data_[(std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4];
  return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::fill(Color c) {
  const std::uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
  for (std::size_t i = 0; i < data_.size(); i += 4) std::memcpy(&data_[i], px, 4);
}

bool Image::save_png(const std::string& path) const {
  if (empty()) return false;
  return stbi_write_png(path.c_str(), w_, h_, 4, data_.data(), w_ * 4) != 0;
}

Image Image::load_png(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb expand every channel layout to four, so n, the file's own count,
  // is not needed.
  stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) return {};
  Image img = from_rgba(w, h, px);
  stbi_image_free(px);
  return img;
}

Image Image::from_rgba(int w, int h, const std::uint8_t* rgba) {
  Image img;
  img.w_ = w;
  img.h_ = h;
  img.data_.assign(rgba, rgba + std::size_t(w) * std::size_t(h) * 4);
  return img;
}

}  // namespace lum
