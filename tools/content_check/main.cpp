// Checks the game's content: content_check [ROOT]... [--folder=DIR]...
// Each ROOT (default: the game's data folder) must hold the content folder of every registered
// phase and the life layer's folder, and every phase folder in it is checked. A --folder is one
// phase folder checked on its own (fixtures). Prints one line per problem, naming file and id,
// and exits with 1 when there is any.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "phases/registered_ids.h"
#include "vida/vida_check.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> roots, folders;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.rfind("--folder=", 0) == 0) folders.emplace_back(a.substr(9));
    else roots.emplace_back(a);
  }
  if (roots.empty() && folders.empty()) roots.push_back(lum::content_root());
  std::size_t phases = 0, problems = 0;
  auto check_folder = [&](const std::filesystem::path& dir) {
    ++phases;
    for (const lum::ContentIssue& issue : lum::check_phase_dir(dir)) {
      ++problems;
      std::printf("%s\n", lum::format_issue(issue).c_str());
    }
  };
  for (const auto& root : roots) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
      ++problems;
      std::printf("%s: no such folder\n", root.string().c_str());
      continue;
    }
    for (const lum::ContentIssue& issue : lum::check_required_phases(root, lum::registered_phase_ids())) {
      ++problems;
      std::printf("%s\n", lum::format_issue(issue).c_str());
    }
    for (const auto& dir : lum::phase_dirs(root)) check_folder(dir);
    problems += lum::run_vida_check(root, stdout);
  }
  for (const auto& dir : folders) check_folder(dir);
  std::printf("content_check: %zu phase folder(s), %zu problem(s)\n", phases, problems);
  return problems == 0 ? 0 : 1;
}
