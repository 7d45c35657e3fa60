#pragma once
// Runs the real `tessaphon` executable the way a user or a launcher would, with a controlled
// environment, and collects its exit status and both output streams.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tessaphon::test {

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// The programs under test, found from this test program's own place in the build tree: a path
// compiled in as an absolute one would differ between clones and defeat the compiler cache.
inline std::string built_program(const char* relative_to_tests) {
  const auto tests_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (tests_dir / relative_to_tests).lexically_normal().string();
}
inline std::string tessaphon_executable() { return built_program(TESSAPHON_EXECUTABLE); }
inline std::string tessaphon_nightly_executable() { return built_program(TESSAPHON_NIGHTLY_EXECUTABLE); }

// A variable set to nullopt is removed from the child's environment.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaphon-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Starts the executable with `args` in the background. The child starts from this process's
// environment without any TESSAPHON_ or XDG_ variable, so a developer's own settings never leak
// in, and without a display unless `keep_display`; `env` then applies. Output goes to files.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& args, const EnvChanges& env, bool keep_display,
          const std::string& executable = tessaphon_executable())
      : out_path_(io_.path() / "out"), err_path_(io_.path() / "err") {
    pid_ = fork();
    if (pid_ != 0) return;
    std::vector<std::string> names;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      const std::string name = entry.substr(0, entry.find('='));
      if (name.rfind("TESSAPHON_", 0) == 0 || name.rfind("XDG_", 0) == 0) names.push_back(name);
    }
    if (!keep_display) {
      names.push_back("DISPLAY");
      names.push_back("WAYLAND_DISPLAY");
    }
    for (const auto& name : names) unsetenv(name.c_str());
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  std::string out() const { return read_all(out_path_); }
  std::string err() const { return read_all(err_path_); }

  // Waits for the exit status; -1 when the process did not exit normally.
  int wait() {
    int raw = 0;
    waitpid(pid_, &raw, 0);
    waited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // The exit status if the process has ended within `seconds`, else nothing (it keeps running).
  std::optional<int> wait_for(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        waited_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      usleep(20000);
    }
    return std::nullopt;
  }
  // Polls `probe` every 20 ms until it gives a value or `seconds` pass.
  template <typename Probe>
  auto poll(double seconds, Probe probe) -> decltype(probe()) {
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      if (auto v = probe()) return v;
      usleep(20000);
    }
    return probe();
  }

 private:
  TempDir io_;
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

// Runs the executable to its end without a display (see `Spawned`).
inline RunResult run_tessaphon(const std::vector<std::string>& args, const EnvChanges& env = {},
                               const std::string& executable = tessaphon_executable()) {
  Spawned child(args, env, false, executable);
  RunResult r;
  r.status = child.wait();
  r.out = child.out();
  r.err = child.err();
  return r;
}

}  // namespace tessaphon::test
