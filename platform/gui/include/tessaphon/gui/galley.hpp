#pragma once
// Laid-out text: glyph rectangles in points relative to the galley's top-left corner, with
// their place in the font atlas, and the decoration lines (underline, strike-through).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/gui/color.hpp"
#include "tessaphon/gui/geometry.hpp"

namespace tessaphon::gui {

struct PlacedGlyph {
  Rect rect;     // in points from the galley's top-left corner
  Rect uv;       // 0..1 in the font atlas
  Rgba color;
  std::uint32_t glyph_id = 0;
  std::uint32_t cluster = 0;  // byte offset of the glyph's cluster in the galley's text
  float pen_x = 0.0f;   // the pen's position on the row before this glyph, in points
  float advance = 0.0f;
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

struct GalleyLine {
  Vec2 from;
  Vec2 to;
  float width = 1.0f;
  Rgba color;
  friend bool operator==(const GalleyLine&, const GalleyLine&) = default;
};

struct GalleyRow {
  Rect rect;  // the row's ink-free box: its width is the advance, its height the line height
  std::uint32_t first_glyph = 0;
  std::uint32_t end_glyph = 0;
  std::uint32_t text_begin = 0;  // byte range of the text the row shows
  std::uint32_t text_end = 0;
  float baseline = 0.0f;  // from the row's top
  bool rtl = false;       // the row's paragraph runs right to left
  bool ends_with_newline = false;
  friend bool operator==(const GalleyRow&, const GalleyRow&) = default;
};

struct Galley {
  std::string text;
  std::vector<GalleyRow> rows;
  std::vector<PlacedGlyph> glyphs;
  std::vector<GalleyLine> lines;
  Rect rect;           // the union of the rows
  bool elided = false;  // the row limit cut text off
  float pixels_per_point = 1.0f;
  friend bool operator==(const Galley&, const Galley&) = default;
};

}  // namespace tessaphon::gui
