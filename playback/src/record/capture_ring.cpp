#include "tessaphon/playback/capture_ring.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace tessaphon::playback {

std::uint64_t capture_ring_capacity(std::uint32_t sample_rate, std::uint64_t channels) {
  const std::uint64_t c = std::max<std::uint64_t>(channels, 1);
  const std::uint64_t limit = std::uint64_t{1} << 25;
  // Four seconds, computed so that a large channel count cannot overflow before the cap.
  const std::uint64_t wanted = c > limit ? limit : std::min<std::uint64_t>(std::uint64_t{sample_rate} * c * 4, limit);
  return std::bit_ceil(std::max<std::uint64_t>(wanted, 2));
}

CaptureRing::CaptureRing(std::uint32_t sample_rate, std::uint64_t channels)
    : CaptureRing(Exact{}, capture_ring_capacity(sample_rate, channels)) {}

CaptureRing::CaptureRing(Exact, std::uint64_t capacity) : samples_(capacity, 0.0f), mask_(capacity - 1) {}

std::unique_ptr<CaptureRing> CaptureRing::with_capacity(std::uint64_t capacity) {
  return std::unique_ptr<CaptureRing>(new CaptureRing(Exact{}, std::bit_ceil(std::max<std::uint64_t>(capacity, 2))));
}

void CaptureRing::store_chunk(std::span<const float> chunk, std::uint64_t& owed) {
  const auto free_room = [this] {
    const std::uint64_t used = write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
    return used > capacity() ? 0 : capacity() - used;
  };
  std::uint64_t w = write_.load(std::memory_order_relaxed);
  const std::uint64_t room = free_room();
  const std::uint64_t owed_before = owed;
  const std::uint64_t fill = std::min(owed, room);
  for (std::uint64_t i = 0; i < fill; ++i) samples_[(w + i) & mask_] = 0.0f;
  w += fill;
  write_.store(w, std::memory_order_release);
  owed -= fill;

  std::uint64_t lost = chunk.size();
  if (owed_before <= room) {
    const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), free_room());
    for (std::uint64_t k = 0; k < n; ++k) {
      const float v = chunk[k];
      samples_[(w + k) & mask_] = std::isfinite(v) ? v : 0.0f;
    }
    write_.store(w + n, std::memory_order_release);
    lost = chunk.size() - n;
  }
  owed = owed > std::numeric_limits<std::uint64_t>::max() - lost ? std::numeric_limits<std::uint64_t>::max()
                                                                  : owed + lost;
  if (lost > 0) dropped.fetch_add(lost, std::memory_order_relaxed);
}

void CaptureRing::drain_into(std::vector<float>& out) {
  const std::uint64_t w = write_.load(std::memory_order_acquire);
  for (std::uint64_t j = read_.load(std::memory_order_relaxed); j < w; ++j) out.push_back(samples_[j & mask_]);
  read_.store(w, std::memory_order_release);
}

void CaptureRing::skip_to_write() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

std::uint64_t CaptureRing::waiting() const {
  return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

void CaptureRing::post_writer_error(std::string text) {
  std::lock_guard lock(error_lock_);
  writer_error_ = std::move(text);
}

std::optional<std::string> CaptureRing::take_writer_error() {
  std::lock_guard lock(error_lock_);
  return std::exchange(writer_error_, std::nullopt);
}

void CaptureRing::clear_writer_error() {
  std::lock_guard lock(error_lock_);
  writer_error_.reset();
}

}  // namespace tessaphon::playback
