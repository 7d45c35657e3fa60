#include <gtest/gtest.h>

#include "tessaphon/gui/text_edit.hpp"

namespace {

using namespace tessaphon::gui;

TEST(TextEditChars, IndicesCountScalarValuesNotBytes) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, e-acute, an emoji, z
  EXPECT_EQ(utf8_char_count(text), 4u);
  EXPECT_EQ(utf8_byte_offset(text, 2), 3u);
  EXPECT_EQ(utf8_byte_offset(text, 3), 7u);
  EXPECT_EQ(utf8_byte_offset(text, 9), text.size());
}

UndoPoint point(std::string text) {
  const std::size_t n = utf8_char_count(text);
  return {{n, n}, std::move(text)};
}

TEST(TextUndoer, RecordsAPointOnceTheTextStaysStableAndUndoesAndRedoesIt) {
  TextUndoer undoer;
  undoer.feed(0.0, point(""));
  EXPECT_FALSE(undoer.has_undo(point("")));
  undoer.feed(0.1, point("a"));
  undoer.feed(0.2, point("ab"));
  EXPECT_TRUE(undoer.has_undo(point("ab")));  // the unsaved change counts
  undoer.feed(1.3, point("ab"));              // stable for a second: recorded
  EXPECT_EQ(undoer.undo_count(), 2u);
  const auto back = undoer.undo(point("ab"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->text, "");
  EXPECT_TRUE(undoer.has_redo(point("")));
  EXPECT_FALSE(undoer.has_redo(point("x")));
  EXPECT_EQ(undoer.redo(point(""))->text, "ab");
}

TEST(TextUndoer, ContinuousChangeIsSavedAfterThirtySecondsAndTheHistoryKeepsAHundredPoints) {
  TextUndoer undoer;
  undoer.feed(0.0, point(""));
  std::string text;
  for (int i = 0; i < 61; ++i) {  // a change every half second
    text += 'x';
    undoer.feed(0.5 * i, point(text));
  }
  EXPECT_EQ(undoer.undo_count(), 2u);

  TextUndoer full;
  for (int i = 0; i < 150; ++i) {
    full.feed(2.0 * i, point(std::to_string(i)));
    full.feed(2.0 * i + 1.5, point(std::to_string(i)));
  }
  EXPECT_EQ(full.undo_count(), TextUndoer::kMaxPoints);
}

TEST(TextEditState, LoadingASelectionMakesAStateAndForgetsTheComposedRangeOnChange) {
  Context ctx;
  const Id id = id_from_str("field");
  text_edit_state_load(ctx, id, 1, 3);
  auto state = text_edit_state_get(ctx, id);
  ASSERT_TRUE(state && state->selection);
  EXPECT_EQ(*state->selection, (TextSelection{1, 3}));
  state->ime_range = std::pair<std::size_t, std::size_t>{1, 3};
  text_edit_state_put(ctx, id, *state);
  text_edit_state_load(ctx, id, 3, 1);  // the same range reversed
  EXPECT_TRUE(text_edit_state_get(ctx, id)->ime_range.has_value());
  text_edit_state_load(ctx, id, 0, 1);
  EXPECT_FALSE(text_edit_state_get(ctx, id)->ime_range.has_value());
}

TEST(TextEditShow, AFocusedTextTakesTypedTextKeysAndReportsEnter) {
  Context ctx;
  const Id id = id_from_str("field");
  std::string text = "ab";
  const TextEditShow show{id, Rect{{0, 0}, {200, 20}}, true, false, {}};
  ctx.run(RawInput{}, [&](Context& c) { c.focus_give(id, EventFilter{}); });
  RawInput input;
  input.events = {Event{TextEvent{"c"}},
                  Event{KeyEvent{Key::ArrowLeft, true, false, {}, std::nullopt}},
                  Event{KeyEvent{Key::Backspace, true, false, {}, std::nullopt}},
                  Event{KeyEvent{Key::Enter, true, false, {}, std::nullopt}}};
  TextEditOutput out;
  ctx.run(input, [&](Context& c) { out = show_text_edit(c, show, text); });
  EXPECT_EQ(text, "ac");
  EXPECT_TRUE(out.changed);
  EXPECT_TRUE(out.focused);
  EXPECT_TRUE(out.enter_pressed);
  EXPECT_EQ(text_edit_state_get(ctx, id)->selection, (TextSelection{1, 1}));
}

TEST(TextEditShow, TheLayouterSlotLaysTheTextOut) {
  Context ctx;
  std::string text = "abc";
  std::string seen;
  const TextEditShow show{id_from_str("t"), Rect{{0, 0}, {50, 20}}, false, true,
                          [&](Context&, std::string_view t, float width) {
                            seen = std::string(t) + "@" + std::to_string(static_cast<int>(width));
                            return std::make_shared<const Galley>();
                          }};
  ctx.run(RawInput{}, [&](Context& c) { show_text_edit(c, show, text); });
  EXPECT_EQ(seen, "abc@50");
}

}  // namespace
