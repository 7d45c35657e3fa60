#pragma once
// Filling named placeholders of UI texts, with directional isolation of the inserted values
// whenever the finished text mixes writing directions.
#include <string>
#include <string_view>
#include <utility>
#include <span>

namespace tessaphon::i18n {

// Directional controls, as UTF-8.
inline constexpr std::string_view kLri = "\xE2\x81\xA6";  // LEFT-TO-RIGHT ISOLATE
inline constexpr std::string_view kRli = "\xE2\x81\xA7";  // RIGHT-TO-LEFT ISOLATE
inline constexpr std::string_view kFsi = "\xE2\x81\xA8";  // FIRST STRONG ISOLATE
inline constexpr std::string_view kPdi = "\xE2\x81\xA9";  // POP DIRECTIONAL ISOLATE
inline constexpr std::string_view kLre = "\xE2\x80\xAA";
inline constexpr std::string_view kRle = "\xE2\x80\xAB";
inline constexpr std::string_view kPdf = "\xE2\x80\xAC";
inline constexpr std::string_view kLro = "\xE2\x80\xAD";
inline constexpr std::string_view kRlo = "\xE2\x80\xAE";

enum class IsolateOpener : char32_t { Lri = 0x2066, Rli = 0x2067, Fsi = 0x2068 };

using PlaceholderArg = std::pair<std::string_view, std::string_view>;  // name, value

// Replaces each "{name}" that names an argument (the first pair of that name) by its value;
// other braces are copied unchanged.
std::string i18n_fill_placeholders(std::string_view template_text,
                                   std::span<const PlaceholderArg> args);

// The opener, `text` with its directional controls balanced, and a closing PDI.
std::string bidi_isolate(IsolateOpener opener, std::string_view text);

// True when the whole text is one isolate: an opener and its own PDI as the last character.
bool is_isolated_run(std::string_view text);

// True when the text (inside one outer isolate, if it is one) holds a directional control or mark.
bool has_bidi_controls(std::string_view text);

// True when some character has the bidirectional class R or AL.
bool has_rtl_letters(std::string_view text);

}  // namespace tessaphon::i18n
