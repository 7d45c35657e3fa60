#pragma once
// Per-channel delay rings of power-of-two length, and sanitized copies of channel sets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::dsp {

// The owner reads and writes it: index & mask always lands in the buffer.
struct DelayLine {
  std::vector<float> buffer;  // zeroed at creation; its length never changes
  std::uint64_t mask = 0;
  std::uint64_t write_pos = 0;
};

// One line per channel, of the smallest power-of-two length at least min(max_delay + 4, 2^26)
// (the addition saturates).
std::vector<DelayLine> delay_lines_new(std::size_t channels, std::uint64_t max_delay);

// The same for a fractional request: negative or non-finite counts as 0, the rest is truncated,
// and the length is the smallest power of two at least min(delay + 12, 2^26).
std::vector<DelayLine> delay_lines_new_f32(std::size_t channels, float max_delay);

// Copies of the first min(max_channels, count) channels with every NaN or infinity replaced by 0.
std::vector<std::vector<float>> sanitized_channels(std::span<const std::vector<float>> channels,
                                                   std::size_t max_channels);

}  // namespace tessaphon::dsp
