#pragma once
#include <cstdint>
#include <expected>
#include <vector>

#include "tessaphon/time/indexed_events.hpp"
#include "tessaphon/time/time_error.hpp"

namespace tessaphon::time {

// Musical positions count ticks from the session start: 960 per quarter note, 3840 per whole note.
inline constexpr std::int64_t kTicksPerQuarter = 960;

// The farthest tick a stored map keeps; events beyond it are dropped when a document is read.
inline constexpr std::int64_t kMaxMapTick = std::int64_t{1} << 40;

// One tempo change, in force from `tick` up to the next tempo event.
struct TempoEvent {
  std::int64_t tick = 0;
  double bpm = 120.0;  // quarter notes per minute
  friend bool operator==(const TempoEvent&, const TempoEvent&) = default;
};

// One time-signature change, in force from `tick` up to the next meter event.
struct MeterEvent {
  std::int64_t tick = 0;
  std::uint32_t numerator = 4;    // beats per bar
  std::uint32_t denominator = 4;  // one beat lasts 3840 / denominator ticks
  friend bool operator==(const MeterEvent&, const MeterEvent&) = default;
};

// The start of every tempo event's segment, in 1/16 s (60 s / 960): one entry per event.
struct TempoStartTimes {
  using Entry = double;
  static void build(const std::vector<TempoEvent>& tempos, std::vector<double>& times);
};

// The first bar number of every meter event's segment, so that bar look-ups binary-search instead
// of walking the meters; left empty when the events are not in tick order (they are walked then).
struct MeterFirstBars {
  using Entry = std::int64_t;
  static void build(const std::vector<MeterEvent>& meters, std::vector<std::int64_t>& bars);
};

using TempoList = IndexedEvents<TempoEvent, TempoStartTimes>;
using MeterList = IndexedEvents<MeterEvent, MeterFirstBars>;

// The session's tempo and meter map. Only the events are stored in a document and compared; each
// list carries what is derived from it and rebuilds that on every change, so look-ups never see
// derived values of older events.
struct TempoMapData {
  TempoList tempos;
  MeterList meters;
  friend bool operator==(const TempoMapData&, const TempoMapData&) = default;
};

// The start time of every tempo event, one entry per event (see `TempoStartTimes`).
inline const std::vector<double>& tempo_times(const TempoMapData& map) {
  return map.tempos.index();
}

// A bars|beats position: bar 1 begins at tick 0, bars before it are 0, -1, ...; beats count from
// 1 within the bar, ticks from 0 within the beat.
struct BarBeatTick {
  std::int64_t bar = 1;
  std::int64_t beat = 1;
  std::int64_t tick = 0;
  friend bool operator==(const BarBeatTick&, const BarBeatTick&) = default;
};

// 120 BPM and 4/4 from tick 0.
TempoMapData default_tempo_map();

// The default map with the tempo and meter at tick 0 replaced; the first refusal is returned.
std::expected<TempoMapData, TimeError> new_tempo_map(double bpm, std::uint32_t numerator,
                                                     std::uint32_t denominator);

// Recomputes the derived lists from `tempos` and `meters`. Every change of the events already
// does this, so a caller never needs it to keep the map consistent.
void rebuild_tempo_times(TempoMapData& map);

// Repairs a map read from a document: drops events out of range, sorts, removes repeated ticks,
// makes sure both lists begin at tick 0.
void normalise_tempo_map(TempoMapData& map);

// Beat and bar length in ticks of a meter, both at least 1.
std::int64_t meter_beat_ticks(const MeterEvent& meter);
std::int64_t meter_bar_ticks(const MeterEvent& meter);

// The meter in force at `tick`: the segment's event holding the tick, the first event for ticks
// before it, 4/4 when there are no meters.
MeterEvent meter_at(const TempoMapData& map, std::int64_t tick);

// The tempo in force at `tick`: the last event at or before it, the first event for ticks before
// it, 120 on a map without tempo events.
double tempo_in_force(const TempoMapData& map, std::int64_t tick);

// Conversions never fail: results saturate at the int64 limits and not-a-number gives 0.
std::int64_t tick_to_samples(const TempoMapData& map, std::int64_t tick, std::uint32_t rate);
std::int64_t samples_to_tick(const TempoMapData& map, std::int64_t samples, std::uint32_t rate);
// The exact (unrounded) tick of a sample position, as a float.
double samples_to_tick_exact(const TempoMapData& map, std::int64_t samples, std::uint32_t rate);
BarBeatTick bar_beat_at(const TempoMapData& map, std::int64_t tick);
std::int64_t bar_start_tick(const TempoMapData& map, std::int64_t bar);
BarBeatTick samples_to_bars_beats(const TempoMapData& map, std::int64_t samples,
                                  std::uint32_t rate);
std::int64_t bars_beats_to_samples(const TempoMapData& map, const BarBeatTick& position,
                                   std::uint32_t rate);

// Edits leave the map unchanged when they fail.
std::expected<void, TimeError> set_tempo_at(TempoMapData& map, std::int64_t tick, double bpm);
std::expected<void, TimeError> set_meter_at(TempoMapData& map, std::int64_t tick,
                                            std::uint32_t numerator, std::uint32_t denominator);
std::expected<void, TimeError> scale_tempos(TempoMapData& map, double factor);

}  // namespace tessaphon::time
