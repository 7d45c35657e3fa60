#pragma once
// The one-sentence failures of the file commands: each conversion yields a plain-message command
// failure whose text the user interface shows and control clients receive unchanged. The
// refusal of a commit too long to render sits with them.
#include <filesystem>
#include <string>
#include <string_view>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/host/io_error.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// The path as text, byte sequences that are not UTF-8 replaced by U+FFFD; never fails.
std::string path_text_lossy(const std::filesystem::path& path);

// "{path}: permission denied".
CommandError path_permission_denied(std::string_view path);
// "{path}: {description}".
CommandError path_io_failure(const std::filesystem::path& path, const host::IoError& error);
// The system's text with " (os error {n})", or the description of the failure's kind.
std::string io_failure_message(const host::IoError& error);
CommandError audio_writer_failure_message(const audio::AudioError& error);
// "interchange: {text}".
CommandError interchange_failure_message(std::string_view text);
// "{text} at line {l} column {c}", or the text alone without a line.
CommandError json_failure_message(const tssn::ReadError& error);

// The three kinds of bundle failure: the reader's own refusals read "bundle: {text}".
enum class BundleFailureKind : std::uint8_t { Reader, Archive, Io };
CommandError bundle_failure_message(BundleFailureKind kind, std::string_view text);

// "{path}: {reason}" for a file the user chose that cannot be opened or read.
CommandError file_read_error(const std::filesystem::path& path, const host::IoError& error);

// The refusal of `track.commit` for a track whose material exceeds the offline render limit.
CommandError commit_too_long_error(const tssn::Track& track);

}  // namespace tessaphon::engine
