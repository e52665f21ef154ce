#pragma once
// Constants of the life layer's tables that Game and the prop libraries need.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace lum::VidaData {

inline constexpr int64_t START_COINS = 10;  // the purse of a fresh life-layer state
inline constexpr int64_t LEVEL_2_AT = 12;   // right answers for quiz level 2
inline constexpr int64_t LEVEL_3_AT = 40;   // right answers for quiz level 3

// One crop: the colour of its fruit or grain and of its leaves.
struct CropDef {
  std::string_view id;
  vec3 color;
  vec3 leaf;
};

inline const std::array<CropDef, 5> CROPS = {{
    {"trigo", {0.93f, 0.78f, 0.36f}, {0.52f, 0.7f, 0.3f}},
    {"cevada", {0.86f, 0.8f, 0.5f}, {0.58f, 0.72f, 0.36f}},
    {"lentilha", {0.78f, 0.52f, 0.3f}, {0.4f, 0.62f, 0.28f}},
    {"videira", {0.45f, 0.2f, 0.45f}, {0.38f, 0.6f, 0.26f}},
    {"figueira", {0.42f, 0.3f, 0.42f}, {0.3f, 0.54f, 0.24f}},
}};

// The crop's row, or null.
inline const CropDef* crop(std::string_view id) {
  for (const CropDef& c : CROPS)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace lum::VidaData
