#include "tessaphon/audio/aac_config.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

namespace tessaphon::audio {
namespace {

constexpr std::array<std::uint32_t, 13> kAacRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                     22050, 16000, 12000, 11025, 8000,  7350};

class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> b) : bytes_(b) {}
  // The next `n` bits (at most 32), or nothing past the end.
  std::optional<std::uint32_t> take(int n) {
    if (bit_ + static_cast<std::uint64_t>(n) > bytes_.size() * 8) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_) v = (v << 1) | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
    return v;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t bit_ = 0;
};

const char* kTruncated = "truncated AudioSpecificConfig";

std::expected<std::uint32_t, std::string> object_type(Bits& bits) {
  auto type = bits.take(5);
  if (!type) return std::unexpected(kTruncated);
  if (*type != 31) return *type;
  auto escape = bits.take(6);
  if (!escape) return std::unexpected(kTruncated);
  return 32 + *escape;
}

std::expected<std::uint32_t, std::string> sampling_rate(Bits& bits) {
  auto index = bits.take(4);
  if (!index) return std::unexpected(kTruncated);
  if (*index == 15) {
    auto explicit_rate = bits.take(24);
    if (!explicit_rate) return std::unexpected(kTruncated);
    if (*explicit_rate == 0) return std::unexpected("a sampling rate of 0");
    return *explicit_rate;
  }
  if (*index >= kAacRates.size()) return std::unexpected(fmt::format("reserved sampling frequency index {}", *index));
  return kAacRates[*index];
}

}  // namespace

std::expected<AacConfig, std::string> parse_audio_specific_config(std::span<const std::uint8_t> bytes) {
  Bits bits(bytes);
  AacConfig c;
  auto type = object_type(bits);
  if (!type) return std::unexpected(type.error());
  auto rate = sampling_rate(bits);
  if (!rate) return std::unexpected(rate.error());
  auto channels = bits.take(4);
  if (!channels) return std::unexpected(kTruncated);
  c.sample_rate = c.output_rate = *rate;
  c.channel_config = static_cast<std::uint8_t>(*channels);
  if (*type == 5 || *type == 29) {  // SBR, or SBR with parametric stereo, around a core
    c.sbr = true;
    auto extension = sampling_rate(bits);
    if (!extension) return std::unexpected(extension.error());
    c.output_rate = *extension;
    type = object_type(bits);
    if (!type) return std::unexpected(type.error());
  }
  switch (*type) {
    case 2: break;
    case 1: return std::unexpected("AAC Main profile");
    case 3: return std::unexpected("AAC SSR profile");
    case 4: return std::unexpected("AAC LTP profile");
    case 23: return std::unexpected("AAC-LD");
    case 39: return std::unexpected("AAC-ELD");
    default: return std::unexpected(fmt::format("AAC object type {}", *type));
  }
  c.object_type = static_cast<std::uint8_t>(*type);
  auto frame_length_flag = bits.take(1);
  if (!frame_length_flag) return std::unexpected(kTruncated);
  if (*frame_length_flag == 1) return std::unexpected("960-sample frames");
  if (c.channel_config >= 8 && c.channel_config != 11 && c.channel_config != 12 && c.channel_config != 14)
    return std::unexpected(fmt::format("channel configuration {}", c.channel_config));
  return c;
}

}  // namespace tessaphon::audio
