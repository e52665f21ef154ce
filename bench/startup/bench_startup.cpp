// Start-up times, each measured in a fresh process (no warm caches), median of several runs:
//  - headless: from the start of the program to the first frame at which the Galilee scene is
//    assembled (world, places, vegetation and the interface) and handed over for play;
//  - window: a window-mode start (offscreen driver) to the first drawn frame of the title.
//   bench_startup [runs, default 5]
// With --once=headless or --once=window it measures one start and prints the seconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include <vector>

#include "game/game.h"
#include "main/app.h"
#include "main/main_scene.h"
#include "ui/game_ui.h"

namespace {

using Clock = std::chrono::steady_clock;

int once(const std::string& mode, const char* self) {
  const auto t0 = Clock::now();
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("lum_bench_startup_" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  setenv("LUMAREL_DATA_HOME", home.c_str(), 1);
  (void)self;
  double seconds = -1.0;
  auto on_frame = [&](lum::Host& h) {
    auto* m = dynamic_cast<lum::Main*>(h.tree.current_scene());
    if (!m || !m->assembled()) return;
    if (mode == "window" && !(m->ui && m->ui->title_shown())) return;
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    h.tree.quit(0);
  };
  std::vector<std::string> args = mode == "headless"
                                      ? std::vector<std::string>{"--headless", "--fase=galileia"}
                                      : std::vector<std::string>{"--width=1280", "--height=720", "--fase=galileia"};
  const int code = lum::run_game(lum::Options(args), {}, on_frame);
  std::filesystem::remove_all(home);
  if (code != 0 || seconds < 0) return 1;
  std::printf("%.4f\n", seconds);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]).rfind("--once=", 0) == 0) return once(std::string(argv[1]).substr(7), argv[0]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int failures = 0;
  for (const char* mode : {"headless", "window"}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const std::string cmd = std::string(mode) == "window"
                                  ? "SDL_VIDEODRIVER=offscreen '" + std::string(argv[0]) + "' --once=window"
                                  : "'" + std::string(argv[0]) + "' --once=headless";
      FILE* p = popen(cmd.c_str(), "r");
      double s = -1.0;
      if (p) {
        if (std::fscanf(p, "%lf", &s) != 1) s = -1.0;
        if (pclose(p) != 0) s = -1.0;
      }
      if (s < 0) {
        ++failures;
        continue;
      }
      times.push_back(s);
    }
    const double target = std::string(mode) == "headless" ? 2.0 : 4.0;
    std::printf("%-9s median %.3f s over %zu runs (target < %.0f s)%s\n", mode, median(times), times.size(), target,
                median(times) < target ? "" : "  ABOVE TARGET");
  }
  return failures ? 1 : 0;
}
