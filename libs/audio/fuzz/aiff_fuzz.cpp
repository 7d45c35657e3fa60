// Fuzz entry point of the AIFF and AIFF-C reader. Describing and decoding must agree.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/pcm_file_layout.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto header = read_aiff_header(ByteSource::borrowed(bytes));
  if (header)
    if (const auto* layout = std::get_if<PcmFileLayout>(&*header);
        layout && (layout->data_offset > size || layout->data_len > size - layout->data_offset))
      std::abort();
  const auto info = audio_file_info(bytes, "aiff");
  const auto decoded = decode_audio_file(bytes, "aiff", DecodeOptions{std::nullopt, 1 << 20});
  if (info && decoded && info->container == FileKind::Aiff) {
    if (decoded->buffer.planes.size() != info->channels) std::abort();
    for (const auto& plane : decoded->buffer.planes)
      if (plane.size() != info->frames) std::abort();
  }
  return 0;
}
