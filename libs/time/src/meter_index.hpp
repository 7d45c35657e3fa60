#pragma once
// Bar numbering over the meter events. Each meter event starts a segment (the first one at tick 0
// whatever tick it carries); a segment's first bar number follows from the bars of the segments
// before it, a meter change inside a bar ending that bar early. The numbers are kept per event so
// that look-ups are binary searches; lists whose order does not allow that are walked instead.
#include <cstdint>
#include <vector>

#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::time::meter_index {

// Fills `bars` with the first bar number of every segment when the events are sorted by tick
// (and the second one is not before tick 0); otherwise leaves it empty.
void rebuild(const std::vector<MeterEvent>& meters, std::vector<std::int64_t>& bars);

class View {
 public:
  // `cached` is a list made by `rebuild`; one that does not match `meters` is not used.
  View(const std::vector<MeterEvent>& meters, const std::vector<std::int64_t>& cached);

  // Index of the segment holding `tick`: walking from the first, move on while the next event's
  // tick is at or before it. Requires at least one event.
  std::size_t segment_of_tick(std::int64_t tick) const;
  // Index of the last segment (walking from the first) whose first bar number is <= `bar`.
  std::size_t segment_of_bar(std::int64_t bar) const;

  BarBeatTick bar_beat_at(std::int64_t tick) const;
  std::int64_t bar_start_tick(std::int64_t bar) const;

 private:
  std::int64_t segment_start(std::size_t k) const { return k == 0 ? 0 : meters_[k].tick; }
  std::int64_t bar_ticks_at_zero() const;

  const std::vector<MeterEvent>& meters_;
  const std::vector<std::int64_t>* bars_;
  std::vector<std::int64_t> local_;
  bool indexed_ = false;
};

// Puts a meter at the first tick of the bar holding `tick` (tick 0 for ticks at or before 0) and
// moves every later meter change to the start of the bar it began before, so that bar numbers
// after the change stay as they were. `bars` must be `rebuild`'s list for `meters`.
void place_meter(std::vector<MeterEvent>& meters, const std::vector<std::int64_t>& bars,
                 std::int64_t tick, std::uint32_t numerator, std::uint32_t denominator);

}  // namespace tessaphon::time::meter_index
