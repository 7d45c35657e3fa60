// Raw ADTS, MPEG audio and AC-3 files opened by the own readers: every frame is a packet (an E-AC-3
// frame with the frames that add channels to it), the length comes from the frames themselves
// (and, for MP3, from the encoder's delay and padding).
#include "stream_openers.hpp"

#include <utility>

#include "tessaphon/audio/aac_config.hpp"
#include "tessaphon/audio/stream_frames.hpp"
#include "track_reader.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::size_t kFirstPackets = 8;

std::vector<PacketRange> ranges_of(std::span<const StreamFrame> frames) {
  std::vector<PacketRange> ranges;
  ranges.reserve(frames.size());
  for (const auto& frame : frames) ranges.push_back({frame.offset, frame.length});
  return ranges;
}

std::expected<std::vector<std::vector<std::uint8_t>>, AudioError> first_packets(const ByteSource& source,
                                                                                std::span<const StreamFrame> frames) {
  std::vector<std::vector<std::uint8_t>> packets;
  for (std::size_t i = 0; i < std::min(frames.size(), kFirstPackets); ++i) {
    auto bytes = read_exact_to_vec(source, frames[i].offset, frames[i].length);
    if (!bytes) return std::unexpected(bytes.error());
    packets.push_back(std::move(*bytes));
  }
  return packets;
}

}  // namespace

std::expected<std::optional<AudioReader>, AudioError> open_adts_stream(const ByteSource& source, std::uint64_t start) {
  auto frames = scan_stream_frames(source, start, FrameSyntax::Adts);
  if (!frames) return std::unexpected(frames.error());
  if (frames->empty()) return std::optional<AudioReader>{};
  auto chosen = choose_adts_config(source, *frames);
  if (!chosen) return std::unexpected(chosen.error());
  if (!*chosen) return std::optional<AudioReader>{};
  TrackDescription track;
  track.codec = codec::kAac;
  track.extradata = adts_audio_specific_config((*chosen)->object_type, (*chosen)->frequency_index, (*chosen)->channel_config);
  auto packets = first_packets(source, *frames);
  if (!packets) return std::unexpected(packets.error());
  track.first_packets = std::move(*packets);
  // A configuration the own decoder refuses is the file's error, not a reason to try another
  // reader: the frames themselves were found.
  if (auto config = parse_audio_specific_config(track.extradata); !config)
    return std::unexpected(AudioError::unsupported(config.error()));
  auto setup = decoder_for(track);
  if (!setup) return std::unexpected(setup.error());
  if (!*setup || !(*setup)->samples_per_packet) return std::optional<AudioReader>{};
  TrackLength length;
  for (const auto& frame : *frames) length.frames += std::uint64_t{frame.count} * *(*setup)->samples_per_packet;
  length.frames_known = true;
  return std::optional<AudioReader>(
      track_reader(packet_list(source, ranges_of(*frames)), FileKind::Adts, std::move(**setup), length));
}

std::expected<std::optional<AudioReader>, AudioError> open_mpeg_audio_stream(const ByteSource& source,
                                                                              std::uint64_t start) {
  auto frames = scan_stream_frames(source, start, FrameSyntax::MpegAudio);
  if (!frames) return std::unexpected(frames.error());
  if (frames->empty()) return std::optional<AudioReader>{};
  auto stream = mpeg_audio_stream_length(source, *frames);
  if (!stream) return std::unexpected(stream.error());
  if (frames->empty()) return std::optional<AudioReader>{};
  TrackDescription track;
  track.codec = codec::kMpegLayer3;
  auto packets = first_packets(source, *frames);
  if (!packets) return std::unexpected(packets.error());
  track.first_packets = std::move(*packets);
  auto setup = decoder_for(track);
  if (!setup) return std::unexpected(setup.error());
  if (!*setup) return std::optional<AudioReader>{};
  const TrackLength length{stream->priming, stream->end_limit, true, stream->frames};
  return std::optional<AudioReader>(
      track_reader(packet_list(source, ranges_of(*frames)), FileKind::MpegAudio, std::move(**setup), length));
}

std::expected<std::optional<AudioReader>, AudioError> open_ac3_stream(const ByteSource& source, std::uint64_t start) {
  auto frames = scan_stream_frames(source, start, FrameSyntax::Ac3);
  if (!frames) return std::unexpected(frames.error());
  // A packet is an independent frame and the dependent frames right behind it, which the decoder
  // reads together; dependent frames before the first independent one have nothing to add to.
  std::vector<StreamFrame> packets;
  std::uint64_t total = 0;
  for (const auto& frame : *frames) {
    if (frame.count == 0) {
      if (!packets.empty() && packets.back().offset + packets.back().length == frame.offset)
        packets.back().length += frame.length;
      continue;
    }
    packets.push_back(frame);
    total += frame.count;
  }
  if (packets.empty()) return std::optional<AudioReader>{};
  TrackDescription track;
  track.codec = codec::kAc3;
  auto first = first_packets(source, packets);
  if (!first) return std::unexpected(first.error());
  track.first_packets = std::move(*first);
  auto setup = decoder_for(track);
  if (!setup) return std::unexpected(setup.error());
  if (!*setup) return std::optional<AudioReader>{};
  const TrackLength length{0, std::nullopt, true, total};
  return std::optional<AudioReader>(
      track_reader(packet_list(source, ranges_of(packets)), FileKind::Ac3, std::move(**setup), length));
}

}  // namespace tessaphon::audio
