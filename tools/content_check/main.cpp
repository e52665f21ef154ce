// Checks the content of every phase folder under the given roots (default: the
// game's data folder), and that every phase a root's required_phases.txt lists has
// its folder. Prints one line per problem, naming file and id, and exits with 1
// when there is any.

#include <cstdio>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> roots;
  for (int i = 1; i < argc; ++i) roots.emplace_back(argv[i]);
  if (roots.empty()) roots.push_back(lum::content_root());
  std::size_t phases = 0, problems = 0;
  for (const auto& root : roots) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
      ++problems;
      std::printf("%s: no such folder\n", root.string().c_str());
      continue;
    }
    for (const lum::ContentIssue& issue : lum::check_required_phases(root)) {
      ++problems;
      std::printf("%s\n", lum::format_issue(issue).c_str());
    }
    for (const auto& dir : lum::phase_dirs(root)) {
      ++phases;
      for (const lum::ContentIssue& issue : lum::check_phase_dir(dir)) {
        ++problems;
        std::printf("%s\n", lum::format_issue(issue).c_str());
      }
    }
  }
  std::printf("content_check: %zu phase folder(s), %zu problem(s)\n", phases, problems);
  return problems == 0 ? 0 : 1;
}
