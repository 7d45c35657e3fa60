#pragma once
// The decoder of one compressed audio track: chosen from the track's codec, its configuration
// bytes and its first packets, with the stream it decodes to (rate, channels, speaker mask,
// stored sample format). Packets decode into planar float.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/decoded_audio.hpp"

namespace tessaphon::audio {

// How a container says its PCM samples are stored.
struct PcmTrackFormat {
  std::uint16_t bits = 16;
  bool is_float = false;
  bool big_endian = false;
  std::optional<bool> is_signed;  // none when the container does not say
};

// What a demuxer tells of a track.
struct TrackDescription {
  std::uint8_t codec = codec::kUnknown;
  std::vector<std::uint8_t> extradata;
  std::optional<std::uint32_t> sample_rate;
  std::optional<std::uint16_t> channels;
  std::optional<PcmTrackFormat> pcm;  // PCM tracks only
  std::vector<std::vector<std::uint8_t>> first_packets;
};

// The codec state of one track: the stored sample layout of a PCM track, or the decoding
// library's context.
class PacketDecoder {
 public:
  struct State;
  explicit PacketDecoder(std::unique_ptr<State> state);
  PacketDecoder(PacketDecoder&&) noexcept;
  PacketDecoder& operator=(PacketDecoder&&) noexcept;
  ~PacketDecoder();
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

struct DecoderSetup {
  PacketDecoder decoder;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint32_t channel_mask = 0;
  SampleFormat sample_format = SampleFormat::Coded;
  std::uint8_t codec = codec::kUnknown;
  // Frames every packet decodes to, when the codec fixes it.
  std::optional<std::uint32_t> samples_per_packet;
};

// An AudioSpecificConfig of AAC for what an ADTS header says.
std::vector<std::uint8_t> adts_audio_specific_config(std::uint8_t object_type, std::uint8_t frequency_index,
                                                     std::uint8_t channel_config);

// The decoder for `track`, or why there is none: `Unsupported` for a codec the own decoders do
// not take (the general decoding library then reads the file), `Malformed` for a configuration
// that cannot be used.
std::expected<DecoderSetup, AudioError> make_decoder(const TrackDescription& track);

// One packet into `planes` (resized, keeping their room), all of one length.
std::expected<void, AudioError> decode_packet(PacketDecoder& decoder, std::span<const std::uint8_t> packet,
                                              std::vector<std::vector<float>>& planes);

// Forgets the codec's history, as after a seek.
void reset_decoder(PacketDecoder& decoder);

// Appends one decoded frame's planes to a packet's planes.
std::expected<void, AudioError> append_frames(std::vector<std::vector<float>>& planes,
                                              const std::vector<std::vector<float>>& frame);

// The WAVE speaker mask most files of `channels` channels use; 0 for counts without one.
std::uint32_t default_channel_mask(std::uint32_t channels);

}  // namespace tessaphon::audio
