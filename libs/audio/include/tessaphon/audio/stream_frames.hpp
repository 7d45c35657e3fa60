#pragma once
// Raw AAC (ADTS), MPEG audio and AC-3 files: their frame headers, the scan that finds every frame's
// byte range, and the exact stream length from the frames and an encoder's Xing/LAME record.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/byte_source.hpp"

namespace tessaphon::audio {

struct AdtsHeader {
  std::uint32_t frame_length = 0;  // header included
  std::uint32_t header_length = 0;  // 7, or 9 with a CRC
  std::uint8_t object_type = 0;
  std::uint8_t frequency_index = 0;
  std::uint8_t channel_config = 0;
  std::uint8_t raw_blocks = 0;  // raw data blocks in the frame, 1 to 4
};
std::optional<AdtsHeader> parse_adts_header(std::span<const std::uint8_t> bytes);

enum class MpegVersion : std::uint8_t { Mpeg1, Mpeg2, Mpeg25 };

struct MpegAudioHeader {
  MpegVersion version = MpegVersion::Mpeg1;
  std::uint8_t layer = 3;         // 1, 2 or 3
  std::uint8_t channel_mode = 0;  // 3 is mono
  std::uint32_t sample_rate = 0;
  std::uint32_t frame_length = 0;  // 0 for a free-format bit rate
  std::uint32_t samples = 0;       // frames of audio the frame decodes to
};
// The header at `bytes`, or why it is not one.
std::expected<MpegAudioHeader, std::string> parse_mpeg_audio_header(std::span<const std::uint8_t> bytes);

// What a Xing or Info frame tells; `lame` when it carries the encoder's delay and padding.
struct XingHeader {
  bool lame = false;
  std::uint32_t delay = 0;
  std::uint32_t padding = 0;
};
// Nothing when the first frame is an ordinary audio frame.
std::optional<XingHeader> parse_xing_header(std::span<const std::uint8_t> frame);

enum class FrameSyntax : std::uint8_t { Adts, MpegAudio, Ac3 };

struct StreamFrame {
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  // Raw data blocks (ADTS) or samples (MPEG audio, AC-3: 0 for a frame that only adds channels).
  std::uint32_t count = 0;
};

// Whether a stream of frames can start at `offset`: a valid frame there ends the file or is
// followed by another.
std::expected<bool, AudioError> stream_starts_at(const ByteSource& source, std::uint64_t offset, FrameSyntax syntax);

// Every frame from the first place after `start` (within 64 KiB) where two valid frames follow one
// another, or a single frame ends the file; garbage between frames is skipped. An empty list means
// the file is not such a stream.
std::expected<std::vector<StreamFrame>, AudioError> scan_stream_frames(const ByteSource& source, std::uint64_t start,
                                                                       FrameSyntax syntax);

// The configuration most of the first eight frames share, when more than half of them have it with
// a single raw data block; nothing otherwise.
std::expected<std::optional<AdtsHeader>, AudioError> choose_adts_config(const ByteSource& source,
                                                                        std::span<const StreamFrame> frames);

struct StreamLength {
  std::uint64_t priming = 0;  // decoded frames dropped at the start
  std::optional<std::uint64_t> end_limit;
  std::uint64_t frames = 0;
};
// Removes a leading Xing/Info frame from `frames` (it carries no audio) and computes the length:
// with the encoder's delay and padding, the decoder's own 529-frame delay is added to the priming.
std::expected<StreamLength, AudioError> mpeg_audio_stream_length(const ByteSource& source,
                                                                 std::vector<StreamFrame>& frames);

inline constexpr std::uint32_t kMpegDecoderDelay = 529;

}  // namespace tessaphon::audio
