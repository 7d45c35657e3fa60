#pragma once
// Measuring a tone in a plug-in's output at 48 kHz.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tessaphon::dsp {

// Amplitude of the component at `freq` Hz in `x` from frame `from` on (by default the second
// half, past any glide or attack).
inline double component(const std::vector<float>& x, double freq, std::size_t from) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = from; i < x.size(); ++i) {
    re += x[i] * std::cos(2.0 * std::numbers::pi * freq * i / 48000.0);
    im += x[i] * std::sin(2.0 * std::numbers::pi * freq * i / 48000.0);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

inline double component(const std::vector<float>& x, double freq) {
  return component(x, freq, x.size() / 2);
}

}  // namespace tessaphon::dsp
