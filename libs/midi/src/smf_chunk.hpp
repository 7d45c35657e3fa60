#pragma once
// The events of one track chunk before they are written, and their encoding.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {

struct ChunkEvent {
  // The packets of a SysEx message split over several packets are SplitFirst, then SplitNext;
  // every other event is Single.
  enum class Role : std::uint8_t { Single, SplitFirst, SplitNext };
  Role role = Role::Single;
  std::uint64_t group = 0;          // split packets: the index of the track they come from
  std::vector<std::uint8_t> bytes;  // the whole event without its delta time
  std::uint64_t tick = 0;
  std::uint8_t order = 0;  // ranks events of one tick, lowest first
};

// Appends a variable-length quantity, or fails for a value above 0x0FFFFFFF.
std::expected<void, SmfError> append_quantity(std::vector<std::uint8_t>& out, std::uint64_t value);

// FF, type, length, data.
std::expected<std::vector<std::uint8_t>, SmfError> encode_meta_event(std::uint8_t type, std::span<const std::uint8_t> data);

// A Single event: status, length, data, at the packet's tick (0 when negative).
ChunkEvent encode_sysex_event(const SysExEvent& event, std::uint8_t order);

// Sorts the events by tick and rank, checks that no split SysEx message is interleaved, and
// appends one "MTrk" chunk, End of Track included, to `out`. Nothing is appended on a failure.
std::expected<void, SmfError> encode_track_chunk(std::vector<ChunkEvent>& events, std::vector<std::uint8_t>& out);

}  // namespace tessaphon::midi
