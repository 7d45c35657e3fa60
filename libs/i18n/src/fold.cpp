#include "tessaphon/i18n/fold.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::i18n {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Invisible in every search: soft hyphen, format controls, variation selectors, tags.
constexpr Range kAlwaysDropped[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x0640, 0x0640}, {0x180B, 0x180F}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x206F}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE0FFF},
};

// Combining marks, Hebrew points and Arabic harakat that searches ignore unless told otherwise.
constexpr Range kMarks[] = {
    {0x0300, 0x036F}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
    {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t cp) {
  for (const auto& range : ranges) {
    if (cp >= range.first && cp <= range.last) return true;
  }
  return false;
}

// Letter variants that a search treats as their plain letter.
std::u32string_view variant_replacement(char32_t cp) {
  switch (cp) {
    case 0x00E6: return U"ae";
    case 0x0153: return U"oe";
    case 0x00F8: return U"o";
    case 0x0111: return U"d";
    case 0x0127: return U"h";
    case 0x0131: return U"i";
    case 0x0142: return U"l";
    case 0x0167: return U"t";
    case 0x0629: return U"\u0647";
    case 0x0649:
    case 0x06CC: return U"\u064A";
    case 0x0671: return U"\u0627";
    case 0x06A9: return U"\u0643";
    default: return {};
  }
}

void write_lowered(const FoldOptions& options, char32_t lowered, std::string& out) {
  if (!options.keep_marks) {
    const auto replacement = variant_replacement(lowered);
    if (!replacement.empty()) {
      for (const char32_t cp : replacement) base::append_utf8(out, cp);
      return;
    }
  }
  base::append_utf8(out, lowered);
}

void fold_general(const FoldOptions& options, char32_t cp, std::string& out) {
  if (u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER) {
    out.push_back(static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(cp))));
    return;
  }
  if (cp == 0x03A3 || cp == 0x03C2 || cp == 0x03C3) {
    base::append_utf8(out, 0x03C3);
    return;
  }
  if (in_ranges(kAlwaysDropped, cp)) return;
  if (!options.keep_marks && in_ranges(kMarks, cp)) return;
  if (cp < 0x00C0) {
    write_lowered(options, (cp >= U'A' && cp <= U'Z') ? cp + 0x20 : cp, out);
    return;
  }
  if (cp <= 0x00FF) {
    write_lowered(options, (cp <= 0x00DE && cp != 0x00D7) ? cp + 0x20 : cp, out);
    return;
  }
  // The full lowercase mapping can give up to three characters.
  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, static_cast<UChar32>(cp));
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status)) {
    write_lowered(options, cp, out);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(lowered, i, length, c);
    write_lowered(options, static_cast<char32_t>(c), out);
  }
}

bool continues_chunk(char32_t previous, char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  const auto type = u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE);
  const auto before = u_getIntPropertyValue(static_cast<UChar32>(previous),
                                            UCHAR_HANGUL_SYLLABLE_TYPE);
  if (type == U_HST_VOWEL_JAMO && before == U_HST_LEADING_JAMO) return true;
  if (type == U_HST_TRAILING_JAMO && (before == U_HST_VOWEL_JAMO || before == U_HST_LV_SYLLABLE))
    return true;
  return false;
}

void fold_chunk(const FoldOptions& options, const icu::Normalizer2& nfkd, std::string_view chunk,
                std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString decomposed = nfkd.normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(chunk.data(), static_cast<int32_t>(chunk.size()))),
      status);
  std::u32string chars;
  if (U_FAILURE(status)) {
    std::size_t pos = 0;
    while (pos < chunk.size()) chars.push_back(base::decode_utf8(chunk, pos));
  } else {
    for (int32_t i = 0; i < decomposed.length();) {
      const UChar32 c = decomposed.char32At(i);
      chars.push_back(static_cast<char32_t>(c));
      i += U16_LENGTH(c);
    }
  }
  fold_chars(options, chars, out);
}

}  // namespace

void fold_chars(const FoldOptions& options, std::u32string_view chunk, std::string& out) {
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char32_t cp = chunk[i];
    const char32_t next = i + 1 < chunk.size() ? chunk[i + 1] : 0;
    if (cp == U'I' && next == 0x0307) {
      out.push_back('i');
      ++i;
    } else if (cp == U'I' && options.turkic && options.keep_marks) {
      base::append_utf8(out, 0x0131);
    } else if (cp == 0x00DF || cp == 0x1E9E) {
      out += "ss";
    } else if (cp == 0x06D5 && next == 0x0654 && !options.keep_marks) {
      base::append_utf8(out, 0x0647);
      ++i;
    } else {
      fold_general(options, cp, out);
    }
  }
}

FoldedText fold_for_search(const FoldOptions& options, std::string_view text) {
  FoldedText folded;
  folded.text.reserve(text.size());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  std::size_t chunk_start = 0;
  std::size_t pos = 0;
  char32_t previous = 0;
  auto finish_chunk = [&](std::size_t end) {
    folded.offsets.emplace_back(folded.text.size(), chunk_start);
    const std::string_view chunk = text.substr(chunk_start, end - chunk_start);
    if (chunk.size() == 1 && static_cast<unsigned char>(chunk[0]) < 0x80) {
      // A lone ASCII character decomposes to itself.
      const char32_t single = static_cast<unsigned char>(chunk[0]);
      fold_chars(options, std::u32string_view(&single, 1), folded.text);
    } else if (nfkd && U_SUCCESS(status)) {
      fold_chunk(options, *nfkd, chunk, folded.text);
    } else {
      std::u32string chars;
      std::size_t p = 0;
      while (p < chunk.size()) chars.push_back(base::decode_utf8(chunk, p));
      fold_chars(options, chars, folded.text);
    }
  };
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(text, pos);
    if (start > 0 && !continues_chunk(previous, cp)) {
      finish_chunk(start);
      chunk_start = start;
    }
    previous = cp;
  }
  if (!text.empty()) finish_chunk(text.size());
  folded.offsets.emplace_back(folded.text.size(), text.size());
  return folded;
}

}  // namespace tessaphon::i18n
