#pragma once
// Meter readings on their way from the render cycle to the interface: the audio side only raises
// them, the reader takes and zeroes them.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace tessaphon::playback {

struct MeterStamp {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend bool operator==(const MeterStamp&, const MeterStamp&) = default;
};

// Each value is the highest since the last take; `stamp` is the newest.
struct MeterReading {
  std::vector<float> peaks;  // one per channel
  std::array<float, 2> values{};
  float held = 0.0f;
  MeterStamp stamp;
  friend bool operator==(const MeterReading&, const MeterReading&) = default;
};

struct MeterTable {
  MeterReading main;
  std::map<std::uint64_t, MeterReading> tracks;
  bool fresh = false;
  friend bool operator==(const MeterTable&, const MeterTable&) = default;
};

// The larger of two readings' values; a finite value beats a non-finite one, and two non-finite
// values give 0.
float meter_max(float a, float b);

void merge_reading(MeterReading& into, const MeterReading& from);
void merge_meters(MeterTable& into, const MeterReading& main, const std::map<std::uint64_t, MeterReading>& tracks);
// Every reading to 0, stamps kept.
void zero_meters(MeterTable& table);
// Reader side, under the shared table's lock: whether fresh readings were taken into `view`.
bool take_meters(MeterTable& shared, MeterTable& view);

}  // namespace tessaphon::playback
