#pragma once
#include <cstdint>
#include <span>

namespace tessaphon::host {

// The upper half of a single-byte code page: the character of each byte 0x80 to 0xFF, U+FFFD
// where the page assigns none.
struct CodePage {
  std::uint16_t number;
  const char16_t* upper;
};

extern const CodePage kAnsiCodePages[10];
extern const CodePage kOemCodePages[6];
extern const CodePage kWindows1252;

// The character of `byte` in the Windows ANSI page `number`; Windows-1252 for pages without a
// table of their own. Bytes below 0x80 are themselves.
char32_t ansi_code_page_char(std::uint16_t number, std::uint8_t byte);

// The character of `byte` in the DOS page `number` (437 for pages without a table of their own),
// with the PC symbol glyphs for the control bytes 0x01 to 0x1F and 0x7F.
char32_t oem_code_page_char(std::uint16_t number, std::uint8_t byte);

}  // namespace tessaphon::host
