#pragma once
// A language tag's language as one small number: the lower-case ASCII letters of its language
// subtag packed into 24 bits, first letter highest ("en" is 0x656E00, "fil" 0x66696C).
#include <cstdint>
#include <string_view>

namespace tessaphon::i18n {

inline constexpr std::uint32_t kUndeterminedLanguageCode = 0x756E64;  // "und"

// The code of the tag's language subtag; a subtag that is not two or three ASCII letters gives
// the code of "und".
std::uint32_t parse_language_code(std::string_view tag);

}  // namespace tessaphon::i18n
