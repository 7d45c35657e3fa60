#pragma once
// The lock-free ring that carries captured samples from the capture callback to the take writer.
// When the writer falls behind, samples that do not fit are counted as lost and later paid back as
// the same number of zeros, so a take keeps the length of the time it covered.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::playback {

enum class InputStatus : std::uint8_t { Running = 0, Unavailable = 1, Failed = 2 };

class CaptureRing {
 public:
  // About four seconds of input, a power of two of at most 2^25 samples.
  CaptureRing(std::uint32_t sample_rate, std::uint64_t channels);
  // A ring of exactly `capacity` samples (a power of two).
  static std::unique_ptr<CaptureRing> with_capacity(std::uint64_t capacity);

  std::uint64_t capacity() const { return samples_.size(); }

  // Producer: stores one chunk while recording; `owed` is the callback's owed-silence count.
  void store_chunk(std::span<const float> chunk, std::uint64_t& owed);
  // Consumer: appends everything stored since the last drain.
  void drain_into(std::vector<float>& out);
  // Moves the read index up to the write index: nothing captured so far will be drained.
  void skip_to_write();
  std::uint64_t waiting() const;

  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<bool> recording{false};
  std::atomic<std::uint8_t> status{static_cast<std::uint8_t>(InputStatus::Running)};

  void post_writer_error(std::string text);
  std::optional<std::string> take_writer_error();
  void clear_writer_error();

 private:
  struct Exact {};
  CaptureRing(Exact, std::uint64_t capacity);
  std::vector<float> samples_;
  std::uint64_t mask_;
  std::atomic<std::uint64_t> write_{0};
  std::atomic<std::uint64_t> read_{0};
  std::mutex error_lock_;
  std::optional<std::string> writer_error_;
};

// The ring's capacity for a rate and channel count.
std::uint64_t capture_ring_capacity(std::uint32_t sample_rate, std::uint64_t channels);

}  // namespace tessaphon::playback
