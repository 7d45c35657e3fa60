#pragma once
// The autosave store: one folder per autosaving session inside the settings folder's `Autosave`
// folder, holding the latest snapshot of the session (`session.tssn`), the path of the file the
// session belongs to (`origin`), the note of a recording in progress (`recording.json`) and the
// audio that exists only in memory (`Audio Files`). The running instance holds an advisory lock
// on the store's `lock` file, which tells its store apart from one that a run left behind.
#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/host/io_error.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::engine {

// A modification time: seconds and nanoseconds since the Unix epoch.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

// A store that an earlier run left behind, offered for recovery.
struct AutosaveEntry {
  std::filesystem::path folder;
  std::string name;                   // the session's name, or the folder's when it cannot be read
  std::optional<std::string> origin;  // the session file's path; none for a session never saved
  FileTime modified;                  // of the store's `session.tssn`
  bool has_recording = false;         // `recording.json` is a regular file
  friend bool operator==(const AutosaveEntry&, const AutosaveEntry&) = default;
};

// The store of the running instance, owned by the autosave thread. Dropping it closes the lock
// file, which releases the lock and leaves the folder behind.
struct AutosaveStore {
  std::filesystem::path folder;
  base::FileHandle lock;
  // Source id to the audio last written for it and the file it went to (inside `Audio Files`).
  // The weak reference keeps no audio alive; while it still leads to the session's buffer, the
  // file is current.
  std::map<std::uint64_t, std::pair<std::weak_ptr<const tssn::SourceAudio>, std::string>> written_audio;
  std::uint64_t next_file_number = 1;
  bool recording_note_written = false;
};

inline constexpr std::string_view kStoreLockFile = "lock";
inline constexpr std::string_view kStoreOriginFile = "origin";
inline constexpr std::string_view kStoreSessionFile = "session.tssn";
inline constexpr std::string_view kStoreRecordingFile = "recording.json";
inline constexpr std::string_view kStoreAudioFolder = "Audio Files";

// Makes a new locked store under `root` (created with its missing parents, mode 0700), named
// "<session name as a file stem> <milliseconds since the epoch>-<process id>", with "-2", "-3" ...
// appended while that name is taken. Errors are "<path>: <reason>", or "<folder>: lock
// acquisition failed ..." when the lock cannot be taken.
std::expected<AutosaveStore, std::string> create_autosave_store(const std::filesystem::path& root,
                                                                std::string_view session_name);

// Gives the store up: the lock is released; the folder stays when `keep` is set and is deleted
// with its content otherwise (a failure to delete is ignored).
void close_autosave_store(AutosaveStore store, bool keep);

// The stores under `root` that no running instance holds, newest first (equal times keep their
// folder order). Stores without a `session.tssn`, and stores whose session file was saved after
// their last autosave while no recording was in progress, are deleted on the way. Never fails:
// what cannot be read only shortens the list, and entries without a `lock` file are left alone.
std::vector<AutosaveEntry> list_autosaves(const std::filesystem::path& root);

// Creates or truncates `path` (0666 less the umask), writes all of `bytes` and syncs the file.
std::expected<void, host::IoError> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Replaces `target` through "<target stem>.tmp" beside it, so the target always holds a complete
// old or new version. Errors are "<target>: <reason>"; the temporary file is then removed.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view bytes);

// A new folder "<prefix>-<32 random hexadecimal digits>" (mode 0700) inside `parent`. The prefix
// must be one plain name ("the folder prefix must be a single name"); after 16 names that exist
// already, "no unused folder name".
std::expected<std::filesystem::path, host::IoError> make_unique_folder(const std::filesystem::path& parent,
                                                                       std::string_view prefix);

// Creates `folder` and its missing parents, each with `mode` (less the umask); an existing
// folder is fine.
std::expected<void, host::IoError> create_folders(const std::filesystem::path& folder, unsigned mode);

}  // namespace tessaphon::engine
