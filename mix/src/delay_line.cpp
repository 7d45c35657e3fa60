#include "tessaphon/mix/delay_line.hpp"

#include <algorithm>
#include <bit>

namespace tessaphon::mix {

void delay_line_resize(DelayLine& line, std::uint64_t delay, std::uint64_t channels) {
  line.delay = std::min(delay, kMaxDelay);
  if (line.rings.size() != channels) {
    const std::size_t length = line.rings.empty() ? 0 : line.rings.front().size();
    line.rings.resize(channels, std::vector<float>(length, 0.0f));
  }
  if (line.delay == 0) return;
  const std::size_t old_length = line.rings.empty() ? 0 : line.rings.front().size();
  if (old_length >= line.delay + 1) return;
  const std::uint64_t length = std::min<std::uint64_t>(std::bit_ceil(line.delay + 1), kMaxDelay + 1);
  const std::size_t w = old_length == 0 ? 0 : line.write % old_length;
  for (auto& ring : line.rings) {
    std::vector<float> grown;
    grown.reserve(length);
    if (ring.size() == old_length && old_length > 0) {
      grown.insert(grown.end(), ring.begin() + static_cast<std::ptrdiff_t>(w), ring.end());
      grown.insert(grown.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(w));
    }
    grown.resize(length, 0.0f);
    ring = std::move(grown);
  }
  line.write = old_length;
}

void delay_line_process(DelayLine& line, std::span<std::vector<float>> buffers, std::uint64_t frames) {
  if (line.delay == 0) return;
  std::uint64_t end_write = line.write;
  for (std::size_t c = 0; c < buffers.size() && c < line.rings.size(); ++c) {
    auto& ring = line.rings[c];
    const std::uint64_t length = ring.size();
    if (length <= line.delay) continue;
    std::uint64_t w = line.write % length;
    auto& b = buffers[c];
    const std::uint64_t n = std::min<std::uint64_t>(frames, b.size());
    for (std::uint64_t i = 0; i < n; ++i) {
      ring[w] = b[i];
      b[i] = ring[(w + length - line.delay) % length];
      w = (w + 1) % length;
    }
    end_write = w;
  }
  line.write = end_write;
}

void delay_line_clear(DelayLine& line) {
  for (auto& ring : line.rings) std::fill(ring.begin(), ring.end(), 0.0f);
}

}  // namespace tessaphon::mix
