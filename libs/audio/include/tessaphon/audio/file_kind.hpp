#pragma once
// What kind of audio file some bytes are: by their content first, by the file extension when the
// content says nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tessaphon/audio/encode_options.hpp"

namespace tessaphon::audio {

enum class FileKind : std::uint8_t {
  Wav = 0,
  Aiff = 1,
  Flac = 2,
  Mp4 = 3,
  QuickTime = 4,
  Matroska = 5,
  WebM = 6,
  Ogg = 7,
  Caf = 8,
  Adts = 9,
  MpegAudio = 10,
  Ac3 = 11,
  Unknown = 255,
};

// The enumerator's name: "Wav", "QuickTime", "Unknown"...
std::string_view to_text(FileKind kind);

// The kind that `bytes` start with. `nested` is set when the bytes follow an ID3v2 tag.
FileKind detect_magic(std::span<const std::uint8_t> bytes, bool nested = false);
// `head` is at most the first 64 KiB of the file.
FileKind detect_kind(std::span<const std::uint8_t> head, std::optional<std::string_view> extension);
// The extension's kind alone (leading dots dropped, letters compared in lower case).
FileKind kind_from_extension(std::string_view extension);

// The length of the ID3v2 tag that `bytes` start with (header, body and footer), saturating; 0
// when they start with none.
std::uint64_t id3v2_tag_length(std::span<const std::uint8_t> bytes);

// The format a writer produces for a file name's extension: WAV, AIFF, FLAC or none.
std::optional<OutputFormat> writer_format_from_extension(std::string_view extension);

}  // namespace tessaphon::audio
