#pragma once
// Checks on the boxes of an MP4 or QuickTime file before the general decoding library reads it:
// tables and samples that claim more bytes than the file has, and audio timing tables whose
// lookups would take too long. The walk reads only inside the file and skips boxes it does not know.
#include <cstdint>
#include <expected>
#include <span>

#include "tessaphon/audio/audio_error.hpp"

namespace tessaphon::audio {

// Where in the box tree a walk is; each level follows only the boxes that can hold a table or a
// metadata value.
enum class Mp4BoxLevel : std::uint8_t { Top, Moov, Trak, Mdia, Minf, Stbl, Udta, Meta, Ilst, Item };

struct Mp4BoxWalk {
  bool ended_inside = true;  // the last box looked at ended within the file
};

// Walks the boxes from `start` to `end` of `file` at `level`. `audio` and `sample_budget` describe
// the enclosing sample table when `level` is `Stbl` (the walk of a whole file starts at `Top` and
// finds them itself).
std::expected<Mp4BoxWalk, AudioError> check_mp4_audio_boxes(std::span<const std::uint8_t> file,
                                                            std::uint64_t start, std::uint64_t end,
                                                            Mp4BoxLevel level = Mp4BoxLevel::Top,
                                                            bool audio = false, std::uint64_t sample_budget = 0);

// The table checks, each on a box's payload [begin, end) within `file`.
std::expected<void, AudioError> check_stsz_box(std::span<const std::uint8_t> file, std::uint64_t begin,
                                               std::uint64_t end);
std::expected<void, AudioError> check_stsc_box(std::span<const std::uint8_t> file, std::uint64_t begin);
// The work of finding packet times by walking the time-to-sample entries linearly, over the first
// `sample_budget` samples; saturates at the largest 64-bit value.
std::uint64_t stts_scan_cost(std::span<const std::uint8_t> file, std::uint64_t begin, std::uint64_t end,
                             std::uint64_t sample_budget);

// Above this many entry visits, an audio timing table is refused.
inline constexpr std::uint64_t kMaxSttsScanCost = std::uint64_t{1} << 34;

}  // namespace tessaphon::audio
