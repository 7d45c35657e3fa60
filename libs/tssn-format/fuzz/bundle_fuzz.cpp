// Fuzz entry point of the session bundle reader, with small budgets so hostile sizes are cheap.
#include <cstdint>
#include <span>

#include "tessaphon/tssn/bundle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tessaphon::tssn::BundleLimits limits{64, 1 << 20, 1 << 16};
  (void)tessaphon::tssn::read_session_bundle(std::span<const std::uint8_t>(data, size), limits);
  return 0;
}
