#pragma once
// Pieces that the WAV, AIFF and FLAC stream writers share.
#include <cstdint>
#include <expected>
#include <span>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/audio_sink.hpp"

namespace tessaphon::audio {

inline std::uint64_t saturating_total(std::uint64_t written, std::uint64_t more) {
  std::uint64_t total = 0;
  return __builtin_add_overflow(written, more, &total) ? UINT64_MAX : total;
}

// Where the header will start: the file's offset after the buffer is flushed, or the memory
// sink's position.
inline std::expected<std::uint64_t, AudioError> header_start(AudioSink& sink) {
  auto position = audio_sink_position(sink);
  if (!position) return std::unexpected(AudioError::io(position.error()));
  return *position;
}

inline std::expected<void, AudioError> write_all(AudioSink& sink,
                                                 std::span<const std::uint8_t> bytes) {
  if (auto written = audio_sink_write_all(sink, bytes); !written)
    return std::unexpected(AudioError::io(written.error()));
  return {};
}

// Overwrites the bytes at `position` with `bytes`, returns to the end and flushes.
inline std::expected<void, AudioError> patch_and_flush(AudioSink& sink, std::uint64_t position,
                                                       std::span<const std::uint8_t> bytes) {
  auto at = encoder_sink_seek(sink, SeekOrigin::Start, static_cast<std::int64_t>(position));
  if (!at) return std::unexpected(AudioError::io(at.error()));
  if (auto written = write_all(sink, bytes); !written) return written;
  auto end = encoder_sink_seek(sink, SeekOrigin::End, 0);
  if (!end) return std::unexpected(AudioError::io(end.error()));
  if (auto flushed = audio_sink_flush(sink); !flushed)
    return std::unexpected(AudioError::io(flushed.error()));
  return {};
}

// One zero byte after sample data of odd length.
inline std::expected<void, AudioError> write_pad_byte(AudioSink& sink, std::uint64_t data_bytes) {
  if ((data_bytes & 1) == 0) return {};
  const std::uint8_t zero = 0;
  return write_all(sink, std::span(&zero, 1));
}

}  // namespace tessaphon::audio
