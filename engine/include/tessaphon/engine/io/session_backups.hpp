#pragma once
// Numbered copies of a session file, kept in a "Backups" folder beside it whenever a save is about
// to replace it with different bytes. A backup is a courtesy: failures are logged, never returned,
// and the save goes on.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaphon::engine {

// Copies the file at `session_file` to "Backups/{stem} backup {n}.{ext}" beside it, n one above
// the highest number present, then deletes the copies numbered n - 10 and below. Does nothing for
// a file without a parent folder or without an extension.
void backup_session_file(const std::filesystem::path& session_file);

// The save's step before it replaces `session_file` with `document`: a backup only when a file is
// there and its bytes differ, so saving an unchanged session keeps no copy.
void backup_before_replacing(const std::filesystem::path& session_file, std::string_view document);

// Copies `source` into a new file `target` (refused when anything already has that name); a
// target that was created but not filled is deleted again. Not flushed to disk. Both are opened
// as the calling thread's grant admits them for writing, the source being the file a save is
// about to replace; a refusal is the grant's sentence.
std::expected<void, std::string> copy_to_new_file(const std::filesystem::path& source,
                                                  const std::filesystem::path& target);

}  // namespace tessaphon::engine
