#include "meter_index.hpp"

#include <algorithm>
#include <limits>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::time::meter_index {

namespace {

using base::saturating_add;
using base::saturating_mul;
using base::saturating_sub;

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// Truncating quotient, plus one when anything remains.
std::int64_t bars_in(std::int64_t length, std::int64_t bar_ticks) {
  return length / bar_ticks + (length % bar_ticks != 0 ? 1 : 0);
}

bool orderly(const std::vector<MeterEvent>& meters) {
  if (meters.size() >= 2 && meters[1].tick < 0) return false;
  return std::is_sorted(meters.begin(), meters.end(),
                        [](const MeterEvent& a, const MeterEvent& b) { return a.tick < b.tick; });
}

// First bar numbers of the segments from `from` on; `bars` holds the earlier ones already.
void number_bars(const std::vector<MeterEvent>& meters, std::size_t from,
                 std::vector<std::int64_t>& bars) {
  bars.resize(meters.size());
  if (meters.empty()) return;
  if (from == 0) {
    bars[0] = 1;
    from = 1;
  }
  for (std::size_t k = from; k < meters.size(); ++k) {
    const std::int64_t start = k - 1 == 0 ? 0 : meters[k - 1].tick;
    const std::int64_t length = saturating_sub(meters[k].tick, start);
    bars[k] = saturating_add(bars[k - 1], bars_in(length, meter_bar_ticks(meters[k - 1])));
  }
}

std::size_t segment_by_tick(const std::vector<MeterEvent>& meters, bool indexed,
                            std::int64_t tick) {
  if (indexed) {
    const auto it = std::partition_point(meters.begin() + 1, meters.end(),
                                         [&](const MeterEvent& e) { return e.tick <= tick; });
    return static_cast<std::size_t>(it - meters.begin()) - 1;
  }
  std::size_t k = 0;
  while (k + 1 < meters.size() && tick >= meters[k + 1].tick) ++k;
  return k;
}

std::size_t segment_by_bar(const std::vector<std::int64_t>& bars, bool indexed,
                           std::int64_t bar) {
  if (indexed) {
    const auto it = std::partition_point(bars.begin() + 1, bars.end(),
                                         [&](std::int64_t b) { return b <= bar; });
    return static_cast<std::size_t>(it - bars.begin()) - 1;
  }
  std::size_t k = 0;
  while (k + 1 < bars.size() && bars[k + 1] <= bar) ++k;
  return k;
}

}  // namespace

void rebuild(const std::vector<MeterEvent>& meters, std::vector<std::int64_t>& bars) {
  bars.clear();
  if (orderly(meters)) number_bars(meters, 0, bars);
}

View::View(const std::vector<MeterEvent>& meters, const std::vector<std::int64_t>& cached)
    : meters_(meters), bars_(&cached) {
  if (!meters.empty() && cached.size() == meters.size()) {
    indexed_ = true;
  } else {
    number_bars(meters, 0, local_);
    bars_ = &local_;
  }
}

std::size_t View::segment_of_tick(std::int64_t tick) const {
  return segment_by_tick(meters_, indexed_, tick);
}

std::size_t View::segment_of_bar(std::int64_t bar) const {
  return segment_by_bar(*bars_, indexed_, bar);
}

std::int64_t View::bar_ticks_at_zero() const {
  if (meters_.empty()) return 3840;
  return meter_bar_ticks(meters_[segment_of_tick(0)]);
}

BarBeatTick View::bar_beat_at(std::int64_t tick) const {
  if (tick < 0) {
    const MeterEvent meter = meters_.empty() ? MeterEvent{0, 4, 4} : meters_[segment_of_tick(0)];
    const __int128 bar_ticks = meter_bar_ticks(meter);
    const __int128 beat_ticks = meter_beat_ticks(meter);
    const __int128 back = -static_cast<__int128>(tick);
    const __int128 bars_back = back / bar_ticks + (back % bar_ticks != 0 ? 1 : 0);
    const __int128 r = (bar_ticks - back % bar_ticks) % bar_ticks;
    return {static_cast<std::int64_t>(1 - bars_back), static_cast<std::int64_t>(r / beat_ticks + 1),
            static_cast<std::int64_t>(r % beat_ticks)};
  }
  if (meters_.empty()) return {1, 1, 0};
  const std::size_t k = segment_of_tick(tick);
  const std::int64_t bar_ticks = meter_bar_ticks(meters_[k]);
  const std::int64_t beat_ticks = meter_beat_ticks(meters_[k]);
  const std::int64_t d = saturating_sub(tick, segment_start(k));
  const std::int64_t r = d % bar_ticks;
  return {saturating_add((*bars_)[k], d / bar_ticks), r / beat_ticks + 1, r % beat_ticks};
}

std::int64_t View::bar_start_tick(std::int64_t bar) const {
  if (bar <= 0) {
    const __int128 start = (static_cast<__int128>(bar) - 1) * bar_ticks_at_zero();
    return start < kMin ? kMin : static_cast<std::int64_t>(start);
  }
  if (meters_.empty()) return 0;
  const std::size_t k = segment_of_bar(bar);
  const std::int64_t bars = saturating_sub(bar, (*bars_)[k]);
  return saturating_add(segment_start(k), saturating_mul(bars, meter_bar_ticks(meters_[k])));
}

namespace {

// The meter list while meter changes are being put back, with its bar numbers kept current.
class Working {
 public:
  explicit Working(std::vector<MeterEvent>& meters) : meters_(meters), indexed_(orderly(meters)) {
    number_bars(meters_, 0, bars_);
  }

  // Sets the meter at exactly `tick`, inserting an event in tick order when there is none.
  void set_at(std::int64_t tick, std::uint32_t numerator, std::uint32_t denominator) {
    std::size_t i;
    if (indexed_) {
      const auto it = std::lower_bound(meters_.begin(), meters_.end(), tick,
                                       [](const MeterEvent& e, std::int64_t t) { return e.tick < t; });
      i = static_cast<std::size_t>(it - meters_.begin());
    } else {
      const auto it = std::find_if(meters_.begin(), meters_.end(),
                                   [&](const MeterEvent& e) { return e.tick == tick; });
      i = it != meters_.end()
              ? static_cast<std::size_t>(it - meters_.begin())
              : static_cast<std::size_t>(
                    std::lower_bound(meters_.begin(), meters_.end(), tick,
                                     [](const MeterEvent& e, std::int64_t t) { return e.tick < t; }) -
                    meters_.begin());
    }
    if (i < meters_.size() && meters_[i].tick == tick) {
      meters_[i].numerator = numerator;
      meters_[i].denominator = denominator;
      number_bars(meters_, i + 1, bars_);
    } else {
      meters_.insert(meters_.begin() + static_cast<std::ptrdiff_t>(i),
                     MeterEvent{tick, numerator, denominator});
      if (indexed_ && meters_.size() >= 2 && meters_[1].tick < 0) indexed_ = false;
      bars_.insert(bars_.begin() + static_cast<std::ptrdiff_t>(i), 0);
      number_bars(meters_, i, bars_);
    }
  }

  // The first tick of `bar` under the list as it stands now.
  std::int64_t target_of(std::int64_t bar) const {
    const std::size_t last = meters_.size() - 1;
    const std::int64_t first = bars_[last];
    if (bar < first) {
      const std::vector<std::int64_t> none;
      return View(meters_, indexed_ ? bars_ : none).bar_start_tick(bar);
    }
    return saturating_add(meters_[last].tick, saturating_mul(saturating_sub(bar, first),
                                                             meter_bar_ticks(meters_[last])));
  }

 private:
  std::vector<MeterEvent>& meters_;
  std::vector<std::int64_t> bars_;
  bool indexed_;
};

}  // namespace

void place_meter(std::vector<MeterEvent>& meters, const std::vector<std::int64_t>& bars,
                 std::int64_t tick, std::uint32_t numerator, std::uint32_t denominator) {
  struct Moved {
    MeterEvent event;
    std::int64_t bar;
  };
  std::int64_t anchor = 0;
  std::vector<Moved> moved;
  {
    const View before(meters, bars);
    if (tick > 0) anchor = before.bar_start_tick(before.bar_beat_at(tick).bar);
    for (const MeterEvent& e : meters)
      if (e.tick > anchor) moved.push_back({e, before.bar_beat_at(e.tick).bar});
  }
  std::erase_if(meters, [&](const MeterEvent& e) { return e.tick > anchor; });

  Working work(meters);
  work.set_at(anchor, numerator, denominator);
  for (const Moved& m : moved)
    work.set_at(work.target_of(m.bar), m.event.numerator, m.event.denominator);
}

}  // namespace tessaphon::time::meter_index
