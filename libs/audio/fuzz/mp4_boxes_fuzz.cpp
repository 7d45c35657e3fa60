// Fuzz entry point of the MP4 box walk and its table checks. None may read outside the bytes, and a
// refusal is always a broken-file error.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/mp4_box_checks.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto walk = check_mp4_audio_boxes(bytes, 0, size); !walk && walk.error().kind != AudioErrorKind::Malformed)
    std::abort();
  // The table checks on their own, at a few payload offsets inside and past the bytes.
  for (std::uint64_t at : {std::uint64_t{0}, std::uint64_t{8}, std::uint64_t{size}, std::uint64_t{size} + 8}) {
    (void)check_stsz_box(bytes, at, size);
    (void)check_stsc_box(bytes, at);
    (void)stts_scan_cost(bytes, at, size, 1u << 20);
  }
  return 0;
}
