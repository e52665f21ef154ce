#pragma once
// What a headless run of a phase reported, for the phases' run suites.

#include <string>
#include <vector>

#include "main/main_scene.h"

namespace lum_test {

// The lines of a run's report that name a picture, in order.
inline std::vector<std::string> shot_lines(const lum::Main& m) {
  std::vector<std::string> out;
  for (const std::string& l : m._report.lines())
    if (l.rfind("SHOT", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace lum_test
