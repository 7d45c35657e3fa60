#pragma once
// The health record of a nightly session: a lock file held for the whole session and a state
// file that a normal end removes, so the next start can tell that a session did not finish.
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/base/file_handle.hpp"

namespace tessaphon::app {

inline constexpr std::string_view nightly_lock_file_name = "nightly-session.lock";
inline constexpr std::string_view nightly_state_file_name = "nightly-session.json";

using base::FileHandle;

// The running session's record.
struct NightlySessionState {
  std::string state_path;
  std::string written;               // the exact bytes put into the state file
  FileHandle lock_file;              // holds the exclusive lock until the session ends
  bool previous_unfinished = false;  // a state file was found at start
};

struct NightlyHealth {
  std::optional<NightlySessionState> state;
  bool health_unavailable = false;  // another process holds the profile's lock
};

// Start-up keeps the state here until the finish takes it out.
struct NightlySessionHolder {
  std::mutex mutex;
  std::optional<NightlySessionState> state;
};

// Takes the profile's lock and writes a fresh state file. No root: nothing is touched.
std::expected<NightlyHealth, std::string> check_nightly_session(
    const std::optional<std::string>& profile_root, std::string_view version,
    const std::optional<std::string>& commit);

// Ends the record: removes the state file unless it changed or the unfinished previous session
// was never shown to the user, then releases the lock. A second call does nothing.
void finish_nightly_session(NightlySessionHolder& holder, bool notice_given);

// Replaces the file atomically (a new temporary beside it, fsync, rename).
std::expected<void, std::string> write_state_file(const std::string& path, std::string_view bytes);

// No for a missing file, yes for a regular file, an error for any other kind of entry.
std::expected<bool, std::string> state_file_present(const std::string& path);

// Opens `path` without following a final link and insists, on the open handle, that it is a
// regular file, so a link or folder swapped in after an earlier look is never used.
std::expected<FileHandle, std::string> open_regular_file(const std::string& path, int flags,
                                                         unsigned mode = 0);

}  // namespace tessaphon::app
