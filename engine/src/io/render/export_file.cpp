#include "tessaphon/engine/io/render/export_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/temp_file.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHardLinkRefusal = "refusing to overwrite a hard-linked file; choose a new export path";

CommandError export_failure(std::string_view path, std::string_view reason) {
  return CommandError::message(fmt::format("{}: {}", path, reason));
}

std::expected<void, host::IoError> write_export_bytes(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(host::io_error_from_os(errno));
    if (n == 0) return std::unexpected(host::IoError{host::IoErrorKind::WriteZero, "failed to write whole buffer", {}});
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// A name beside `target` that no file has yet, created exclusively (0600 before the umask).
std::expected<std::pair<fs::path, base::FileHandle>, CommandError> create_export_temporary(const fs::path& target) {
  static std::atomic<std::uint64_t> counter{0};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (int attempt = 0;; ++attempt) {
    const fs::path temporary =
        folder / fmt::format(".{}.{}-{}.export", target.filename().native(), ::getpid(), counter.fetch_add(1));
    if (auto allowed = check_file_write(temporary); !allowed)
      return std::unexpected(CommandError::message(std::move(allowed.error())));
    auto file = open_granted_file(temporary.native(), FileAccess::Write, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file) return std::pair{temporary, std::move(*file)};
    if (!file.error().refusal.empty()) return std::unexpected(CommandError::message(file.error().refusal));
    if (file.error().error != EEXIST || attempt >= 100)
      return std::unexpected(export_failure(target.native(), errno_text(file.error().error)));
  }
}

}  // namespace

std::expected<void, CommandError> write_export_file(std::string_view path, std::string_view bytes) {
  if (auto allowed = check_file_write(path); !allowed)
    return std::unexpected(CommandError::message(std::move(allowed.error())));

  fs::path target{std::string(path)};
  struct stat link {};
  if (::lstat(target.c_str(), &link) != 0) {
    if (errno != ENOENT) return std::unexpected(export_failure(path, errno_text(errno)));
  } else if (S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(target.c_str(), nullptr);
    if (resolved == nullptr) return std::unexpected(export_failure(path, errno_text(errno)));
    target = resolved;
    ::free(resolved);
  }
  if (auto allowed = check_file_write(target); !allowed)
    return std::unexpected(CommandError::message(std::move(allowed.error())));

  std::optional<mode_t> kept_mode;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    if (errno != ENOENT) return std::unexpected(export_failure(target.native(), errno_text(errno)));
  } else {
    if (!S_ISREG(existing.st_mode)) return std::unexpected(export_failure(target.native(), "not a regular file"));
    if ((existing.st_mode & 0222) == 0) return std::unexpected(export_failure(target.native(), "permission denied"));
    // Renaming over a file with other names would part it from them; the user asks for a new
    // path instead.
    if (existing.st_nlink > 1) return std::unexpected(export_failure(target.native(), kHardLinkRefusal));
    kept_mode = existing.st_mode & 07777;
  }

  auto created = create_export_temporary(target);
  if (!created) return std::unexpected(created.error());
  auto& [temporary, file] = *created;
  std::expected<void, host::IoError> written;
  if (kept_mode && ::fchmod(file.fd(), *kept_mode) != 0) written = std::unexpected(host::io_error_from_os(errno));
  if (written) written = write_export_bytes(file.fd(), bytes);
  if (written && ::fsync(file.fd()) != 0) written = std::unexpected(host::io_error_from_os(errno));
  file.close();
  return commit_temp_file(temporary, target, std::move(written));
}

}  // namespace tessaphon::engine
