#include "tessaphon/host/alt_code.hpp"

#include <algorithm>

#include "code_pages.hpp"

namespace tessaphon::host {

std::optional<char32_t> alt_code_character(std::string_view digits, std::uint16_t ansi_page,
                                           std::uint16_t oem_page) {
  if (digits.empty() ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::size_t first_significant = digits.find_first_not_of('0');
  if (first_significant == std::string_view::npos) return std::nullopt;
  const std::string_view significant = digits.substr(first_significant);
  if (significant.size() > 7) return std::nullopt;
  char32_t n = 0;
  for (const char c : significant) n = n * 10 + char32_t(c - '0');

  char32_t c = n;
  if (n < 256) {
    const auto byte = static_cast<std::uint8_t>(n);
    c = digits.front() == '0' ? ansi_code_page_char(ansi_page, byte)
                              : oem_code_page_char(oem_page, byte);
    if (c < 32) return std::nullopt;
  } else if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
    return std::nullopt;
  }
  if (c == 0xFFFC || c == 0xFFFD || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  return c;
}

}  // namespace tessaphon::host
