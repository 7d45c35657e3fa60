#include "vst3_text.hpp"

#include <string_view>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::vst3_host {

std::string field_text(const char* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != '\0') ++length;
  const std::string text = base::to_utf8_lossy(std::string_view(field, length));
  return std::string(base::trim_unicode_whitespace(text));
}

std::string field_text(const char16_t* field, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && field[i] != 0; ++i) {
    const char16_t unit = field[i];
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < size && field[i + 1] >= 0xDC00 && field[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (field[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = 0xFFFD;
    }
    base::append_utf8(text, cp);
  }
  return std::string(base::trim_unicode_whitespace(text));
}

}  // namespace tessaphon::vst3_host
