#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/primitives/text_runs.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

TEST(TextRuns, ColoursArePremultipliedByAlpha) {
  EXPECT_EQ(premultiply_text_colour({200, 10, 0, 128}), (std::array<std::uint8_t, 4>{100, 5, 0, 128}));
  EXPECT_EQ(premultiply_text_colour({200, 10, 7, 0}), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(premultiply_text_colour({200, 10, 7, 255}), (std::array<std::uint8_t, 4>{200, 10, 7, 255}));
}

TEST(TextRuns, AMonospaceEntryNeverCarriesAnOpticalSize) {
  TypeTokens tokens;
  tokens.roles[1] = {20.0f, TypeKind::Emphasised};
  const gui::TextFormat mono = text_format_for_run(tokens, true, true, {0, true, false});
  EXPECT_EQ(mono.family, gui::FontFamily::monospace());
  EXPECT_TRUE(mono.variations.empty());
  const gui::TextFormat heading = text_format_for_run(tokens, true, true, {1, false, false});
  EXPECT_EQ(heading.family, gui::FontFamily::named("semibold"));
  ASSERT_EQ(heading.variations.size(), 1u);
  EXPECT_FLOAT_EQ(heading.variations[0].value, 20.0f);
  EXPECT_EQ(text_format_for_run(tokens, false, false, {0, false, true}).family, gui::FontFamily::proportional());
}

TEST(TextRuns, TheCaretMovesBetweenCharactersAndBytes) {
  gui::Context ctx;
  const gui::Id id = gui::id_from_str("field");
  const std::string text = "a\xC3\xA9\xE6\x97\xA5x";  // a, e-acute, a CJK character, x
  EXPECT_EQ(text_field_char_count(ctx, id, text), (std::pair<std::size_t, bool>{text.size(), false}));
  gui::text_edit_state_load(ctx, id, 3, 3);
  EXPECT_EQ(text_field_char_count(ctx, id, text), (std::pair<std::size_t, bool>{6, true}));
  EXPECT_TRUE(text_field_set_cursor(ctx, id, text, true, 4));  // inside the CJK character
  EXPECT_EQ(gui::text_edit_state_get(ctx, id)->selection, (gui::TextSelection{2, 2}));
  EXPECT_FALSE(text_field_set_cursor(ctx, id, text, true, 3));
  EXPECT_FALSE(text_field_set_cursor(ctx, id, text, false, 0));
}

gui::Galley two_rows(std::string_view text, std::uint32_t first_end, std::uint32_t second_begin) {
  gui::Galley g;
  g.text = std::string(text);
  gui::GalleyRow a;
  a.text_begin = 0;
  a.text_end = first_end;
  a.rect = {{0, 0}, {10, 10}};
  gui::GalleyRow b;
  b.text_begin = second_begin;
  b.text_end = static_cast<std::uint32_t>(text.size());
  b.rect = {{0, 10}, {10, 20}};
  g.rows = {a, b};
  return g;
}

TEST(TextRowMap, RowsStartAfterTheLineFeedThatEndsThem) {
  const std::string text = "ab\ncd";
  const TextRowMap map = text_field_rows(two_rows(text, 2, 3), text, {5, 5});
  EXPECT_EQ(map.row_starts, (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(map.rows[1].rect.min.y, 15.0f);
  EXPECT_EQ(char_to_row_offset(map, text, 3), (std::pair<std::size_t, std::size_t>{1, 0}));
  EXPECT_EQ(char_to_row_offset(map, text, 2), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(char_to_row_offset(map, text, 50), (std::pair<std::size_t, std::size_t>{1, 2}));
  const std::string wrapped = "abcd";
  EXPECT_EQ(text_field_rows(two_rows(wrapped, 2, 2), wrapped, {}).row_starts, (std::vector<std::size_t>{0, 2}));
  const std::string multi = "\xC3\xA9\xE2\x82\xACz";
  EXPECT_EQ(char_to_row_offset(TextRowMap{}, multi, 2), (std::pair<std::size_t, std::size_t>{0, 5}));
}

TEST(EditLayouter, PasswordsShowBulletsAndHighlightsNeedAPlainTextInside) {
  EditLayouter layouter;
  layouter.masked = true;
  const gui::LayoutRequest bullets = text_edit_layout_request(layouter, "ab\xC3\xA9" "cd", 100.0f);
  EXPECT_EQ(bullets.text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(text_edit_layout_request(layouter, "", 100.0f).text, "");
  layouter.highlight = std::pair<std::size_t, std::size_t>{0, 1};
  EXPECT_EQ(text_edit_layout_request(layouter, "abc", 100.0f).sections.size(), 1u);  // masked: ignored

  layouter.masked = false;
  layouter.highlight = std::pair<std::size_t, std::size_t>{2, 2};
  const gui::LayoutRequest empty_middle = text_edit_layout_request(layouter, "abcd", 100.0f);
  ASSERT_EQ(empty_middle.sections.size(), 3u);
  EXPECT_EQ(empty_middle.sections[1].begin, empty_middle.sections[1].end);
  layouter.highlight = std::pair<std::size_t, std::size_t>{1, 9};
  EXPECT_EQ(text_edit_layout_request(layouter, "abcd", 100.0f).sections.size(), 1u);  // past the end
  EXPECT_TRUE(std::isinf(text_edit_layout_request(layouter, "abcd", 100.0f).wrap_width));
  layouter.wraps = true;
  EXPECT_EQ(text_edit_layout_request(layouter, "abcd", 100.0f).wrap_width, 100.0f);
}

}  // namespace
