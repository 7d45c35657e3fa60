#include "tessaphon/engine/io/session_backups.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/io/backup_numbers.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kBackupLogTarget = "tessaphon_engine::io";
constexpr std::uint32_t kKept = 10;

void warn_no_backup(const std::filesystem::path& file, std::string_view reason) {
  log::warn(kBackupLogTarget, "no backup of {}: {}", base::to_utf8_lossy(file.native()), reason);
}

std::expected<void, std::string> copy_bytes(int from, int to) {
  for (;;) {
    const ssize_t sent = ::sendfile(to, from, nullptr, 1 << 30);
    if (sent > 0) continue;
    if (sent == 0) return {};
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == ENOSYS) break;  // no in-kernel copy here: fall back to a buffer
    return std::unexpected(errno_text(errno));
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno_text(errno));
    if (got == 0) return {};
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return std::unexpected(errno_text(errno));
      if (put == 0) return std::unexpected(std::string("failed to write whole buffer"));
      done += put;
    }
  }
}

// Deletes the numbered copies that fell out of the kept range. The folder is opened without
// following a link (under a grant, on no step of its path), and only regular files are removed,
// so pruning can never reach outside the session's own Backups folder nor remove anything it did
// not recognise as a copy.
void prune_backups(const std::filesystem::path& folder, std::string_view stem, std::string_view ext,
                   const std::vector<std::uint32_t>& numbers, std::uint32_t newest) {
  const auto opened =
      open_granted_file(folder.native(), FileAccess::Write, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!opened) return;
  const base::FileHandle& dir = *opened;
  for (const std::uint32_t number : numbers) {
    const std::uint32_t limit =
        number > std::numeric_limits<std::uint32_t>::max() - kKept ? std::numeric_limits<std::uint32_t>::max()
                                                                    : number + kKept;
    if (limit > newest) continue;
    const std::string name = std::string(stem) + " backup " + std::to_string(number) + "." + std::string(ext);
    struct stat info {};
    if (::fstatat(dir.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    ::unlinkat(dir.fd(), name.c_str(), 0);
  }
}

// The reason of a checked open that failed: the grant's sentence or the system's text.
std::string open_failure_text(const OpenFailure& failure) {
  return failure.refusal.empty() ? errno_text(failure.error) : failure.refusal;
}

// The session file, opened for reading only as far as the grant lets the caller replace it: a
// backup copies nothing the save itself could not overwrite.
std::expected<base::FileHandle, OpenFailure> open_session_file(const std::filesystem::path& path) {
  return open_granted_file(path.native(), FileAccess::Write, O_RDONLY | O_NONBLOCK);
}

// Deletes the half-written copy, but only while `target` still names the file that was created.
void remove_created(const std::filesystem::path& target, const base::FileHandle& created) {
  struct stat made {};
  struct stat there {};
  if (::fstat(created.fd(), &made) != 0 || ::lstat(target.c_str(), &there) != 0) return;
  if (made.st_dev == there.st_dev && made.st_ino == there.st_ino) ::unlink(target.c_str());
}

}  // namespace

std::expected<void, std::string> copy_to_new_file(const std::filesystem::path& source,
                                                  const std::filesystem::path& target) {
  const auto from = open_session_file(source);
  if (!from) return std::unexpected(open_failure_text(from.error()));
  const auto to = open_granted_file(target.native(), FileAccess::Write, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!to) return std::unexpected(open_failure_text(to.error()));
  auto copied = copy_bytes(from->fd(), to->fd());
  if (!copied) remove_created(target, *to);
  return copied;
}

void backup_session_file(const std::filesystem::path& session_file) {
  const std::filesystem::path parent = session_file.parent_path();
  const std::filesystem::path file_name = session_file.filename();
  const std::string name = file_name.native();
  const std::size_t dot = name.rfind('.');
  if (parent.empty() || dot == std::string::npos || dot == 0) return;
  const std::string stem = name.substr(0, dot);
  const std::string ext = name.substr(dot + 1);
  if (!base::is_valid_utf8(stem) || !base::is_valid_utf8(ext)) return;

  const std::filesystem::path folder = parent / "Backups";
  if (auto granted = check_file_write(folder); !granted) return warn_no_backup(session_file, granted.error());

  const std::string prefix = stem + " backup ";
  const std::string suffix = "." + ext;
  const std::vector<std::uint32_t> numbers = backup_numbers(folder, prefix, suffix);
  std::uint32_t next = 1;
  if (!numbers.empty()) {
    std::uint32_t highest = 0;
    for (const std::uint32_t number : numbers) highest = std::max(highest, number);
    if (highest == std::numeric_limits<std::uint32_t>::max()) {
      return warn_no_backup(session_file, "backup numbers are exhausted");
    }
    next = highest + 1;
  }

  const std::filesystem::path target = folder / (prefix + std::to_string(next) + suffix);
  if (auto granted = check_file_write(target); !granted) return warn_no_backup(session_file, granted.error());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return warn_no_backup(session_file, error.message());
  if (auto copied = copy_to_new_file(session_file, target); !copied) {
    return warn_no_backup(session_file, copied.error());
  }
  prune_backups(folder, stem, ext, numbers, next);
}

void backup_before_replacing(const std::filesystem::path& session_file, std::string_view document) {
  const auto opened = open_session_file(session_file);
  if (!opened) return;
  const base::FileHandle& file = *opened;
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::string current;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(file.fd(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == 0) break;
    current.append(buffer.data(), static_cast<std::size_t>(got));
    if (current.size() > document.size()) break;  // already known to differ
  }
  if (current != document) backup_session_file(session_file);
}

}  // namespace tessaphon::engine
