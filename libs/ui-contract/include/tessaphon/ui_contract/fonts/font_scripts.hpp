#pragma once
// Scripts of characters and short texts, with emoji and symbol presentations told apart, and the
// helpers that judge one face: whether it can serve emoji, and pinning a variable face's weight.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::ui_contract {

// A four-letter ISO 15924 code, or one of the pseudo-scripts Zsye (emoji), Zsym (symbols) and
// Zmth (mathematics).
using ScriptCode = std::string_view;

std::optional<ScriptCode> script_of_char(char32_t c);
std::optional<ScriptCode> text_script(std::string_view text);
std::optional<ScriptCode> fallback_script(char32_t c);

// One face of a font setup.
struct FaceRecord {
  std::string name;
  gui::FontBytes bytes;
  std::uint32_t index = 0;
  std::vector<gui::FontVariation> variations;
  bool unusable_for_emoji = false;
};

FaceRecord classify_emoji_face(FaceRecord face);
bool font_set_weight_axis(FaceRecord& face, std::uint16_t weight);

}  // namespace tessaphon::ui_contract
