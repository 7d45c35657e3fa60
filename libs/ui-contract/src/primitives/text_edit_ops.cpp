// The editing operations a text field applies to its buffer, and the states of the edit
// commands for the focused editor.
#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/primitives/text_adapter.hpp"

namespace tessaphon::ui_contract {

gui::Id text_field_id(std::uint64_t parent_id, std::string_view key) {
  return gui::IdHasher().text("text").text(key).child_of(gui::Id{parent_id});
}

gui::Id text_scroll_id(gui::Id field) { return gui::id_with_str(field, "vantor_text_scroll"); }

void replace_char_range(gui::Context& ctx, gui::Id id, std::string& buffer, std::size_t a,
                        std::size_t b, std::string_view text) {
  const std::size_t start = std::min(a, b);
  const std::size_t end = std::max(a, b);
  const std::size_t from = gui::utf8_byte_offset(buffer, start);
  const std::size_t to = gui::utf8_byte_offset(buffer, end);
  buffer.replace(from, to - from, text);
  const std::size_t caret = start + gui::utf8_char_count(text);
  gui::text_edit_state_load(ctx, id, caret, caret);
}

void apply_selection_command(gui::Context& ctx, gui::Id id, std::string_view text,
                             EditCommand command) {
  switch (command) {
    case EditCommand::Cut:
    case EditCommand::Copy: {
      const auto state = gui::text_edit_state_get(ctx, id);
      if (!state || !state->selection || state->selection->empty()) return;
      const std::size_t from = gui::utf8_byte_offset(text, state->selection->lower());
      const std::size_t to = gui::utf8_byte_offset(text, state->selection->upper());
      ctx.copy_text(std::string(text.substr(from, to - from)));
      return;
    }
    case EditCommand::SelectAll: gui::text_edit_state_load(ctx, id, 0, gui::utf8_char_count(text)); return;
    default: return;
  }
}

EditCommandStates edit_command_states(gui::Context& ctx, gui::Id id,
                                      std::optional<std::pair<std::size_t, std::size_t>> selection,
                                      std::string_view text, EditCommandStates record) {
  const auto state = gui::text_edit_state_get(ctx, id);
  std::optional<gui::TextSelection> sel;
  if (selection) sel = gui::TextSelection{selection->second, selection->first};
  else if (state) sel = state->selection;
  const auto disable = [&](EditCommand c) {
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
    if ((record.applies & bit) != 0) record.disabled |= bit;
  };
  if (!sel || sel->empty()) {
    disable(EditCommand::Cut);
    disable(EditCommand::Copy);
    disable(EditCommand::Delete);
  }
  const gui::TextSelection at = sel.value_or(gui::TextSelection{});
  const gui::UndoPoint current{at, std::string(text)};
  if (!state || !state->undoer.has_undo(current)) disable(EditCommand::Undo);
  if (!state || !state->undoer.has_redo(current)) disable(EditCommand::Redo);
  return record;
}

}  // namespace tessaphon::ui_contract
