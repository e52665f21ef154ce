/*
 * Resolves a relative asset name to the first regular file under the source root or, failing that,
 * the build root, and gives an empty string for a name it refuses or cannot find.
 */
#include "engine/anim/asset_path.h"

#include <cstdlib>
#include <filesystem>

namespace lum {

std::string source_asset_dir() { return LUM_SOURCE_ASSET_DIR; }

std::string build_asset_dir() {
  const char* env = std::getenv("LUMAREL_ASSET_DIR");
  // A variable that is set but empty counts as unset.
  return env && *env ? std::string(env) : std::string(LUM_BUILD_ASSET_DIR);
}

std::string find_asset(std::string_view relative) {
  namespace fs = std::filesystem;
  // Never let a name climb out of the asset roots.
  fs::path rel(relative);
  if (rel.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  for (const std::string& root : {source_asset_dir(), build_asset_dir()}) {
    std::error_code ec;
    fs::path p = fs::path(root) / rel;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

}  // namespace lum
