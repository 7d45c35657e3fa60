#include "settings_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "launch_profile.hpp"
#include "path_components.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

namespace {

constexpr int probe_attempts = 8;

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::expected<void, IoError> create_dir_all(const std::string& dir, unsigned mode) {
  if (dir.empty()) return {};
  // Walk up until a mkdir no longer fails for a missing parent, then come back down.
  std::vector<std::string> chain{dir};
  for (;;) {
    if (::mkdir(chain.back().c_str(), mode) == 0) {
      chain.pop_back();
      break;
    }
    const int err = errno;
    if (err == ENOENT) {
      auto parent = path_parent(chain.back());
      if (parent && !parent->empty()) {
        chain.push_back(std::move(*parent));
        continue;
      }
    }
    if (err == EEXIST && is_folder(chain.back())) {
      chain.pop_back();
      break;
    }
    return std::unexpected(io_error(err));
  }
  while (!chain.empty()) {
    if (::mkdir(chain.back().c_str(), mode) != 0) {
      const int err = errno;
      if (!(err == EEXIST && is_folder(chain.back()))) return std::unexpected(io_error(err));
    }
    chain.pop_back();
  }
  return {};
}

IoError io_error(int code) {
  return IoError{code, std::generic_category().message(code)};
}

std::optional<std::string> executable_path() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> resolve_settings_dir() {
  const auto* cell = launch_profile();
  return resolve_settings_dir(cell != nullptr ? *cell : std::nullopt, executable_path());
}

std::optional<std::string> resolve_settings_dir(const std::optional<std::string>& profile_root,
                                                const std::optional<std::string>& executable) {
  const std::optional<std::string> exe_dir =
      executable ? path_parent(*executable) : std::optional<std::string>{};
  if (profile_root) return *profile_root;

  if (auto value = base::env_bytes(settings_override_variable)) {
    if (value->empty()) return std::nullopt;
    return value;
  }

  if (exe_dir) {
    // A link named "portable.txt" counts here: the installation decides, not the link's kind.
    struct stat st {};
    const std::string marker = path_join(*exe_dir, portable_marker_name);
    if (::stat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::string portable = path_join(*exe_dir, portable_settings_folder);
      auto probe = probe_writable_dir(portable);
      if (probe) return portable;
      log::warn("tessaphon::config",
                "portable mode: {} can't be written ({}); using the user profile instead",
                base::to_utf8_lossy(portable), probe.error().text);
    }
  }

  // A relative or climbing base folder would depend on where the program was started; such a
  // value is passed over as the program's other folders refuse it.
  if (auto xdg = base::env_bytes("XDG_CONFIG_HOME"); xdg && is_absolute_without_traversal(*xdg))
    return path_join(*xdg, user_profile_folder);
  if (auto home = base::env_bytes("HOME"); home && is_absolute_without_traversal(*home))
    return path_join(path_join(*home, ".config"), user_profile_folder);
  return std::nullopt;
}

std::expected<void, IoError> probe_writable_dir(const std::string& dir) {
  if (auto made = create_dir_all(dir, 0777); !made) return made;
  const long pid = static_cast<long>(::getpid());
  for (int n = 0; n < probe_attempts; ++n) {
    const std::string name =
        path_join(dir, ".write-test-" + std::to_string(pid) + "-" + std::to_string(n));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(io_error(errno));
    }
    ::close(fd);
    if (::unlink(name.c_str()) != 0) return std::unexpected(io_error(errno));
    return {};
  }
  return std::unexpected(IoError{EEXIST, "no free write-probe name"});
}

std::optional<std::string> find_portable_marker(const std::string& dir) {
  std::string marker = path_join(dir, portable_marker_name);
  struct stat st {};
  if (::lstat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return marker;
  return std::nullopt;
}

std::expected<std::string, std::string> required_env_dir(const char* name) {
  auto value = base::env_bytes(name);
  if (!value || value->empty())
    return std::unexpected(std::string("cannot establish the stable ") + name + " boundary");
  if (!is_absolute_without_traversal(*value))
    return std::unexpected(std::string(name) + " must be absolute and contain no parent traversal");
  return std::move(*value);
}

std::expected<std::string, std::string> xdg_base_dir(const char* variable,
                                                     std::string_view fallback) {
  if (auto value = base::env_bytes(variable); value && !value->empty()) {
    if (!is_absolute_without_traversal(*value))
      return std::unexpected(std::string(variable) +
                             " must be absolute and contain no parent traversal");
    return std::move(*value);
  }
  auto home = required_env_dir("HOME");
  if (!home) return home;
  return path_join(*home, fallback);
}

std::expected<std::vector<std::string>, std::string> app_folders(
    std::span<const BaseFolderRule> rules) {
  std::vector<std::string> out;
  out.reserve(rules.size());
  for (const auto& rule : rules) {
    auto base = xdg_base_dir(rule.variable, rule.fallback);
    if (!base) return std::unexpected(std::move(base.error()));
    out.push_back(path_join(*base, user_profile_folder));
  }
  return out;
}

}  // namespace tessaphon::app
