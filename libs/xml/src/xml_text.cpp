#include "xml_text.hpp"

#include <cstdint>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::xml {

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::optional<char32_t> resolve_xml_reference(std::string_view name) {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (!name.starts_with('#')) return std::nullopt;
  std::string_view digits = name.substr(1);
  unsigned radix = 10;
  if (digits.starts_with('x') || digits.starts_with('X')) {
    radix = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (radix == 16 && c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (radix == 16 && c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else return std::nullopt;
    if (value > (UINT32_MAX - d) / radix) return std::nullopt;
    value = value * radix + d;
  }
  if (!is_xml_char(value)) return std::nullopt;
  return value;
}

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(bytes, pos);
    // U+FFFD is also what a bad sequence decodes to; a genuine one is exactly EF BF BD.
    if (cp == U'\uFFFD' && bytes.substr(start, 3) != "\xEF\xBF\xBD") return start;
  }
  return std::nullopt;
}

std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace tessaphon::xml
