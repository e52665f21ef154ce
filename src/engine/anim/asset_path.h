#pragma once
// Where asset files are found. The source tree's assets/ comes first, so a player who owns the
// real model pack can drop it in; then the build's generated assets (the stand-in pack), whose
// folder can be moved with LUMAREL_ASSET_DIR.

#include <string>
#include <string_view>

namespace lum {

// Full path of an asset given relative to the asset root ("kaykit/props/barrel.gltf"), or ""
// when no root holds it.
std::string find_asset(std::string_view relative);

// The asset roots in search order.
std::string source_asset_dir();
std::string build_asset_dir();

}  // namespace lum
