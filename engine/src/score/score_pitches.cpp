#include "tessaphon/engine/score/score_pitches.hpp"

#include <algorithm>

namespace tessaphon::engine {

namespace {

bool carried(std::span<const SegmentEntry> entries, std::uint8_t pitch) {
  return std::any_of(entries.begin(), entries.end(), [&](const SegmentEntry& e) { return e.pitch == pitch; });
}

bool member(std::span<const std::uint8_t> set, std::uint8_t pitch) {
  return std::find(set.begin(), set.end(), pitch) != set.end();
}

std::vector<std::uint8_t> chord_filter(std::span<const std::uint8_t> chord, bool all,
                                       std::span<const std::uint8_t> set) {
  std::vector<std::uint8_t> pitches;
  for (const auto pitch : chord) {
    if (all || member(set, pitch)) pitches.push_back(pitch);
  }
  return pitches;
}

}  // namespace

std::vector<std::uint8_t> sounding_pitches(const PitchCounters& counters) {
  std::vector<std::uint8_t> pitches;
  for (std::size_t pitch = 0; pitch < counters.size(); ++pitch) {
    if (counters[pitch] != 0) pitches.push_back(static_cast<std::uint8_t>(pitch));
  }
  return pitches;
}

std::vector<std::uint8_t> continuing_pitches(const PitchCounters& counters,
                                             std::span<const SegmentEntry> entries) {
  std::vector<std::uint8_t> pitches;
  for (const auto pitch : sounding_pitches(counters)) {
    if (!carried(entries, pitch)) pitches.push_back(pitch);
  }
  return pitches;
}

std::vector<std::uint8_t> pitches_with_remainder(std::span<const std::uint8_t> pitches,
                                                 const PitchCounters& a, const PitchCounters& b,
                                                 std::span<const SegmentEntry> entries) {
  std::vector<std::uint8_t> kept;
  for (const auto pitch : pitches) {
    if (pitch >= a.size()) continue;
    if (a[pitch] > b[pitch] && !carried(entries, pitch)) kept.push_back(pitch);
  }
  return kept;
}

std::vector<std::uint8_t> tie_start_pitches(std::span<const std::uint8_t> chord, std::size_t piece,
                                            std::size_t pieces, std::span<const std::uint8_t> tied_onward) {
  return chord_filter(chord, piece + 1 < pieces, tied_onward);
}

std::vector<std::uint8_t> tie_stop_pitches(std::span<const std::uint8_t> chord, std::size_t piece,
                                           std::span<const std::uint8_t> tied_in) {
  return chord_filter(chord, piece != 0, tied_in);
}

}  // namespace tessaphon::engine
