#include "tessaphon/dsp/resample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaphon::dsp {
namespace {

constexpr int kHalfTaps = 16;  // zero crossings on each side of the kernel's centre

double sinc(double x) {
  if (std::abs(x) < 1e-12) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

}  // namespace

std::uint64_t resampled_length(std::uint64_t frames, std::uint32_t from, std::uint32_t to) {
  if (from == 0 || to == 0) return frames;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(frames) * to + from / 2;
  return static_cast<std::uint64_t>(scaled / from);
}

std::vector<float> resample_windowed_sinc(std::span<const float> input, std::uint32_t from, std::uint32_t to) {
  if (from == 0 || to == 0 || from == to) return {input.begin(), input.end()};
  const std::uint64_t out_frames = resampled_length(input.size(), from, to);
  std::vector<float> output(out_frames);
  const double step = static_cast<double>(from) / to;  // input samples per output sample
  // Down-conversion widens the kernel so it also filters out what the lower rate cannot hold.
  const double scale = std::min(1.0, static_cast<double>(to) / from);
  const double reach = kHalfTaps / scale;
  const auto last = static_cast<std::int64_t>(input.size()) - 1;
  for (std::uint64_t n = 0; n < out_frames; ++n) {
    const double centre = static_cast<double>(n) * step;
    const auto first_tap = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(centre - reach)));
    const auto last_tap = std::min<std::int64_t>(last, static_cast<std::int64_t>(std::floor(centre + reach)));
    double sum = 0.0;
    for (std::int64_t k = first_tap; k <= last_tap; ++k) {
      const double distance = static_cast<double>(k) - centre;
      const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * distance / reach);
      sum += input[static_cast<std::size_t>(k)] * scale * sinc(distance * scale) * window;
    }
    output[n] = static_cast<float>(sum);
  }
  return output;
}

}  // namespace tessaphon::dsp
