#pragma once
// Reading audio files: detecting their kind, opening a reader for them and decoding them into
// planar float samples under a size limit, or only describing them.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/decoded_audio.hpp"

namespace tessaphon::audio {

// Where a reader's buffers come from: the own readers or the general decoding library.
class BufferStream {
 public:
  virtual ~BufferStream() = default;
  // The next buffer, nothing at the end, or the error that ends decoding. `info` is the reader's
  // description; streams count concealed packets in it.
  virtual std::expected<std::optional<AudioBuffer>, AudioError> next(AudioInfo& info) = 0;
  // The same into `out`, whose planes keep their room from one call to the next: true when a
  // buffer came, false at the end. Streams that decode many small buffers override it so that a
  // whole-file decode makes no vectors per packet.
  virtual std::expected<bool, AudioError> next_into(AudioInfo& info, AudioBuffer& out);
};

// A stream that decodes into the caller's buffer by nature: `next` is `next_into` on a fresh one.
class IntoBufferStream : public BufferStream {
 public:
  std::expected<std::optional<AudioBuffer>, AudioError> next(AudioInfo& info) final;
  std::expected<bool, AudioError> next_into(AudioInfo& info, AudioBuffer& out) override = 0;
};

// An opened audio file.
class AudioReader {
 public:
  AudioReader(AudioInfo info, bool frames_known, bool native, std::unique_ptr<BufferStream> stream);

  const AudioInfo& info() const { return info_; }
  AudioInfo& info() { return info_; }
  // `info().frames` is the exact length, known from the file's headers.
  bool frames_known() const { return frames_known_; }
  // Opened by the own readers rather than by the general decoding library.
  bool native() const { return native_; }

  // The next buffer, nothing at the end (and ever after), or an error.
  std::expected<std::optional<AudioBuffer>, AudioError> next_buffer();
  // The next buffer written into `out` (true), or the end (false) or an error.
  std::expected<bool, AudioError> next_buffer_into(AudioBuffer& out);

 private:
  AudioInfo info_;
  bool frames_known_ = false;
  bool native_ = false;
  bool ended_ = false;
  std::unique_ptr<BufferStream> stream_;
};

std::expected<AudioReader, AudioError> open_audio(const ByteSource& source, std::optional<std::string_view> extension,
                                                  const DecodeOptions& options = {});

// The whole file decoded. A file whose declared frames times channels exceed the limit is
// refused before anything is decoded.
std::expected<DecodedAudio, AudioError> decode_audio_file(std::span<const std::uint8_t> bytes,
                                                          std::optional<std::string_view> extension,
                                                          const DecodeOptions& options = {});

// The same over any source; a file source is read as the reader goes, never whole unless the
// general decoding library has to take the file.
std::expected<DecodedAudio, AudioError> decode_audio_source(const ByteSource& source,
                                                            std::optional<std::string_view> extension,
                                                            const DecodeOptions& options = {});

// The stream's description; decodes the file only when its length is not declared.
std::expected<AudioInfo, AudioError> audio_file_info(std::span<const std::uint8_t> bytes,
                                                     std::optional<std::string_view> extension);
std::expected<AudioInfo, AudioError> count_frames(AudioReader reader);

// The own readers: a reader, an error for a recognised but broken file, or nothing when they do
// not handle the file.
std::expected<std::optional<AudioReader>, AudioError> open_native(const ByteSource& source, FileKind kind,
                                                                  std::optional<std::uint32_t> track);

// Why an MP4 or QuickTime file that no reader takes is broken, from the own demuxer: its
// sentence for a truncated or invalid file or a missing movie box; nothing otherwise.
std::optional<std::string> explain_unsupported(const ByteSource& source, FileKind kind);

// The general decoding library over the whole file in memory. The reader reads `whole.view` in
// place and keeps `whole.owned`: borrowed bytes must outlive it, as for a borrowed `ByteSource`.
std::expected<AudioReader, AudioError> open_fallback_reader(SourceBytes whole, FileKind kind,
                                                            std::optional<std::uint32_t> track);

}  // namespace tessaphon::audio
