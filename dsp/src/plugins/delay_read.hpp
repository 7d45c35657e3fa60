#pragma once
// Interpolated reads of a delay line, shared by the modulation effects.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tessaphon/dsp/plugins/conversions.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

// A read delay held to 2 .. length - 4 samples; NaN or infinite reads 2.
inline float clamp_delay(float d, const DelayLine& line) {
  const std::size_t length = line.buffer.size();
  const float most = std::max(2.0f, static_cast<float>(length >= 3 ? length - 3 : 0) - 1.0f);
  return is_finite(d) ? std::min(std::max(d, 2.0f), most) : 2.0f;
}

// Audio thread. Four-point cubic Hermite read `d` samples behind `base`.
inline float hermite_rt(const DelayLine& line, std::uint64_t base, float d) {
  const auto k = static_cast<std::uint64_t>(d);
  const float f = d - static_cast<float>(k);
  const float ym1 = line.buffer[(base - k + 1) & line.mask];
  const float y0 = line.buffer[(base - k) & line.mask];
  const float y1 = line.buffer[(base - k - 1) & line.mask];
  const float y2 = line.buffer[(base - k - 2) & line.mask];
  const float c1 = 0.5f * (y1 - ym1);
  const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
  const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
  return ((c3 * f + c2) * f + c1) * f + y0;
}

// Passes until an echo with this feedback has fallen by 60 dB, plus one.
inline float repeat_count(float feedback_percent) {
  const float g = std::min(0.99f, (feedback_percent < 0.0f ? -feedback_percent : feedback_percent) / 100.0f);
  if (!(g >= 0.001f)) return 1.0f;
  return std::min(-60.0f / (20.0f * std::log10(g)), 500.0f) + 1.0f;
}

}  // namespace tessaphon::dsp
