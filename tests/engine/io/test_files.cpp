#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets environment variables for one test and puts them back afterwards.
class EnvGuard {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  void remember(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void write_plain(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

TEST(UserDataDir, HonoursTheOverrideThenXdgThenHome) {
  fs::path base = lum_test::scratch_dir();
  EnvGuard env;

  env.set("LUMAREL_DATA_HOME", (base / "override" / "deep").c_str());
  env.set("XDG_DATA_HOME", (base / "xdg").c_str());
  EXPECT_EQ(lum::user_data_dir(), base / "override" / "deep");
  EXPECT_TRUE(fs::is_directory(base / "override" / "deep"));  // created on demand

  env.set("LUMAREL_DATA_HOME", nullptr);
  EXPECT_EQ(lum::user_data_dir(), base / "xdg" / "lumarel");

  env.set("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
  env.set("HOME", (base / "home").c_str());
  EXPECT_EQ(lum::user_data_dir(), base / "home" / ".local" / "share" / "lumarel");

  env.set("XDG_DATA_HOME", "");
  EXPECT_EQ(lum::user_data_dir(), base / "home" / ".local" / "share" / "lumarel");
  EXPECT_TRUE(fs::is_directory(base / "home" / ".local" / "share" / "lumarel"));
}

TEST(UserDataDir, TestsRunInsideTheirOwnDataHome) {
  const char* home = std::getenv("LUMAREL_DATA_HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(lum::user_data_dir(), fs::path(home));
}

TEST(AtomicWrite, ReplacesWholeAndLeavesNoTemporaryFiles) {
  fs::path dir = lum_test::scratch_dir();
  fs::path f = dir / "save.json";
  ASSERT_TRUE(lum::write_file_atomic(f, "first"));
  EXPECT_EQ(lum::read_file(f), "first");
  std::string big(300000, 'x');
  ASSERT_TRUE(lum::write_file_atomic(f, big));
  EXPECT_EQ(lum::read_file(f), big);
  ASSERT_TRUE(lum::write_file_atomic(f, ""));
  EXPECT_EQ(lum::read_file(f), "");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "save.json");
  }
  EXPECT_EQ(files, 1);
}

// Each copy set aside takes the next free number; an earlier copy, or a folder or link of
// that name, is never replaced; a missing file is reported.
TEST(SetAside, NumbersCopiesAndNeverReplacesOne) {
  fs::path dir = lum_test::scratch_dir();
  fs::path f = dir / "a.cfg";
  fs::create_directories(dir / "a.cfg.velho.3");
  fs::create_symlink(dir / "elsewhere", dir / "a.cfg.velho.4");
  const char* expect[] = {"a.cfg.velho", "a.cfg.velho.2", "a.cfg.velho.5"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(lum::write_file_atomic(f, "copy " + std::to_string(i)));
    std::error_code ec;
    const std::optional<fs::path> to = lum::set_aside(f, ".velho", ec);
    ASSERT_TRUE(to) << ec.message();
    EXPECT_EQ(to->filename(), expect[i]);
    EXPECT_FALSE(fs::exists(f));
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lum::read_file(dir / expect[i]), "copy " + std::to_string(i));
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  std::error_code ec;
  EXPECT_FALSE(lum::set_aside(f, ".velho", ec));
  EXPECT_TRUE(ec);
}

// Failures that root cannot bypass: the target is a non-empty folder, the parent is
// a regular file, the parent is missing.
TEST(AtomicWrite, FailureKeepsTheOldFileAndCleansUp) {
  fs::path dir = lum_test::scratch_dir();
  fs::path blocked = dir / "blocked";
  fs::create_directories(blocked / "inside");
  write_plain(blocked / "inside" / "old.txt", "old contents");
  EXPECT_FALSE(lum::write_file_atomic(blocked, "new"));
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_EQ(lum::read_file(blocked / "inside" / "old.txt"), "old contents");

  fs::path plain = dir / "plain.txt";
  write_plain(plain, "keep me");
  EXPECT_FALSE(lum::write_file_atomic(plain / "child.cfg", "new"));
  EXPECT_EQ(lum::read_file(plain), "keep me");

  EXPECT_FALSE(lum::write_file_atomic(dir / "missing" / "x.cfg", "new"));

  // Nothing but what we made is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++entries;
    EXPECT_TRUE(e.path().filename() == "blocked" || e.path().filename() == "plain.txt") << e.path();
  }
  EXPECT_EQ(entries, 2);
}

// A writer killed halfway (here by the file-size limit) leaves its temporary file; the
// next write into the folder removes it, and only temporaries of ours that nobody writes.
TEST(AtomicWrite, NextWriteRemovesStaleTemporaries) {
  fs::path dir = lum_test::scratch_dir();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &r);
    lum::write_file_atomic(dir / "save.json", std::string(100000, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  auto names = [&] {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  };
  ASSERT_EQ(names().size(), 1u);
  const std::string stale = *names().begin();
  EXPECT_EQ(stale.rfind(".save.json.tmp.", 0), 0u) << stale;

  // Look-alikes that are not ours, and a temporary of a process that still runs, stay.
  const std::string live = ".other.cfg.tmp." + std::to_string(::getppid()) + ".0";
  const std::set<std::string> kept = {"notes.tmp.1.2", ".notes.tmp", ".x.tmp.abc.1", ".x.tmp.1.", live};
  for (const std::string& n : kept) write_plain(dir / n, "keep");
  fs::create_directories(dir / (".folder.tmp." + std::to_string(child) + ".0"));
  ASSERT_TRUE(lum::write_file_atomic(dir / "configuracoes.cfg", "[a]\n"));
  std::set<std::string> expect = kept;
  expect.insert("configuracoes.cfg");
  expect.insert(".folder.tmp." + std::to_string(child) + ".0");
  EXPECT_EQ(names(), expect);
}

TEST(ReadFile, RefusesMissingFoldersAndOversizedFiles) {
  fs::path dir = lum_test::scratch_dir();
  EXPECT_FALSE(lum::read_file(dir / "nope"));
  EXPECT_FALSE(lum::read_file(dir));  // a folder is not a file
  fs::path f = dir / "data.bin";
  std::string bytes("a\0b\xff", 4);
  write_plain(f, bytes);
  EXPECT_EQ(lum::read_file(f), bytes);  // binary content comes back whole
  EXPECT_EQ(lum::read_file(f, 4), bytes);
  EXPECT_FALSE(lum::read_file(f, 3));
  EXPECT_FALSE(lum::read_file(f, 0));
}

}  // namespace
