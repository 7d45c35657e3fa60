#include "tessaphon/dsp/offline/pitch_tracking.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::dsp {

namespace {

constexpr float kFallbackRate = 48000.0f;
constexpr std::size_t kMostFrames = 2'000'000;
constexpr float kLoudnessGate = 0.01f;
constexpr float kLowestPitch = 50.0f;
constexpr float kHighestPitch = 1600.0f;
constexpr float kYinThreshold = 0.15f;
constexpr std::size_t kShortestRun = 3;

struct FrameReading {
  std::size_t offset = 0;
  bool voiced = false;
  std::uint8_t note = 0;
  float rms = 0.0f;
};

}  // namespace

std::optional<float> detect_pitch_yin(std::span<const float> frame, float rate, float lowest, float highest,
                                      float threshold) {
  const std::size_t size = frame.size();
  const std::size_t lag_max = std::min(static_cast<std::size_t>(std::trunc(rate / lowest)), size / 2);
  const std::size_t lag_min = std::max<std::size_t>(static_cast<std::size_t>(std::trunc(rate / highest)), 2);
  if (lag_max <= lag_min + 2) return std::nullopt;
  const std::size_t window = size - lag_max;
  std::vector<float> difference(lag_max + 1, 0.0f);
  for (std::size_t lag = 1; lag <= lag_max; ++lag) {
    float sum = 0.0f;
    for (std::size_t j = 0; j < window; ++j) {
      const float step = frame[j] - frame[j + lag];
      sum += step * step;
    }
    difference[lag] = sum;
  }
  std::vector<float> normalised(lag_max + 1, 1.0f);
  float running = 0.0f;
  for (std::size_t lag = 1; lag <= lag_max; ++lag) {
    running += difference[lag];
    normalised[lag] = running > 0.0f ? difference[lag] * static_cast<float>(lag) / running : 1.0f;
  }
  std::size_t lag = lag_min;
  while (lag < lag_max && !(normalised[lag] < threshold)) ++lag;
  if (lag >= lag_max) return std::nullopt;
  while (lag + 1 < lag_max && normalised[lag + 1] < normalised[lag]) ++lag;
  const float a = normalised[lag - 1];
  const float b = normalised[lag];
  const float c = normalised[lag + 1];
  const float curve = a - 2.0f * b + c;
  const float shift = std::abs(curve) > 1e-9f ? std::clamp(0.5f * (a - c) / curve, -1.0f, 1.0f) : 0.0f;
  const float refined = static_cast<float>(lag) + shift;
  if (!(refined > 0.0f)) return std::nullopt;
  return rate / refined;
}

std::vector<DetectedNote> track_pitch_notes(std::span<const float> samples, float rate) {
  if (!(std::isfinite(rate) && rate > 0.0f)) rate = kFallbackRate;
  const std::size_t frame = std::clamp<std::size_t>(static_cast<std::size_t>(std::trunc(0.046f * rate)), 256, 8192);
  const std::size_t hop = frame / 4;
  const std::size_t count = samples.size();
  if (count < frame) return {};

  std::vector<FrameReading> readings;
  for (std::size_t offset = 0; offset + frame <= count && readings.size() < kMostFrames; offset += hop) {
    const auto window = samples.subspan(offset, frame);
    float energy = 0.0f;
    for (const float x : window) energy += x * x;
    FrameReading reading{offset, false, 0, std::sqrt(energy / static_cast<float>(frame))};
    if (reading.rms > kLoudnessGate) {
      if (const auto pitch = detect_pitch_yin(window, rate, kLowestPitch, kHighestPitch, kYinThreshold)) {
        const double number = 12.0 * std::log2(static_cast<double>(*pitch) / 440.0) + 69.0;
        reading.voiced = true;
        reading.note = static_cast<std::uint8_t>(std::clamp<std::int64_t>(base::round_to_i64(number), 0, 127));
      }
    }
    readings.push_back(reading);
  }

  std::vector<DetectedNote> notes;
  for (std::size_t i = 0; i < readings.size();) {
    if (!readings[i].voiced) {
      ++i;
      continue;
    }
    std::size_t after = i;
    float peak = 0.0f;
    while (after < readings.size() && readings[after].voiced && readings[after].note == readings[i].note) {
      peak = std::max(peak, readings[after].rms);
      ++after;
    }
    if (after - i >= kShortestRun) {
      const std::size_t end = after < readings.size() ? readings[after].offset : count;
      const float velocity = 40.0f + 87.0f * std::min(2.0f * peak, 1.0f);
      notes.push_back({static_cast<std::int64_t>(readings[i].offset), static_cast<std::int64_t>(end), readings[i].note,
                       static_cast<std::uint8_t>(std::trunc(velocity))});
    }
    i = after;
  }
  return notes;
}

}  // namespace tessaphon::dsp
