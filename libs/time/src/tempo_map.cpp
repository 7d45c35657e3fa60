#include "tessaphon/time/tempo_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "meter_index.hpp"
#include "tessaphon/base/numeric.hpp"

namespace tessaphon::time {

namespace {

using base::round_to_i64;
using base::saturating_add;
using base::saturating_mul;
using base::saturating_sub;

constexpr double kDefaultBpm = 120.0;

bool valid_bpm(double bpm) { return std::isfinite(bpm) && bpm >= 5.0 && bpm <= 1000.0; }

bool valid_meter(std::uint32_t numerator, std::uint32_t denominator) {
  if (numerator < 1 || numerator > 64) return false;
  return denominator >= 1 && denominator <= 64 && (denominator & (denominator - 1)) == 0;
}

bool tick_in_map_range(std::int64_t tick) { return tick >= 0 && tick <= kMaxMapTick; }

// The tempo segment holding `tick`: the last event after the first whose tick lies strictly
// before it, else the first. A tick on a change still uses the tempo before it.
std::size_t tempo_segment_of_tick(const std::vector<TempoEvent>& tempos, std::int64_t tick) {
  if (tempos.size() < 2) return 0;
  const auto it = std::partition_point(tempos.begin() + 1, tempos.end(),
                                       [&](const TempoEvent& e) { return e.tick < tick; });
  return static_cast<std::size_t>(it - tempos.begin()) - 1;
}

}  // namespace

TempoMapData default_tempo_map() {
  TempoMapData map;
  map.tempos = {TempoEvent{0, kDefaultBpm}};
  map.meters = {MeterEvent{0, 4, 4}};
  return map;
}

std::expected<TempoMapData, TimeError> new_tempo_map(double bpm, std::uint32_t numerator,
                                                     std::uint32_t denominator) {
  TempoMapData map = default_tempo_map();
  if (auto r = set_tempo_at(map, 0, bpm); !r) return std::unexpected(r.error());
  if (auto r = set_meter_at(map, 0, numerator, denominator); !r) return std::unexpected(r.error());
  return map;
}

void TempoStartTimes::build(const std::vector<TempoEvent>& tempos, std::vector<double>& times) {
  times.assign(tempos.size(), 0.0);
  for (std::size_t k = 1; k < tempos.size(); ++k) {
    // The first event always counts as starting at tick 0, whatever tick it carries.
    const std::int64_t from = k >= 2 ? tempos[k - 1].tick : 0;
    const double ticks = static_cast<double>(saturating_sub(tempos[k].tick, from));
    times[k] = times[k - 1] + ticks / tempos[k - 1].bpm;
  }
}

void MeterFirstBars::build(const std::vector<MeterEvent>& meters,
                           std::vector<std::int64_t>& bars) {
  meter_index::rebuild(meters, bars);
}

void rebuild_tempo_times(TempoMapData& map) {
  map.tempos.edit([](std::vector<TempoEvent>&) {});
  map.meters.edit([](std::vector<MeterEvent>&) {});
}

namespace {

void normalise_tempos(std::vector<TempoEvent>& tempos) {
  std::erase_if(tempos, [](const TempoEvent& e) { return !tick_in_map_range(e.tick) || !valid_bpm(e.bpm); });
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
  tempos.erase(std::unique(tempos.begin(), tempos.end(),
                           [](const TempoEvent& a, const TempoEvent& b) { return a.tick == b.tick; }),
               tempos.end());
  if (tempos.empty())
    tempos.push_back({0, kDefaultBpm});
  else if (tempos.front().tick > 0)
    tempos.insert(tempos.begin(), TempoEvent{0, tempos.front().bpm});
}

void normalise_meters(std::vector<MeterEvent>& meters) {
  std::erase_if(meters, [](const MeterEvent& e) {
    return !tick_in_map_range(e.tick) || !valid_meter(e.numerator, e.denominator);
  });
  std::stable_sort(meters.begin(), meters.end(),
                   [](const MeterEvent& a, const MeterEvent& b) { return a.tick < b.tick; });
  meters.erase(std::unique(meters.begin(), meters.end(),
                           [](const MeterEvent& a, const MeterEvent& b) { return a.tick == b.tick; }),
               meters.end());
  if (meters.empty())
    meters.push_back({0, 4, 4});
  else if (meters.front().tick > 0)
    meters.insert(meters.begin(), MeterEvent{0, meters.front().numerator, meters.front().denominator});
}

}  // namespace

void normalise_tempo_map(TempoMapData& map) {
  map.tempos.edit(normalise_tempos);
  map.meters.edit(normalise_meters);
}

std::int64_t meter_beat_ticks(const MeterEvent& meter) {
  return std::max<std::int64_t>(3840 / std::max<std::uint32_t>(meter.denominator, 1), 1);
}

std::int64_t meter_bar_ticks(const MeterEvent& meter) {
  return meter_beat_ticks(meter) * std::max<std::uint32_t>(meter.numerator, 1);
}

MeterEvent meter_at(const TempoMapData& map, std::int64_t tick) {
  if (map.meters.empty()) return MeterEvent{0, 4, 4};
  const meter_index::View view(map.meters.events(), map.meters.index());
  return map.meters[view.segment_of_tick(tick)];
}

double tempo_in_force(const TempoMapData& map, std::int64_t tick) {
  if (map.tempos.empty()) return 120.0;
  const auto& tempos = map.tempos.events();
  const auto after = std::upper_bound(tempos.begin(), tempos.end(), tick,
                                      [](std::int64_t t, const TempoEvent& e) { return t < e.tick; });
  return after == tempos.begin() ? tempos.front().bpm : std::prev(after)->bpm;
}

std::int64_t tick_to_samples(const TempoMapData& map, std::int64_t tick, std::uint32_t rate) {
  const std::size_t k = tempo_segment_of_tick(map.tempos.events(), tick);
  const double bpm = map.tempos.empty() ? kDefaultBpm : map.tempos[k].bpm;
  const std::int64_t base = k >= 1 ? map.tempos[k].tick : 0;
  const auto& times = map.tempos.index();
  const double time = k < times.size() ? times[k] : 0.0;
  const double spm = static_cast<double>(rate) * 60.0;
  const double ticks = static_cast<double>(saturating_sub(tick, base));
  return round_to_i64(ticks * (spm / (bpm * 960.0)) + time * (spm / 960.0));
}

double samples_to_tick_exact(const TempoMapData& map, std::int64_t samples, std::uint32_t rate) {
  const double spm = static_cast<double>(rate) * 60.0;
  const double unit = spm / 960.0;
  const double at = static_cast<double>(samples);
  const auto& times = map.tempos.index();
  std::size_t k = 0;
  if (times.size() >= 2) {
    const auto it = std::partition_point(times.begin() + 1, times.end(),
                                         [&](double t) { return at >= t * unit; });
    k = static_cast<std::size_t>(it - times.begin()) - 1;
  }
  const auto& tempos = map.tempos;
  double bpm = kDefaultBpm;
  if (k < tempos.size())
    bpm = tempos[k].bpm;
  else if (!tempos.empty())
    bpm = tempos[0].bpm;
  const std::int64_t base = (k >= 1 && k < tempos.size()) ? tempos[k].tick : 0;
  const double time = k < times.size() ? times[k] : 0.0;
  return static_cast<double>(base) + (at - unit * time) / (spm / (bpm * 960.0));
}

std::int64_t samples_to_tick(const TempoMapData& map, std::int64_t samples, std::uint32_t rate) {
  return round_to_i64(samples_to_tick_exact(map, samples, rate));
}

BarBeatTick bar_beat_at(const TempoMapData& map, std::int64_t tick) {
  const meter_index::View view(map.meters.events(), map.meters.index());
  return view.bar_beat_at(tick);
}

std::int64_t bar_start_tick(const TempoMapData& map, std::int64_t bar) {
  const meter_index::View view(map.meters.events(), map.meters.index());
  return view.bar_start_tick(bar);
}

BarBeatTick samples_to_bars_beats(const TempoMapData& map, std::int64_t samples,
                                  std::uint32_t rate) {
  return bar_beat_at(map, samples_to_tick(map, samples, rate));
}

std::int64_t bars_beats_to_samples(const TempoMapData& map, const BarBeatTick& position,
                                   std::uint32_t rate) {
  const meter_index::View view(map.meters.events(), map.meters.index());
  std::int64_t t = view.bar_start_tick(position.bar);
  const std::int64_t beat_ticks = meter_beat_ticks(meter_at(map, t));
  // Beats past the bar and ticks past the beat simply run on; beat 0 and below count as beat 1.
  const std::int64_t beats = std::max<std::int64_t>(saturating_sub(position.beat, 1), 0);
  t = saturating_add(t, saturating_mul(beats, beat_ticks));
  t = saturating_add(t, position.tick);
  return tick_to_samples(map, t, rate);
}

std::expected<void, TimeError> set_tempo_at(TempoMapData& map, std::int64_t tick, double bpm) {
  if (!valid_bpm(bpm)) return std::unexpected(TimeError{TimeError::InvalidTempo{bpm}});
  // A tick past the stored range would be dropped when the document is read again.
  tick = std::clamp<std::int64_t>(tick, 0, kMaxMapTick);
  map.tempos.edit([&](std::vector<TempoEvent>& tempos) {
    const auto it = std::lower_bound(tempos.begin(), tempos.end(), tick,
                                     [](const TempoEvent& e, std::int64_t t) { return e.tick < t; });
    if (it != tempos.end() && it->tick == tick)
      it->bpm = bpm;
    else
      tempos.insert(it, TempoEvent{tick, bpm});
  });
  return {};
}

std::expected<void, TimeError> scale_tempos(TempoMapData& map, double factor) {
  std::vector<double> scaled;
  scaled.reserve(map.tempos.size());
  for (const TempoEvent& e : map.tempos) {
    const double bpm = e.bpm * factor;
    if (!valid_bpm(bpm)) return std::unexpected(TimeError{TimeError::InvalidTempo{bpm}});
    scaled.push_back(bpm);
  }
  map.tempos.edit([&](std::vector<TempoEvent>& tempos) {
    for (std::size_t i = 0; i < scaled.size(); ++i) tempos[i].bpm = scaled[i];
  });
  return {};
}

std::expected<void, TimeError> set_meter_at(TempoMapData& map, std::int64_t tick,
                                            std::uint32_t numerator, std::uint32_t denominator) {
  if (!valid_meter(numerator, denominator))
    return std::unexpected(TimeError{TimeError::InvalidMeter{numerator, denominator}});
  // A tick past the stored range would be dropped when the document is read again.
  tick = std::clamp<std::int64_t>(tick, -kMaxMapTick, kMaxMapTick);
  // The bar numbers stay those of the events as they were until the edit returns.
  const std::vector<std::int64_t>& bars = map.meters.index();
  map.meters.edit([&](std::vector<MeterEvent>& meters) {
    meter_index::place_meter(meters, bars, tick, numerator, denominator);
  });
  return {};
}

}  // namespace tessaphon::time
