#pragma once
// Importing an audio file: decoded whole into memory at the session's rate, added as an unsaved
// source that keeps pointing at the file, and placed as one clip on a given or a new audio track.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/audio/decoded_audio.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// What decoding a file for import gives: its audio at the session's rate and what the reader
// tells of the file.
struct DecodedImport {
  std::shared_ptr<const tssn::SourceAudio> audio;
  tssn::SourceFormat format = tssn::SourceFormat::Wav;
  std::uint32_t file_rate = 0;                  // the file's own sample rate
  std::optional<std::uint64_t> time_reference;  // Broadcast Wave, in samples at `file_rate`
};

// The file's last component when it is UTF-8, else "Audio".
std::string import_name(const std::filesystem::path& path);

// The stored format of a decoded file: its container, and for MP4 and CAF tracks the codec.
tssn::SourceFormat source_format_of(const audio::AudioInfo& info);

// Decodes and converts; failures read "{name}: {reason}" ("{name}: no audio" for an empty file).
std::expected<DecodedImport, std::string> decode_audio_for_import(std::string_view name,
                                                                  std::span<const std::uint8_t> bytes,
                                                                  std::uint32_t session_rate);

// Reads (read access checked first) and decodes a file ahead of the import command; touches no
// engine state.
std::expected<PreparedImport, std::string> prepare_audio_import(const std::filesystem::path& path,
                                                                std::uint32_t session_rate);

// A time reference at `file_rate` moved to `session_rate`, rounded half up; saturates.
std::uint64_t convert_time_reference(std::uint64_t reference, std::uint32_t file_rate, std::uint32_t session_rate);

// Adds the source and the clip; {"track", "clip", "source", "frames", "channels"}. A target
// that is not an audio track is refused with "audio files go on audio tracks".
std::expected<Json, CommandError> import_decoded_audio(Engine& engine, std::string_view name,
                                                       const DecodedImport& decoded,
                                                       const std::filesystem::path& path,
                                                       std::optional<std::uint64_t> track, std::int64_t at);

// The command's way in: the read access of `path` is checked first, and only then is a prepared
// import for it taken, so a grant that refuses the path learns nothing from the prepared list;
// without one the file is read and decoded here.
std::expected<Json, CommandError> import_audio_file(Engine& engine, const std::filesystem::path& path,
                                                    std::optional<std::uint64_t> track, std::int64_t at);

}  // namespace tessaphon::engine
