#include "tessaphon/engine/io/guarded_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/tssn/text_limits.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

// The reason as the file-access opening words it, so one operation speaks one way.
CommandError failure(const fs::path& path, int error) {
  return CommandError::failed(fmt::format("{}: {}", path.native(), errno_text(error)));
}

const fs::path& or_current(const fs::path& path) {
  static const fs::path kCurrent = ".";
  return path.empty() ? kCurrent : path;
}

}  // namespace

bool file_is_regular(const fs::path& path) {
  if (!check_file_read(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::expected<void, CommandError> write_file_guarded(const fs::path& path, std::string_view bytes) {
  auto file = open_checked_file(path.native(), FileAccess::Write, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!file) return std::unexpected(CommandError::failed(std::move(file.error())));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file->fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(path, errno));
    if (n == 0) return std::unexpected(CommandError::failed(fmt::format("{}: failed to write whole buffer", path.native())));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<fs::path, CommandError> canonical_path_guarded(const fs::path& path) {
  if (auto allowed = check_file_read(or_current(path)); !allowed) {
    return std::unexpected(CommandError::failed(std::move(allowed.error())));
  }
  std::error_code error;
  fs::path canonical = fs::canonical(or_current(path), error);
  if (error) return std::unexpected(failure(path, error.value()));
  return canonical;
}

std::expected<void, CommandError> create_folder_guarded(const fs::path& path) {
  if (auto allowed = check_file_write(or_current(path)); !allowed) {
    return std::unexpected(CommandError::failed(std::move(allowed.error())));
  }
  std::error_code error;
  fs::create_directories(or_current(path), error);
  if (error) return std::unexpected(failure(path, error.value()));
  return {};
}

std::expected<void, CommandError> check_document_size(std::string_view name, std::uint64_t size, DocumentUse use) {
  if (size <= tssn::kSessionTextLimit) return {};
  const std::string limit = tssn::limit_text(tssn::kSessionTextLimit);
  return std::unexpected(CommandError::failed(
      use == DocumentUse::Saving ? fmt::format("{} is too large to save: over {}, more than Tessaphon opens", name, limit)
                                 : fmt::format("{} is too large to open (over {})", name, limit)));
}

std::expected<void, CommandError> check_document_size(const fs::path& name, std::uint64_t size, DocumentUse use) {
  return check_document_size(std::string_view(name.native()), size, use);
}

std::expected<std::string, CommandError> load_session_file(const fs::path& path, bool limited) {
  if (auto allowed = check_file_read(path); !allowed) return std::unexpected(CommandError::failed(std::move(allowed.error())));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(failure(path, errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(CommandError::failed(fmt::format("{}: not a regular file", path.native())));
  if (limited) {
    if (auto size = check_document_size(path, static_cast<std::uint64_t>(st.st_size), DocumentUse::Opening); !size) {
      return std::unexpected(size.error());
    }
  }
  // Not blocking: the path named a regular file a moment ago, but anything may stand there now.
  auto file = open_checked_file(path.native(), FileAccess::Read, O_RDONLY | O_NONBLOCK);
  if (!file) return std::unexpected(CommandError::failed(std::move(file.error())));
  const std::uint64_t cap = limited ? tssn::kSessionTextLimit + 1 : UINT64_MAX;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < cap) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, cap - bytes.size()));
    const ssize_t n = ::read(file->fd(), buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(path, errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (limited) {
    if (auto size = check_document_size(path, bytes.size(), DocumentUse::Opening); !size) return std::unexpected(size.error());
  }
  return bytes;
}

std::expected<std::string, CommandError> read_import_file(const fs::path& path, std::uint64_t limit) {
  if (auto allowed = check_file_read(path); !allowed) return std::unexpected(CommandError::failed(std::move(allowed.error())));
  const auto refused = [&] {
    return std::unexpected(
        CommandError::failed(fmt::format("{}: not a regular file or exceeds import byte limit", path.native())));
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(failure(path, errno));
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limit) return refused();
  auto file = open_checked_file(path.native(), FileAccess::Read, O_RDONLY | O_NONBLOCK);
  if (!file) return std::unexpected(CommandError::failed(std::move(file.error())));
  // What was checked above may have been swapped since: the open file itself must be regular.
  if (::fstat(file->fd(), &st) != 0) return std::unexpected(failure(path, errno));
  if (!S_ISREG(st.st_mode)) return refused();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), limit)));
  char buffer[65536];
  while (bytes.size() <= limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit + 1 - bytes.size()));
    const ssize_t n = ::read(file->fd(), buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(path, errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.size() > limit) return refused();
  return bytes;
}

namespace {

// Reads the open file to its end, refusing more than `limit` bytes.
std::expected<std::string, CommandError> read_open_file(int fd, const fs::path& path, std::uint64_t limit) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit + 1 - bytes.size()));
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(path, errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.size() > limit)
    return std::unexpected(
        CommandError::failed(fmt::format("{}: not a regular file or exceeds import byte limit", path.native())));
  return bytes;
}

bool lies_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

}  // namespace

std::expected<std::string, CommandError> read_file_within_folder(const fs::path& path, const fs::path& folder,
                                                                 std::uint64_t limit) {
  auto file = open_checked_file(path.native(), FileAccess::Read, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!file) return std::unexpected(CommandError::failed(std::move(file.error())));
  struct stat opened {};
  if (::fstat(file->fd(), &opened) != 0) return std::unexpected(failure(path, errno));
  if (!S_ISREG(opened.st_mode))
    return std::unexpected(CommandError::failed(fmt::format("{}: not a regular file", path.native())));
  if (static_cast<std::uint64_t>(opened.st_size) > limit)
    return std::unexpected(
        CommandError::failed(fmt::format("{}: not a regular file or exceeds import byte limit", path.native())));
  auto canonical = canonical_path_guarded(path);
  if (!canonical) return std::unexpected(canonical.error());
  struct stat named {};
  if (::stat(canonical->c_str(), &named) != 0) return std::unexpected(failure(path, errno));
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return std::unexpected(CommandError::failed(fmt::format("{}: changed while it was opened", path.native())));
  if (!lies_within(*canonical, folder))
    return std::unexpected(CommandError::failed(fmt::format("{}: outside the folder it must stay in", path.native())));
  return read_open_file(file->fd(), path, limit);
}

std::expected<std::string, CommandError> text_from_file_bytes(const fs::path& path, std::string bytes) {
  if (base::is_valid_utf8(bytes)) return bytes;
  // Walk to the first character that does not decode, a sequence at a time.
  std::size_t valid = 0;
  for (std::size_t step = 1; valid < bytes.size(); step = 1) {
    while (step <= 4 && valid + step <= bytes.size() &&
           !base::is_valid_utf8(std::string_view(bytes).substr(valid, step)))
      ++step;
    if (step > 4 || valid + step > bytes.size()) break;
    valid += step;
  }
  return std::unexpected(CommandError::failed(
      fmt::format("{}: invalid utf-8 sequence from index {}", path.native(), valid)));
}

std::expected<std::string, CommandError> read_session_text(const fs::path& path) {
  auto bytes = load_session_file(path, true);
  if (!bytes) return bytes;
  if (auto size = check_document_size(path, bytes->size(), DocumentUse::Opening); !size) return std::unexpected(size.error());
  if (!base::is_valid_utf8(*bytes)) {
    return std::unexpected(CommandError::failed(fmt::format("{}: not a Tessaphon session", path.native())));
  }
  return bytes;
}

}  // namespace tessaphon::engine
