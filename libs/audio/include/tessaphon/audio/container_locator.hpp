#pragma once
// Before the general decoding library sees a file: where its container starts within the first
// mebibyte after the tags, the own size checks of that container, and the speaker masks the
// FLAC streams of an Ogg file declare.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/file_kind.hpp"
#include "tessaphon/media/ogg_pages.hpp"

namespace tessaphon::audio {

// A container the size checks know ("flac", "caf", "isomp4" or "wave") and where its signature
// begins.
struct LocatedContainer {
  std::string_view name;
  std::uint64_t offset = 0;
  friend bool operator==(const LocatedContainer&, const LocatedContainer&) = default;
};

// Scans `data` from `start` for the first container signature or raw stream. Nothing when the
// window ends, or when the file is Ogg, Matroska, AIFF or a raw ADTS or MPEG audio stream (the own
// readers and the library's unchecked demuxers read those). At most 256 frame-sync candidates are
// looked at.
std::expected<std::optional<LocatedContainer>, AudioError> locate_stream_start(std::span<const std::uint8_t> data,
                                                                               std::uint64_t start);

// Which container's size checks ran, and what a FLAC header told on the way.
struct ContainerChecks {
  std::optional<std::string_view> checked;
  std::optional<FlacHeaderFacts> flac;
};

// Looks for the signatures `hint` suggests in the window from `start` (falling back to
// `locate_stream_start`) and runs the size checks of the container found there.
std::expected<ContainerChecks, AudioError> check_container_sizes(std::span<const std::uint8_t> data,
                                                                 std::uint64_t start, FileKind hint);

struct OggChannelMask {
  std::uint32_t serial = 0;
  bool has_mask = false;
  std::uint32_t mask = 0;
  friend bool operator==(const OggChannelMask&, const OggChannelMask&) = default;
};

// One entry per stream that may carry audio, in stream order: the mask the comment header of a
// FLAC stream names.
std::vector<OggChannelMask> ogg_flac_channel_masks(std::span<const media::OggLogicalStream> streams);

// The speaker mask of an Ogg FLAC track of `channels` channels: the one its stream names (none at
// or above bit 18), else the usual one for the count; kept only when it names as many speakers.
std::uint32_t ogg_flac_track_mask(std::span<const OggChannelMask> masks, std::uint32_t serial, std::uint32_t channels);

}  // namespace tessaphon::audio
