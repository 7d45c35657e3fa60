#pragma once
// The FLAC library's stream encoder, collecting the bytes it produces so that the stream writer
// decides where and when they reach the sink.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {

class FlacEncoder {
 public:
  // Starts a stream; the stream header (marker, provisional stream information and a comment
  // block with `comment` when given) is then waiting in `output()`. The error is the library's
  // reason.
  static std::expected<std::unique_ptr<FlacEncoder>, std::string> create(
      std::uint32_t sample_rate, std::uint32_t channels, std::uint32_t bits,
      const std::optional<std::string>& comment);

  FlacEncoder(const FlacEncoder&) = delete;
  FlacEncoder& operator=(const FlacEncoder&) = delete;
  ~FlacEncoder();

  // Adds `frames` samples of each channel; every complete frame of 4096 samples is encoded and
  // its bytes added to `output()`.
  std::expected<void, std::string> encode(std::span<std::int32_t* const> channels,
                                          std::uint32_t frames);
  // Encodes the samples still pending as the last frame and fixes the stream information.
  std::expected<void, std::string> finish();

  std::vector<std::uint8_t>& output() { return output_; }
  // The final 34-byte stream information body, once finished.
  const std::array<std::uint8_t, 34>& stream_info() const { return stream_info_; }

 private:
  FlacEncoder() = default;

  static FLAC__StreamEncoderWriteStatus on_write(const FLAC__StreamEncoder*,
                                                 const FLAC__byte bytes[], size_t size,
                                                 std::uint32_t, std::uint32_t, void* self);
  static void on_metadata(const FLAC__StreamEncoder*, const FLAC__StreamMetadata* metadata,
                          void* self);

  FLAC__StreamEncoder* encoder_ = nullptr;
  FLAC__StreamMetadata* comment_ = nullptr;
  std::vector<std::uint8_t> output_;
  std::array<std::uint8_t, 34> stream_info_{};
  bool finished_ = false;
};

}  // namespace tessaphon::audio
