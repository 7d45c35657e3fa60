#include "tessaphon/audio/stream_writer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "flac_encoder.hpp"
#include "stream_common.hpp"
#include "tessaphon/audio/aiff_header.hpp"

namespace tessaphon::audio {
namespace {

constexpr std::uint64_t kPieceFrames = 4096;

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

std::uint64_t channel_count(const AudioStreamWriter& writer) {
  return std::visit(Overloaded{[](const WavStream& s) { return s.header.channels; },
                               [](const AiffStream& s) -> std::uint64_t { return s.channels; },
                               [](const FlacStream& s) -> std::uint64_t { return s.channels; }},
                    writer);
}

bool has_failed(const AudioStreamWriter& writer) {
  return std::visit([](const auto& s) { return s.failed; }, writer);
}

std::uint64_t frames_written(const AudioStreamWriter& writer) {
  return std::visit([](const auto& s) { return s.frames_written; }, writer);
}

AudioError too_many_flac_frames() {
  return AudioError::too_large("too many frames for FLAC");
}

std::expected<void, AudioError> check_aiff(const AiffStream& s, std::uint64_t total) {
  auto header = write_aiff(s.channels, s.sample_rate, s.sample_format, total);
  if (!header) return std::unexpected(header.error());
  return {};
}

std::expected<void, AudioError> write_wav(WavStream& s,
                                          std::span<const std::span<const float>> slices,
                                          std::uint64_t frames, std::uint64_t total) {
  if (auto room = check_wav_header(s.header, total); !room) return room;
  const PcmFrameFormat format{s.header.bits_per_sample, s.header.is_float, false};
  if (auto packed = pack_pcm_frames(s.sink, s.scratch, slices, frames, s.dither, format); !packed) {
    s.failed = true;
    return std::unexpected(AudioError::io(packed.error()));
  }
  s.frames_written = total;
  return {};
}

std::expected<void, AudioError> write_aiff_block(AiffStream& s,
                                                 std::span<const std::span<const float>> slices,
                                                 std::uint64_t frames, std::uint64_t total) {
  if (auto room = check_aiff(s, total); !room) return room;
  const PcmFrameFormat format{bits_per_sample(s.sample_format), is_float(s.sample_format), true};
  if (auto packed = pack_pcm_frames(s.sink, s.scratch, slices, frames, s.dither, format); !packed) {
    s.failed = true;
    return std::unexpected(AudioError::io(packed.error()));
  }
  s.frames_written = total;
  return {};
}

std::expected<void, AudioError> write_flac(FlacStream& s,
                                           std::span<const std::span<const float>> slices,
                                           std::uint64_t frames, std::uint64_t total) {
  if (total > kMaxFlacFrames) return std::unexpected(too_many_flac_frames());
  std::vector<std::int32_t*> pointers(s.channels);
  std::vector<std::span<const float>> pieces(s.channels);
  for (std::uint64_t first = 0; first < frames; first += kPieceFrames) {
    const std::size_t count = static_cast<std::size_t>(std::min(kPieceFrames, frames - first));
    for (std::size_t c = 0; c < s.channels; ++c) {
      s.samples[c].resize(count);
      pointers[c] = s.samples[c].data();
      pieces[c] = slices[c].subspan(static_cast<std::size_t>(first), count);
    }
    quantize_channels(s.dither, pieces, pointers, count);
    if (auto encoded = s.encoder->encode(pointers, static_cast<std::uint32_t>(count)); !encoded) {
      s.failed = true;
      return std::unexpected(AudioError::encode_failed("FLAC: " + encoded.error()));
    }
    auto& bytes = s.encoder->output();
    auto written = write_all(s.sink, bytes);
    bytes.clear();
    if (!written) {
      s.failed = true;
      return written;
    }
  }
  s.frames_written = total;
  return {};
}

}  // namespace

std::expected<AudioStreamWriter, AudioError> open_stream_writer(AudioSink sink,
                                                                const EncodeOptions& settings,
                                                                std::uint32_t sample_rate,
                                                                std::uint16_t channels) {
  if (const auto feature = encoder_feature(settings.format))
    return std::unexpected(AudioError::unsupported(
        fmt::format("writing {} needs the `{}` feature", to_text(settings.format), *feature)));
  if (settings.layout && settings.layout->channels != channels)
    return std::unexpected(AudioError::encode_failed(
        fmt::format("a {}-channel layout for {} channels", settings.layout->channels, channels)));

  auto wrap = [](auto stream) -> std::expected<AudioStreamWriter, AudioError> {
    if (!stream) return std::unexpected(std::move(stream.error()));
    return AudioStreamWriter(std::move(*stream));
  };
  switch (settings.format) {
    case OutputFormat::Wav:
      return wrap(wav_stream_begin(std::move(sink), channels, sample_rate, settings));
    case OutputFormat::Aiff:
      return wrap(aiff_stream_begin(std::move(sink), channels, sample_rate, settings));
    default:
      return wrap(flac_stream_begin(std::move(sink), channels, sample_rate, settings));
  }
}

std::expected<void, AudioError> check_room_for_frames(const AudioStreamWriter& writer,
                                                      std::uint64_t frames) {
  const std::uint64_t total = saturating_total(frames_written(writer), frames);
  return std::visit(
      Overloaded{[&](const WavStream& s) { return check_wav_header(s.header, total); },
                 [&](const AiffStream& s) { return check_aiff(s, total); },
                 [&](const FlacStream&) -> std::expected<void, AudioError> {
                   if (total > kMaxFlacFrames) return std::unexpected(too_many_flac_frames());
                   return {};
                 }},
      writer);
}

std::expected<void, AudioError> write_planar_block(AudioStreamWriter& writer,
                                                   std::span<const std::span<const float>> slices,
                                                   std::uint64_t frames) {
  const std::uint64_t channels = channel_count(writer);
  if (slices.size() != channels)
    return std::unexpected(AudioError::encode_failed(
        fmt::format("a block of {} channels for a {}-channel file", slices.size(), channels)));
  std::uint64_t shortest = UINT64_MAX;
  for (const auto& slice : slices) shortest = std::min<std::uint64_t>(shortest, slice.size());
  if (shortest < frames)
    return std::unexpected(AudioError::encode_failed(
        fmt::format("{} frames asked for, but a channel holds {}", frames, shortest)));
  if (has_failed(writer)) return std::unexpected(encoder_failed_error());

  const std::uint64_t total = saturating_total(frames_written(writer), frames);
  return std::visit(
      Overloaded{[&](WavStream& s) { return write_wav(s, slices, frames, total); },
                 [&](AiffStream& s) { return write_aiff_block(s, slices, frames, total); },
                 [&](FlacStream& s) { return write_flac(s, slices, frames, total); }},
      writer);
}

std::expected<AudioSink, AudioError> finish_stream_writer(AudioStreamWriter writer) {
  return std::visit(Overloaded{[](WavStream& s) { return wav_stream_finish(std::move(s)); },
                               [](AiffStream& s) { return aiff_stream_finish(std::move(s)); },
                               [](FlacStream& s) { return flac_stream_finish(std::move(s)); }},
                    writer);
}

}  // namespace tessaphon::audio
