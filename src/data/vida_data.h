#pragma once
// Constants of the life layer's tables that Game needs for its state.

#include <cstdint>

namespace lum::VidaData {

inline constexpr int64_t START_COINS = 10;  // the purse of a fresh life-layer state
inline constexpr int64_t LEVEL_2_AT = 12;   // right answers for quiz level 2
inline constexpr int64_t LEVEL_3_AT = 40;   // right answers for quiz level 3

}  // namespace lum::VidaData
