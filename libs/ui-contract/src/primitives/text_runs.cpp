// Run formats, the caret between characters and bytes, row maps and the edit layouter.
#include "tessaphon/ui_contract/primitives/text_runs.hpp"

#include <algorithm>
#include <limits>

#include "tessaphon/gui/text_edit.hpp"

namespace tessaphon::ui_contract {

std::array<std::uint8_t, 4> premultiply_text_colour(std::array<std::uint8_t, 4> rgba) {
  const unsigned a = rgba[3];
  if (a == 0) return {0, 0, 0, 0};
  if (a == 255) return rgba;
  for (std::size_t i = 0; i < 3; ++i) {
    const unsigned t = rgba[i] * a + 128;
    rgba[i] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
  }
  return rgba;
}

gui::TextFormat text_format_for_run(const TypeTokens& tokens, bool semibold, bool optical_size,
                                    const RunSpec& run) {
  const TypeEntry& entry = run.monospace ? tokens.monospace : tokens.roles[std::min<std::size_t>(run.role, 9)];
  gui::TextFormat format;
  switch (entry.kind) {
    case TypeKind::Monospace: format.family = gui::FontFamily::monospace(); break;
    case TypeKind::Emphasised:
      format.family = semibold ? gui::FontFamily::named("semibold") : gui::FontFamily::proportional();
      break;
    case TypeKind::Regular:
      format.family = run.emphasis && semibold ? gui::FontFamily::named("semibold")
                                               : gui::FontFamily::proportional();
      break;
  }
  format.size = entry.size;
  if (optical_size && entry.kind != TypeKind::Monospace)
    format.variations.push_back({{'o', 'p', 's', 'z'}, entry.size});
  return format;
}

std::pair<std::size_t, bool> text_field_char_count(gui::Context& ctx, gui::Id id, std::string_view text) {
  const auto state = gui::text_edit_state_get(ctx, id);
  if (!state || !state->selection) return {text.size(), false};
  return {gui::utf8_byte_offset(text, state->selection->caret), true};
}

bool text_field_set_cursor(gui::Context& ctx, gui::Id id, std::string_view text, bool wanted,
                           std::size_t byte) {
  if (!wanted) return false;
  std::size_t at = std::min(byte, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  const std::size_t index = gui::utf8_char_count(text.substr(0, at));
  const auto state = gui::text_edit_state_get(ctx, id);
  if (state && state->selection && state->selection->caret == index) return false;
  gui::text_edit_state_load(ctx, id, index, index);
  return true;
}

TextRowMap text_field_rows(const gui::Galley& layout, std::string_view text, gui::Vec2 origin) {
  TextRowMap map;
  std::size_t offset = 0;
  for (const gui::GalleyRow& row : layout.rows) {
    map.row_starts.push_back(offset);
    offset += row.text_end - row.text_begin;
    // The line feed that ended the row belongs to no row.
    if (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80 &&
        text[offset] == '\n')
      ++offset;
    TextRowMap::Row out;
    for (std::uint32_t g = row.first_glyph; g < row.end_glyph && g < layout.glyphs.size(); ++g)
      out.glyphs.push_back(layout.glyphs[g]);
    out.rect = {{row.rect.min.x + origin.x, row.rect.min.y + origin.y},
                {row.rect.max.x + origin.x, row.rect.max.y + origin.y}};
    map.rows.push_back(std::move(out));
  }
  map.row_count = map.rows.size();
  return map;
}

std::pair<std::size_t, std::size_t> char_to_row_offset(const TextRowMap& map, std::string_view text,
                                                       std::size_t char_index) {
  std::size_t byte = 0;
  for (std::size_t i = 0; i < char_index && byte < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[byte]);
    byte += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
  byte = std::min(byte, text.size());
  if (map.row_starts.empty()) return {0, byte};
  std::size_t row = 0;
  for (std::size_t r = map.row_starts.size(); r-- > 0;)
    if (map.row_starts[r] <= byte) {
      row = r;
      break;
    }
  return {row, byte >= map.row_starts[row] ? byte - map.row_starts[row] : 0};
}

gui::LayoutRequest text_edit_layout_request(const EditLayouter& layouter, std::string_view text, float wrap_width) {
  gui::LayoutRequest request;
  std::string shown;
  if (layouter.masked) {
    for (std::size_t i = 0; i < gui::utf8_char_count(text); ++i) shown += "\xE2\x80\xA2";
  } else {
    shown = std::string(text);
  }
  request.wrap_width = layouter.wraps ? wrap_width : std::numeric_limits<float>::infinity();
  request.overflow_character = U'\u2026';
  gui::TextFormat base;
  base.family = layouter.family;
  base.size = layouter.size;
  base.color = layouter.colour;
  base.background = gui::kTransparent;
  if (layouter.optical_size) base.variations.push_back({{'o', 'p', 's', 'z'}, *layouter.optical_size});
  const auto size = static_cast<std::uint32_t>(shown.size());
  if (layouter.highlight && !layouter.masked && layouter.highlight->second <= shown.size() &&
      layouter.highlight->first <= layouter.highlight->second) {
    const auto start = static_cast<std::uint32_t>(layouter.highlight->first);
    const auto end = static_cast<std::uint32_t>(layouter.highlight->second);
    gui::TextFormat lit = base;
    lit.background = layouter.highlight_colour;
    request.sections = {{0, start, base}, {start, end, lit}, {end, size, base}};
  } else {
    request.sections = {{0, size, base}};
  }
  request.text = std::move(shown);
  return request;
}

std::shared_ptr<const gui::Galley> text_edit_layouter(gui::Context& ctx, const EditLayouter& layouter,
                                                      std::string_view text, float wrap_width) {
  if (layouter.preset) return layouter.preset;
  return ctx.layout(text_edit_layout_request(layouter, text, wrap_width));
}

}  // namespace tessaphon::ui_contract
