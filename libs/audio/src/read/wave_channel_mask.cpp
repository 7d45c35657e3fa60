#include "tessaphon/audio/wave_channel_mask.hpp"

#include <string_view>

namespace tessaphon::audio {

namespace {

constexpr std::string_view kKey = "waveformatextensible_channel_mask";

std::optional<std::uint32_t> le32_at(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return std::nullopt;
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool key_matches(std::string_view key) {
  if (key.size() != kKey.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kKey[i]) return false;
  }
  return true;
}

// "0x" or "0X", an optional "+", then one or more hexadecimal digits fitting 32 bits.
std::optional<std::uint32_t> parse_hex(std::string_view value) {
  if (value.size() < 2 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
  value.remove_prefix(2);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : value) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    number = number * 16 + static_cast<std::uint64_t>(digit);
    if (number > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

}  // namespace

std::optional<std::uint32_t> find_wave_channel_mask(std::span<const std::uint8_t> block) {
  const auto vendor = le32_at(block, 0);
  if (!vendor) return std::nullopt;
  std::uint64_t at = 4 + std::uint64_t{*vendor};
  if (at > block.size()) return std::nullopt;
  const auto count = le32_at(block, static_cast<std::size_t>(at));
  if (!count) return std::nullopt;
  at += 4;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto length = le32_at(block, static_cast<std::size_t>(at));
    if (!length || block.size() - (at + 4) < *length) return std::nullopt;
    const std::string_view comment(reinterpret_cast<const char*>(block.data() + at + 4), *length);
    at += 4 + std::uint64_t{*length};
    const auto equals = comment.find('=');
    if (equals == std::string_view::npos || !key_matches(comment.substr(0, equals))) continue;
    if (const auto mask = parse_hex(comment.substr(equals + 1))) return mask;
  }
  return std::nullopt;
}

std::uint32_t default_flac_channel_mask(std::uint32_t channels) {
  static constexpr std::uint32_t kMasks[] = {0x4, 0x3, 0x7, 0x33, 0x607, 0x60F, 0x70F, 0x63F};
  return channels >= 1 && channels <= 8 ? kMasks[channels - 1] : 0;
}

}  // namespace tessaphon::audio
