#include "stream_common.hpp"
#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {

std::expected<WavStream, AudioError> wav_stream_begin(AudioSink sink, std::uint16_t channels,
                                                      std::uint32_t sample_rate,
                                                      const EncodeOptions& settings) {
  if (auto shape = check_buffer_shape(channels, sample_rate); !shape)
    return std::unexpected(shape.error());
  WavHeaderArgs header{
      .channels = channels,
      .sample_rate = sample_rate,
      .bits_per_sample = bits_per_sample(settings.bit_depth),
      .is_float = is_float(settings.bit_depth),
      .metadata = settings.metadata,
      .channel_mask = settings.layout ? std::optional(settings.layout->mask) : std::nullopt,
      .force_rf64 = settings.force_rf64,
  };
  auto start = header_start(sink);
  if (!start) return std::unexpected(start.error());
  auto bytes = build_wav_header(header, 0);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = write_all(sink, *bytes); !written) return std::unexpected(written.error());
  const std::uint16_t bits = header.bits_per_sample;
  return WavStream{
      .sink = std::move(sink),
      .header = std::move(header),
      .header_position = *start,
      .dither = make_dither_states(bits, settings.dither, channels),
      .scratch = {},
      .frames_written = 0,
      .failed = false,
  };
}

std::expected<AudioSink, AudioError> wav_stream_finish(WavStream stream) {
  if (stream.failed) return std::unexpected(encoder_failed_error());
  const std::uint64_t data_bytes =
      stream.header.bits_per_sample / 8 * stream.header.channels * stream.frames_written;
  if (auto padded = write_pad_byte(stream.sink, data_bytes); !padded)
    return std::unexpected(padded.error());
  auto header = build_wav_header(stream.header, stream.frames_written);
  if (!header) return std::unexpected(header.error());
  if (auto patched = patch_and_flush(stream.sink, stream.header_position, *header); !patched)
    return std::unexpected(patched.error());
  return std::move(stream.sink);
}

}  // namespace tessaphon::audio
