#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/audio_sink.hpp"
#include "tessaphon/audio/pcm_packing.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/audio/encode_options.hpp"

namespace tessaphon::audio {

// Streaming writers: a render hands them its blocks as they come and never holds the whole
// file. Each writes a provisional header first and the final one when it is finished. A failed
// write of the file or the encoder sets `failed`, after which every block and the finish are
// refused, since the output is incomplete.

struct WavStream {
  AudioSink sink;
  WavHeaderArgs header;               // channels, rate, bits, float, metadata, mask, RF64
  std::uint64_t header_position = 0;  // where the header starts in the sink
  std::vector<DitherState> dither;
  std::vector<std::uint8_t> scratch;  // one packed piece of frames
  std::uint64_t frames_written = 0;
  bool failed = false;
};

struct AiffStream {
  AudioSink sink;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  BitDepth sample_format = BitDepth::Int16;
  std::uint64_t header_position = 0;
  std::vector<DitherState> dither;
  std::vector<std::uint8_t> scratch;
  std::uint64_t frames_written = 0;
  bool failed = false;
};

class FlacEncoder;  // the FLAC library's stream encoder with the bytes it produced

struct FlacStream {
  AudioSink sink;
  std::unique_ptr<FlacEncoder> encoder;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint64_t header_position = 0;
  std::vector<DitherState> dither;
  std::vector<std::vector<std::int32_t>> samples;  // one piece of integer samples per channel
  std::uint64_t frames_written = 0;
  bool failed = false;

  FlacStream(AudioSink sink, std::unique_ptr<FlacEncoder> encoder);
  FlacStream(FlacStream&&) noexcept;
  FlacStream& operator=(FlacStream&&) noexcept;
  ~FlacStream();
};

using AudioStreamWriter = std::variant<WavStream, AiffStream, FlacStream>;

// The most frames a FLAC stream can declare (its total-samples field has 36 bits).
inline constexpr std::uint64_t kMaxFlacFrames = (std::uint64_t{1} << 36) - 1;

// Starts a WAV file at the sink's position: checks the shape, writes the header for 0 frames.
// Uses the metadata, layout mask, dither, RF64 and sample format of `settings`.
std::expected<WavStream, AudioError> wav_stream_begin(AudioSink sink, std::uint16_t channels,
                                                      std::uint32_t sample_rate,
                                                      const EncodeOptions& settings);
// Pads odd sample data, rewrites the header for the frames written and flushes the sink.
std::expected<AudioSink, AudioError> wav_stream_finish(WavStream stream);

std::expected<AiffStream, AudioError> aiff_stream_begin(AudioSink sink, std::uint16_t channels,
                                                        std::uint32_t sample_rate,
                                                        const EncodeOptions& settings);
std::expected<AudioSink, AudioError> aiff_stream_finish(AiffStream stream);

// Starts a FLAC stream (level 5, blocks of 4096 frames). A speaker layout other than FLAC's
// own default for the channel count is kept as a WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment.
std::expected<FlacStream, AudioError> flac_stream_begin(AudioSink sink, std::uint16_t channels,
                                                        std::uint32_t sample_rate,
                                                        const EncodeOptions& settings);
// Encodes the last partial frame and rewrites the stream information (totals and MD5).
std::expected<AudioSink, AudioError> flac_stream_finish(FlacStream stream);

// The bits per sample FLAC stores for a file of this shape and depth, or the refusal.
std::expected<std::uint32_t, AudioError> flac_stream_params(std::uint64_t channels,
                                                            std::uint32_t sample_rate,
                                                            BitDepth depth);

// Opens the writer of `settings.format` on `sink`; on failure the sink is closed.
std::expected<AudioStreamWriter, AudioError> open_stream_writer(AudioSink sink,
                                                                const EncodeOptions& settings,
                                                                std::uint32_t sample_rate,
                                                                std::uint16_t channels);

// Whether `frames` more frames would still fit the format's limits; writes nothing.
std::expected<void, AudioError> check_room_for_frames(const AudioStreamWriter& writer,
                                                      std::uint64_t frames);

// Appends `frames` frames of one 32-bit float slice per channel (channel i in slice i). A block
// of the wrong shape or past the format's limits is refused and changes nothing.
std::expected<void, AudioError> write_planar_block(AudioStreamWriter& writer,
                                                   std::span<const std::span<const float>> slices,
                                                   std::uint64_t frames);

// Completes the file and hands back the sink.
std::expected<AudioSink, AudioError> finish_stream_writer(AudioStreamWriter writer);

}  // namespace tessaphon::audio
