// Fuzz entry point of the ALAC cookie reader: any bytes give a configuration or a short-cookie
// sentence, never a read outside them.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/alac_cookie.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = tessaphon::audio::parse_alac_cookie(std::span<const std::uint8_t>(data, size));
  if (!parsed && parsed.error().empty()) std::abort();
  if (parsed && size < 24) std::abort();
  return 0;
}
