// Edge coverage for afl-fuzz from g++'s -fsanitize-coverage=trace-pc: every basic block calls
// this hook, which counts the edge from the previous block in AFL's shared table (the runtime
// points the table at a private buffer when no fuzzer runs).
#include <cstdint>

extern "C" {
extern std::uint8_t* __afl_area_ptr;
}

namespace {
constexpr std::uintptr_t kTableMask = (1u << 16) - 1;
thread_local std::uintptr_t previous_block = 0;
}  // namespace

extern "C" [[gnu::no_sanitize_coverage, gnu::no_sanitize("address", "undefined")]]
void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const std::uintptr_t block = (pc ^ (pc >> 16)) & kTableMask;
  __afl_area_ptr[block ^ previous_block]++;
  previous_block = block >> 1;
}
