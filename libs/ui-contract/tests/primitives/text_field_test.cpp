#include <gtest/gtest.h>

#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/primitives/text_adapter.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

constexpr std::uint64_t kParent = 4242;

// One row per line, 10 points high, every character 8 points wide.
std::shared_ptr<const gui::Galley> line_galley(gui::Context&, std::string_view text, float) {
  auto galley = std::make_shared<gui::Galley>();
  galley->text = std::string(text);
  std::size_t begin = 0;
  float y = 0.0f;
  while (true) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    gui::GalleyRow row;
    row.first_glyph = static_cast<std::uint32_t>(galley->glyphs.size());
    float x = 0.0f;
    for (std::size_t i = begin; i < end; ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      gui::PlacedGlyph glyph;
      glyph.cluster = static_cast<std::uint32_t>(i);
      glyph.pen_x = x;
      glyph.advance = 8.0f;
      galley->glyphs.push_back(glyph);
      x += 8.0f;
    }
    row.end_glyph = static_cast<std::uint32_t>(galley->glyphs.size());
    row.text_begin = static_cast<std::uint32_t>(begin);
    row.text_end = static_cast<std::uint32_t>(end);
    row.rect = {{0, y}, {x, y + 10.0f}};
    row.baseline = 8.0f;
    row.ends_with_newline = end < text.size();
    galley->rows.push_back(row);
    y += 10.0f;
    if (end >= text.size()) break;
    begin = end + 1;
  }
  galley->rect = {{0, 0}, {200, y}};
  return galley;
}

gui::Event key(gui::Key k, gui::Modifiers mods = {}) {
  return gui::KeyEvent{k, true, false, mods, std::nullopt};
}
gui::Event typed(std::string text) { return gui::TextEvent{std::move(text)}; }
gui::Event press(gui::Vec2 at, gui::PointerButton button, bool down) {
  return gui::PointerButtonEvent{at, button, down, {}};
}

// A focused field in its own context; each pass runs the adapter once.
struct Field {
  gui::Context ctx;
  TextFieldSpec spec;
  TextFieldState state;
  std::vector<RunAction> actions;
  std::string bound;
  gui::Rect rect{{0, 0}, {200, 30}};
  bool popup_open = false;
  double time = 0.0;
  gui::Id id = text_field_id(kParent, "name");

  Field() {
    ctx.run(gui::RawInput{}, [&](gui::Context& c) { c.focus_give(id, gui::EventFilter{}); });
  }

  TextAdapterOutput pass(std::vector<gui::Event> events = {}, gui::Modifiers mods = {},
                         const std::function<void(gui::Context&)>& before = {}) {
    gui::RawInput input;
    input.events = std::move(events);
    input.modifiers = mods;
    input.time = time;
    TextAdapterOutput out;
    ctx.run(input, [&](gui::Context& c) {
      pass_state_begin(c);
      if (before) before(c);
      TextAdapterInput in;
      in.rect = rect;
      in.key = "name";
      in.bound_value = bound;
      in.parent_id = kParent;
      in.spec = &spec;
      in.actions = &actions;
      in.layouter = line_galley;
      in.focused = c.focus().focused == id;
      in.popup_open = popup_open;
      out = text_adapter_show(c, state, in);
    });
    return out;
  }

  ViewportRecords& records() { return viewport_records(pass_state_of(ctx), gui::kRootViewport); }
  std::string text() const { return state.edit_buffer.value_or(bound); }
};

TEST(TextField, APreeditIsShownButOnlyACommitReachesTheBuffer) {
  Field f;
  f.bound = "ab";
  f.pass({}, {}, [&](gui::Context& c) { gui::text_edit_state_load(c, f.id, 1, 1); });
  f.pass({}, {}, [&](gui::Context&) {
    f.records().text_edit.ime[f.id.value] = {ImePreedit{"x"}};
  });
  EXPECT_EQ(f.state.composition, "x");
  EXPECT_EQ(f.state.composition_pos, 1u);
  EXPECT_FALSE(f.state.edit_buffer.has_value());
  // The caret moves meanwhile; the commit still lands where the preedit was shown.
  f.pass({}, {}, [&](gui::Context& c) {
    gui::text_edit_state_load(c, f.id, 2, 2);
    f.records().text_edit.ime[f.id.value] = {ImeCommit{"\xE3\x81\x8B"}};
  });
  EXPECT_EQ(f.text(), "a\xE3\x81\x8B" "b");
  EXPECT_FALSE(f.state.composition.has_value());

  f.pass({}, {}, [&](gui::Context&) {
    f.records().text_edit.ime[f.id.value] = {ImePreedit{"y"}, ImePreedit{""}};
  });
  EXPECT_EQ(f.text(), "a\xE3\x81\x8B" "b");
  EXPECT_FALSE(f.state.composition.has_value());
}

TEST(TextField, PastedLineBreaksBecomeSpacesInASingleLineFieldOnly) {
  const struct {
    bool multiline;
    bool filter;
    std::string pasted;
    std::string expected;
  } cases[] = {
      {false, false, "a\r\nb", "xa  b"},
      {true, false, "a\r\nb", "xa\r\nb"},
      {false, true, " \t42\xE2\x80\x83", "42"},  // the filter takes the value, trimmed
  };
  for (const auto& c : cases) {
    Field f;
    f.spec.multiline_tag = c.multiline;
    f.spec.lines = c.multiline ? 3 : 1;
    if (c.filter) f.spec.paste_filter = [](std::string_view) { return true; };
    f.bound = "x";
    f.actions = {RunAction{kActionEditCommand, static_cast<std::uint8_t>(EditCommand::Paste), false}};
    f.pass({}, {}, [&](gui::Context&) {
      f.records().text_edit.pastes[kParent] = std::make_shared<const std::string>(c.pasted);
    });
    EXPECT_EQ(f.text(), c.expected) << c.pasted;
    EXPECT_TRUE(f.actions[0].claimed);
  }
}

TEST(TextField, AnAcceptedCompletionReplacesItsRangeAndDoesNotReopenOnTheSameText) {
  Field f;
  int queries = 0;
  f.spec.completion_source = [&](std::string_view text, std::size_t,
                                 std::vector<CompletionEntry>& entries)
      -> std::optional<std::pair<std::size_t, std::size_t>> {
    ++queries;
    entries.push_back({std::string(text) + "le"});
    return std::pair<std::size_t, std::size_t>{0, text.size()};
  };
  f.pass({typed("ap")});
  ASSERT_TRUE(f.state.completions_valid);
  EXPECT_EQ(f.state.completions_text, "ap");
  f.state.accept_request = 0;
  f.pass();
  EXPECT_EQ(f.text(), "aple");
  EXPECT_EQ(f.state.accepted_text, "aple");
  EXPECT_FALSE(f.state.completions_valid);
  f.pass();
  EXPECT_FALSE(f.state.completions_valid);  // not on the very text it produced
  f.pass({typed("s")});
  EXPECT_TRUE(f.state.completions_valid);
  EXPECT_EQ(f.state.completions_text, "aples");
  EXPECT_GE(queries, 3);
}

TEST(TextField, AStopCharacterEndsTypingAndIsReported) {
  Field f;
  f.spec.stop_chars.push_back(U',');
  f.pass({typed("ab,cd")});
  EXPECT_EQ(f.text(), "ab");
  EXPECT_EQ(f.state.outcome, TextOutcome::StopKey);
}

TEST(TextField, EnterSubmitsByTheLineModeAndTabIsReportedByItsMode) {
  gui::Modifiers shift;
  shift.shift = true;
  gui::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  const struct {
    const char* name;
    bool multiline, submits_multiline, without_shift;
    gui::Modifiers mods;
    bool submitted;
  } cases[] = {
      {"single line, Shift held", false, false, false, shift, true},
      {"multi-line, Enter with submit-without-shift", true, true, true, {}, true},
      {"multi-line, Shift+Enter with submit-without-shift", true, true, true, shift, false},
      {"multi-line, Ctrl+Enter", true, true, false, ctrl, true},
      {"multi-line, Enter alone", true, true, false, {}, false},
  };
  for (const auto& c : cases) {
    Field f;
    f.spec.multiline_tag = c.multiline;
    f.spec.lines = c.multiline ? 3 : 1;
    f.spec.enter_submits_multiline = c.submits_multiline;
    f.spec.submit_without_shift = c.without_shift;
    f.bound = "v";
    f.pass({key(gui::Key::Enter, c.mods)}, c.mods);
    EXPECT_EQ(f.state.outcome == TextOutcome::Submitted, c.submitted) << c.name;
    if (c.submitted) {
      EXPECT_EQ(f.text(), "v") << c.name;
      EXPECT_EQ((f.state.key_modifiers >> 24) & 1, c.mods.shift ? 1u : 0u) << c.name;
    }
  }

  Field reports;
  reports.spec.tab_mode = 2;
  reports.pass({key(gui::Key::Tab, shift)});
  EXPECT_EQ(reports.state.outcome, TextOutcome::TabPressed);
  Field direction;
  direction.spec.tab_mode = 3;
  EXPECT_EQ(direction.pass({key(gui::Key::Tab, shift)}).tab, 0);
  EXPECT_EQ(direction.state.outcome, TextOutcome::None);
}

TEST(TextField, FocusLeavingAnEditedFieldReportsFocusLeftUnlessItsPopupIsOpen) {
  for (const bool popup : {false, true}) {
    Field f;
    f.pass({typed("a")});
    f.popup_open = popup;
    f.pass({key(gui::Key::Escape)});
    EXPECT_EQ(f.state.outcome == TextOutcome::FocusLeft, !popup);
  }
}

TEST(TextField, ADismissIsTakenInPlainModeButLeftToAValidCompletionList) {
  Field f;
  f.spec.always_take_dismiss = true;
  f.pass({typed("a")});
  f.actions = {RunAction{kActionDismiss, 0, false}};
  f.pass();
  EXPECT_TRUE(f.actions[0].claimed);
  EXPECT_EQ(f.state.outcome, TextOutcome::Dismissed);

  Field popup;
  popup.spec.always_take_dismiss = true;
  popup.spec.completion_source = [](std::string_view t, std::size_t, std::vector<CompletionEntry>& e)
      -> std::optional<std::pair<std::size_t, std::size_t>> {
    e.push_back({"z"});
    return std::pair<std::size_t, std::size_t>{0, t.size()};
  };
  popup.pass({typed("a")});
  popup.actions = {RunAction{kActionDismiss, 0, false}};
  popup.pass();
  EXPECT_FALSE(popup.actions[0].claimed);
}

TEST(TextField, ASecondaryClickInsideASelectionKeepsIt) {
  for (const auto button : {gui::PointerButton::Secondary, gui::PointerButton::Primary}) {
    Field f;
    f.bound = "abcdef";
    f.pass({}, {}, [&](gui::Context& c) { gui::text_edit_state_load(c, f.id, 1, 4); });
    f.pass({gui::PointerMovedEvent{{17, 5}}, press({17, 5}, button, true)});
    const auto sel = gui::text_edit_state_get(f.ctx, f.id)->selection;
    if (button == gui::PointerButton::Secondary) EXPECT_EQ(sel, (gui::TextSelection{1, 4}));
    else EXPECT_EQ(sel, (gui::TextSelection{2, 2}));  // a primary press places the caret
  }
}

TEST(TextField, AMultiLineFieldScrollsToKeepTheCaretVisible) {
  Field f;
  f.spec.multiline_tag = true;
  f.spec.lines = 5;
  f.bound = "1\n2\n3\n4\n5";
  f.pass({key(gui::Key::End)});
  f.pass({typed("x")});
  const auto memory = f.ctx.data_get<std::pair<float, float>>(text_scroll_id(f.id));
  ASSERT_TRUE(memory.has_value());
  EXPECT_FLOAT_EQ(memory->second, 20.0f);  // five rows of 10 in a rect of 30
  EXPECT_FLOAT_EQ(memory->first, 20.0f);   // the last row is in view
}

TEST(TextField, UndoWithoutFieldHistoryGoesToTheCommandBoard) {
  Field f;
  f.actions = {RunAction{kActionEditCommand, static_cast<std::uint8_t>(EditCommand::Undo), false}};
  f.pass();
  EXPECT_EQ(f.records().offered_edit_commands, (std::vector<std::uint8_t>{4}));

  // With history the field undoes itself.
  Field g;
  g.pass();
  g.time = 0.5;
  g.pass({typed("a")});
  g.time = 5.0;
  g.pass();  // the edit stays stable past a second: recorded
  g.actions = {RunAction{kActionEditCommand, static_cast<std::uint8_t>(EditCommand::Undo), false}};
  g.pass();
  EXPECT_TRUE(g.records().offered_edit_commands.empty());
  EXPECT_EQ(g.text(), "");
}

TEST(TextEditOps, CharacterRangesAndSelectionCommands) {
  gui::Context ctx;
  const gui::Id id = gui::id_from_str("t");
  std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";
  replace_char_range(ctx, id, text, 1, 3, "b");
  EXPECT_EQ(text, "abz");
  EXPECT_EQ(gui::text_edit_state_get(ctx, id)->selection, (gui::TextSelection{2, 2}));
  std::string four = "wxyz";
  replace_char_range(ctx, id, four, 7, 2, "");
  EXPECT_EQ(four, "wx");

  const gui::FullOutput out = ctx.run(gui::RawInput{}, [&](gui::Context& c) {
    gui::text_edit_state_load(c, id, 1, 3);
    apply_selection_command(c, id, "hello", EditCommand::Cut);
  });
  EXPECT_EQ(out.platform_output.copied_text, "el");
  apply_selection_command(ctx, id, "hello", EditCommand::SelectAll);
  EXPECT_EQ(gui::text_edit_state_get(ctx, id)->selection, (gui::TextSelection{0, 5}));

  const EditCommandStates states = edit_command_states(ctx, gui::id_from_str("none"), std::nullopt, "", {});
  EXPECT_EQ(states.disabled, 0b1110011);  // cut, copy, undo, redo, delete
}

}  // namespace

namespace {

TEST(SelectableText, ASelectionFoldsTheTextIntoItsOwnerAndCopiesOnlyTheSelection) {
  gui::Context ctx;
  const gui::Id owner = gui::id_from_str("label");
  const gui::Id id = gui::id_with_str(owner, "selection");
  SelectableText text{id, owner, line_galley(ctx, "a wide label", 0), {{0, 0}, {40, 10}}, {}, true};
  ctx.run(gui::RawInput{}, [&](gui::Context& c) {
    pass_state_begin(c);
    show_selectable_text(c, text);
  });
  const ViewportRecords& records = viewport_records(pass_state_of(ctx), gui::kRootViewport);
  EXPECT_EQ(records.text_widgets.size(), 1u);
  EXPECT_TRUE(records.folds.empty());

  const gui::FullOutput out = ctx.run(gui::RawInput{}, [&](gui::Context& c) {
    pass_state_begin(c);
    gui::text_edit_state_load(c, id, 2, 6);
    show_selectable_text(c, text);
    apply_selection_command(c, id, text.galley->text, EditCommand::Cut);
  });
  EXPECT_EQ(records.folds, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{id.value, owner.value}}));
  EXPECT_EQ(ctx.data_get<std::uint64_t>(gui::id_with_str(owner, "fold_owner")), id.value);
  EXPECT_EQ(out.platform_output.copied_text, "wide");
  EXPECT_EQ(text.galley->text, "a wide label");
}

}  // namespace
