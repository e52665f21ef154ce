// Checks pictures: each file named must load as a PNG and hold more than one colour.
// Prints one line per file; exit status 1 when any fails.

#include <cstdio>
#include <cstring>

#include "engine/render/image.h"

int main(int argc, char** argv) {
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    const lum::Image img = lum::Image::load_png(argv[i]);
    if (img.empty()) {
      std::printf("FALHA %s: não abre como PNG\n", argv[i]);
      ++bad;
      continue;
    }
    const auto& d = img.data();
    bool varied = false;
    for (std::size_t p = 4; p + 4 <= d.size() && !varied; p += 4) varied = std::memcmp(&d[p], &d[0], 3) != 0;
    std::printf("%s %s: %dx%d%s\n", varied ? "  ok " : "FALHA", argv[i], img.width(), img.height(),
                varied ? "" : " de uma cor só");
    if (!varied) ++bad;
  }
  return bad ? 1 : 0;
}
