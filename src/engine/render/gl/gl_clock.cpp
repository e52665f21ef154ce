#include "engine/render/gl/gl_clock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace lum {

namespace {

// Mesa names its GL thread "<process>:gl0" (or "gl0"), cut to 15 characters.
int find_gl_thread() {
  const std::string tail = ":gl0";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(e.path() / "comm");
    std::string name;
    std::getline(in, name);
    if (name == "gl0" || (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0))
      return std::atoi(e.path().filename().c_str());
  }
  return 0;
}

// Linux's clock of another thread of this process (what pthread_getcpuclockid gives for a tid).
clockid_t thread_clock(int tid) { return clockid_t((~unsigned(tid) << 3) | 6u); }

}  // namespace

double gl_thread_ms() {
  static std::atomic<int> gl_tid{0};
  for (int attempt = 0; attempt < 2; ++attempt) {
    int tid = gl_tid.load();
    if (tid == 0) gl_tid = tid = find_gl_thread();
    if (tid == 0) return 0.0;
    timespec ts{};
    if (clock_gettime(thread_clock(tid), &ts) == 0) return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
    gl_tid = 0;  // that context's thread is gone: look again
  }
  return 0.0;
}

}  // namespace lum
