#include "tessaphon/playback/meter_table.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::playback {

namespace {
void zero_reading(MeterReading& r) {
  std::ranges::fill(r.peaks, 0.0f);
  r.values = {0.0f, 0.0f};
  r.held = 0.0f;
}
}  // namespace

float meter_max(float a, float b) {
  const bool fa = std::isfinite(a), fb = std::isfinite(b);
  if (fa && fb) return std::max(a, b);
  if (fa) return a;
  if (fb) return b;
  return 0.0f;
}

void merge_reading(MeterReading& into, const MeterReading& from) {
  if (into.peaks.size() == from.peaks.size()) {
    for (std::size_t i = 0; i < into.peaks.size(); ++i) into.peaks[i] = meter_max(into.peaks[i], from.peaks[i]);
  } else {
    into.peaks = from.peaks;
  }
  into.values[0] = meter_max(into.values[0], from.values[0]);
  into.values[1] = meter_max(into.values[1], from.values[1]);
  into.held = meter_max(into.held, from.held);
  into.stamp = from.stamp;
}

void merge_meters(MeterTable& into, const MeterReading& main, const std::map<std::uint64_t, MeterReading>& tracks) {
  merge_reading(into.main, main);
  for (const auto& [id, reading] : tracks) {
    const auto it = into.tracks.find(id);
    if (it == into.tracks.end()) into.tracks.emplace(id, reading);
    else merge_reading(it->second, reading);
  }
  into.fresh = true;
}

void zero_meters(MeterTable& table) {
  zero_reading(table.main);
  for (auto& [id, reading] : table.tracks) zero_reading(reading);
}

bool take_meters(MeterTable& shared, MeterTable& view) {
  std::erase_if(view.tracks, [&](const auto& entry) { return !shared.tracks.contains(entry.first); });
  if (!shared.fresh) return false;
  for (const auto& [id, reading] : shared.tracks) view.tracks[id] = reading;
  view.main = shared.main;
  zero_meters(shared);
  shared.fresh = false;
  return true;
}

}  // namespace tessaphon::playback
