#include "tessaphon/ui_contract/fonts/font_scripts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/gui/fonts/face_facts.hpp"

namespace tessaphon::ui_contract {
namespace {

struct ScriptRange {
  char32_t first, last;
  std::string_view script;
};

constexpr ScriptRange kScriptRanges[] = {
    {0x0020, 0x036F, "Latn"}, {0x0370, 0x03FF, "Grek"}, {0x0400, 0x052F, "Cyrl"},
    {0x0530, 0x058F, "Armn"}, {0x0590, 0x05FF, "Hebr"}, {0x0600, 0x06FF, "Arab"},
    {0x0700, 0x074F, "Syrc"}, {0x0750, 0x077F, "Arab"}, {0x0780, 0x07BF, "Thaa"},
    {0x0860, 0x086F, "Syrc"}, {0x0870, 0x08FF, "Arab"}, {0x0900, 0x097F, "Deva"},
    {0x0980, 0x09FF, "Beng"}, {0x0A00, 0x0A7F, "Guru"}, {0x0A80, 0x0AFF, "Gujr"},
    {0x0B00, 0x0B7F, "Orya"}, {0x0B80, 0x0BFF, "Taml"}, {0x0C00, 0x0C7F, "Telu"},
    {0x0C80, 0x0CFF, "Knda"}, {0x0D00, 0x0D7F, "Mlym"}, {0x0D80, 0x0DFF, "Sinh"},
    {0x0E00, 0x0E7F, "Thai"}, {0x0E80, 0x0EFF, "Laoo"}, {0x0F00, 0x0FFF, "Tibt"},
    {0x1000, 0x109F, "Mymr"}, {0x10A0, 0x10FF, "Geor"}, {0x1100, 0x11FF, "Hang"},
    {0x1200, 0x139F, "Ethi"}, {0x1780, 0x17FF, "Khmr"}, {0x1800, 0x18AF, "Mong"},
    {0x19E0, 0x19FF, "Khmr"}, {0x1C80, 0x1C8F, "Cyrl"}, {0x1C90, 0x1CBF, "Geor"},
    {0x1D00, 0x1EFF, "Latn"}, {0x1F00, 0x1FFF, "Grek"}, {0x2000, 0x20CF, "Latn"},
    {0x2100, 0x214F, "Zsym"}, {0x2150, 0x218F, "Latn"}, {0x2190, 0x21FF, "Zsym"},
    {0x2200, 0x22FF, "Zmth"}, {0x2300, 0x27BF, "Zsym"}, {0x27C0, 0x27EF, "Zmth"},
    {0x27F0, 0x297F, "Zsym"}, {0x2980, 0x2AFF, "Zmth"}, {0x2B00, 0x2BFF, "Zsym"},
    {0x2C60, 0x2C7F, "Latn"}, {0x2D00, 0x2D2F, "Geor"}, {0x2D80, 0x2DDF, "Ethi"},
    {0x2DE0, 0x2DFF, "Cyrl"}, {0x2E00, 0x2E7F, "Latn"}, {0x2E80, 0x303F, "Hani"},
    {0x3040, 0x309F, "Hira"}, {0x30A0, 0x30FF, "Kana"}, {0x3100, 0x312F, "Bopo"},
    {0x3130, 0x318F, "Hang"}, {0x31A0, 0x31BF, "Bopo"}, {0x31C0, 0x31EF, "Hani"},
    {0x31F0, 0x31FF, "Kana"}, {0x3200, 0x9FFF, "Hani"}, {0xA640, 0xA69F, "Cyrl"},
    {0xA720, 0xA7FF, "Latn"}, {0xA8E0, 0xA8FF, "Deva"}, {0xA960, 0xA97F, "Hang"},
    {0xA9E0, 0xA9FF, "Mymr"}, {0xAA60, 0xAA7F, "Mymr"}, {0xAB00, 0xAB2F, "Ethi"},
    {0xAB30, 0xAB6F, "Latn"}, {0xAC00, 0xD7FF, "Hang"}, {0xF900, 0xFAFF, "Hani"},
    {0xFB00, 0xFB06, "Latn"}, {0xFB13, 0xFB17, "Armn"}, {0xFB1D, 0xFB4F, "Hebr"},
    {0xFB50, 0xFDFF, "Arab"}, {0xFE30, 0xFE4F, "Hani"}, {0xFE70, 0xFEFF, "Arab"},
    {0xFF00, 0xFF65, "Hani"}, {0xFF66, 0xFF9F, "Kana"}, {0xFFA0, 0xFFDC, "Hang"},
    {0xFFE0, 0xFFEF, "Hani"}, {0x1B000, 0x1B16F, "Kana"}, {0x1D400, 0x1D7FF, "Zmth"},
    {0x1F000, 0x1FAFF, "Zsye"}, {0x1FB00, 0x1FBFF, "Zsym"}, {0x20000, 0x3FFFF, "Hani"},
};

struct Span {
  char32_t first, last;
};

// Symbols drawn as emoji unless asked otherwise.
constexpr Span kEmojiByDefault[] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

// Pictographs drawn as text unless asked otherwise.
constexpr Span kTextByDefault[] = {
    {0x1F000, 0x1F003}, {0x1F005, 0x1F0CE}, {0x1F0D0, 0x1F18D}, {0x1F18F, 0x1F190},
    {0x1F19B, 0x1F1E5}, {0x1F650, 0x1F67F}, {0x1F780, 0x1F7DF}, {0x1F800, 0x1F8FF},
    {0x1FA00, 0x1FA6F},
};

bool in_spans(std::span<const Span> spans, char32_t c) {
  return std::ranges::any_of(spans, [c](const Span& s) { return c >= s.first && c <= s.last; });
}

bool contains_lowered(std::string_view text, std::string_view word) {
  return base::ascii_lower(text).find(word) != std::string::npos;
}

}  // namespace

std::optional<ScriptCode> script_of_char(char32_t c) {
  const auto after = std::upper_bound(std::begin(kScriptRanges), std::end(kScriptRanges), c,
                                      [](char32_t v, const ScriptRange& r) { return v < r.first; });
  if (after == std::begin(kScriptRanges)) return std::nullopt;
  const ScriptRange& range = *(after - 1);
  if (c > range.last) return std::nullopt;
  if (range.script == "Zsym" && in_spans(kEmojiByDefault, c)) return "Zsye";
  if (range.script == "Zsye" && in_spans(kTextByDefault, c)) return "Zsym";
  return range.script;
}

std::optional<ScriptCode> text_script(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  const auto first = script_of_char(base::decode_utf8(text, pos));
  if (!first) return std::nullopt;
  constexpr std::string_view kEmojiSelector = "\xEF\xB8\x8F";  // U+FE0F
  constexpr std::string_view kTextSelector = "\xEF\xB8\x8E";   // U+FE0E
  if (text.find(kEmojiSelector) != std::string_view::npos) return "Zsye";
  if (*first == "Zsye" && text.find(kTextSelector) != std::string_view::npos) return "Zsym";
  return first;
}

std::optional<ScriptCode> fallback_script(char32_t c) {
  const auto script = script_of_char(c);
  if (!script) return std::nullopt;
  if (*script == "Hira") return "Kana";
  for (std::string_view served : {"Latn", "Cyrl", "Grek", "Syrc", "Thaa", "Mong", "Zsye", "Zsym", "Zmth"})
    if (*script == served) return std::nullopt;
  return script;
}

FaceRecord classify_emoji_face(FaceRecord face) {
  if (contains_lowered(face.name, "emoji") || contains_lowered(face.name, "symbol")) return face;
  if (!face.bytes) {
    face.unusable_for_emoji = true;
    return face;
  }
  auto facts = gui::read_face_facts(*face.bytes, face.index);
  if (!facts) {
    face.unusable_for_emoji = true;
  } else if (!facts->has_color_tables) {
    face.unusable_for_emoji = facts->family.empty() || !(contains_lowered(facts->family, "emoji") ||
                                                         contains_lowered(facts->family, "symbol"));
  }
  return face;
}

bool font_set_weight_axis(FaceRecord& face, std::uint16_t weight) {
  constexpr std::array<char, 4> kWeight{'w', 'g', 'h', 't'};
  if (std::ranges::any_of(face.variations, [&](const auto& v) { return v.tag == kWeight; })) return false;
  if (!face.bytes) return false;
  auto facts = gui::read_face_facts(*face.bytes, face.index);
  if (!facts || !facts->weight_axis) return false;
  const gui::AxisRange axis = *facts->weight_axis;
  // An axis whose bounds are reversed or not numbers cannot be clamped; the face stays as it is.
  if (!std::isfinite(axis.minimum) || !std::isfinite(axis.maximum) || axis.minimum > axis.maximum)
    return false;
  const float value = std::clamp(static_cast<float>(weight), axis.minimum, axis.maximum);
  if (value == axis.default_value) return false;
  face.variations.push_back({kWeight, value});
  return true;
}

}  // namespace tessaphon::ui_contract
