// ctest runs every test case in a process of its own, many at once, and hands all cases of one
// program the same data home. Each process takes a fresh folder inside it, so that one case's saves
// and settings (the last phase played, a quiz count) never reach a case running beside it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string g_home;

void remove_home() {
  std::error_code ec;
  std::filesystem::remove_all(g_home, ec);
}

const bool g_isolated = [] {
  const char* base = std::getenv("LUMAREL_DATA_HOME");
  if (!base || !*base) return false;
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  std::string tmpl = std::string(base) + "/case-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return false;
  g_home = tmpl;
  ::setenv("LUMAREL_DATA_HOME", g_home.c_str(), 1);
  std::atexit(remove_home);
  return true;
}();

}  // namespace
