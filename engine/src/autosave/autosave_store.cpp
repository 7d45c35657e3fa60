#include "tessaphon/engine/autosave/autosave_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/io/json_records.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/tssn/text_limits.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

std::string store_failure(const fs::path& path, const host::IoError& error) {
  return fmt::format("{}: {}", path.native(), error.message);
}

host::IoError last_os_error() { return host::io_error_from_os(errno); }

std::optional<FileTime> modification_time(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::uint64_t milliseconds_since_epoch() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// The whole file as UTF-8 text; nothing when it cannot be read, is not UTF-8 or is empty.
std::optional<std::string> read_origin(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || text.empty() || !base::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The session's name from the store's document, or the folder's own name.
std::string store_name(const fs::path& folder) {
  const fs::path document = folder / kStoreSessionFile;
  struct stat st {};
  if (::stat(document.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) <= tssn::kSessionTextLimit) {
    base::FileHandle file(::open(document.c_str(), O_RDONLY | O_CLOEXEC));
    if (file) {
      if (auto named = read_named_json(std::move(file))) return std::move(named->name);
    }
  }
  return base::to_utf8_lossy(folder.filename().native());
}

void remove_store(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

bool is_plain_name(std::string_view prefix) {
  if (prefix.empty() || prefix == "." || prefix == "..") return false;
  return prefix.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::expected<void, host::IoError> create_folders(const fs::path& folder, unsigned mode) {
  // Tries the folder itself first and walks up only past missing parents, so the error is the one
  // the deepest failing step meets.
  const auto make = [mode](const fs::path& path) -> int {
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return error;
  };
  std::vector<fs::path> missing;
  fs::path path = folder;
  for (;;) {
    const int error = make(path);
    if (error == 0) break;
    if (error != ENOENT || !path.has_relative_path() || path.parent_path() == path) {
      return std::unexpected(host::io_error_from_os(error));
    }
    missing.push_back(path);
    path = path.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (const int error = make(*it); error != 0) return std::unexpected(host::io_error_from_os(error));
  }
  return {};
}

std::expected<AutosaveStore, std::string> create_autosave_store(const fs::path& root, std::string_view session_name) {
  if (auto made = create_folders(root, 0700); !made) return std::unexpected(store_failure(root, made.error()));
  const std::string base = fmt::format("{} {}-{}", sanitize_file_stem(session_name), milliseconds_since_epoch(),
                                       static_cast<long>(::getpid()));
  fs::path folder;
  for (std::uint64_t counter = 1;; ++counter) {
    folder = root / (counter == 1 ? base : fmt::format("{}-{}", base, counter));
    if (::mkdir(folder.c_str(), 0700) == 0) break;
    if (errno != EEXIST) return std::unexpected(store_failure(folder, last_os_error()));
  }
  const fs::path lock_path = folder / kStoreLockFile;
  base::FileHandle lock(::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!lock) return std::unexpected(store_failure(folder, last_os_error()));
  if (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    return std::unexpected(fmt::format("{}: {}", folder.native(),
                                       busy ? "lock acquisition failed because the operation would block"
                                            : "lock acquisition failed due to I/O error"));
  }
  AutosaveStore store;
  store.folder = std::move(folder);
  store.lock = std::move(lock);
  return store;
}

void close_autosave_store(AutosaveStore store, bool keep) {
  store.lock.close();
  if (!keep) remove_store(store.folder);
}

std::vector<AutosaveEntry> list_autosaves(const fs::path& root) {
  std::vector<AutosaveEntry> entries;
  std::error_code error;
  fs::directory_iterator it(root, error);
  if (error) return entries;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const fs::path folder = it->path();
    const fs::path lock_path = folder / kStoreLockFile;
    // Without a lock file this is no store of ours (or a plain file): leave it alone.
    base::FileHandle lock(::open(lock_path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!lock) continue;
    // A running instance holds its own store.
    if (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) continue;
    std::optional<std::string> origin = read_origin(folder / kStoreOriginFile);
    const std::optional<FileTime> origin_time = origin ? modification_time(*origin) : std::nullopt;
    const std::optional<FileTime> session_time = modification_time(folder / kStoreSessionFile);
    struct stat st {};
    const fs::path note = folder / kStoreRecordingFile;
    const bool has_recording = ::stat(note.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    lock.close();
    // The process died before its first complete pass.
    if (!session_time) {
      remove_store(folder);
      continue;
    }
    // The session file was saved after the last autosave: nothing to recover.
    if (origin_time && !has_recording && *session_time <= *origin_time) {
      remove_store(folder);
      continue;
    }
    entries.push_back({folder, store_name(folder), std::move(origin), *session_time, has_recording});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AutosaveEntry& a, const AutosaveEntry& b) { return a.modified > b.modified; });
  return entries;
}

std::expected<void, host::IoError> write_file_synced(const fs::path& path, std::string_view bytes) {
  base::FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) return std::unexpected(last_os_error());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (n == 0) return std::unexpected(host::IoError{host::IoErrorKind::WriteZero, "failed to write whole buffer", {}});
    done += static_cast<std::size_t>(n);
  }
  while (::fsync(file.fd()) != 0) {
    if (errno != EINTR) return std::unexpected(last_os_error());
  }
  return {};
}

std::expected<void, std::string> replace_file(const fs::path& target, std::string_view bytes) {
  fs::path temporary = target;
  temporary.replace_extension("tmp");
  auto written = write_file_synced(temporary, bytes);
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = std::unexpected(last_os_error());
  if (!written) {
    ::unlink(temporary.c_str());
    return std::unexpected(store_failure(target, written.error()));
  }
  return {};
}

std::expected<fs::path, host::IoError> make_unique_folder(const fs::path& parent, std::string_view prefix) {
  if (!is_plain_name(prefix)) {
    return std::unexpected(host::IoError{host::IoErrorKind::InvalidInput, "the folder prefix must be a single name", {}});
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t random[2] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return std::unexpected(last_os_error());
    }
    fs::path folder = parent / fmt::format("{}-{:016x}{:016x}", prefix, random[0], random[1]);
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) return std::unexpected(last_os_error());
  }
  return std::unexpected(host::IoError{host::IoErrorKind::AlreadyExists, "no unused folder name", {}});
}

}  // namespace tessaphon::engine
