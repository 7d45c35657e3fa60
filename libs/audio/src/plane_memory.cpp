#include "plane_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace tessaphon::audio {

namespace {

// Below this a reservation is left to the allocator: faulting it in page by page costs little.
constexpr std::size_t kPrepareBytes = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void prepare_pages(void* start, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  const auto end = begin + bytes;
  const auto huge_begin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const auto huge_end = end & ~(kHugePage - 1);
  // Both are hints: a kernel without them leaves the pages to be faulted in on first write.
  if (huge_end > huge_begin)
    ::madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  const auto page_begin = (begin + page - 1) & ~(page - 1);
  const auto page_end = end & ~(page - 1);
  if (page_end > page_begin)
    ::madvise(reinterpret_cast<void*>(page_begin), page_end - page_begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

void prepare_memory(void* start, std::size_t bytes) {
  if (bytes >= kPrepareBytes) prepare_pages(start, bytes);
}

void reserve_plane(std::vector<float>& plane, std::uint64_t frames) {
  if (frames <= plane.capacity()) return;
  plane.reserve(frames);
  prepare_memory(plane.data(), plane.capacity() * sizeof(float));
}

}  // namespace tessaphon::audio
