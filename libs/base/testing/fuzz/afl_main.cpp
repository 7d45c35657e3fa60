// Drives a fuzz entry point under afl-fuzz: one process runs many inputs (persistent mode) and
// reads each from the fuzzer's shared memory when it offers it, from standard input otherwise.
// Linked with AFL++'s compiler runtime, which runs the fork server and maps the coverage table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" {
int __afl_persistent_loop(unsigned int max_runs);
void __afl_manual_init();
extern unsigned char* __afl_fuzz_ptr;
extern unsigned int* __afl_fuzz_len;
// Tells the runtime that this program takes its inputs from shared memory.
int __afl_sharedmem_fuzzing = 1;
}

namespace {

// afl-fuzz looks for these markers in the binary to choose persistent mode, a deferred fork
// server and shared-memory inputs.
[[gnu::used]] volatile const char* const kPersistentMarker = "##SIG_AFL_PERSISTENT##";
[[gnu::used]] volatile const char* const kDeferredMarker = "##SIG_AFL_DEFER_FORKSRV##";
[[gnu::used]] volatile const char* const kSharedMemoryMarker = "##SIG_AFL_SHM_FUZZ##";

// Runs per process before the fork server starts a fresh one, which bounds leaked state.
constexpr unsigned kRunsPerProcess = 100000;
constexpr std::size_t kMaxInput = 1 << 20;

std::vector<std::uint8_t> read_stdin() {
  std::vector<std::uint8_t> bytes(kMaxInput);
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(0, bytes.data() + size, bytes.size() - size);
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

int main() {
  __afl_manual_init();
  while (__afl_persistent_loop(kRunsPerProcess)) {
    if (__afl_fuzz_ptr != nullptr) {
      // A copy of exactly the input's size, so reads past its end are caught by the sanitizer.
      const std::vector<std::uint8_t> input(__afl_fuzz_ptr, __afl_fuzz_ptr + *__afl_fuzz_len);
      LLVMFuzzerTestOneInput(input.data(), input.size());
    } else {
      const std::vector<std::uint8_t> input = read_stdin();
      LLVMFuzzerTestOneInput(input.data(), input.size());
    }
  }
  return 0;
}
