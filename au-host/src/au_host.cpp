#include "tessaphon/au_host/au_host.hpp"

#include "tessaphon/log/log.hpp"

namespace tessaphon::au_host {

namespace {

constexpr std::string_view kAuTarget = "tessaphon_au_host";
constexpr std::size_t kHexCodeLength = 9;  // "#" and 8 digits

constexpr std::uint32_t code_of(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint8_t(text[3]);
}

constexpr std::uint32_t kEffectType = code_of("aufx");
constexpr std::uint32_t kMusicEffectType = code_of("aumf");
constexpr std::uint32_t kInstrumentType = code_of("aumu");

std::optional<std::uint32_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::string_view>> hex_code(std::string_view text) {
  if (text.size() < kHexCodeLength || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 1; i < kHexCodeLength; ++i) {
    const auto digit = hex_digit(text[i]);
    if (!digit) return std::nullopt;
    value = value << 4 | *digit;
  }
  const std::string_view rest = text.substr(kHexCodeLength);
  if (!rest.empty() && rest[0] != ':') return std::nullopt;
  return std::pair{value, rest};
}

std::optional<std::string_view> after_separator(std::string_view text) {
  if (text.empty() || text[0] != ':') return std::nullopt;
  return text.substr(1);
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::string_view>> parse_four_char_code(std::string_view text) {
  if (auto hex = hex_code(text)) return hex;
  if (text.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x20 || byte > 0x7E) return std::nullopt;
    value = value << 8 | byte;
  }
  return std::pair{value, text.substr(4)};
}

std::optional<AuId> parse_au_id(std::string_view id) {
  if (!id.starts_with("au:")) return std::nullopt;
  const auto type = parse_four_char_code(id.substr(3));
  if (!type) return std::nullopt;
  const auto subtype_text = after_separator(type->second);
  if (!subtype_text) return std::nullopt;
  const auto subtype = parse_four_char_code(*subtype_text);
  if (!subtype) return std::nullopt;
  const auto manufacturer_text = after_separator(subtype->second);
  if (!manufacturer_text) return std::nullopt;
  const auto manufacturer = parse_four_char_code(*manufacturer_text);
  if (!manufacturer || !manufacturer->second.empty()) return std::nullopt;
  if (type->first != kEffectType && type->first != kMusicEffectType && type->first != kInstrumentType)
    return std::nullopt;
  return AuId{type->first, subtype->first, manufacturer->first};
}

dsp::PluginBox au_instantiate(std::string_view id) {
  if (parse_au_id(id)) log::warn(kAuTarget, "Audio Units are not supported on this platform");
  return nullptr;
}

}  // namespace tessaphon::au_host
