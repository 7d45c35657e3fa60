#include "track_reader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/log/log.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::string_view kLogTarget = "vantor_audio::read::native";
constexpr std::uint64_t kMaxFailuresBeforeAudio = 1000;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

class PacketList final : public PacketSource {
 public:
  PacketList(ByteSource source, std::vector<PacketRange> ranges) : source_(std::move(source)), ranges_(std::move(ranges)) {}

  std::expected<std::optional<std::span<const std::uint8_t>>, AudioError> next(std::vector<std::uint8_t>& scratch) override {
    if (next_ >= ranges_.size()) return std::nullopt;
    const auto& range = ranges_[next_++];
    auto bytes = read_exact_view(source_, range.offset, range.length, scratch);
    if (!bytes) return std::unexpected(bytes.error());
    return *bytes;
  }

 private:
  ByteSource source_;
  std::vector<PacketRange> ranges_;
  std::size_t next_ = 0;
};

class TrackStream final : public IntoBufferStream {
 public:
  TrackStream(std::unique_ptr<PacketSource> packets, DecoderSetup setup, const TrackLength& length)
      : packets_(std::move(packets)), setup_(std::move(setup)), length_(length) {}

  std::expected<bool, AudioError> next_into(AudioInfo& info, AudioBuffer& out) override {
    out.sample_rate = setup_.sample_rate;
    for (;;) {
      const auto stop = length_.end_limit ? saturating_add(*length_.end_limit, length_.priming) : kMax;
      if (length_.end_limit && position_ >= stop) return finish(info);
      auto packet = packets_->next(scratch_);
      if (!packet) {
        if (packet.error().kind == AudioErrorKind::Io) return std::unexpected(packet.error());
        if (auto go_on = conceal_failed_packet(info, packet.error()); !go_on) return std::unexpected(go_on.error());
        silence(out);
      } else if (!*packet) {
        return finish(info);
      } else if (auto decoded = decode_packet(setup_.decoder, **packet, out.planes); !decoded) {
        if (auto go_on = conceal_failed_packet(info, decoded.error()); !go_on) return std::unexpected(go_on.error());
        silence(out);
      } else {
        if (out.planes.empty() || frame_count(out) == 0) continue;
        got_audio_ = true;
      }
      // Trim to the stream: drop the priming before it and anything past its end.
      const std::uint64_t n = frame_count(out);
      const std::uint64_t p = position_;
      position_ = saturating_add(p, n);
      const std::uint64_t e = std::min(position_, stop);
      const std::uint64_t s = std::max(length_.priming, p);
      if (s >= e) continue;
      for (auto& plane : out.planes) {
        plane.resize(static_cast<std::size_t>(e - p));
        if (s > p) plane.erase(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(s - p));
        for (auto& sample : plane)
          if (!std::isfinite(sample)) sample = 0.0f;
      }
      return true;
    }
  }

 private:
  static std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

  std::expected<void, AudioError> conceal_failed_packet(AudioInfo& info, const AudioError& error) {
    ++failed_;
    ++info.concealed_packets;
    log::debug(kLogTarget, "concealing a packet that failed: {}", fmt_audio_error(error));
    if (error.kind == AudioErrorKind::Unsupported && !first_error_) first_error_ = error;
    if (failed_ <= kMaxFailuresBeforeAudio || got_audio_) return {};
    if (first_error_) return std::unexpected(*std::exchange(first_error_, std::nullopt));
    return std::unexpected(AudioError::malformed(fmt::format("no decodable packets: {}", error.text)));
  }

  // Silence of one packet's length by the codec's framing.
  void silence(AudioBuffer& out) const {
    out.planes.resize(setup_.channels);
    for (auto& plane : out.planes) plane.assign(setup_.samples_per_packet.value_or(0), 0.0f);
  }

  std::expected<bool, AudioError> finish(const AudioInfo& info) {
    if (got_audio_ || (length_.frames_known && info.frames == 0 && failed_ == 0)) return false;
    if (first_error_) return std::unexpected(*std::exchange(first_error_, std::nullopt));
    return std::unexpected(AudioError::malformed("no decodable packets: stream contains no audio"));
  }

  std::unique_ptr<PacketSource> packets_;
  DecoderSetup setup_;
  TrackLength length_;
  std::vector<std::uint8_t> scratch_;
  std::uint64_t position_ = 0;
  std::uint64_t failed_ = 0;
  bool got_audio_ = false;
  std::optional<AudioError> first_error_;
};

}  // namespace

std::unique_ptr<PacketSource> packet_list(ByteSource source, std::vector<PacketRange> ranges) {
  return std::make_unique<PacketList>(std::move(source), std::move(ranges));
}

AudioReader track_reader(std::unique_ptr<PacketSource> packets, FileKind kind, DecoderSetup setup,
                         const TrackLength& length) {
  AudioInfo info;
  info.channel_mask = setup.channel_mask;
  info.mask_channels = setup.channel_mask != 0 ? setup.channels : 0;
  info.sample_rate = setup.sample_rate;
  info.channels = setup.channels;
  info.sample_format = setup.sample_format;
  info.codec = setup.codec;
  info.container = kind;
  const bool known = length.frames_known && setup.channels != 0 && setup.sample_rate != 0;
  info.frames = known ? length.frames : 0;
  TrackLength kept = length;
  kept.frames_known = known;
  return AudioReader(info, known, true, std::make_unique<TrackStream>(std::move(packets), std::move(setup), kept));
}

std::expected<std::optional<DecoderSetup>, AudioError> decoder_for(const TrackDescription& track) {
  auto setup = make_decoder(track);
  if (setup) return std::optional<DecoderSetup>(std::move(*setup));
  if (setup.error().kind == AudioErrorKind::Unsupported) return std::optional<DecoderSetup>{};
  return std::unexpected(setup.error());
}

}  // namespace tessaphon::audio
