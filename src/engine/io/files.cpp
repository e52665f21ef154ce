#include "engine/io/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

namespace lum {

namespace fs = std::filesystem;

namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

fs::path home_dir() {
  if (const char* h = env("HOME")) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  std::error_code ec;
  return fs::temp_directory_path(ec);
}

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Temporaries this process is writing now; a sweep must not take them.
std::mutex g_in_flight_mutex;
std::set<std::string> g_in_flight;

bool digits(std::string_view s, long long* value = nullptr) {
  if (s.empty() || s.size() > 18) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (value) *value = v;
  return true;
}

// The writer's process id when `name` is one of our temporaries (".<file>.tmp.<pid>.<n>").
std::optional<pid_t> temporary_owner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0 || !digits(name.substr(last + 1))) return std::nullopt;
  const std::size_t mid = name.rfind('.', last - 1);
  if (mid == std::string_view::npos || mid == 0) return std::nullopt;
  long long pid = 0;
  if (!digits(name.substr(mid + 1, last - mid - 1), &pid) || pid <= 0) return std::nullopt;
  const std::string_view head = name.substr(0, mid);
  constexpr std::string_view tag = ".tmp";
  if (head.size() <= tag.size() + 1 || head.substr(head.size() - tag.size()) != tag) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Removes temporaries left by writes that never finished: a writer killed halfway (by
// the file-size limit, a crash, a power cut) cannot clean up after itself. Those of
// a process that still runs, and our own writes in progress, are left alone.
void sweep_stale_temporaries(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return;
  const pid_t self = ::getpid();
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> owner = temporary_owner(name);
    if (!owner) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (*owner == self) {
      std::lock_guard<std::mutex> lock(g_in_flight_mutex);
      if (g_in_flight.count(it->path().string())) continue;
    } else if (::kill(*owner, 0) == 0 || errno != ESRCH) {
      continue;
    }
    ::unlink(it->path().c_str());
  }
}

}  // namespace

fs::path user_data_dir() {
  fs::path dir;
  if (const char* d = env("LUMAREL_DATA_HOME")) {
    dir = d;
  } else if (const char* x = env("XDG_DATA_HOME"); x && fs::path(x).is_absolute()) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    dir = fs::path(x) / "lumarel";
  } else {
    dir = home_dir() / ".local" / "share" / "lumarel";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool write_file_atomic(const fs::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const fs::path tmp = dir / ("." + path.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                              std::to_string(counter.fetch_add(1)));

  sweep_stale_temporaries(dir);
  {
    std::lock_guard<std::mutex> lock(g_in_flight_mutex);
    g_in_flight.insert(tmp.string());
  }
  auto done = [&tmp] {
    std::lock_guard<std::mutex> lock(g_in_flight_mutex);
    g_in_flight.erase(tmp.string());
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    done();
    return false;
  }
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  done();
  if (!ok) return false;
  // Make the rename itself durable. The new file is already in place, so a folder
  // that cannot be synced (some file systems refuse) does not undo the write.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> read_file(const fs::path& path, std::size_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The size can grow while we read; the limit holds for what we actually get.
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::optional<fs::path> set_aside(const fs::path& path, std::string_view suffix, std::error_code& ec) {
  fs::path base = path;
  base += std::string(suffix);
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    fs::path to = base;
    if (n > 1) to += "." + std::to_string(n);
    // link() refuses an existing name, so the copy never replaces an earlier one.
    if (::link(path.c_str(), to.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        ec.assign(errno, std::generic_category());
        ::unlink(to.c_str());
        return std::nullopt;
      }
      ec.clear();
      return to;
    }
    if (errno == EEXIST) continue;
    // Where hard links are not offered, a rename after a look serves.
    if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP) {
      std::error_code probe;
      if (fs::exists(fs::symlink_status(to, probe))) continue;
      fs::rename(path, to, ec);
      if (ec) return std::nullopt;
      return to;
    }
    ec.assign(errno, std::generic_category());
    return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace lum
