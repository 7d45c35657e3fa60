#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::host {

// The character that decimal digits typed with Alt held stand for: with a leading "0" the byte
// in the ANSI code page `ansi_page`, without it the byte in the DOS code page `oem_page`, and
// from 256 on the Unicode code point itself. Nothing when the digits stand for no printable
// character (controls, unassigned bytes, surrogates, values past U+10FFFF, more than 7
// significant digits).
std::optional<char32_t> alt_code_character(std::string_view digits, std::uint16_t ansi_page,
                                           std::uint16_t oem_page);

}  // namespace tessaphon::host
