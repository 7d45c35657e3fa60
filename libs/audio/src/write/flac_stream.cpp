#include <fmt/format.h>

#include <algorithm>

#include "flac_encoder.hpp"
#include "stream_common.hpp"
#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {
namespace {

// The speaker mask a FLAC file of this many channels has when no layout is given.
std::uint32_t flac_file_mask(std::uint64_t channels) {
  constexpr std::uint32_t kTable[] = {0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  if (channels >= 1 && channels <= 8) return kTable[channels - 1];
  return channels == 12 ? 0x2D63F : 0;
}

// The speaker mask a FLAC decoder assumes for this many channels.
std::uint32_t flac_default_mask(std::uint64_t channels) {
  constexpr std::uint32_t kTable[] = {0x4, 0x3, 0x7, 0x33, 0x607, 0x60F, 0x70F, 0x63F};
  if (channels >= 1 && channels <= 8) return kTable[channels - 1];
  return channels == 12 ? 0x2D63F : 0;
}

AudioError flac_error(const std::string& reason) {
  return AudioError::encode_failed("FLAC: " + reason);
}

}  // namespace

FlacStream::FlacStream(AudioSink sink, std::unique_ptr<FlacEncoder> encoder)
    : sink(std::move(sink)), encoder(std::move(encoder)) {}
FlacStream::FlacStream(FlacStream&&) noexcept = default;
FlacStream& FlacStream::operator=(FlacStream&&) noexcept = default;
FlacStream::~FlacStream() = default;

std::expected<std::uint32_t, AudioError> flac_stream_params(std::uint64_t channels,
                                                            std::uint32_t sample_rate,
                                                            BitDepth depth) {
  if (auto shape = check_buffer_shape(channels, sample_rate); !shape)
    return std::unexpected(shape.error());
  if (channels > 8)
    return std::unexpected(
        AudioError::unsupported(fmt::format("FLAC supports at most 8 channels, got {}", channels)));
  if (sample_rate > 655350)
    return std::unexpected(
        AudioError::unsupported(fmt::format("FLAC sample rate {} exceeds 655350 Hz", sample_rate)));
  if (is_float(depth))
    return std::unexpected(AudioError::unsupported("FLAC cannot store 32-bit float samples"));
  return bits_per_sample(depth);
}

std::expected<FlacStream, AudioError> flac_stream_begin(AudioSink sink, std::uint16_t channels,
                                                        std::uint32_t sample_rate,
                                                        const EncodeOptions& settings) {
  auto bits = flac_stream_params(channels, sample_rate, settings.bit_depth);
  if (!bits) return std::unexpected(bits.error());

  const std::uint32_t mask = settings.layout ? settings.layout->mask : flac_file_mask(channels);
  std::optional<std::string> comment;
  if (mask != flac_default_mask(channels))
    comment = fmt::format("WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x{:04X}", mask);
  auto encoder = FlacEncoder::create(sample_rate, channels, *bits, comment);
  if (!encoder) return std::unexpected(flac_error(encoder.error()));

  auto start = header_start(sink);
  if (!start) return std::unexpected(start.error());
  if (auto written = write_all(sink, (*encoder)->output()); !written)
    return std::unexpected(written.error());
  (*encoder)->output().clear();

  FlacStream stream(std::move(sink), std::move(*encoder));
  stream.channels = channels;
  stream.sample_rate = sample_rate;
  stream.header_position = *start;
  stream.dither =
      make_dither_states(std::clamp<std::uint32_t>(*bits, 2, 32), settings.dither, channels);
  stream.samples.resize(channels);
  return stream;
}

std::expected<AudioSink, AudioError> flac_stream_finish(FlacStream stream) {
  if (stream.failed) return std::unexpected(encoder_failed_error());
  if (auto finished = stream.encoder->finish(); !finished)
    return std::unexpected(flac_error(finished.error()));
  if (auto written = write_all(stream.sink, stream.encoder->output()); !written)
    return std::unexpected(written.error());
  // The stream information follows the 4-byte marker and the 4-byte metadata block header.
  if (auto patched =
          patch_and_flush(stream.sink, stream.header_position + 8, stream.encoder->stream_info());
      !patched)
    return std::unexpected(patched.error());
  return std::move(stream.sink);
}

}  // namespace tessaphon::audio
