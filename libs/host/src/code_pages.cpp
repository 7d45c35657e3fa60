#include "code_pages.hpp"

namespace tessaphon::host {
namespace {

// The PC glyphs that DOS code pages show for the control bytes 0x01 to 0x1F.
constexpr char16_t kPcControlGlyphs[31] = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kPcHouse = 0x2302;  // the glyph of 0x7F

template <std::size_t N>
const CodePage& find_page(const CodePage (&pages)[N], std::uint16_t number,
                          const CodePage& fallback) {
  for (const auto& page : pages)
    if (page.number == number) return page;
  return fallback;
}

}  // namespace

char32_t ansi_code_page_char(std::uint16_t number, std::uint8_t byte) {
  if (byte < 0x80) return byte;
  return find_page(kAnsiCodePages, number, kWindows1252).upper[byte - 0x80];
}

char32_t oem_code_page_char(std::uint16_t number, std::uint8_t byte) {
  if (byte >= 0x01 && byte <= 0x1F) return kPcControlGlyphs[byte - 1];
  if (byte == 0x7F) return kPcHouse;
  if (byte < 0x80) return byte;
  return find_page(kOemCodePages, number, kOemCodePages[0]).upper[byte - 0x80];
}

}  // namespace tessaphon::host
