#pragma once
// Counts the allocations the current thread makes while a counter is alive, so that a test can show
// that a real-time path allocates nothing. The test executable replaces the global allocation
// functions to feed it.
#include <cstdint>

namespace tessaphon::base::testing {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  std::uint64_t count() const;
};

}  // namespace tessaphon::base::testing
