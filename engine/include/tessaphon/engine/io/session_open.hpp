#pragma once
// Opening a session file into the engine: the document read within the session size limit, the
// audio of every source decoded at the session's rate (each distinct file once), and what cannot
// be found or decoded reported as missing media rather than failing the open.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::engine {

using SharedSourceAudio = std::shared_ptr<const tssn::SourceAudio>;

// One open's memory of the media files it read, keyed by canonical path (the path as written when
// it has none): sources naming one file share its buffer, and a failing file is tried once.
struct SourceAudioCache {
  std::unordered_map<std::string, std::variant<SharedSourceAudio, std::string>> entries;
};

// Decodes a whole media file (at most 2^30 samples) and brings it to `session_rate`; failures are
// the decoder's sentence, the 128-fold refusal or "too large to load".
std::expected<SharedSourceAudio, std::string> decode_source_audio(std::span<const std::uint8_t> bytes,
                                                                  std::optional<std::string_view> hint,
                                                                  std::uint32_t session_rate);

// The text after the last "." of the file name (not a leading one), when it is UTF-8.
std::optional<std::string> media_extension_hint(const std::filesystem::path& path);

// The audio of the file at `path` through the cache. A file that cannot be read is named by its
// path alone (or by the import cap's refusal); one that cannot be decoded by "{path}: {reason}".
std::expected<SharedSourceAudio, std::string> load_source_audio_cached(SourceAudioCache& cache,
                                                                       const std::filesystem::path& path,
                                                                       std::uint32_t session_rate);

// The audio of one media file brought in from outside the open session (no cache): decoded under
// the file-access guard and converted to `session_rate`, or the failure text.
std::expected<SharedSourceAudio, std::string> load_audio_for_import(const std::filesystem::path& path,
                                                                    std::uint32_t session_rate);

// A stored media path as an absolute path: a relative one joins the folder of `base` (the session
// file). "not opened: the path is not valid" for a path that cannot name a local file.
std::expected<std::filesystem::path, std::string> resolve_media_path(std::string_view path, std::string_view base);

// Replaces the engine's session with the one in `file`, its relative media read beside `base`,
// and gives the missing-media texts (each also a notice "missing media: {text}"). The engine
// knows the session by the absolute form of `file`. On failure the engine is unchanged.
std::expected<std::vector<std::string>, CommandError> open_session_into_engine(Engine& engine,
                                                                               const std::filesystem::path& file,
                                                                               const std::filesystem::path& base);

// The same for callers that know a session by another name than its file (a recovered autosave
// is known by where it came from): `location` is the media base and the path the engine keeps.
std::expected<std::vector<std::string>, std::string> open_session_file_as(Engine& engine,
                                                                          const std::filesystem::path& document,
                                                                          const std::filesystem::path& location);

}  // namespace tessaphon::engine
