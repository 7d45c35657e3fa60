#pragma once
// Shared pieces of the settings-folder, launch-profile and nightly-session tests: a temporary
// folder, an environment that is restored after each case, a log capture and a way to run a
// check under an unprivileged identity.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tessaphon/log/capture.hpp"

namespace tessaphon::app::testing {

// A fresh folder (its canonical path) under the temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaphon-profile-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    path_ = made != nullptr ? std::filesystem::canonical(made).string() : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    // Give back permissions a case took away, so the folder can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Clears the variables the profile rules read and restores every one touched at the end.
class ScopedEnv {
 public:
  ScopedEnv() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "TESSAPHON_CONFIG_DIR", "FLATPAK_ID"})
      unset(name);
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

using log::CapturedRecord;

// Collects log records through the process's shared capture logger. When another test's logger
// got there first, `active()` is false and the case skips its log checks.
class LogCapture {
 public:
  LogCapture() : sink_(log::capture_logger()) {}
  bool active() const { return sink_ != nullptr; }
  std::vector<CapturedRecord> records() const {
    return sink_ != nullptr ? sink_->records() : std::vector<CapturedRecord>{};
  }

 private:
  log::CaptureLogger* sink_;
};

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool exists_no_follow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs `check` in a child process, so that it may set the process-wide cells; with `drop`, the
// child that runs as root first becomes nobody (uid and gid 65534, no supplementary groups), so
// permission refusals really happen. True when the child's check returned true.
inline bool run_in_child(const std::function<bool()>& check, bool drop = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (drop && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool run_unprivileged(const std::function<bool()>& check) {
  return run_in_child(check, true);
}

}  // namespace tessaphon::app::testing
