#include "plane_memory.hpp"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <system_error>

namespace tessaphon::audio {

namespace {

// Below this a reservation is left to the allocator: faulting it in page by page costs little.
constexpr std::size_t kPrepareBytes = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// The helper maps this many bytes of one plane at a time before it looks at the decoder again.
constexpr std::size_t kPrefaultStep = std::size_t{2} << 20;

// A helper only pays when it has a core of its own.
bool several_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

std::uintptr_t page_size() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

void advise_huge_pages(void* start, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  const auto huge_begin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const auto huge_end = (begin + bytes) & ~(kHugePage - 1);
  // A hint: a kernel without it leaves the pages small.
  if (huge_end > huge_begin) ::madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
}

// Maps the whole pages inside [begin, end) writable, as a first write would, without writing.
void map_pages(std::uintptr_t begin, std::uintptr_t end) {
#ifdef MADV_POPULATE_WRITE
  const auto page = page_size();
  const auto page_begin = (begin + page - 1) & ~(page - 1);
  const auto page_end = end & ~(page - 1);
  if (page_end > page_begin) ::madvise(reinterpret_cast<void*>(page_begin), page_end - page_begin, MADV_POPULATE_WRITE);
#else
  (void)begin, (void)end;
#endif
}

}  // namespace

void prepare_memory(void* start, std::size_t bytes) {
  if (bytes < kPrepareBytes) return;
  advise_huge_pages(start, bytes);
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  map_pages(begin, begin + bytes);
}

void reserve_plane(std::vector<float>& plane, std::uint64_t frames, bool map_now) {
  if (frames <= plane.capacity()) return;
  plane.reserve(frames);
  const std::size_t bytes = plane.capacity() * sizeof(float);
  if (map_now) prepare_memory(plane.data(), bytes);
  else if (bytes >= kPrepareBytes) advise_huge_pages(plane.data(), bytes);
}

PlanePrefault::PlanePrefault(std::span<std::vector<float>> planes) {
  std::vector<Range> ranges;
  std::size_t total = 0;
  for (auto& plane : planes) {
    ranges.push_back({plane.data() + plane.size(), plane.capacity() - plane.size()});
    total += ranges.back().capacity * sizeof(float);
  }
  if (total < kPrepareBytes || !several_cores()) return;
  try {
    thread_ = std::thread([this, ranges = std::move(ranges)]() mutable { run(std::move(ranges)); });
  } catch (const std::system_error&) {
    // No helper: the pages are mapped by the writes themselves.
  }
}

PlanePrefault::~PlanePrefault() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void PlanePrefault::run(std::vector<Range> ranges) {
  constexpr std::size_t kStepFrames = kPrefaultStep / sizeof(float);
  std::size_t longest = 0;
  for (const auto& range : ranges) longest = std::max(longest, range.capacity);
  // Step by step from the ends backwards, every plane in turn, until the decoder's front is near.
  for (std::size_t end = longest; end > 0 && !stop_.load(std::memory_order_relaxed);) {
    const std::size_t begin = end > kStepFrames ? end - kStepFrames : 0;
    if (begin <= written_.load(std::memory_order_relaxed) + kStepFrames) return;
    for (const auto& range : ranges) {
      if (begin >= range.capacity) continue;
      const auto start = reinterpret_cast<std::uintptr_t>(range.data);
      map_pages(start + begin * sizeof(float), start + std::min(end, range.capacity) * sizeof(float));
    }
    end = begin;
  }
}

}  // namespace tessaphon::audio
