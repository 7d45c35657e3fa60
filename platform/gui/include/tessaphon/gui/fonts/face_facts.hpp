#pragma once
// What the font code reads of one TrueType or OpenType face: its names, colour tables, the weight
// axis of a variable face, and which characters it maps.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace tessaphon::gui {

struct AxisRange {
  float minimum = 0, default_value = 0, maximum = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

struct FaceFacts {
  std::string family;  // empty when the face names none
  std::string style;
  bool has_color_tables = false;  // COLR, CBDT, sbix or SVG
  std::optional<AxisRange> weight_axis;
  std::uint32_t faces_in_file = 1;
};

// The error is a sentence saying why the face cannot be read.
std::expected<FaceFacts, std::string> read_face_facts(std::span<const std::uint8_t> bytes,
                                                      std::uint32_t index);

// Whether the face maps every character of `text` to a glyph; false when it cannot be read.
bool face_covers(std::span<const std::uint8_t> bytes, std::uint32_t index, std::u32string_view text);

}  // namespace tessaphon::gui
