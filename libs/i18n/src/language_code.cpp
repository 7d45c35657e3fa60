#include "tessaphon/i18n/language_code.hpp"

#include "tessaphon/i18n/text_scripts.hpp"

namespace tessaphon::i18n {

std::uint32_t parse_language_code(std::string_view tag) {
  const std::string language = parse_locale_parts(tag).language;
  if (language.size() < 2 || language.size() > 3) return kUndeterminedLanguageCode;
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < language.size() ? language[i] : '\0';
    if (i < language.size() && (c < 'a' || c > 'z')) return kUndeterminedLanguageCode;
    code = (code << 8) | static_cast<unsigned char>(c);
  }
  return code;
}

}  // namespace tessaphon::i18n
