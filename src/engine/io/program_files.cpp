/*
 * Builds a kind's list of candidate folders, then picks from it either one whole folder or the
 * first that holds a given file. Nothing is cached, so each lookup reads the environment and disk
 * again. A filesystem query that fails counts as not found.
 */
#include "engine/io/program_files.h"

#include <cstdlib>
#include <system_error>

namespace lum {

namespace fs = std::filesystem;

const char* file_kind_env(FileKind kind) {
  switch (kind) {
    case FileKind::shaders: return "LUMAREL_SHADER_DIR";
    case FileKind::assets: return "LUMAREL_ASSET_DIR";
    case FileKind::content: return "LUMAREL_CONTENT_DIR";
  }
  return "";
}

const char* file_kind_folder(FileKind kind) {
  switch (kind) {
    case FileKind::shaders: return "shaders";
    case FileKind::assets: return "assets";
    case FileKind::content: return "data";
  }
  return "";
}

fs::path executable_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> program_dirs(FileKind kind, const fs::path& exe_dir) {
  // An empty variable counts as unset; a set one is not checked for existence, so a wrong path
  // gets no fallback.
  if (const char* env = std::getenv(file_kind_env(kind)); env && *env) return {fs::path(env)};
  std::vector<fs::path> dirs;
  std::error_code ec;
  if (!exe_dir.empty() && fs::is_directory(exe_dir / file_kind_folder(kind), ec))
    dirs.push_back(exe_dir / file_kind_folder(kind));
  // Added without an existence check, so the list is never empty and program_dir can call back().
  dirs.push_back(fs::path(LUM_SOURCE_DIR) / file_kind_folder(kind));
  if (kind == FileKind::assets) dirs.push_back(fs::path(LUM_GENERATED_ASSET_DIR));
  return dirs;
}

std::vector<fs::path> program_dirs(FileKind kind) { return program_dirs(kind, executable_dir()); }

fs::path program_dir(FileKind kind) {
  const std::vector<fs::path> dirs = program_dirs(kind);
  for (const fs::path& d : dirs) {
    std::error_code ec;
    if (fs::is_directory(d, ec)) return d;
  }
  return dirs.back();
}

fs::path find_program_file(FileKind kind, std::string_view relative) {
  // Never let a name climb out of the folders.
  const fs::path rel(relative);
  // Joining an absolute path with / would discard the root on its left.
  if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return {};
  // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it stays
  // inside.
  for (const auto& part : rel)
    if (part == "..") return {};
  for (const fs::path& root : program_dirs(kind)) {
    std::error_code ec;
    fs::path p = root / rel;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

}  // namespace lum
