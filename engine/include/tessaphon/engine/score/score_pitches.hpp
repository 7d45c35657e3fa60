#pragma once
// The pitch lists of the score export's note sweep: which pitches sound, continue, remain, and
// start or stop ties in each piece of a split note value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::engine {

// One counter per MIDI pitch, such as how many notes of each pitch sound in a segment.
using PitchCounters = std::array<std::uint32_t, 128>;

// A note that begins or ends at one time point of the sweep.
struct SegmentEntry {
  std::size_t note = 0;
  std::uint8_t pitch = 0;
};

// Pitches with a non-zero counter, ascending.
std::vector<std::uint8_t> sounding_pitches(const PitchCounters& counters);
// Pitches with a non-zero counter that no entry carries, ascending.
std::vector<std::uint8_t> continuing_pitches(const PitchCounters& counters,
                                             std::span<const SegmentEntry> entries);
// The listed pitches below 128 whose counter in `a` exceeds the one in `b` and that no entry
// carries, in list order.
std::vector<std::uint8_t> pitches_with_remainder(std::span<const std::uint8_t> pitches,
                                                 const PitchCounters& a, const PitchCounters& b,
                                                 std::span<const SegmentEntry> entries);
// Every pitch of the chord for a piece before the last; for the last piece only those tied onward.
std::vector<std::uint8_t> tie_start_pitches(std::span<const std::uint8_t> chord, std::size_t piece,
                                            std::size_t pieces, std::span<const std::uint8_t> tied_onward);
// Every pitch of the chord for a piece after the first; for the first piece only those tied in.
std::vector<std::uint8_t> tie_stop_pitches(std::span<const std::uint8_t> chord, std::size_t piece,
                                           std::span<const std::uint8_t> tied_in);

}  // namespace tessaphon::engine
