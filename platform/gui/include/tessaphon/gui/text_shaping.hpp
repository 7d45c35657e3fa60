#pragma once
// Shaping one run of text with one face: the glyphs, in visual order, as the text layout places
// them. Exposed on its own so that it can be compared with other shapers.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::gui {

struct ShapedGlyph {
  std::uint32_t glyph_id = 0;
  std::uint32_t cluster = 0;  // byte offset in the text
  std::int32_t x_advance = 0;
  std::int32_t y_advance = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

enum class ShapeDirection : std::uint8_t { LeftToRight, RightToLeft };

// Positions in the face's design units (the em at its units-per-em); script and language are
// guessed from the text. The error says why the face cannot be used.
std::expected<std::vector<ShapedGlyph>, std::string> shape_text(const FontData& face,
                                                                std::string_view utf8,
                                                                ShapeDirection direction);

}  // namespace tessaphon::gui
