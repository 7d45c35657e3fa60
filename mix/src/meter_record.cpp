#include "tessaphon/mix/meter_record.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::mix {

namespace {
float finite_max(float a, float b) {
  const bool fa = std::isfinite(a);
  const bool fb = std::isfinite(b);
  if (fa && fb) return std::max(a, b);
  if (fa) return a;
  if (fb) return b;
  return 0.0f;
}
}  // namespace

float peak_abs(std::span<const float> samples) {
  float peak = 0.0f;
  for (const float s : samples) {
    const float a = std::fabs(s);
    if (a > peak && std::isfinite(a)) peak = a;
  }
  return peak;
}

void fill_meter_record(MeterRecord& record, std::span<const std::vector<float>> buffers, std::uint64_t frames,
                       float meter_value) {
  record.peaks.resize(buffers.size(), 0.0f);
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const auto& b = buffers[i];
    record.peaks[i] = b.size() >= frames ? peak_abs(std::span<const float>(b.data(), frames)) : 0.0f;
  }
  record.left = record.peaks.empty() ? 0.0f : record.peaks[0];
  record.right = record.peaks.size() >= 2 ? record.peaks[1] : record.left;
  record.meter_value = meter_value;
}

void merge_meter_record(MeterRecord& accumulated, const MeterRecord& newer) {
  if (accumulated.peaks.size() == newer.peaks.size()) {
    for (std::size_t i = 0; i < newer.peaks.size(); ++i) {
      accumulated.peaks[i] = finite_max(accumulated.peaks[i], newer.peaks[i]);
    }
    accumulated.left = finite_max(accumulated.left, newer.left);
    accumulated.right = finite_max(accumulated.right, newer.right);
  } else {
    accumulated.peaks = newer.peaks;
    accumulated.left = newer.left;
    accumulated.right = newer.right;
  }
  accumulated.meter_value = finite_max(accumulated.meter_value, newer.meter_value);
  accumulated.fault_slot = newer.fault_slot;
  accumulated.fault_count = newer.fault_count;
}

}  // namespace tessaphon::mix
