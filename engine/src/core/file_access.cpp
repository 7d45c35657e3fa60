#include "tessaphon/engine/core/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <system_error>

#include <fmt/format.h>

namespace tessaphon::engine {

namespace {

struct ThreadScope {
  bool scoped = false;
  SharedFileGrant grant;
};

thread_local ThreadScope tls_scope;

// The process-wide grant: written once, then only read.
SharedFileGrant process_grant;
std::atomic<int> process_grant_state{0};  // 0 unset, 1 being set, 2 set


std::string cannot_resolve(std::string_view path, int error) {
  return fmt::format("automation path rejected: cannot resolve {}: {}", path, errno_text(error));
}

bool is_dangling_link(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Component-wise prefix: a root of /a/b admits /a/b and /a/b/c, not /a/bc.
bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::string joined_roots(const std::vector<GrantRoot>& roots) {
  std::string text;
  for (const auto& root : roots) {
    if (!text.empty()) text += ", ";
    text += root.shown;
  }
  return text;
}

// The resolved path when the grant admits `path` for `access`, else the refusal.
std::expected<std::filesystem::path, std::string> admitted(const FileGrant& grant, std::string_view path,
                                                           FileAccess access) {
  const bool read = access == FileAccess::Read;
  const auto& roots = read ? grant.read_roots : grant.write_roots;
  const std::string_view kind = read ? "read" : "write";
  if (roots.empty())
    return std::unexpected(fmt::format(
        "automation filesystem access is not granted: {} authority is absent: {}", kind, path));
  auto resolved = resolve_granted_path(path);
  if (!resolved) return resolved;
  for (const auto& root : roots) {
    if (inside(*resolved, root.canonical)) return resolved;
  }
  if (roots.size() == 1)
    return std::unexpected(
        fmt::format("automation path rejected: outside the {} root {}: {}", kind, roots.front().shown, path));
  return std::unexpected(
      fmt::format("automation path rejected: outside the {} roots {}: {}", kind, joined_roots(roots), path));
}

std::expected<void, std::string> check(std::string_view path, FileAccess access) {
  const SharedFileGrant grant = current_file_grant();
  if (!grant) return {};
  auto resolved = admitted(*grant, path, access);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return {};
}

std::string_view text_of(const std::filesystem::path& path) { return path.native(); }

// Opens an absolute path that holds no links by walking it from the root, refusing to follow a
// link at any step. Gives the descriptor or the system's error number.
std::expected<int, int> open_without_links(const std::filesystem::path& path, int flags, mode_t mode) {
  std::vector<std::string> names;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) names.push_back(part.native());
  }
  base::FileHandle dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(errno);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    base::FileHandle next(::openat(dir.fd(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return std::unexpected(errno);
    dir = std::move(next);
  }
  const char* last = names.empty() ? "." : names.back().c_str();
  const int fd = ::openat(dir.fd(), last, flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(errno);
  return fd;
}

}  // namespace

std::expected<std::filesystem::path, std::string> resolve_granted_path(std::string_view path) {
  if (path.empty()) return std::unexpected(std::string("automation path rejected: path is empty"));
  std::filesystem::path candidate(path);
  if (candidate.is_relative()) {
    std::error_code error;
    const auto here = std::filesystem::current_path(error);
    if (error) return std::unexpected(cannot_resolve(path, error.value()));
    candidate = here / candidate;
  }
  // Walk up from the whole path until a leading part exists; the names walked over are appended
  // to its resolved form.
  std::deque<std::filesystem::path> missing;
  for (;;) {
    char buffer[PATH_MAX];
    if (::realpath(candidate.c_str(), buffer) != nullptr) {
      std::filesystem::path resolved(buffer);
      for (const auto& name : missing) resolved /= name;
      return resolved;
    }
    const int error = errno;
    if (error != ENOENT) return std::unexpected(cannot_resolve(path, error));
    if (is_dangling_link(candidate))
      return std::unexpected(fmt::format("automation path rejected: a link that leads nowhere: {}", path));
    const auto name = candidate.filename();
    const auto parent = candidate.parent_path();
    if (parent == candidate) return std::unexpected(cannot_resolve(path, error));
    if (name == "..")
      return std::unexpected(fmt::format(
          "automation path rejected: parent traversal below a folder that doesn't exist: {}", path));
    if (!name.empty() && name != ".") missing.push_front(name);
    candidate = parent;
  }
}

std::expected<std::optional<std::filesystem::path>, std::string> admitted_path(
    std::string_view path, FileAccess access) {
  const SharedFileGrant grant = current_file_grant();
  if (!grant) return std::nullopt;
  return admitted(*grant, path, access);
}

std::expected<void, std::string> check_file_read(std::string_view path) { return check(path, FileAccess::Read); }
std::expected<void, std::string> check_file_read(const std::filesystem::path& path) {
  return check(text_of(path), FileAccess::Read);
}
std::expected<void, std::string> check_file_write(std::string_view path) {
  return check(path, FileAccess::Write);
}
std::expected<void, std::string> check_file_write(const std::filesystem::path& path) {
  return check(text_of(path), FileAccess::Write);
}

SharedFileGrant current_file_grant() {
  if (tls_scope.scoped) return tls_scope.grant;
  if (process_grant_state.load(std::memory_order_acquire) == 2) return process_grant;
  return nullptr;
}

bool set_process_file_grant(SharedFileGrant grant) {
  int expected = 0;
  if (!process_grant_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return false;
  process_grant = std::move(grant);
  process_grant_state.store(2, std::memory_order_release);
  return true;
}

FileGrantScope::FileGrantScope(SharedFileGrant grant)
    : kept_scoped_(tls_scope.scoped), kept_grant_(std::move(tls_scope.grant)) {
  tls_scope.scoped = true;
  tls_scope.grant = std::move(grant);
}

FileGrantScope::~FileGrantScope() {
  tls_scope.scoped = kept_scoped_;
  tls_scope.grant = std::move(kept_grant_);
}

std::expected<base::FileHandle, OpenFailure> open_granted_file(std::string_view path, FileAccess access,
                                                               int flags, mode_t mode) {
  const SharedFileGrant grant = current_file_grant();
  std::expected<int, int> opened;
  if (!grant) {
    const int fd = ::open(std::string(path).c_str(), flags | O_CLOEXEC, mode);
    opened = fd < 0 ? std::expected<int, int>(std::unexpected(errno)) : fd;
  } else {
    auto resolved = admitted(*grant, path, access);
    if (!resolved) return std::unexpected(OpenFailure{std::move(resolved.error()), 0});
    opened = open_without_links(*resolved, flags, mode);
  }
  if (!opened) return std::unexpected(OpenFailure{std::string(), opened.error()});
  return base::FileHandle(*opened);
}

std::expected<base::FileHandle, std::string> open_checked_file(std::string_view path, FileAccess access,
                                                               int flags, mode_t mode) {
  auto file = open_granted_file(path, access, flags, mode);
  if (file) return std::move(*file);
  if (!file.error().refusal.empty()) return std::unexpected(std::move(file.error().refusal));
  return std::unexpected(fmt::format("{}: {}", path, errno_text(file.error().error)));
}

std::string errno_text(int error) { return std::generic_category().message(error); }

}  // namespace tessaphon::engine
