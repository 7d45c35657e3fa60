#pragma once
// Per-channel peaks of one cycle's signal, and their accumulation until the screen reads them.
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::mix {

struct MeterRecord {
  std::vector<float> peaks;  // one per channel
  float left = 0.0f;
  float right = 0.0f;
  std::int64_t fault_slot = 0;  // the slot of the last plug-in bypassed for invalid output; -1 is the instrument
  std::uint32_t fault_count = 0;
  float meter_value = 0.0f;  // a plug-in's own reading (gain reduction); 0 when none reports
  friend bool operator==(const MeterRecord&, const MeterRecord&) = default;
};

// Peaks over the first `frames` samples; NaN and infinities are ignored. Fault fields are left
// to the caller.
void fill_meter_record(MeterRecord& record, std::span<const std::vector<float>> buffers, std::uint64_t frames,
                       float meter_value);

// Keeps the larger finite peak of both records, or the newer peaks when the channel count changed.
void merge_meter_record(MeterRecord& accumulated, const MeterRecord& newer);

// Largest absolute finite sample; 0 for none.
float peak_abs(std::span<const float> samples);

}  // namespace tessaphon::mix
