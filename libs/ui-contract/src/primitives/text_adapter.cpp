// One pass of an editable text field: keep or restore the selection, choose the buffer, apply
// what arrived since the last pass, intercept the keys the field reacts to, show the text, keep a
// multi-line field scrolled to its caret, store the edit, refresh the completions and report.
#include <algorithm>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/primitives/text_adapter.hpp"
#include "tessaphon/ui_contract/runtime/focus_steps.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

namespace {

std::optional<gui::TextSelection> selection_of(gui::Context& ctx, gui::Id id) {
  const auto state = gui::text_edit_state_get(ctx, id);
  return state ? state->selection : std::nullopt;
}

void replace_selection(gui::Context& ctx, gui::Id id, std::string& buffer, std::string_view text) {
  const auto sel = selection_of(ctx, id);
  const std::size_t n = gui::utf8_char_count(buffer);
  replace_char_range(ctx, id, buffer, sel ? sel->anchor : n, sel ? sel->caret : n, text);
}

void insert_at_composition(gui::Context& ctx, gui::Id id, TextFieldState& state,
                           std::string& buffer, std::string_view text) {
  state.composition.reset();
  replace_char_range(ctx, id, buffer, state.composition_pos, state.composition_pos, text);
}

bool char_boundary(std::string_view s, std::size_t at) {
  return at == 0 || at == s.size() ||
         (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

void clear_completions(TextFieldState& state) {
  state.completions.clear();
  state.completions_valid = false;
  state.completion_range.reset();
  state.completions_text.clear();
}

// Applies the run's edit commands in list order; true when the buffer changed.
bool apply_edit_commands(gui::Context& ctx, gui::Id id, const TextAdapterInput& input,
                         std::string& buffer) {
  bool changed = false;
  if (input.actions == nullptr) return false;
  for (RunAction& action : *input.actions) {
    if (action.claimed || action.kind != kActionEditCommand) continue;
    action.claimed = true;
    const auto command = static_cast<EditCommand>(action.value);
    if (input.read_only) {
      if (command == EditCommand::Copy || command == EditCommand::SelectAll)
        apply_selection_command(ctx, id, buffer, command);
      continue;
    }
    switch (command) {
      case EditCommand::Cut:
      case EditCommand::Delete: {
        const auto sel = selection_of(ctx, id);
        if (!sel || sel->empty()) break;
        if (command == EditCommand::Cut) apply_selection_command(ctx, id, buffer, EditCommand::Copy);
        replace_char_range(ctx, id, buffer, sel->anchor, sel->caret, "");
        changed = true;
        break;
      }
      case EditCommand::Copy:
      case EditCommand::SelectAll: apply_selection_command(ctx, id, buffer, command); break;
      case EditCommand::Paste: {
        auto& pastes = viewport_records(pass_state_of(ctx), ctx.viewport_id()).text_edit.pastes;
        const auto found = pastes.find(input.parent_id);
        if (found == pastes.end()) break;
        const std::shared_ptr<const std::string> pasted = found->second;
        pastes.erase(found);
        if (!pasted || pasted->empty()) break;
        if (input.spec->paste_filter && input.spec->paste_filter(*pasted)) {
          replace_char_range(ctx, id, buffer, 0, gui::utf8_char_count(buffer), std::string(base::trim_unicode_whitespace(*pasted)));
        } else {
          std::string text = *pasted;
          if (!input.spec->multiline())
            std::ranges::replace_if(text, [](char c) { return c == '\r' || c == '\n'; }, ' ');
          replace_selection(ctx, id, buffer, text);
        }
        changed = true;
        break;
      }
      case EditCommand::Undo:
      case EditCommand::Redo: {
        auto held = gui::text_edit_state_get(ctx, id);
        std::optional<gui::UndoPoint> point;
        if (held) {
          const std::size_t n = gui::utf8_char_count(buffer);
          const gui::UndoPoint current{held->selection.value_or(gui::TextSelection{n, n}), buffer};
          point = command == EditCommand::Undo ? held->undoer.undo(current) : held->undoer.redo(current);
        }
        if (!point) {
          // No field-level history: the application's own undo runs.
          viewport_records(pass_state_of(ctx), ctx.viewport_id())
              .offered_edit_commands.push_back(action.value);
          break;
        }
        buffer = point->text;
        held->selection = point->selection;
        gui::text_edit_state_put(ctx, id, std::move(*held));
        changed = true;
        break;
      }
    }
  }
  return changed;
}

std::uint32_t modifier_summary(const gui::Modifiers& m) {
  const std::uint32_t command = (m.ctrl || m.command) ? 1 : 0;
  return command | (m.alt ? 1u << 16 : 0) | (m.shift ? 1u << 24 : 0);
}

}  // namespace

TextAdapterOutput text_adapter_show(gui::Context& ctx, TextFieldState& state,
                                    const TextAdapterInput& input) {
  const TextFieldSpec& spec = *input.spec;
  const gui::Id id = text_field_id(input.parent_id, input.key);
  const gui::ViewportId viewport = ctx.viewport_id();
  const bool editable = !input.read_only;
  const bool multiline = spec.multiline();
  bool focused = input.focused;

  // Selection keeping while the popup or a part of the field holds focus.
  if (input.keep_selection && !state.saved_selection) {
    if (const auto sel = selection_of(ctx, id)) state.saved_selection = std::pair{sel->caret, sel->anchor};
  } else if (!input.keep_selection && focused && state.saved_selection) {
    gui::text_edit_state_load(ctx, id, state.saved_selection->second, state.saved_selection->first);
    state.saved_selection.reset();
  } else if (!input.keep_selection && !focused && !input.popup_open) {
    state.saved_selection.reset();
  }

  // The working buffer.
  std::string buffer;
  if (state.edit_buffer) {
    buffer = *state.edit_buffer;
  } else if (state.pending_text) {
    buffer = std::move(*state.pending_text);
    state.pending_text.reset();
  } else if (spec.display_text && !focused && !input.popup_open && !spec.insertion &&
             std::holds_alternative<std::monostate>(state.pending_replace)) {
    buffer = *spec.display_text;
  } else {
    buffer = std::string(input.bound_value);
  }
  bool changed = false;

  ViewportRecords& records = viewport_records(pass_state_of(ctx), viewport);
  // Text typed in by another part of the system goes at the composition or the end.
  if (auto injected = records.text_edit.injected.find(id.value);
      injected != records.text_edit.injected.end()) {
    const std::string text = std::move(injected->second);
    records.text_edit.injected.erase(injected);
    if (!text.empty()) {
      const std::size_t at = state.composition ? state.composition_pos : gui::utf8_char_count(buffer);
      state.composition.reset();
      replace_char_range(ctx, id, buffer, at, at, text);
      changed = true;
    }
  }
  if (spec.insertion) {
    replace_selection(ctx, id, buffer, *spec.insertion);
    changed = true;
  }
  // Input-method events are always taken, applied only while focused.
  std::vector<ImeEvent> ime;
  if (auto queued = records.text_edit.ime.find(id.value); queued != records.text_edit.ime.end()) {
    ime = std::move(queued->second);
    records.text_edit.ime.erase(queued);
  }
  records.text_edit.read_only[id.value] = input.read_only;
  for (const ImeEvent& event : focused ? ime : std::vector<ImeEvent>{}) {
    if (const auto* commit = std::get_if<ImeCommit>(&event)) {
      if (state.composition) insert_at_composition(ctx, id, state, buffer, commit->text);
      else replace_selection(ctx, id, buffer, commit->text);
      changed = true;
    } else if (const auto& preedit = std::get<ImePreedit>(event); !preedit.text.empty()) {
      if (!state.composition) {
        const auto sel = selection_of(ctx, id);
        state.composition_pos = sel ? sel->anchor : gui::utf8_char_count(buffer);
      }
      state.composition = preedit.text;
    } else {
      state.composition.reset();
    }
  }
  changed = apply_edit_commands(ctx, id, input, buffer) || changed;

  // An accepted completion.
  const std::optional<std::size_t> accept = state.accept_request;
  state.accept_request.reset();
  if (accept && state.completions_valid && state.completions_text == buffer &&
      state.completion_range && *accept < state.completions.size()) {
    const auto [start, end] = *state.completion_range;
    if (char_boundary(buffer, start) && char_boundary(buffer, end) && start <= end &&
        end <= buffer.size()) {
      const std::string insert = state.completions[*accept].insert;
      state.accepted_text = buffer.substr(0, start) + insert + buffer.substr(end);
      clear_completions(state);
      replace_char_range(ctx, id, buffer, gui::utf8_char_count(buffer.substr(0, start)),
                         gui::utf8_char_count(buffer.substr(0, end)), insert);
      changed = true;
    }
  }
  // The owner's replacement.
  if (std::holds_alternative<ReplaceSignal>(state.pending_replace)) {
    state.outcome = TextOutcome::ReplaceSignalled;
  } else if (const auto* text = std::get_if<std::string>(&state.pending_replace)) {
    replace_char_range(ctx, id, buffer, 0, gui::utf8_char_count(buffer), *text);
    changed = true;
  }
  state.pending_replace = std::monostate{};

  // A dismiss of the focused component.
  if (input.actions != nullptr) {
    const bool plain = spec.always_take_dismiss && editable && input.enabled && !spec.dismiss_needs_text;
    auto dismiss = std::ranges::find_if(*input.actions, [](const RunAction& a) {
      return !a.claimed && a.kind == kActionDismiss;
    });
    bool handed_over = false;
    if (!plain && focused && !state.composition && !spec.dismiss_needs_text &&
        dismiss != input.actions->end()) {
      if (pending_focus_target(ctx) && state.edit_buffer) {
        state.outcome = TextOutcome::Dismissed;
        handed_over = true;
      }
    }
    const bool nav = !handed_over && state.edit_buffer && focused && !nav_focus_target(ctx);
    const bool reset = !handed_over && !spec.dismiss_needs_text && input.env && input.env->core &&
                       input.env->core->config_bytes[1] != 0;
    const bool take =
        focused && !state.completions_valid && !handed_over &&
        (spec.dismiss_needs_text ? (!buffer.empty() || state.composition.has_value())
                                 : (!input.dismiss_blocked && (plain || nav || state.composition || reset)));
    if (take && dismiss != input.actions->end()) {
      dismiss->claimed = true;
      if (reset) apply_item_actions(ctx, {FocusAction{1, false, false, false, false, id.value}});
      if (state.edit_buffer || !state.composition) state.outcome = TextOutcome::Dismissed;
      state.composition.reset();
    }
  }

  // The display string: the buffer with the preedit shown at its place.
  std::string shown = buffer;
  if (state.composition)
    shown.insert(gui::utf8_byte_offset(shown, state.composition_pos), *state.composition);

  bool stop_hit = false;
  std::uint8_t tab = 2;
  if (focused) {
    if (spec.arrows_collapse_select_all && ctx.horizontal_arrow_pressed()) {
      const std::size_t n = gui::utf8_char_count(buffer);
      if (const auto sel = selection_of(ctx, id); sel && sel->lower() == 0 && sel->upper() == n && n > 0)
        gui::text_edit_state_load(ctx, id, n, n);
    }
    if (!state.composition && editable && !spec.stop_chars.empty())
      stop_hit = ctx.cut_text_at(viewport, spec.stop_chars);
    if (!state.composition) {
      if (spec.tab_mode == 3) {
        tab = ctx.take_tab(viewport);
      } else if (spec.tab_mode == 2 && editable && ctx.take_tab(viewport) != 2) {
        state.outcome = TextOutcome::TabPressed;
      }
    }
  }

  // Scroll of a multi-line field.
  float offset = 0.0f;
  if (multiline) {
    if (const auto memory = ctx.data_get<std::pair<float, float>>(text_scroll_id(id)))
      offset = std::clamp(memory->first, 0.0f, std::max(0.0f, memory->second));
  }
  const float offset_before = offset;

  const auto sel_before = selection_of(ctx, id);
  const std::string before_show = shown;
  const gui::Modifiers held = ctx.modifiers();
  const bool enter_submits = spec.enter_submits_multiline &&
                             (spec.submit_without_shift ? !held.shift : (held.ctrl || held.command));
  const gui::TextEditOutput shown_out = gui::show_text_edit(
      ctx, gui::TextEditShow{id, input.rect, editable, multiline, input.layouter, !enter_submits},
      shown);
  const bool show_changed = shown != before_show || shown_out.changed;
  focused = shown_out.focused;
  records.text_widgets.emplace_back(id.value, input.parent_id);
  records.layers.insert(id.value);

  // A secondary click inside a selection keeps the selection.
  if (sel_before && !sel_before->empty() && records.frame.press_button == 1) {
    const auto after = selection_of(ctx, id);
    if (after && after->caret >= sel_before->lower() && after->caret <= sel_before->upper())
      gui::text_edit_state_load(ctx, id, sel_before->anchor, sel_before->caret);
  }

  const auto sel_after = selection_of(ctx, id);
  if (multiline) {
    const bool caret_moved = (sel_after ? std::optional(sel_after->caret) : std::nullopt) != state.last_caret;
    const bool follow = caret_moved || show_changed || input.follow_caret || changed;
    if (follow && shown_out.caret_rect) {
      const gui::Rect& caret = *shown_out.caret_rect;
      if (caret.min.y - offset < input.rect.min.y) offset -= input.rect.min.y - (caret.min.y - offset);
      else if (caret.max.y - offset > input.rect.max.y) offset += (caret.max.y - offset) - input.rect.max.y;
    }
    const float max = std::max(0.0f, shown_out.content_height - input.rect.height());
    offset = std::min(max, std::max(0.0f, offset));
    ctx.data_insert(text_scroll_id(id), std::pair<float, float>{offset, max});
    if (offset != offset_before) request_pass_for_viewport(ctx, viewport);
  }
  if (focused && shown_out.caret_rect)
    records.text_edit.caret_area = CaretArea{id.value, input.rect, *shown_out.caret_rect};

  // Store the edit.
  if (show_changed) {
    if (!state.composition) state.edit_buffer = shown;
    else if (changed) state.edit_buffer = buffer;
    state.buffer_dirty = state.buffer_dirty || !state.composition || changed;
    state.changed_at = input.stamp;
  } else if (changed) {
    state.edit_buffer = buffer;
    state.buffer_dirty = true;
    state.changed_at = input.stamp;
  }
  // Caret tracking.
  if (sel_after && sel_after->caret != state.last_caret) {
    state.last_caret = sel_after->caret;
    state.changed_at = input.stamp;
  } else if (!sel_after && state.last_caret) {
    state.last_caret.reset();
    state.changed_at = input.stamp;
  }

  // Completions are asked again on every focused pass, but not on the very text an accepted
  // completion produced.
  if (focused && editable && state.edit_buffer && !state.composition) {
    if (state.accepted_text && *state.accepted_text != *state.edit_buffer) state.accepted_text.reset();
    if (!spec.completion_source) {
      clear_completions(state);
    } else {
      const auto caret = selection_of(ctx, id);
      const std::size_t at = gui::utf8_byte_offset(
          *state.edit_buffer, caret ? caret->caret : gui::utf8_char_count(*state.edit_buffer));
      std::vector<CompletionEntry> entries;
      const auto range = spec.completion_source(*state.edit_buffer, at, entries);
      if (range && !entries.empty() && !state.accepted_text) {
        state.completions = std::move(entries);
        state.completion_range = range;
        state.completions_text = *state.edit_buffer;
        state.completions_valid = true;
      } else {
        clear_completions(state);
      }
    }
  } else {
    clear_completions(state);
  }

  // The outcome.
  const bool vk = focused && editable && spec.vertical_keys_stop && !multiline &&
                  !state.composition && state.edit_buffer && ctx.vertical_key_pressed();
  bool submitted = false;
  if (shown_out.enter_pressed && focused) {
    const gui::Modifiers& mods = held;
    const bool submit = !multiline || enter_submits;
    if (submit) {
      submitted = true;
      state.outcome = TextOutcome::Submitted;
      state.key_modifiers = modifier_summary(mods);
      if (multiline && input.actions != nullptr)
        if (auto newline = std::ranges::find_if(*input.actions, [](const RunAction& a) {
              return !a.claimed && a.kind == kActionNewline;
            });
            newline != input.actions->end())
          newline->claimed = true;
    }
  }
  if (!submitted) {
    if (stop_hit) state.outcome = TextOutcome::StopKey;
    else if (vk && state.outcome == TextOutcome::None) state.outcome = TextOutcome::StopKey;
    else if (state.outcome == TextOutcome::None && shown_out.lost_focus && !input.popup_open &&
             state.edit_buffer)
      state.outcome = TextOutcome::FocusLeft;
  }
  state.engaged = focused || input.popup_open;

  TextAdapterOutput out;
  out.galley = shown_out.galley;
  out.has_text = !shown.empty();
  out.align = input.rect.min.y +
              (shown_out.galley && !shown_out.galley->rows.empty() ? shown_out.galley->rows.front().baseline : 0.0f);
  out.focused = focused;
  out.clicked = shown_out.clicked;
  out.tab = tab;
  return out;
}

}  // namespace tessaphon::ui_contract
