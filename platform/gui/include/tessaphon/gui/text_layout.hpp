#pragma once
// What a text layout is asked for: the text, sections of it with their looks, and how rows are
// formed. The fonts answer with a shared galley (galley.hpp).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/gui/color.hpp"
#include "tessaphon/gui/fonts/font_definitions.hpp"
#include "tessaphon/gui/shape.hpp"

namespace tessaphon::gui {

struct TextFormat {
  FontFamily family = FontFamily::proportional();
  float size = 14.0f;  // points per em
  // Applied through a face's weight axis; faces without one draw at their own weight.
  float weight = 400.0f;
  std::vector<FontVariation> variations;
  bool italic = false;  // slanted when the face is upright
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba background = kTransparent;
  Stroke underline;
  Stroke strikethrough;
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// Bytes [begin, end) of the request's text in one format. Bytes no section covers take the
// first section's format (the default format when there is none).
struct TextSection {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  TextFormat format;
  friend bool operator==(const TextSection&, const TextSection&) = default;
};

enum class TextAlign : std::uint8_t { Start, Center, End };
enum class TextDirection : std::uint8_t { Auto, LeftToRight, RightToLeft };

struct LayoutRequest {
  std::string text;  // UTF-8; ill-formed bytes show as U+FFFD
  std::vector<TextSection> sections;
  // Rows break at spaces and other break opportunities before they pass this width (points).
  float wrap_width = std::numeric_limits<float>::infinity();
  // 0: as many rows as the text needs.
  std::uint32_t max_rows = 0;
  // A word wider than the width breaks between its characters instead of overflowing.
  bool break_anywhere = false;
  // Ends the last row when the row limit drops text; none drops it silently.
  std::optional<char32_t> overflow_character = U'\u2026';
  TextAlign align = TextAlign::Start;
  // Glyphs and rows start on whole physical pixels.
  bool round_to_pixels = true;
  TextDirection direction = TextDirection::Auto;
  friend bool operator==(const LayoutRequest&, const LayoutRequest&) = default;
};

// A request of one section over the whole text.
LayoutRequest simple_request(std::string text, TextFormat format,
                             float wrap_width = std::numeric_limits<float>::infinity());

}  // namespace tessaphon::gui
