#pragma once
// The own readers of compressed tracks: packets from a demuxer or a list of byte ranges, decoded
// one at a time, failed packets concealed, and the output trimmed to the stream's exact length.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/packet_decoder.hpp"

namespace tessaphon::audio {

// Where a track's packets come from.
class PacketSource {
 public:
  virtual ~PacketSource() = default;
  // The next packet (a view into `scratch` or the source's memory), nothing at the end, or the
  // read's error.
  virtual std::expected<std::optional<std::span<const std::uint8_t>>, AudioError> next(
      std::vector<std::uint8_t>& scratch) = 0;
};

// Byte ranges of a file, such as the frames of a raw stream.
struct PacketRange {
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
};
std::unique_ptr<PacketSource> packet_list(ByteSource source, std::vector<PacketRange> ranges);

struct TrackLength {
  std::uint64_t priming = 0;  // decoded frames dropped at the start
  std::optional<std::uint64_t> end_limit;  // frames delivered after the priming
  bool frames_known = false;
  std::uint64_t frames = 0;
};

// A reader over `setup`'s decoder; `info` takes the decoder's description and `kind`.
AudioReader track_reader(std::unique_ptr<PacketSource> packets, FileKind kind, DecoderSetup setup,
                         const TrackLength& length);

// The decoder for `track`: nothing when the own decoders do not take its codec, an error when its
// configuration is broken.
std::expected<std::optional<DecoderSetup>, AudioError> decoder_for(const TrackDescription& track);

}  // namespace tessaphon::audio
