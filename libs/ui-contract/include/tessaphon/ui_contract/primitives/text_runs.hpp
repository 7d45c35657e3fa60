#pragma once
// Small text helpers of the framework beside the font code: the format of a run of interface
// text, a text field's caret between characters and bytes, the rows of a laid-out field, and the
// layouter the toolkit's text editing asks for galleys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/galley.hpp"
#include "tessaphon/gui/text_layout.hpp"

namespace tessaphon::ui_contract {

// Straight 8-bit colour to premultiplied: alpha 0 is transparent black, 255 unchanged.
std::array<std::uint8_t, 4> premultiply_text_colour(std::array<std::uint8_t, 4> rgba);

enum class TypeKind : std::uint8_t { Regular = 0, Emphasised = 1, Monospace = 2 };
struct TypeEntry {
  float size = 14.0f;
  TypeKind kind = TypeKind::Regular;
};
struct TypeTokens {
  std::array<TypeEntry, 10> roles{};
  TypeEntry monospace{13.0f, TypeKind::Monospace};
};
struct RunSpec {
  std::uint8_t role = 0;
  bool monospace = false;
  bool emphasis = false;
};
gui::TextFormat text_format_for_run(const TypeTokens& tokens, bool semibold, bool optical_size,
                                    const RunSpec& run);

// The byte position of the field's saved caret, and whether it has one (the text's length when
// not).
std::pair<std::size_t, bool> text_field_char_count(gui::Context& ctx, gui::Id id, std::string_view text);
// Places the caret at a byte position (moved down to a character boundary); true when the saved
// state changed.
bool text_field_set_cursor(gui::Context& ctx, gui::Id id, std::string_view text, bool wanted,
                           std::size_t byte);

struct TextRowMap {
  struct Row {
    std::vector<gui::PlacedGlyph> glyphs;
    gui::Rect rect;
  };
  std::vector<Row> rows;
  std::vector<std::size_t> row_starts;
  std::size_t row_count = 0;
};
TextRowMap text_field_rows(const gui::Galley& layout, std::string_view text, gui::Vec2 origin);
// The row that holds a character and the byte offset within that row.
std::pair<std::size_t, std::size_t> char_to_row_offset(const TextRowMap& map, std::string_view text,
                                                       std::size_t char_index);

// What the framework's layouter holds for one pass of an edited text.
struct EditLayouter {
  std::shared_ptr<const gui::Galley> preset;
  bool masked = false;  // a password: bullets instead of characters
  bool wraps = false;
  gui::FontFamily family = gui::FontFamily::proportional();
  float size = 14.0f;
  gui::Rgba colour;
  std::optional<float> optical_size;
  std::optional<std::pair<std::size_t, std::size_t>> highlight;  // bytes
  gui::Rgba highlight_colour;
};
gui::LayoutRequest text_edit_layout_request(const EditLayouter& layouter, std::string_view text, float wrap_width);
std::shared_ptr<const gui::Galley> text_edit_layouter(gui::Context& ctx, const EditLayouter& layouter,
                                                      std::string_view text, float wrap_width);

}  // namespace tessaphon::ui_contract
