#pragma once
// Whether a command would write over an existing file, and the small path helpers that the save,
// the prepared imports and the media relinking share.
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaphon::engine {

class Engine;

// True only for the session save commands, the template save, the two session exports and the
// track preset save, when their target exists; saving the open session over its own file is never
// a replacement.
bool needs_replace(const Engine& engine, std::string_view command, const std::filesystem::path& target);

// Equal bytes, equal components, or equal canonical forms; a path that cannot be made canonical
// names no file that another path could match.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The canonical form, or the path as given when it has none.
std::filesystem::path canonical_or_given(const std::filesystem::path& path);

// Flushes a folder's entries to disk ("." for an empty path); failures are ignored.
void sync_folder(const std::filesystem::path& folder);

// The path as text, byte sequences that are not UTF-8 replaced by U+FFFD.
std::string path_display_text(const std::filesystem::path& path);

}  // namespace tessaphon::engine
