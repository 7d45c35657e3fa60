#pragma once
// The newest half second of live input, carried from the capture thread to the render cycle. Both
// sides only try its lock, so neither ever waits; the reader converts the input's rate to the
// output's by linear interpolation.
#include <cstdint>
#include <vector>
#include <memory>
#include <mutex>
#include <span>

namespace tessaphon::playback {

// A queue of samples over storage made once: pushing past the storage drops the oldest sample.
class SampleQueue {
 public:
  explicit SampleQueue(std::size_t capacity = 0) : store_(capacity) {}
  std::size_t size() const { return size_; }
  float operator[](std::size_t i) const { return store_[(head_ + i) % store_.size()]; }
  void push_back(float v);
  void pop_front(std::size_t n);

 private:
  std::vector<float> store_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

struct InputMonitor {
  std::mutex lock;
  SampleQueue queue;  // interleaved frames, oldest first
  double phase = 0.0;       // between the first and the second queued frame
  std::uint64_t channels = 1;
  std::uint64_t limit = 0;  // samples kept at most: half a second
  std::uint32_t rate = 0;
};

std::shared_ptr<InputMonitor> new_input_monitor(std::uint64_t channels, std::uint32_t rate);

// Appends whole interleaved frames, a non-finite sample as 0; the oldest input goes beyond the limit.
// Skips the chunk when the reader holds the lock.
void push_input_monitor(InputMonitor& monitor, std::span<const float> samples);

// Fills buffer j with the monitor's channel j for `frames` frames at `output_rate`; silence where
// the input has run dry or the lock is busy.
void read_input_monitor(InputMonitor& monitor, std::span<const std::span<float>> buffers, std::uint64_t frames,
                        std::uint32_t output_rate);

}  // namespace tessaphon::playback
