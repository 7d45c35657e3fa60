#pragma once
// The movie of an ISO base media file (MP4, M4A) or QuickTime movie as far as the audio readers
// need it: tracks with their timescale, first sample description, sample table and edit list.
// Fragmented files are not described; their movie box holds no samples.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::media {

enum class MediaErrorKind : std::uint8_t {
  Io, Truncated, InvalidData, Unsupported, SizeLimit, NoMoov, TrackIndex, SampleIndex, Muxer
};

struct MediaError {
  MediaErrorKind kind = MediaErrorKind::InvalidData;
  std::string text;  // what goes inside the sentence; empty for `NoMoov`
  std::uint64_t index = 0;  // for `TrackIndex` and `SampleIndex`

  friend bool operator==(const MediaError&, const MediaError&) = default;
};

// The sentence for `error`, such as "truncated data while reading stsz".
std::string fmt_media_error(const MediaError& error);

struct Mp4Sample {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t duration = 0;  // in media timescale units
};

struct Mp4Edit {
  std::uint64_t segment_duration = 0;  // movie timescale units
  std::int64_t media_time = 0;         // media timescale units; below 0 for an empty edit
  std::int32_t media_rate = 0x10000;   // 16.16 fixed point
};

// The first entry of the sample description box.
struct Mp4SampleEntry {
  std::array<char, 4> format{};
  std::uint16_t channels = 0;
  std::uint16_t sample_size = 0;
  std::uint32_t sample_rate = 0;  // whole hertz
  std::uint16_t sound_version = 0;  // QuickTime sound description version
  std::uint32_t frames_per_packet = 0;  // version 1 samples per packet, version 2 frames per packet
  std::array<char, 4> config_type{};  // the box the configuration came from ("esds", "alac", ...)
  std::vector<std::uint8_t> config;   // its payload
};

struct Mp4Track {
  std::uint32_t track_id = 0;
  std::array<char, 4> handler{};  // "soun" for audio
  std::uint32_t media_timescale = 0;
  std::optional<Mp4SampleEntry> entry;
  std::vector<Mp4Sample> samples;
  std::vector<Mp4Edit> edits;

  bool is_audio() const { return handler == std::array<char, 4>{'s', 'o', 'u', 'n'}; }
};

struct Mp4Movie {
  std::uint32_t movie_timescale = 0;
  std::vector<Mp4Track> tracks;
};

// Sample ranges are kept as declared; `read_mp4_sample` refuses one that leaves the file.
std::expected<Mp4Movie, MediaError> open_isobmff(std::span<const std::uint8_t> file);

std::expected<std::span<const std::uint8_t>, MediaError> read_mp4_sample(const Mp4Movie& movie,
                                                                         std::span<const std::uint8_t> file,
                                                                         std::size_t track, std::size_t sample);

}  // namespace tessaphon::media
