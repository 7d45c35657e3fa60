// Fuzz entry point of the ADTS, MPEG audio and AC-3 frame scans: every frame found lies inside the bytes,
// frames never overlap, and the length computation never fails on bytes in memory.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/ac3_syncframe.hpp"
#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/stream_frames.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto source = ByteSource::borrowed(std::span<const std::uint8_t>(data, size));
  for (const auto syntax : {FrameSyntax::Adts, FrameSyntax::MpegAudio, FrameSyntax::Ac3}) {
    auto frames = scan_stream_frames(source, 0, syntax);
    if (!frames) std::abort();
    std::uint64_t end = 0;
    for (const auto& f : *frames) {
      if (f.offset < end || f.length == 0 || f.offset + f.length > size) std::abort();
      end = f.offset + f.length;
    }
    if (syntax == FrameSyntax::Adts) {
      if (!choose_adts_config(source, *frames)) std::abort();
    } else if (syntax == FrameSyntax::MpegAudio && !mpeg_audio_stream_length(source, *frames)) {
      std::abort();
    }
  }
  (void)parse_xing_header(std::span<const std::uint8_t>(data, size));
  (void)parse_ac3_syncframe(std::span<const std::uint8_t>(data, size));
  return 0;
}
