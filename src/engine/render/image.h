#pragma once
// CPU images (RGBA, 8 bits a channel) and textures that the renderer uploads lazily.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/serial.h"

namespace lum {

class Image {
 public:
  Image() = default;
  Image(int w, int h, Color fill = Color(0, 0, 0, 1));

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }
  // Rows run top to bottom; 4 bytes a pixel.
  std::vector<std::uint8_t>& data() { return data_; }
  const std::vector<std::uint8_t>& data() const { return data_; }

  void set_pixel(int x, int y, Color c);
  Color get_pixel(int x, int y) const;
  void fill(Color c);
  // Writes a PNG; false when the file could not be written.
  bool save_png(const std::string& path) const;
  static Image load_png(const std::string& path);  // empty on failure
  static Image from_rgba(int w, int h, const std::uint8_t* rgba);

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> data_;
};

enum class TextureFilter { Nearest, Linear, LinearMipmap };

class Texture {
 public:
  explicit Texture(std::shared_ptr<Image> img = nullptr) : image_(std::move(img)) {}
  const std::shared_ptr<Image>& image() const { return image_; }
  void set_image(std::shared_ptr<Image> img) {
    image_ = std::move(img);
    ++version_;
  }
  // Call after editing the image's pixels in place.
  void changed() { ++version_; }
  std::uint64_t version() const { return version_; }
  std::uint64_t serial() const { return serial_.value(); }

  TextureFilter filter = TextureFilter::LinearMipmap;
  bool repeat = true;
  bool srgb = true;  // colour data; false for data textures such as noise

  // Backend cache; opaque to everything but the GL renderer.
  mutable std::shared_ptr<void> gpu;

 private:
  std::shared_ptr<Image> image_;
  std::uint64_t version_ = 1;
  Serial serial_;
};

}  // namespace lum
