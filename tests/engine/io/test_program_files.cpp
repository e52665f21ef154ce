// The one lookup of the program's files: override, beside the executable, the source tree.

#include "engine/io/program_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/io/scratch_dir.h"

namespace lum {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts back what was there.
class EnvVar {
 public:
  // Copies the old value into a string before changing the variable, since setenv may invalidate
  // the pointer getenv returned.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Guards in one scope are destroyed in reverse order, so two on the same variable, as in
  // NamesStayInsideTheirFolders, still end at the value the first one found.
  ~EnvVar() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Borrowed, not copied: the name must outlive the guard, as string literals do.
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one set to empty text; both leave old_ empty.
  bool had_ = false;
};

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

const fs::path kSource = LUM_TEST_SOURCE_DIR;

TEST(ProgramFiles, EachKindHasOneVariableAndOneFolderName) {
  EXPECT_STREQ(file_kind_env(FileKind::shaders), "LUMAREL_SHADER_DIR");
  EXPECT_STREQ(file_kind_env(FileKind::assets), "LUMAREL_ASSET_DIR");
  EXPECT_STREQ(file_kind_env(FileKind::content), "LUMAREL_CONTENT_DIR");
  EXPECT_STREQ(file_kind_folder(FileKind::shaders), "shaders");
  EXPECT_STREQ(file_kind_folder(FileKind::assets), "assets");
  EXPECT_STREQ(file_kind_folder(FileKind::content), "data");
}

TEST(ProgramFiles, BesideTheExecutableThenTheSourceTree) {
  // Unsets the variable, because one set in the tester's own environment would replace the folders
  // under test.
  EnvVar off("LUMAREL_SHADER_DIR", nullptr);
  const fs::path exe = lum_test::scratch_dir() / "bin";
  fs::create_directories(exe);
  // No folder beside the executable: the source tree's alone.
  EXPECT_EQ(program_dirs(FileKind::shaders, exe), std::vector<fs::path>{kSource / "shaders"});
  fs::create_directories(exe / "shaders");
  EXPECT_EQ(program_dirs(FileKind::shaders, exe), (std::vector<fs::path>{exe / "shaders", kSource / "shaders"}));
}

TEST(ProgramFiles, AssetsEndWithTheGeneratedPack) {
  EnvVar off("LUMAREL_ASSET_DIR", nullptr);
  // An empty path stands for no known executable folder, which leaves the source tree and the
  // build's own assets.
  const auto dirs = program_dirs(FileKind::assets, fs::path());
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], kSource / "assets");
  EXPECT_EQ(dirs[1], fs::path(LUM_TEST_BINARY_DIR) / "assets");
}

// The variable replaces every other folder: a file only the source tree holds is not found.
TEST(ProgramFiles, TheVariableAloneWhenSet) {
  const fs::path dir = lum_test::scratch_dir();
  touch(dir / "kaykit" / "props" / "only_here.gltf");
  EnvVar on("LUMAREL_ASSET_DIR", dir.c_str());
  EXPECT_EQ(program_dirs(FileKind::assets), std::vector<fs::path>{dir});
  EXPECT_EQ(find_program_file(FileKind::assets, "kaykit/props/only_here.gltf"), dir / "kaykit/props/only_here.gltf");
  EXPECT_EQ(find_asset("kaykit/props/only_here.gltf"), (dir / "kaykit/props/only_here.gltf").string());
  EnvVar content("LUMAREL_CONTENT_DIR", dir.c_str());
  EXPECT_EQ(program_dir(FileKind::content), dir);
  // The next test finds terrain.glsl in the source tree, so an empty path here shows that a set
  // variable leaves no fallback, even for a file the source tree has.
  EnvVar shaders("LUMAREL_SHADER_DIR", dir.c_str());
  EXPECT_TRUE(find_program_file(FileKind::shaders, "terrain.glsl").empty());
}

TEST(ProgramFiles, TheSourceTreeServesABuildWithNothingBesideIt) {
  EnvVar s("LUMAREL_SHADER_DIR", nullptr), c("LUMAREL_CONTENT_DIR", nullptr);
  EXPECT_EQ(find_program_file(FileKind::shaders, "terrain.glsl"), kSource / "shaders" / "terrain.glsl");
  EXPECT_EQ(program_dir(FileKind::content), kSource / "data");
}

// Names never leave the folders, and a folder is not a file.
TEST(ProgramFiles, NamesStayInsideTheirFolders) {
  const fs::path dir = lum_test::scratch_dir();
  touch(dir / "inner" / "a.txt");
  touch(dir.parent_path() / "outside.txt");
  fs::create_directories(dir / "folder.gltf");
  EnvVar on("LUMAREL_ASSET_DIR", (dir / "inner").c_str());
  // Proves that the lookup works in this folder, so the empty results below come from the names
  // themselves.
  EXPECT_FALSE(find_program_file(FileKind::assets, "a.txt").empty());
  for (const char* bad : {"", "../outside.txt", "x/../../outside.txt", "/etc/passwd", "../folder.gltf"})
    EXPECT_TRUE(find_program_file(FileKind::assets, bad).empty()) << bad;
  // Now folder.gltf lies directly inside the searched folder, so only its being a folder can rule
  // it out.
  EnvVar root("LUMAREL_ASSET_DIR", dir.c_str());
  EXPECT_TRUE(find_program_file(FileKind::assets, "folder.gltf").empty());
}

}  // namespace
}  // namespace lum
