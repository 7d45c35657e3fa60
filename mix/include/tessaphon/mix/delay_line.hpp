#pragma once
// A multichannel delay that lines up signals of different plug-in latency. Rings grow in powers of
// two so that a growing delay reallocates rarely and keeps the held signal continuous.
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::mix {

inline constexpr std::uint64_t kMaxDelay = std::uint64_t{1} << 20;

struct DelayLine {
  std::vector<std::vector<float>> rings;  // one per channel, all of one length
  std::uint64_t write = 0;
  std::uint64_t delay = 0;
};

// Sets the delay (at most 2^20 samples) and the channel count; allocates only when the rings must
// grow or the channel count changes.
void delay_line_resize(DelayLine& line, std::uint64_t delay, std::uint64_t channels);

// Delays the first `frames` samples of every buffer in place.
void delay_line_process(DelayLine& line, std::span<std::vector<float>> buffers, std::uint64_t frames);

// Forgets the held signal.
void delay_line_clear(DelayLine& line);

}  // namespace tessaphon::mix
