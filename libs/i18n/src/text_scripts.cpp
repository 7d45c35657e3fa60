#include "tessaphon/i18n/text_scripts.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/i18n/negotiation.hpp"

namespace tessaphon::i18n {
namespace {

using S = TextScript;

constexpr std::array<TextScript, 1> kSingles[] = {
    {S::Arab}, {S::Armn}, {S::Beng}, {S::Cyrl}, {S::Deva}, {S::Ethi}, {S::Geor}, {S::Grek},
    {S::Gujr}, {S::Guru}, {S::Hang}, {S::Hani}, {S::Hebr}, {S::Hira}, {S::Kana}, {S::Khmr},
    {S::Knda}, {S::Laoo}, {S::Latn}, {S::Mlym}, {S::Mong}, {S::Mymr}, {S::Orya}, {S::Sinh},
    {S::Syrc}, {S::Taml}, {S::Telu}, {S::Thaa}, {S::Thai}, {S::Tibt},
};
constexpr std::array<TextScript, 3> kJapanese = {S::Hani, S::Hira, S::Kana};
constexpr std::array<TextScript, 2> kKorean = {S::Hang, S::Hani};

std::span<const TextScript> single(TextScript script) {
  return kSingles[static_cast<std::size_t>(script)];
}

// The codes of the scripts that stand for themselves; hira and kana only come with jpan.
constexpr std::pair<std::string_view, TextScript> kScriptCodes[] = {
    {"arab", S::Arab}, {"armn", S::Armn}, {"beng", S::Beng}, {"cyrl", S::Cyrl},
    {"deva", S::Deva}, {"ethi", S::Ethi}, {"geor", S::Geor}, {"grek", S::Grek},
    {"gujr", S::Gujr}, {"guru", S::Guru}, {"hang", S::Hang}, {"hebr", S::Hebr},
    {"khmr", S::Khmr}, {"knda", S::Knda}, {"laoo", S::Laoo}, {"latn", S::Latn},
    {"mlym", S::Mlym}, {"mong", S::Mong}, {"mymr", S::Mymr}, {"orya", S::Orya},
    {"sinh", S::Sinh}, {"syrc", S::Syrc}, {"taml", S::Taml}, {"telu", S::Telu},
    {"thaa", S::Thaa}, {"thai", S::Thai}, {"tibt", S::Tibt},
};

struct LanguageScripts {
  std::initializer_list<std::string_view> languages;
  TextScript script;
};

const LanguageScripts kLanguageDefaults[] = {
    {{"ar", "fa", "ks", "ps", "sd", "ug", "ur", "ckb"}, S::Arab},
    {{"hy"}, S::Armn},
    {{"as", "bn", "mni"}, S::Beng},
    {{"ba", "be", "bg", "ce", "cv", "kk", "ky", "mk", "mn", "ru", "sr", "tg", "tt", "uk", "sah"},
     S::Cyrl},
    {{"hi", "mr", "ne", "sa", "kok", "mai", "bho"}, S::Deva},
    {{"am", "ti"}, S::Ethi},
    {{"ka"}, S::Geor},
    {{"el"}, S::Grek},
    {{"gu"}, S::Gujr},
    {{"pa"}, S::Guru},
    {{"zh", "yue", "wuu"}, S::Hani},
    {{"he", "yi"}, S::Hebr},
    {{"km"}, S::Khmr},
    {{"kn"}, S::Knda},
    {{"lo"}, S::Laoo},
    {{"ml"}, S::Mlym},
    {{"my"}, S::Mymr},
    {{"or"}, S::Orya},
    {{"si"}, S::Sinh},
    {{"syr"}, S::Syrc},
    {{"ta"}, S::Taml},
    {{"te"}, S::Telu},
    {{"dv"}, S::Thaa},
    {{"th"}, S::Thai},
    {{"bo", "dz"}, S::Tibt},
};

bool all_of(std::string_view text, bool digits) {
  return std::all_of(text.begin(), text.end(), [digits](char c) {
    return digits ? (c >= '0' && c <= '9') : (c >= 'a' && c <= 'z');
  });
}

std::span<const TextScript> language_default(std::string_view language) {
  if (language == "ko") return kKorean;
  if (language == "ja") return kJapanese;
  for (const auto& entry : kLanguageDefaults) {
    if (std::find(entry.languages.begin(), entry.languages.end(), language) !=
        entry.languages.end())
      return single(entry.script);
  }
  return single(S::Latn);
}

std::optional<std::string_view> effective_script(const LocaleParts& parts) {
  if (parts.script && *parts.script != "hani") return *parts.script;
  if (!parts.region) return std::nullopt;
  return likely_script(parts.language, *parts.region);
}

}  // namespace

LocaleParts parse_locale_parts(std::string_view tag) {
  const std::string text = base::ascii_lower(
      base::is_valid_utf8(tag) ? base::trim_unicode_whitespace(tag) : tag);
  std::string base_part = text.substr(0, text.find_first_of("@."));
  std::replace(base_part.begin(), base_part.end(), '_', '-');
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= base_part.size()) {
    std::size_t end = base_part.find('-', start);
    if (end == std::string::npos) end = base_part.size();
    if (end > start) pieces.push_back(base_part.substr(start, end - start));
    start = end + 1;
  }
  LocaleParts parts;
  if (pieces.empty()) return parts;
  parts.language = pieces.front();
  if (const auto at = text.find('@'); at != std::string::npos) {
    const std::string_view modifier = std::string_view(text).substr(at + 1);
    if (modifier == "cyrillic") parts.script = "cyrl";
    if (modifier == "latin") parts.script = "latn";
  }
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    if ((piece.size() == 2 && all_of(piece, false)) || (piece.size() == 3 && all_of(piece, true))) {
      parts.region = piece;
      break;
    }
    if (piece.size() == 4 && all_of(piece, false) && !parts.script) parts.script = piece;
  }
  return parts;
}

std::optional<std::span<const TextScript>> script_text_scripts(std::string_view subtag) {
  if (subtag == "hans" || subtag == "hant" || subtag == "hani") return single(S::Hani);
  if (subtag == "jpan") return std::span<const TextScript>(kJapanese);
  if (subtag == "kore") return std::span<const TextScript>(kKorean);
  for (const auto& [code, script] : kScriptCodes) {
    if (code == subtag) return single(script);
  }
  return std::nullopt;
}

std::span<const TextScript> locale_text_scripts(std::string_view tag) {
  const LocaleParts parts = parse_locale_parts(tag);
  if (parts.script) {
    if (auto scripts = script_text_scripts(*parts.script)) return *scripts;
  }
  if (parts.region) {
    if (const auto likely = likely_script(parts.language, *parts.region)) {
      if (auto scripts = script_text_scripts(*likely)) return *scripts;
    }
  }
  return language_default(parts.language);
}

CjkVariant locale_cjk_variant(std::string_view tag) {
  const LocaleParts parts = parse_locale_parts(tag);
  const bool hong_kong = parts.region && (*parts.region == "hk" || *parts.region == "mo");
  const CjkVariant flavour =
      hong_kong ? CjkVariant::TraditionalHongKong : CjkVariant::TraditionalTaiwan;
  const std::string& language = parts.language;
  if (language == "ja") return CjkVariant::Japanese;
  if (language == "ko") return CjkVariant::Korean;
  const auto script = effective_script(parts);
  if (script == "hans") {
    if (language == "zh" || language == "yue" || language == "wuu")
      return CjkVariant::SimplifiedChinese;
    return CjkVariant::None;
  }
  if (script == "hant") {
    if (language == "zh" || language == "wuu") return flavour;
    if (language == "yue")
      return parts.region == "tw" ? CjkVariant::TraditionalTaiwan
                                  : CjkVariant::TraditionalHongKong;
    return CjkVariant::None;
  }
  if (language == "zh" || language == "wuu") return CjkVariant::SimplifiedChinese;
  if (language == "yue") return CjkVariant::TraditionalHongKong;
  return CjkVariant::None;
}

TextDirection text_direction(std::string_view text) {
  std::size_t depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = base::decode_utf8(text, pos);
    switch (u_charDirection(static_cast<UChar32>(cp))) {
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return TextDirection::LeftToRight;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return TextDirection::RightToLeft;
        break;
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: ++depth; break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (depth > 0) --depth;
        break;
      case U_BLOCK_SEPARATOR: return TextDirection::None;
      default: break;
    }
  }
  return TextDirection::None;
}

FoldOptions locale_fold_options(std::string_view tag) {
  FoldOptions options;
  const std::string language = base::ascii_lower(tag.substr(0, tag.find_first_of("-_.@")));
  options.turkic = language == "tr" || language == "az";
  const TextScript first = locale_text_scripts(tag).front();
  options.right_to_left =
      first == S::Arab || first == S::Hebr || first == S::Syrc || first == S::Thaa;
  return options;
}

}  // namespace tessaphon::i18n
