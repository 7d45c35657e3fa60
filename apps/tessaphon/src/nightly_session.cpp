#include "nightly_session.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>

#include "path_components.hpp"
#include "settings_dir.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

namespace {

constexpr std::string_view not_regular =
    "Nightly session state must be a regular file, not an alias or directory";
constexpr std::string_view log_target = "tessaphon::nightly_session";
constexpr std::size_t provenance_limit = 256;

std::string errno_text(int code) {
  return io_error(code).text;
}

enum class EntryKind { Missing, Regular, Other };

std::expected<EntryKind, std::string> inspect(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return EntryKind::Missing;
    return std::unexpected(errno_text(errno));
  }
  return S_ISREG(st.st_mode) ? EntryKind::Regular : EntryKind::Other;
}

std::string state_json(std::string_view version, const std::optional<std::string>& commit) {
  nlohmann::json object = nlohmann::json::object();
  object["channel"] = "nightly-v1";
  object["commit"] = commit && !commit->empty() ? nlohmann::json(*commit) : nlohmann::json(nullptr);
  object["schema_version"] = 1;
  object["version"] = std::string(version);
  // The default object keeps its members in byte order of their names; dump() is compact.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<void, int> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) return std::unexpected(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  for (;;) {
    if (::fsync(fd) == 0) return {};
    if (errno != EINTR) return std::unexpected(errno);
  }
}

// Reads until end of file or `limit` bytes.
std::expected<std::string, int> read_up_to(int fd, std::size_t limit) {
  std::string out(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd, out.data() + got, limit - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

void warn_left_intact(std::string_view reason) {
  log::warn(log_target, "Nightly session state was left intact: {}", reason);
}

// The finish's look at the state file: remove it when it still holds what was written.
void retire_state_file(const NightlySessionState& state) {
  auto kind = inspect(state.state_path);
  if (!kind) return warn_left_intact(kind.error());
  if (*kind == EntryKind::Missing) return;
  if (*kind == EntryKind::Other) return warn_left_intact(not_regular);

  auto file = open_regular_file(state.state_path, O_RDONLY);
  if (!file) return warn_left_intact(file.error());
  auto content = read_up_to(file->fd(), state.written.size() + 1);
  if (!content) return warn_left_intact(errno_text(content.error()));
  if (*content != state.written)
    return warn_left_intact("Nightly session state changed; leaving it intact");
  if (::unlink(state.state_path.c_str()) != 0) warn_left_intact(errno_text(errno));
}

}  // namespace

std::expected<FileHandle, std::string> open_regular_file(const std::string& path, int flags,
                                                         unsigned mode) {
  // O_NONBLOCK keeps a pipe swapped in from stalling the open; it changes nothing for a file.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) {
    // A final link refused by O_NOFOLLOW, or a folder opened for writing.
    if (errno == ELOOP || errno == EISDIR) return std::unexpected(std::string(not_regular));
    return std::unexpected(errno_text(errno));
  }
  FileHandle handle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(not_regular));
  return handle;
}

std::expected<bool, std::string> state_file_present(const std::string& path) {
  auto kind = inspect(path);
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == EntryKind::Other) return std::unexpected(std::string(not_regular));
  return *kind == EntryKind::Regular;
}

std::expected<void, std::string> write_state_file(const std::string& path, std::string_view bytes) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  if (nanos < 0) return std::unexpected("the system clock is set before 1970");
  const auto name = path_file_name(path);
  if (!name) return std::unexpected("Nightly session state needs a file name");

  const std::string temp_name = "." + base::to_utf8_lossy(*name) + "." +
                                std::to_string(::getpid()) + "." + std::to_string(nanos) + ".tmp";
  const auto folder = path_parent(path);
  const std::string temp = folder ? path_join(*folder, temp_name) : temp_name;

  FileHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file) return std::unexpected(errno_text(errno));
  auto written = write_all(file.fd(), bytes);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = std::unexpected(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return std::unexpected(errno_text(written.error()));
  }
  return {};
}

std::expected<NightlyHealth, std::string> check_nightly_session(
    const std::optional<std::string>& profile_root, std::string_view version,
    const std::optional<std::string>& commit) {
  if (!profile_root) return NightlyHealth{};
  if (version.empty() || version.size() > provenance_limit ||
      (commit && commit->size() > provenance_limit))
    return std::unexpected("Nightly session provenance is missing or too large");

  const std::string lock_path = path_join(*profile_root, nightly_lock_file_name);
  auto kind = inspect(lock_path);
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == EntryKind::Other) return std::unexpected(std::string(not_regular));

  auto lock = open_regular_file(lock_path, O_RDWR | O_CREAT, 0666);
  if (!lock) return std::unexpected(std::move(lock.error()));
  if (::flock(lock->fd(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return NightlyHealth{std::nullopt, true};
    return std::unexpected(errno_text(errno));
  }

  NightlySessionState state;
  state.state_path = path_join(*profile_root, nightly_state_file_name);
  auto present = state_file_present(state.state_path);
  if (!present) return std::unexpected(std::move(present.error()));
  state.previous_unfinished = *present;
  state.written = state_json(version, commit);
  if (auto ok = write_state_file(state.state_path, state.written); !ok)
    return std::unexpected(std::move(ok.error()));
  state.lock_file = std::move(*lock);
  return NightlyHealth{std::move(state), false};
}

void finish_nightly_session(NightlySessionHolder& holder, bool notice_given) {
  std::optional<NightlySessionState> state;
  {
    std::lock_guard guard(holder.mutex);
    state.swap(holder.state);
  }
  if (!state) return;
  // An unfinished previous session the user never heard of stays on record for the next start.
  if (state->previous_unfinished && !notice_given) return;
  retire_state_file(*state);
  // The lock goes last, when `state` is destroyed, so no other start slips in before the removal.
}

}  // namespace tessaphon::app
