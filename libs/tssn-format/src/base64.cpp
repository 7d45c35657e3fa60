#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::tssn {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kMaxCharacters = 89478488;  // 4 * ceil(2^26 / 3)
constexpr std::size_t kMaxBytes = 67108864;        // 64 MiB

bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  std::size_t o = 0;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) out[o++] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  std::size_t characters = 0;
  for (const char c : text) characters += is_blank(c) ? 0 : 1;
  if (characters > kMaxCharacters) return std::nullopt;
  std::string compact;
  compact.reserve(characters);
  for (const char c : text) {
    if (!is_blank(c)) compact += c;
  }
  const std::size_t before = compact.size();
  bool padded = false;
  if (compact.ends_with("==")) {
    compact.resize(compact.size() - 2);
    padded = true;
  } else if (compact.ends_with('=')) {
    compact.pop_back();
    padded = true;
  }
  if (compact.find('=') != std::string::npos) return std::nullopt;
  if (padded && before % 4 != 0) return std::nullopt;
  if (compact.size() % 4 == 1) return std::nullopt;
  const std::size_t size = 3 * (compact.size() / 4) + (3 * (compact.size() % 4)) / 4;
  if (size > kMaxBytes) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : compact) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace tessaphon::tssn
