#include "stream_common.hpp"
#include "tessaphon/audio/aiff_header.hpp"
#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {

std::expected<AiffStream, AudioError> aiff_stream_begin(AudioSink sink, std::uint16_t channels,
                                                        std::uint32_t sample_rate,
                                                        const EncodeOptions& settings) {
  if (auto shape = check_buffer_shape(channels, sample_rate); !shape)
    return std::unexpected(shape.error());
  auto start = header_start(sink);
  if (!start) return std::unexpected(start.error());
  auto header = write_aiff(channels, sample_rate, settings.bit_depth, 0);
  if (!header) return std::unexpected(header.error());
  if (auto written = write_all(sink, *header); !written) return std::unexpected(written.error());
  return AiffStream{
      .sink = std::move(sink),
      .channels = channels,
      .sample_rate = sample_rate,
      .sample_format = settings.bit_depth,
      .header_position = *start,
      .dither =
          make_dither_states(bits_per_sample(settings.bit_depth), settings.dither, channels),
      .scratch = {},
      .frames_written = 0,
      .failed = false,
  };
}

std::expected<AudioSink, AudioError> aiff_stream_finish(AiffStream stream) {
  if (stream.failed) return std::unexpected(encoder_failed_error());
  const std::uint64_t data_bytes = std::uint64_t{bytes_per_sample(stream.sample_format)} *
                                   stream.frames_written * stream.channels;
  if (auto padded = write_pad_byte(stream.sink, data_bytes); !padded)
    return std::unexpected(padded.error());
  auto header =
      write_aiff(stream.channels, stream.sample_rate, stream.sample_format, stream.frames_written);
  if (!header) return std::unexpected(header.error());
  if (auto patched = patch_and_flush(stream.sink, stream.header_position, *header); !patched)
    return std::unexpected(patched.error());
  return std::move(stream.sink);
}

}  // namespace tessaphon::audio
