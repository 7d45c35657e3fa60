#include "tessaphon/host/atomic_save.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>

#include "posix_path.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::host {
namespace {

constexpr int kMostLinksFollowed = 39;
constexpr int kTemporaryNameAttempts = 8;
constexpr std::uint64_t kLongestPause = 200;
constexpr std::size_t kLongestNameInTemporary = 128;
constexpr std::string_view kUnchanged = "; the original file was not changed";

std::atomic<std::uint64_t> temporary_counter{0};

std::unexpected<IoError> fail(IoErrorKind kind, std::string message) {
  return std::unexpected(IoError{kind, std::move(message), std::nullopt});
}

std::string temporary_name(std::string_view file_name) {
  const std::string name = base::to_utf8_lossy(file_name);
  const std::string_view cut =
      std::string_view(name).substr(0, base::floor_char_boundary(name, kLongestNameInTemporary));
  return fmt::format(".{}.{}-{}.vantor_tmp", cut, ::getpid(), temporary_counter.fetch_add(1));
}

// Follows symbolic links from `path` until it names something else (or nothing).
std::expected<std::string, IoError> resolve_links(std::string_view path) {
  std::string current(path);
  for (int followed = 0;; ++followed) {
    struct stat st {};
    auto c = c_path(current);
    if (!c || ::lstat(c->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (followed == kMostLinksFollowed)
      return fail(IoErrorKind::InvalidInput,
                  fmt::format("cannot save {}: too many levels of symbolic links", path));
    std::string target(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(c->c_str(), target.data(), target.size());
      if (n < 0) {
        const IoError cause = io_error_from_os(errno);
        return fail(cause.kind, fmt::format("cannot save {}: {}", path, cause.message));
      }
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.starts_with('/')) {
      current = std::move(target);
    } else {
      const PathParts parts = PathParts::of(current);
      current = parts.components.empty() ? target : join_path(parts.parent(), target);
    }
  }
}

std::string write_stage_message(std::string_view path, std::string_view folder,
                                const IoError& cause, std::string_view suffix) {
  switch (cause.kind) {
    case IoErrorKind::NotFound:
      return fmt::format("cannot save {}: the folder {} does not exist ({}){}", path, folder,
                         cause.message, suffix);
    case IoErrorKind::PermissionDenied:
    case IoErrorKind::ReadOnlyFilesystem:
      return fmt::format("cannot save {}: the folder {} is not writable ({}){}", path, folder,
                         cause.message, suffix);
    case IoErrorKind::AlreadyExists:
      return fmt::format("cannot save {}: the file already exists{}", path, suffix);
    case IoErrorKind::StorageFull:
      return fmt::format("cannot save {}: the disk is full ({}){}", path, cause.message, suffix);
    default:
      return fmt::format("cannot save {}: {}{}", path, cause.message, suffix);
  }
}

std::string replace_message(std::string_view path, const IoError& cause,
                            std::string_view suffix) {
  if (cause.kind == IoErrorKind::CrossesDevices || cause.os_error == EXDEV)
    return fmt::format(
        "cannot save {}: the temporary file is on a different volume than the destination ({}){}",
        path, cause.message, suffix);
  if (cause.kind == IoErrorKind::PermissionDenied)
    return fmt::format("cannot save {}: the file is locked or read-only ({}){}", path,
                       cause.message, suffix);
  return fmt::format("cannot save {}: {}{}", path, cause.message, suffix);
}

std::expected<void, IoError> write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error_from_os(errno));
    }
    if (n == 0) return fail(IoErrorKind::WriteZero, "failed to write whole buffer");
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

void sleep_milliseconds(std::uint64_t milliseconds) {
  // sleep_for resumes after a signal for the time that is left.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::expected<void, IoError> save_atomically(bool default_permissions, FileOps& ops,
                                             std::uint64_t retry_delay_ms, std::uint32_t retries,
                                             std::string_view path, std::string_view contents,
                                             const Sleeper& sleep) {
  auto resolved = resolve_links(path);
  if (!resolved) return std::unexpected(resolved.error());

  const PathParts parts = PathParts::of(*resolved);
  const auto file_name = parts.file_name();
  if (!file_name) return fail(IoErrorKind::InvalidInput, fmt::format("{}: not a file path", path));
  std::string folder = parts.parent();
  if (folder.empty()) folder.push_back('.');

  std::optional<FileMetadata> target;
  const auto resolved_c = c_path(*resolved);
  if (struct stat st {}; resolved_c && ::stat(resolved_c->c_str(), &st) == 0)
    target = metadata_of(st);
  const std::string_view suffix = target ? kUnchanged : std::string_view{};

  // Refuse a read-only target before anything is created beside it.
  if (target && S_ISREG(target->mode)) {
    const int fd = ::open(resolved_c->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      const IoError cause = io_error_from_os(errno);
      if (cause.kind == IoErrorKind::PermissionDenied ||
          cause.kind == IoErrorKind::ReadOnlyFilesystem)
        return fail(cause.kind, fmt::format("cannot save {}: the file is read-only ({}){}", path,
                                            cause.message, suffix));
      return fail(cause.kind,
                  fmt::format("cannot save {}: {}{}", path, cause.message, suffix));
    }
    ::close(fd);
  }

  std::string temporary;
  FileHandle file;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kTemporaryNameAttempts)
      return fail(IoErrorKind::AlreadyExists,
                  fmt::format("{}: could not create a temporary file", folder));
    temporary = join_path(folder, temporary_name(*file_name));
    auto created = ops.create_temporary(temporary, default_permissions && !target, target);
    if (created) {
      file = std::move(*created);
      break;
    }
    if (created.error().kind == IoErrorKind::AlreadyExists) continue;
    return fail(created.error().kind,
                write_stage_message(path, folder, created.error(), suffix));
  }

  // Every failure from here on closes and removes the temporary before it reports.
  auto abandon = [&](const IoError& cause, std::string message) {
    file.close();
    (void)ops.remove_file(temporary);
    return fail(cause.kind, std::move(message));
  };

  if (auto written = write_all(file.fd(), contents); !written)
    return abandon(written.error(), write_stage_message(path, folder, written.error(), suffix));

  if (target) {
    const auto permission_failure = [&](const IoError& cause) {
      return abandon(cause, fmt::format("cannot save {}: the new file cannot be given the "
                                        "original's permissions ({}){}",
                                        path, cause.message, suffix));
    };
    struct stat own {};
    if (::fstat(file.fd(), &own) != 0) return permission_failure(io_error_from_os(errno));
    if ((own.st_mode & 07777) != (target->mode & 07777)) {
      std::uint32_t mode = target->mode;
      if ((mode & 0070) != 0 && own.st_gid != target->gid &&
          !ops.set_group(file, target->gid).has_value())
        mode &= ~std::uint32_t{0070};  // group rights must not go to a group nobody chose
      if (auto applied = ops.set_permissions(file, mode); !applied)
        return permission_failure(applied.error());
    }
  }

  if (auto synced = ops.sync_file(file); !synced)
    return abandon(synced.error(), write_stage_message(path, folder, synced.error(), suffix));
  file.close();

  auto renamed = ops.rename(temporary, *resolved);
  std::uint64_t delay = std::min(retry_delay_ms, kLongestPause);
  std::uint32_t retries_left = retries;
  while (!renamed) {
    if (renamed.error().kind != IoErrorKind::PermissionDenied || retries_left == 0) {
      (void)ops.remove_file(temporary);
      return fail(renamed.error().kind, replace_message(path, renamed.error(), suffix));
    }
    --retries_left;
    if (delay > 0) sleep(delay);
    renamed = ops.rename(temporary, *resolved);
    delay = std::min(delay * 2, kLongestPause);
  }

  (void)ops.sync_folder(folder);
  return {};
}

}  // namespace tessaphon::host
