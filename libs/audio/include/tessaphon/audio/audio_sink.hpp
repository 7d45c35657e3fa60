#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::audio {

enum class SeekOrigin : std::uint8_t { Start, End, Current };

// Where an encoder writes: an open file behind a write buffer, or a growable byte buffer with a
// write position. A sink is owned by one encoder at a time and moves with it.
class AudioSink {
 public:
  // `buffer_capacity` bytes are collected before they go to the file (a bounce uses 1 MiB).
  static AudioSink to_file(host::FileHandle file, std::size_t buffer_capacity);
  static AudioSink to_memory();

  AudioSink(AudioSink&&) noexcept = default;
  AudioSink& operator=(AudioSink&& other) noexcept;
  // A file sink writes out what its buffer still holds, ignoring a failure: a writer dropped
  // before its finish leaves what it wrote, under the provisional header.
  ~AudioSink();

  bool is_file() const { return file_.is_open(); }
  // The bytes of a memory sink (empty for a file sink).
  const std::vector<std::uint8_t>& bytes() const { return memory_; }
  std::vector<std::uint8_t> take_bytes() { return std::move(memory_); }
  // Flushes the buffer and hands the file over; the sink writes nothing more.
  std::expected<host::FileHandle, host::IoError> take_file();

  // Takes some of `bytes`: a file sink copies them into its buffer (flushing first when they do
  // not fit; a write as large as the buffer goes straight to the file), a memory sink writes at
  // its position, filling a gap past the end with zeros. Returns how many bytes were taken.
  friend std::expected<std::size_t, host::IoError> audio_sink_write(
      AudioSink& sink, std::span<const std::uint8_t> bytes);
  // Writes the buffer's bytes to the file.
  friend std::expected<void, host::IoError> audio_sink_flush(AudioSink& sink);
  // Moves the write position; a file sink flushes first. Returns the new position.
  friend std::expected<std::uint64_t, host::IoError> encoder_sink_seek(AudioSink& sink,
                                                                       SeekOrigin origin,
                                                                       std::int64_t offset);

 private:
  AudioSink() = default;

  host::FileHandle file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t capacity_ = 0;
  std::vector<std::uint8_t> memory_;
  std::uint64_t position_ = 0;
};

std::expected<std::size_t, host::IoError> audio_sink_write(AudioSink& sink,
                                                           std::span<const std::uint8_t> bytes);
std::expected<void, host::IoError> audio_sink_flush(AudioSink& sink);
std::expected<std::uint64_t, host::IoError> encoder_sink_seek(AudioSink& sink, SeekOrigin origin,
                                                              std::int64_t offset);

// Writes all of `bytes`, repeating `audio_sink_write`; a write that takes nothing fails with
// "failed to write whole buffer".
std::expected<void, host::IoError> audio_sink_write_all(AudioSink& sink,
                                                        std::span<const std::uint8_t> bytes);

// The current write position (a file sink flushes first and asks the file).
std::expected<std::uint64_t, host::IoError> audio_sink_position(AudioSink& sink);

}  // namespace tessaphon::audio
