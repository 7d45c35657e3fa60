#pragma once
// Passes over values along the timeline: clip gain folded into automation and back, lanes added
// together, channels averaged, positions scaled, markers in ticks, takes laid end to end. Each
// gives one output per input, in input order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

struct PositionValue {
  std::int64_t position = 0;
  float value = 0.0f;
  friend bool operator==(const PositionValue&, const PositionValue&) = default;
};

// The breakpoints' value at `x`, linear between them in single precision: the first value up to
// the first breakpoint, the last value after the last one, 0 without breakpoints. At two
// breakpoints on one position the earlier one holds there and the later one starts what follows.
float envelope_value(std::span<const tssn::GainPoint> points, std::int64_t x);

// `gain_env` at the clip position `x` plus the clip's fixed gain, in dB.
float clip_gain_at(const tssn::Clip& clip, std::int64_t x);

// Stores a gain curve in the form the rest of the system expects. Points before 0, past the
// clip's length or with a gain that is not a number are dropped; the rest are put in offset order
// (the first of equal offsets stays) and held within -144 to 36 dB. A curve of fewer than two
// points, or one whose gains are all equal, becomes a plain `gain_db` (0 dB when no point is left)
// with an empty envelope; otherwise the envelope holds the points and `gain_db` is 0.
void set_clip_gain_points(tssn::Clip& clip, std::vector<tssn::GainPoint> points);

// Clip gain at each clip position.
std::vector<PositionValue> fold_clip_gain(const tssn::Clip& clip, std::span<const std::int64_t> positions);

// At each timeline position: the volume lane (or its default when absent or without points) plus
// the gain of the first clip lying under the position, 0 in a gap.
std::vector<PositionValue> volume_plus_clip_gain(const tssn::AutomationLane* volume, float volume_default,
                                                 std::span<const tssn::Clip> clips,
                                                 std::span<const std::int64_t> positions);

// At each clip position: clip gain plus the volume lane at the same point on the timeline.
std::vector<PositionValue> clip_gain_plus_volume(const tssn::Clip& clip, const tssn::AutomationLane* volume,
                                                 float volume_default, std::span<const std::int64_t> positions);

// At each position: the first lane (its default when absent) plus the second.
std::vector<PositionValue> lane_sum(const tssn::AutomationLane* first, float first_default,
                                    const tssn::AutomationLane& second, float second_default,
                                    std::span<const std::int64_t> positions);

// For each frame of [first, end): the sum over the channels (0 past a channel's end) divided by
// `divisor`.
std::vector<float> channel_average(std::span<const std::vector<float>> channels, std::size_t first,
                                   std::size_t end, float divisor);

// Positions times `factor`, rounded half away from zero and saturated (NaN gives 0); the payloads
// are kept.
std::vector<std::pair<std::int64_t, float>> scale_positions(std::span<const std::pair<std::int64_t, float>> items,
                                                            double factor);

// Each marker's start in ticks (960 per quarter note) with its name.
std::vector<std::pair<std::int64_t, std::string>> marker_ticks(std::span<const tssn::MemoryLocation> markers,
                                                               const time::TempoMapData& tempo,
                                                               std::uint32_t sample_rate);

// Each item with the range it takes when the items follow each other from `start`, lengths given
// by `length_of`; ends saturate, and a range runs from its smaller end to its larger one.
template <class T, class LengthOf>
std::vector<std::pair<T, tssn::Range>> lay_end_to_end(std::vector<T> items, LengthOf length_of, std::int64_t start) {
  std::vector<std::pair<T, tssn::Range>> out;
  out.reserve(items.size());
  std::int64_t at = start;
  for (auto& item : items) {
    const std::int64_t end = base::saturating_add(at, static_cast<std::int64_t>(length_of(item)));
    out.emplace_back(std::move(item), tssn::Range{std::min(at, end), std::max(at, end)});
    at = end;
  }
  return out;
}

}  // namespace tessaphon::engine
