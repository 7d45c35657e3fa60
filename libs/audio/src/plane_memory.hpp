#pragma once
// Room for long planes of decoded samples, made ready before the decoder writes into it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace tessaphon::audio {

// Reserves room for `frames` samples in `plane`. A large reservation is backed by huge pages where
// the system offers them and, with `map_now`, its pages are mapped at once: a whole-file decode
// then writes into memory that is already there, instead of taking one page fault per 4 KiB of
// output. Throws what `reserve` throws.
void reserve_plane(std::vector<float>& plane, std::uint64_t frames, bool map_now = true);

// The same preparation for `bytes` bytes of fresh memory at `start`, when they are many.
void prepare_memory(void* start, std::size_t bytes);

// Maps the reserved room of long planes on a helper thread while the decoder fills them. The
// kernel clears every fresh page it maps, which costs more than decoding PCM; the helper maps
// from the ends of the planes backwards, the decoder's own writes fault in the front, and both
// stop where they meet, so the clearing is shared between two cores. Joins when dropped.
class PlanePrefault {
 public:
  // Nothing starts for planes too short to be worth a thread, on a single core, or when no
  // thread can be had (the decoder's writes then map the pages as they go).
  explicit PlanePrefault(std::span<std::vector<float>> planes);
  PlanePrefault(const PlanePrefault&) = delete;
  PlanePrefault& operator=(const PlanePrefault&) = delete;
  ~PlanePrefault();

  // Frames the decoder has written to every plane so far; the helper leaves them alone.
  void written(std::uint64_t frames) { written_.store(frames, std::memory_order_relaxed); }

 private:
  struct Range {
    float* data;
    std::size_t capacity;
  };
  void run(std::vector<Range> ranges);

  std::atomic<std::uint64_t> written_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tessaphon::audio
