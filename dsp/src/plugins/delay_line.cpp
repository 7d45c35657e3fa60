#include "tessaphon/dsp/plugins/delay_line.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace tessaphon::dsp {
namespace {

constexpr std::uint64_t kLongestLine = std::uint64_t{1} << 26;

std::vector<DelayLine> lines_of_length(std::size_t channels, std::uint64_t wanted) {
  const std::uint64_t length = std::bit_ceil(std::min(wanted, kLongestLine));
  std::vector<DelayLine> lines(channels);
  for (auto& line : lines) {
    line.buffer.assign(length, 0.0f);
    line.mask = length - 1;
    line.write_pos = 0;
  }
  return lines;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::vector<DelayLine> delay_lines_new(std::size_t channels, std::uint64_t max_delay) {
  return lines_of_length(channels, saturating_add(max_delay, 4));
}

std::vector<DelayLine> delay_lines_new_f32(std::size_t channels, float max_delay) {
  std::uint64_t whole = 0;
  if (std::isfinite(max_delay) && max_delay > 0.0f)
    whole = max_delay >= 1.8446744e19f ? std::numeric_limits<std::uint64_t>::max()
                                       : static_cast<std::uint64_t>(max_delay);
  return lines_of_length(channels, saturating_add(whole, 12));
}

std::vector<std::vector<float>> sanitized_channels(std::span<const std::vector<float>> channels,
                                                   std::size_t max_channels) {
  const std::size_t count = std::min(max_channels, channels.size());
  std::vector<std::vector<float>> out(count);
  for (std::size_t c = 0; c < count; ++c) {
    out[c] = channels[c];
    for (float& sample : out[c])
      if (!std::isfinite(sample)) sample = 0.0f;
  }
  return out;
}

}  // namespace tessaphon::dsp
