#include "tessaphon/playback/input_monitor.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::playback {

void SampleQueue::push_back(float v) {
  if (store_.empty()) return;
  if (size_ == store_.size()) pop_front(1);
  store_[(head_ + size_) % store_.size()] = v;
  ++size_;
}

void SampleQueue::pop_front(std::size_t n) {
  n = std::min(n, size_);
  if (n == 0) return;
  head_ = (head_ + n) % store_.size();
  size_ -= n;
}

std::shared_ptr<InputMonitor> new_input_monitor(std::uint64_t channels, std::uint32_t rate) {
  auto monitor = std::make_shared<InputMonitor>();
  monitor->channels = std::max<std::uint64_t>(channels, 1);
  monitor->rate = rate;
  monitor->limit = monitor->channels * (rate == 0 ? 24000 : rate / 2);
  // One second of room, so that pushes never allocate while the queue is kept at half a second.
  monitor->queue = SampleQueue(monitor->channels * std::max<std::uint32_t>(rate, 48000));
  return monitor;
}

void push_input_monitor(InputMonitor& monitor, std::span<const float> samples) {
  std::unique_lock lock(monitor.lock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (float v : samples) monitor.queue.push_back(std::isfinite(v) ? v : 0.0f);
  if (monitor.queue.size() > monitor.limit) monitor.queue.pop_front(monitor.queue.size() - monitor.limit);
}

void read_input_monitor(InputMonitor& monitor, std::span<const std::span<float>> buffers, std::uint64_t frames,
                        std::uint32_t output_rate) {
  for (std::span<float> b : buffers) std::fill_n(b.begin(), std::min<std::uint64_t>(frames, b.size()), 0.0f);
  std::unique_lock lock(monitor.lock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const std::uint64_t c = monitor.channels;
  const double step =
      monitor.rate != 0 && output_rate != 0 ? static_cast<double>(monitor.rate) / output_rate : 1.0;
  auto& q = monitor.queue;
  for (std::uint64_t i = 0; i < frames; ++i) {
    while (monitor.phase >= 1.0) {
      if (q.size() < 2 * c) return;
      q.pop_front(c);
      monitor.phase -= 1.0;
    }
    if (q.size() < 2 * c) return;
    const float t = static_cast<float>(monitor.phase);
    for (std::uint64_t j = 0; j < c && j < buffers.size(); ++j) {
      if (i >= buffers[j].size()) continue;
      const float g = q[j], h = q[c + j];
      buffers[j][i] = (h - g) * t + g;
    }
    monitor.phase += step;
  }
}

}  // namespace tessaphon::playback
