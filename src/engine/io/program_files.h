#pragma once
// Where the program finds its own files (not the player's): shaders, model assets and content
// data. One rule for all three. A kind's folders, searched in order:
//   1. its environment variable when set (LUMAREL_SHADER_DIR, LUMAREL_ASSET_DIR,
//      LUMAREL_CONTENT_DIR): that folder alone;
//   2. else the folder beside the executable (shaders/, assets/, data/), where an installed game
//      keeps them, when it exists;
//   3. then the folder of the source tree this build came from; for assets, after it, the
//      stand-in model pack the build generates (so a real pack dropped into assets/ wins).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

enum class FileKind { shaders, assets, content };

// The environment variable and the folder name of a kind.
const char* file_kind_env(FileKind kind);
const char* file_kind_folder(FileKind kind);

// The folders of a kind in search order; the second form takes the executable's folder (empty:
// none), for tests.
std::vector<std::filesystem::path> program_dirs(FileKind kind);
std::vector<std::filesystem::path> program_dirs(FileKind kind, const std::filesystem::path& exe_dir);

// The first of them that exists (else the last), for a kind that is read as one tree (content).
std::filesystem::path program_dir(FileKind kind);

// A file given relative to the kind's folders ("kaykit/props/barrel.gltf", "terrain.glsl"): the
// first folder that holds it as a regular file. Empty when none does, and for a name that is
// absolute or climbs out with "..".
std::filesystem::path find_program_file(FileKind kind, std::string_view relative);

// The folder of the running executable (empty when it cannot be told).
std::filesystem::path executable_dir();

// A model asset's full path, or "" (the form the model loaders take).
inline std::string find_asset(std::string_view relative) {
  return find_program_file(FileKind::assets, relative).string();
}

}  // namespace lum
