#pragma once
// Binds the framework's text fields and selectable texts to the toolkit's text editing. The
// toolkit owns the caret, the selection and the undo history of each edited text; the field owns
// the text and everything around it: the buffer, which commands apply, input-method composition,
// completions and the outcome it reports. Positions are character indices.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/galley.hpp"
#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace tessaphon::ui_contract {

// The edit commands, by their index in the command set.
enum class EditCommand : std::uint8_t { Cut, Copy, Paste, SelectAll, Undo, Redo, Delete };

enum class TextOutcome : std::uint8_t {
  None = 255,
  TabPressed = 1,
  Submitted = 2,
  StopKey = 3,
  FocusLeft = 4,
  Dismissed = 5,
  ReplaceSignalled = 6,
};

struct CompletionEntry {
  std::string insert;
};

// Proposals for a text with the caret at a byte offset: the byte range they would replace, and
// the entries, or none.
using CompletionSource = std::function<std::optional<std::pair<std::size_t, std::size_t>>(
    std::string_view text, std::size_t caret, std::vector<CompletionEntry>& entries)>;
// Whether a pasted text replaces the whole field.
using PasteFilter = std::function<bool(std::string_view pasted)>;

struct ReplaceSignal {};
using PendingReplace = std::variant<std::monostate, ReplaceSignal, std::string>;

struct TextFieldState {
  std::optional<std::size_t> last_caret;
  std::optional<std::size_t> accept_request;
  std::optional<std::pair<std::size_t, std::size_t>> completion_range;  // bytes
  std::vector<CompletionEntry> completions;
  std::string completions_text;
  std::optional<std::string> accepted_text;
  bool completions_valid = false;
  std::optional<std::pair<std::size_t, std::size_t>> saved_selection;  // caret, anchor
  std::optional<std::string> edit_buffer;
  std::optional<std::string> pending_text;
  std::optional<std::string> composition;
  std::size_t composition_pos = 0;
  PendingReplace pending_replace;
  double changed_at = 0.0;
  bool buffer_dirty = false;
  bool engaged = false;
  std::uint32_t key_modifiers = 0;
  TextOutcome outcome = TextOutcome::None;
};

struct TextFieldSpec {
  bool multiline_tag = false;
  std::uint32_t lines = 1;
  std::optional<std::string> insertion;
  CompletionSource completion_source;
  PasteFilter paste_filter;
  std::optional<std::string> display_text;
  std::u32string stop_chars;
  bool dismiss_needs_text = false;
  bool always_take_dismiss = false;
  bool vertical_keys_stop = false;
  bool enter_submits_multiline = false;
  bool submit_without_shift = false;
  bool arrows_collapse_select_all = false;
  std::uint8_t tab_mode = 0;  // 2 report Tab, 3 report its direction
  bool multiline() const { return multiline_tag && lines >= 2; }
};

// One entry of the component run's action list.
struct RunAction {
  std::uint64_t kind = 0;
  std::uint8_t value = 0;
  bool claimed = false;
};
inline constexpr std::uint64_t kActionNewline = 5;
inline constexpr std::uint64_t kActionDismiss = 6;
inline constexpr std::uint64_t kActionEditCommand = 18;

struct TextAdapterInput {
  gui::Rect rect;
  std::string_view key;
  std::string_view bound_value;
  double stamp = 0.0;
  std::uint64_t parent_id = 0;
  const TextFieldSpec* spec = nullptr;
  std::vector<RunAction>* actions = nullptr;
  TextEnvRef env;
  gui::TextLayouter layouter;  // the field's layouter; empty: the toolkit's default layout
  bool read_only = false;
  bool enabled = true;
  bool focused = false;
  bool popup_open = false;
  bool keep_selection = false;
  bool dismiss_blocked = false;
  bool follow_caret = false;
};

struct TextAdapterOutput {
  bool has_text = false;
  float align = 0.0f;
  std::shared_ptr<const gui::Galley> galley;
  bool focused = false;
  bool clicked = false;
  std::uint8_t tab = 2;  // 1 forward, 0 backward, 2 none
};

// The id of a field: its key under its component, salted "text".
gui::Id text_field_id(std::uint64_t parent_id, std::string_view key);
// The id of a multi-line field's scroll memory.
gui::Id text_scroll_id(gui::Id field);

// Replaces characters [min(a, b), max(a, b)) and leaves an empty caret after the new text.
void replace_char_range(gui::Context& ctx, gui::Id id, std::string& buffer, std::size_t a,
                        std::size_t b, std::string_view text);
// Cut and copy put the selection on the clipboard without changing the text; select-all selects
// everything; other commands do nothing.
void apply_selection_command(gui::Context& ctx, gui::Id id, std::string_view text, EditCommand command);

struct EditCommandStates {
  std::uint8_t applies = 0x7F;
  std::uint8_t disabled = 0;
};
EditCommandStates edit_command_states(gui::Context& ctx, gui::Id id,
                                      std::optional<std::pair<std::size_t, std::size_t>> selection,
                                      std::string_view text, EditCommandStates record);

// One pass of an editable text field.
TextAdapterOutput text_adapter_show(gui::Context& ctx, TextFieldState& state,
                                    const TextAdapterInput& input);

// A read-only text that can be selected and copied.
struct SelectableText {
  gui::Id id;
  gui::Id owner;
  std::shared_ptr<const gui::Galley> galley;
  gui::Rect rect;
  gui::Vec2 position;
  bool selectable = true;
};
void show_selectable_text(gui::Context& ctx, const SelectableText& text);

}  // namespace tessaphon::ui_contract
