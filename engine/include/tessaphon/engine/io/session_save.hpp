#pragma once
// Saving a session into a self-contained folder: the document, the in-memory audio its sources
// play written once each into "Audio Files" (reusing identical files already there), the
// previous document copied into "Backups" when it changes, and the document replaced atomically.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

inline constexpr std::string_view kSessionExtension = "tssn";
inline constexpr std::string_view kAudioFolderName = "Audio Files";

// The path as given when its file name has an extension or it names an existing regular file
// the guard admits; otherwise with ".tssn" added.
std::filesystem::path with_session_extension(const std::filesystem::path& path);

// The overwrite guard of the save and export commands: the write-access check of `target`, then
// "{target} already exists: pass `replace: true` to replace it" when the command would replace
// a file and the parameters do not say `replace: true`.
std::expected<void, CommandError> confirm_overwrite(const Engine& engine, std::string_view command,
                                                    const std::filesystem::path& target, const Json& params);

struct SavedSession {
  tssn::Session session;  // as written: media paths, name and folder of the target
  std::uint64_t audio_files_written = 0;
  std::filesystem::path target;  // with the session extension
};

// Writes `session` to `path` (see the header comment); the engine is not touched.
std::expected<SavedSession, CommandError> save_session_file(const tssn::Session& session,
                                                            const std::filesystem::path& path);

// Saves the engine's session to `path` and makes the saved copy the open, unmodified session
// known by that path. Gives the number of audio files written.
std::expected<std::uint64_t, CommandError> save_engine_session(Engine& engine, const std::filesystem::path& path);

// The session without clips, sources and videos, written to `target` (no media, no backup).
std::expected<void, CommandError> save_template_file(const tssn::Session& session,
                                                     const std::filesystem::path& target);

}  // namespace tessaphon::engine
