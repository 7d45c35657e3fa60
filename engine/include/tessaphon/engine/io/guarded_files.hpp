#pragma once
// The file-system steps of the engine's file commands. Each asks the file-access check first (its
// refusal is returned unchanged), then does one system operation; a failure is the plain message
// "<path as given>: <the system's reason>". Session documents above 256 MiB are neither saved nor
// opened.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"

namespace tessaphon::engine {

// True when the path may be read and names a regular file (links followed); never an error.
bool file_is_regular(const std::filesystem::path& path);

// Creates or truncates the file and writes all of `bytes`.
std::expected<void, CommandError> write_file_guarded(const std::filesystem::path& path, std::string_view bytes);

// The path with links and relative parts resolved ("." stands for an empty path).
std::expected<std::filesystem::path, CommandError> canonical_path_guarded(const std::filesystem::path& path);

// Creates the folder and its missing parents (0777 less the umask); an existing folder is fine.
std::expected<void, CommandError> create_folder_guarded(const std::filesystem::path& path);

enum class DocumentUse : std::uint8_t { Saving, Opening };

// "<name> is too large to save: over 256 MiB, more than Tessaphon opens" or "<name> is too large
// to open (over 256 MiB)" above the limit.
std::expected<void, CommandError> check_document_size(std::string_view name, std::uint64_t size, DocumentUse use);
std::expected<void, CommandError> check_document_size(const std::filesystem::path& name, std::uint64_t size,
                                                      DocumentUse use);
inline std::expected<void, CommandError> check_document_size(const char* name, std::uint64_t size, DocumentUse use) {
  return check_document_size(std::string_view(name), size, use);
}

// The bytes of a regular file, checked for reading; with `limited`, refused above the size limit
// both before reading and on what was read (reading stops one byte past it).
std::expected<std::string, CommandError> load_session_file(const std::filesystem::path& path, bool limited);

// Imported files are read whole into memory, so each kind has a ceiling: audio, video and
// session media a little over 4 GiB, MIDI files, presets and clip groups 256 MiB.
inline constexpr std::uint64_t kMediaImportByteLimit = (std::uint64_t{4} << 30) + (std::uint64_t{1} << 20);
inline constexpr std::uint64_t kDocumentImportByteLimit = std::uint64_t{256} << 20;

// The bytes of a regular file of at most `limit` bytes, checked for reading. The size is checked
// before reading and again on what was read (reading stops one byte past it), so a file that grows
// meanwhile is refused too: "{path}: not a regular file or exceeds import byte limit".
std::expected<std::string, CommandError> read_import_file(const std::filesystem::path& path, std::uint64_t limit);

// The bytes of a regular file of at most `limit` bytes that must lie inside `folder` (canonical):
// opened without blocking, its canonical path the very file opened ("{path}: changed while it was
// opened") and inside the folder ("{path}: outside the folder it must stay in").
std::expected<std::string, CommandError> read_file_within_folder(const std::filesystem::path& path,
                                                                 const std::filesystem::path& folder,
                                                                 std::uint64_t limit);

// The bytes as text when they are UTF-8, else "{path}: {where the first bad byte is}".
std::expected<std::string, CommandError> text_from_file_bytes(const std::filesystem::path& path, std::string bytes);

// The text of a session document: read within the limit, and UTF-8 ("<path>: not a Tessaphon
// session" otherwise).
std::expected<std::string, CommandError> read_session_text(const std::filesystem::path& path);

}  // namespace tessaphon::engine
