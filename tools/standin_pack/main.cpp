// Writes the stand-in model pack: the five character bodies and the props the game loads by
// name, as glTF files with embedded buffers and palette image.
//   lum_standin_pack <asset dir>   -> <dir>/kaykit/characters/*.gltf, <dir>/kaykit/props/*.gltf

#include <cstdio>
#include <filesystem>

#include "pack.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <asset dir>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path root(argv[1]);
  fs::path chars = root / "kaykit" / "characters", props = root / "kaykit" / "props";
  std::error_code ec;
  fs::create_directories(chars, ec);
  fs::create_directories(props, ec);
  bool ok = true;
  for (const char* body : {"Mage", "Barbarian", "Rogue", "Rogue_Hooded", "Knight"})
    ok &= pack::write_gltf(pack::character(body), (chars / (std::string(body) + ".gltf")).string());
  for (const auto& [name, file] : pack::props()) ok &= pack::write_gltf(file, (props / (name + ".gltf")).string());
  return ok ? 0 : 1;
}
