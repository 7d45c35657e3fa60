#pragma once
// The own openers of compressed files: a reader, an error for a recognised but broken file, or
// nothing when the opener does not handle the file.
#include <cstdint>
#include <expected>
#include <optional>

#include "tessaphon/audio/audio_read.hpp"

namespace tessaphon::audio {

std::expected<std::optional<AudioReader>, AudioError> open_adts_stream(const ByteSource& source, std::uint64_t start);
std::expected<std::optional<AudioReader>, AudioError> open_mpeg_audio_stream(const ByteSource& source,
                                                                              std::uint64_t start);
std::expected<std::optional<AudioReader>, AudioError> open_ac3_stream(const ByteSource& source, std::uint64_t start);
std::expected<std::optional<AudioReader>, AudioError> open_mp4_track(const ByteSource& source, FileKind kind,
                                                                      std::optional<std::uint32_t> track);

}  // namespace tessaphon::audio
