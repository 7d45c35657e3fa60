#pragma once
// Reading one track chunk of a Standard MIDI File: its events paired into notes, its conductor
// events gathered file-wide, and the file's budgets taken from as it goes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {

// Source ticks become session ticks as source × numerator ÷ denominator, rounded.
struct TickRatio {
  std::uint64_t numerator = 960;
  std::uint64_t denominator = 960;
};

// What is left of the file's budgets; carried from track to track.
struct SmfBudget {
  std::uint64_t events = kSmfMaxEvents;
  std::uint64_t sysex_bytes = kSmfMaxSysExBytes;
  std::uint64_t sysex_packets = kSmfMaxSysExPackets;
};

struct TrackChunkRead {
  SmfTrack track;
  std::string instrument;
  std::int64_t last_tick = 0;
  bool end_of_track = false;
  std::size_t stop = 0;  // the offset after the End of Track, when one was met
  std::optional<SmfError> error;  // the events before it are kept all the same
};

// Reads the chunk data at [begin, end) of `file`; offsets in errors count from the file start.
// Tempo, meter, key and marker events go to `conductor`; lyrics are only counted.
TrackChunkRead read_track_chunk(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end,
                                TickRatio ratio, SmfBudget& budget, SmfFile& conductor,
                                std::uint64_t& lyrics);

// Session tick of an absolute source tick, rounded to nearest, saturating at the int64 maximum.
std::int64_t convert_tick(std::uint64_t source_tick, TickRatio ratio);

}  // namespace tessaphon::midi
