#pragma once
// Which scripts a locale writes in, its Han glyph variant, a text's base direction and the
// matching options of a locale.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaphon::i18n {

// Numbered in the alphabetical order of the ISO 15924 codes.
enum class TextScript : std::uint8_t {
  Arab, Armn, Beng, Cyrl, Deva, Ethi, Geor, Grek, Gujr, Guru,
  Hang, Hani, Hebr, Hira, Kana, Khmr, Knda, Laoo, Latn, Mlym,
  Mong, Mymr, Orya, Sinh, Syrc, Taml, Telu, Thaa, Thai, Tibt,
};

enum class CjkVariant : std::uint8_t {
  SimplifiedChinese = 0,
  TraditionalTaiwan = 1,
  TraditionalHongKong = 2,
  Japanese = 3,
  Korean = 4,
  None = 255,
};

enum class TextDirection : std::uint8_t { LeftToRight = 0, RightToLeft = 1, None = 2 };

struct FoldOptions {
  bool turkic = false;      // dotted and dotless i
  bool keep_marks = false;  // keep combining marks and letter variants
  bool right_to_left = false;
  friend bool operator==(const FoldOptions&, const FoldOptions&) = default;
};

struct LocaleParts {
  std::string language;               // lower case, may be empty
  std::optional<std::string> script;  // four letters, lower case
  std::optional<std::string> region;  // two letters or three digits, lower case
  friend bool operator==(const LocaleParts&, const LocaleParts&) = default;
};

LocaleParts parse_locale_parts(std::string_view tag);

// The scripts of a lower-case script subtag ("jpan" gives Hani, Hira, Kana); nothing when unknown.
std::optional<std::span<const TextScript>> script_text_scripts(std::string_view subtag);

// The scripts to try for a locale, best first; never empty.
std::span<const TextScript> locale_text_scripts(std::string_view tag);

CjkVariant locale_cjk_variant(std::string_view tag);

// The direction of the first strong character outside isolates, before any paragraph break.
TextDirection text_direction(std::string_view text);

FoldOptions locale_fold_options(std::string_view tag);

}  // namespace tessaphon::i18n
