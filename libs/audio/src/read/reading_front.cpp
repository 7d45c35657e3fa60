// The entry into the library for everything that reads audio files.
#include <algorithm>
#include <limits>
#include <exception>
#include <new>
#include <utility>
#include <variant>

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_kind.hpp"
#include "tessaphon/audio/pcm_file_layout.hpp"
#include "../plane_memory.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kHeadBytes = 65536;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t mul_saturating(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax / b ? kMax : a * b;
}

std::uint16_t clamp_channels(std::size_t count) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(count, 65535));
}

}  // namespace

std::uint64_t frame_count(const AudioBuffer& buffer) {
  if (buffer.planes.empty()) return 0;
  std::size_t frames = buffer.planes.front().size();
  for (const auto& plane : buffer.planes) frames = std::min(frames, plane.size());
  return frames;
}

AudioReader::AudioReader(AudioInfo info, bool frames_known, bool native, std::unique_ptr<BufferStream> stream)
    : info_(std::move(info)), frames_known_(frames_known), native_(native), stream_(std::move(stream)) {}

std::expected<bool, AudioError> BufferStream::next_into(AudioInfo& info, AudioBuffer& out) {
  auto got = next(info);
  if (!got) return std::unexpected(got.error());
  if (!*got) return false;
  out = std::move(**got);
  return true;
}

std::expected<std::optional<AudioBuffer>, AudioError> IntoBufferStream::next(AudioInfo& info) {
  AudioBuffer buffer;
  auto got = next_into(info, buffer);
  if (!got) return std::unexpected(got.error());
  if (!*got) return std::nullopt;
  return buffer;
}

std::expected<std::optional<AudioBuffer>, AudioError> AudioReader::next_buffer() {
  if (ended_ || !stream_) return std::nullopt;
  auto next = stream_->next(info_);
  if (next && !*next) ended_ = true;
  return next;
}

std::expected<bool, AudioError> AudioReader::next_buffer_into(AudioBuffer& out) {
  if (ended_ || !stream_) return false;
  auto next = stream_->next_into(info_, out);
  if (next && !*next) ended_ = true;
  return next;
}

std::expected<AudioReader, AudioError> open_audio(const ByteSource& source, std::optional<std::string_view> extension,
                                                  const DecodeOptions& options) {
  const auto head = read_exact_to_vec(source, 0, std::min(source.len(), kHeadBytes));
  if (!head) return std::unexpected(head.error());
  const auto kind = detect_kind(*head, extension);
  auto native = open_native(source, kind, options.track);
  if (!native) return std::unexpected(native.error());
  if (*native) return std::move(**native);

  auto whole = read_source_to_memory(source);
  if (!whole) return std::unexpected(whole.error());
  auto reader = open_fallback_reader(std::move(*whole), kind, options.track);
  if (!reader) {
    if (reader.error().kind == AudioErrorKind::Unsupported)
      if (auto reason = explain_unsupported(source, kind)) return std::unexpected(AudioError::malformed(std::move(*reason)));
    return std::unexpected(reader.error());
  }
  if (kind == FileKind::Wav) {
    // A WAVE file of a codec the own reader does not convert keeps its broadcast metadata.
    if (auto header = read_wav_header(source); header)
      if (const auto* not_pcm = std::get_if<NotPcm>(&*header); not_pcm && not_pcm->metadata)
        reader->info().metadata = not_pcm->metadata;
  }
  return reader;
}

std::expected<DecodedAudio, AudioError> decode_audio_file(std::span<const std::uint8_t> bytes,
                                                          std::optional<std::string_view> extension,
                                                          const DecodeOptions& options) {
  return decode_audio_source(ByteSource::borrowed(bytes), extension, options);
}

std::expected<DecodedAudio, AudioError> decode_audio_source(const ByteSource& source,
                                                            std::optional<std::string_view> extension,
                                                            const DecodeOptions& options) {
  auto reader = open_audio(source, extension, options);
  if (!reader) return std::unexpected(reader.error());
  if (reader->frames_known()) {
    const auto samples = mul_saturating(std::max<std::uint64_t>(reader->info().channels, 1), reader->info().frames);
    if (samples > options.max_samples)
      return std::unexpected(AudioError::too_large(fmt::format("{} samples exceeds the decode limit", samples)));
  }

  std::vector<std::vector<float>> planes;
  bool have_planes = false;
  std::uint64_t total = 0;
  std::uint64_t replaced = 0;
  AudioBuffer buffer;  // reused: each packet is decoded into the same planes
  for (;;) {
    auto next = reader->next_buffer_into(buffer);
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    if (!have_planes) {
      planes.resize(buffer.planes.size());
      have_planes = true;
      // A declared length sizes the planes once, so appending never copies them again.
      if (reader->frames_known())
        try {
          for (auto& plane : planes) reserve_plane(plane, reader->info().frames);
        } catch (const std::exception&) {
          return std::unexpected(decoded_alloc_error());
        }
    }
    const auto frames = frame_count(buffer);
    if (buffer.planes.size() != planes.size()) {
      // A buffer whose channel count changed mid-stream becomes silence of the same length.
      buffer.planes.resize(planes.size());
      for (auto& plane : buffer.planes) plane.assign(frames, 0.0f);
      ++replaced;
    }
    total = total > kMax - frames ? kMax : total + frames;
    if (!planes.empty() && (total > kMax / planes.size() || total * planes.size() > options.max_samples))
      return std::unexpected(AudioError::too_large("decoded audio exceeds the decode limit"));
    try {
      for (std::size_t i = 0; i < planes.size(); ++i) {
        auto& plane = planes[i];
        // Growing without a declared length doubles the room, prepared the same way.
        if (plane.size() + frames > plane.capacity())
          reserve_plane(plane, std::max<std::uint64_t>(plane.size() + frames, plane.capacity() * 2));
        plane.insert(plane.end(), buffer.planes[i].begin(),
                     buffer.planes[i].begin() + static_cast<std::ptrdiff_t>(frames));
      }
    } catch (const std::bad_alloc&) {
      return std::unexpected(decoded_alloc_error());
    } catch (const std::length_error&) {
      return std::unexpected(decoded_alloc_error());
    }
  }

  DecodedAudio decoded;
  decoded.info = reader->info();
  decoded.info.concealed_packets += replaced;
  if (!have_planes) planes.resize(decoded.info.channels);
  if (planes.size() != decoded.info.channels) {
    decoded.info.channels = clamp_channels(planes.size());
    decoded.info.mask_channels = decoded.info.channels;
    decoded.info.channel_mask = 0;
  }
  decoded.buffer.planes = std::move(planes);
  decoded.buffer.sample_rate = decoded.info.sample_rate;
  decoded.info.frames = frame_count(decoded.buffer);
  return decoded;
}

std::expected<AudioInfo, AudioError> count_frames(AudioReader reader) {
  if (reader.frames_known()) return reader.info();
  AudioInfo info = reader.info();
  std::uint64_t frames = 0;
  std::optional<std::size_t> first_planes;
  AudioBuffer buffer;
  for (;;) {
    auto next = reader.next_buffer_into(buffer);
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    if (!first_planes) first_planes = buffer.planes.size();
    const auto count = frame_count(buffer);
    frames = frames > kMax - count ? kMax : frames + count;
  }
  info = reader.info();
  info.frames = frames;
  if (first_planes && *first_planes != info.channels) {
    info.channels = clamp_channels(*first_planes);
    info.mask_channels = info.channels;
    info.channel_mask = 0;
  }
  return info;
}

std::expected<AudioInfo, AudioError> audio_file_info(std::span<const std::uint8_t> bytes,
                                                     std::optional<std::string_view> extension) {
  auto reader = open_audio(ByteSource::borrowed(bytes), extension, DecodeOptions{std::nullopt, kDecodeLimit});
  if (!reader) return std::unexpected(reader.error());
  return count_frames(std::move(*reader));
}

}  // namespace tessaphon::audio
