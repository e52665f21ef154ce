// Small helpers the life layer's controller files share (vida_no_campo.cpp, vida_gather.cpp,
// vida_build.cpp); not part of the life layer's interface.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/math.h"
#include "game/game.h"

namespace lum::vida_detail {

// printf-style formatting of a player-facing line.
template <typename... Args>
std::string fmt(const char* f, Args... args) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

// Distance on the ground, heights left out.
inline float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

inline void toast(const std::string& text, const char* kind = "info") {
  if (Game* g = Game::get()) g->notify.emit(text, std::string(kind));
}

}  // namespace lum::vida_detail
